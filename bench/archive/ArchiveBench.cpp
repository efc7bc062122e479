// Archive speed: saving and loading a file of 20 000 unit records, in memory and through whole files.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/files/Archive.h"

namespace {

// Times one set of generated units through saving, measuring and loading, in memory and through a
// file. One Serialize method per type serves all three directions, since the Archive passed in
// decides whether a field is counted, written or read. Fill builds the units, MeasureSize gives
// the byte count that sizes the buffer, and SerializeBuffer, Save or Load does the timed work.
// Byte rates come from that same size. The two file benchmarks share one path, and each creates
// and removes the file itself.
constexpr int kRecordCount = 20000;

// A record shaped like a saved unit: numbers of each width and a short name.
struct UnitRecord : Serializable {
  int32_t id = 0;
  float x = 0, y = 0, heading = 0;
  int32_t hitPoints = 0;
  uint16_t type = 0;
  uint8_t flags = 0;
  String name;

  // The order of the transfers is the record's layout, so changing it changes what older data
  // loads as. The result is the sum of the eight results, or the first negative one.
  int32_t Serialize(Archive& archive) override {
    int32_t total = 0;
    // A braced list is evaluated from left to right, and completely before the loop starts. A
    // failed transfer therefore does not stop the later ones; it only decides what is returned.
    for (int32_t result : {archive.TransferInt32(id), archive.TransferFloat(x), archive.TransferFloat(y),
                           archive.TransferFloat(heading), archive.TransferInt32(hitPoints),
                           archive.TransferUInt16(type), archive.TransferByte(flags), archive.TransferString(name)}) {
      if (result < 0) return result;
      total += result;
    }
    return total;
  }
};

struct UnitFile : Serializable {
  Array<UnitRecord*> units;
  // The file owns its units, whether Fill or a load put them there.
  ~UnitFile() override {
    for (int i = 0; i < units.Count(); ++i) delete *units.Get(i);
  }
  int32_t Serialize(Archive& archive) override { return archive.TransferObjectArray(units, true); }
};

void Fill(UnitFile& file) {
  file.units.Resize(kRecordCount, false);
  for (int i = 0; i < kRecordCount; ++i) {
    auto* unit = new UnitRecord;
    unit->id = i + 1;
    // Units stand in rows of 256, 48 apart: unit 300 is in column 44 of row 1, at x 2112, y 48.
    unit->x = static_cast<float>(i % 256) * 48.0f;
    unit->y = static_cast<float>(i / 256) * 48.0f;
    unit->heading = static_cast<float>(i % 360);
    unit->hitPoints = 100 + i % 900;
    unit->type = static_cast<uint16_t>(i % 120);
    // The cast keeps the low eight bits, so unit 300 gets 44.
    unit->flags = static_cast<uint8_t>(i);
    unit->name = String(("Unit " + std::to_string(i)).c_str());
    file.units.Add(unit);
  }
}

std::string BenchPath() { return (std::filesystem::temp_directory_path() / "tidefront-bench-archive.save").string(); }

void BM_ArchiveSaveToMemory(benchmark::State& state) {
  UnitFile file;
  Fill(file);
  std::vector<uint8_t> buffer(static_cast<size_t>(file.MeasureSize()));
  for (auto _ : state) {
    benchmark::DoNotOptimize(file.SerializeBuffer(buffer.data(), buffer.size(), false));
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(buffer.size()));
  state.counters["file_bytes"] = static_cast<double>(buffer.size());
}
BENCHMARK(BM_ArchiveSaveToMemory)->Unit(benchmark::kMicrosecond);

void BM_ArchiveMeasure(benchmark::State& state) {
  UnitFile file;
  Fill(file);
  int32_t size = 0;
  for (auto _ : state) benchmark::DoNotOptimize(size = file.MeasureSize());
  state.SetBytesProcessed(state.iterations() * size);
}
BENCHMARK(BM_ArchiveMeasure)->Unit(benchmark::kMicrosecond);

void BM_ArchiveLoadFromMemory(benchmark::State& state) {
  UnitFile source;
  Fill(source);
  std::vector<uint8_t> buffer(static_cast<size_t>(source.MeasureSize()));
  // Filled once, untimed, so the loop only reads.
  source.SerializeBuffer(buffer.data(), buffer.size(), false);
  UnitFile file;
  for (auto _ : state) benchmark::DoNotOptimize(file.SerializeBuffer(buffer.data(), buffer.size()));
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(buffer.size()));
}
BENCHMARK(BM_ArchiveLoadFromMemory)->Unit(benchmark::kMicrosecond);

// The whole save: measure, write in memory, write a new file, flush it to disk and rename it.
void BM_ArchiveSaveFile(benchmark::State& state) {
  UnitFile file;
  Fill(file);
  const std::string path = BenchPath();
  int32_t size = 0;
  for (auto _ : state) {
    size = file.Save(path.c_str());
    if (size < 0) state.SkipWithError("save failed");
  }
  state.SetBytesProcessed(state.iterations() * size);
  std::remove(path.c_str());
}
// Real time is used because waiting for the disk does not count as processor time.
BENCHMARK(BM_ArchiveSaveFile)->Unit(benchmark::kMillisecond)->MinTime(0.5)->UseRealTime();

void BM_ArchiveLoadFile(benchmark::State& state) {
  const std::string path = BenchPath();
  {
    UnitFile source;
    Fill(source);
    source.Save(path.c_str());
  }
  UnitFile file;
  int32_t size = 0;
  for (auto _ : state) {
    size = file.Load(path.c_str());
    if (size < 0) state.SkipWithError("load failed");
  }
  state.SetBytesProcessed(state.iterations() * size);
  std::remove(path.c_str());
}
BENCHMARK(BM_ArchiveLoadFile)->Unit(benchmark::kMicrosecond)->UseRealTime();

}  // namespace

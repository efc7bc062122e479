// File-layer speed: opening a large package, look-ups, LoadFile against a plain read, JPEG decoding
// against libjpeg-turbo used directly, and the loose-file fallback through the case-blind path routine.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include <jpeglib.h>

#include "engine/core/EngineLog.h"
#include "engine/files/LoadFile.h"
#include "engine/files/PackFile.h"
#include "engine/graphics/PictureFiles.h"
#include "engine/os/Paths.h"
#include "tools/packer/PackWriter.h"

namespace {

constexpr int kPackEntries = 20000;

// A scratch folder with a 20 000-entry package, two large entries, loose files in nested folders and a
// 1920 x 1080 JPEG; made once and made the current folder.
struct Fixture {
  std::filesystem::path folder;
  std::vector<std::string> names;
  std::vector<uint8_t> jpeg;

  Fixture() {
    // A sink that does nothing keeps log output out of the console and the timings.
    SetEngineLogSink([](const char*) {});
    // The process id gives runs at the same time separate folders, so one can't delete the other's
    // files.
    folder = std::filesystem::temp_directory_path() / ("tidefront-bench-" + std::to_string(getpid()));
    std::filesystem::path source = folder / "source";
    std::mt19937 random(7);
    std::vector<char> bytes(64);
    for (int i = 0; i < kPackEntries; ++i) {
      // Entry 1234 is written as "units/unit 12/Frame 1234.bmp", while names keeps the same path
      // with backslashes, the spelling BM_PackFileFind asks for. There are 200 folders of 100
      // files.
      std::string relative = "units/unit " + std::to_string(i / 100) + "/Frame " + std::to_string(i) + ".bmp";
      names.push_back("units\\unit " + std::to_string(i / 100) + "\\Frame " + std::to_string(i) + ".bmp");
      Write(source / relative, std::vector<char>(64, static_cast<char>(i)));
    }
    Write(source / "small.bin", std::vector<char>(2048, 's'));
    Write(source / "large.bin", std::vector<char>(2 << 20, 'l'));
    std::vector<packer::PackItem> items;
    std::string error;
    // The second step runs only if the first succeeds, and either one leaves its message in error.
    // Without the package the benchmarks have nothing to open, so the process stops.
    if (!packer::CollectPackItems(source, folder / "data.pak", items, error) ||
        !packer::WritePackage(std::move(items), folder / "data.pak", error)) {
      std::fprintf(stderr, "bench fixture: %s\n", error.c_str());
      std::abort();
    }
    for (int depth = 0; depth < 4; ++depth) {
      // These lie beside the source folder, not in it, so the package doesn't hold them and a load
      // has to fall back to the disk.
      std::filesystem::path nested = folder / "Data" / "Sounds" / ("Voices " + std::to_string(depth));
      for (int i = 0; i < 200; ++i)
        Write(nested / ("Voice " + std::to_string(i) + ".OGG"), std::vector<char>(2048, 'v'));
    }

    // A picture with smooth areas, edges and noise, as a screenshot has.
    std::vector<uint32_t> pixels(1920 * 1080);
    for (int y = 0; y < 1080; ++y) {
      for (int x = 0; x < 1920; ++x) {
        uint32_t noise = random() & 0x0F;
        // Noise is 0 to 15. Red peaks at 254 and the exclusive or touches only its low four bits,
        // so it stays within a byte; green can reach 254 + 15 = 269 and needs the mask; blue is at
        // most 215. Blue flips every 64 pixels, which makes the hard edges.
        uint32_t red = (x * 255 / 1920) ^ noise, green = (y * 255 / 1080) + noise,
                 blue = ((x / 64 + y / 64) & 1) ? 200 : 40;
        pixels[y * 1920 + x] = PackRgb(red, green & 0xFF, blue + noise);
      }
    }
    std::string jpegPath = (folder / "shot.jpg").string();
    if (SaveJpeg(jpegPath.c_str(), pixels.data(), 1920, 1080, 85) != 0) std::abort();
    // Both decoders work from this copy in memory, so no disk read enters their times.
    std::ifstream in(jpegPath, std::ios::binary);
    jpeg.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());

    // The benchmarks name the package and the loose file by relative paths, so each calls
    // TheFixture before it opens anything.
    std::filesystem::current_path(folder);
    SetUsePackFile(true);
    SetUseLooseFiles(true);
  }
  ~Fixture() {
    std::error_code ignored;
    // The overload with an error code reports a failed removal without throwing, which a
    // destructor must not do.
    std::filesystem::remove_all(folder, ignored);
  }

  static void Write(const std::filesystem::path& path, const std::vector<char>& bytes) {
    std::filesystem::create_directories(path.parent_path());
    // The stream is a temporary, closed at the end of the statement, so the bytes are written out
    // before the packer collects the files.
    std::ofstream(path, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  }
};

Fixture& TheFixture() {
  // Built by the first benchmark that calls this, before its timed loop, then shared by the rest;
  // the destructor removes the folder at exit.
  static Fixture fixture;
  return fixture;
}

void BM_PackFileOpen20000(benchmark::State& state) {
  TheFixture();
  for (auto _ : state) {
    // Declared inside the loop, so each pass opens from nothing and the time includes destroying
    // the object.
    PackFile pack;
    if (!pack.Open("data.pak")) state.SkipWithError("open failed");
    benchmark::DoNotOptimize(pack.EntryCount());
  }
}
BENCHMARK(BM_PackFileOpen20000)->Unit(benchmark::kMillisecond)->MinTime(0.5);

void BM_PackFileFind(benchmark::State& state) {
  Fixture& fixture = TheFixture();
  PackFile pack;
  if (!pack.Open("data.pak")) state.SkipWithError("open failed");
  size_t next = 0;
  for (auto _ : state) {
    int32_t offset = 0, size = 0;
    benchmark::DoNotOptimize(pack.Find(fixture.names[next].c_str(), &offset, &size));
    // 7919 shares no factor with 20 000, so the walk visits every name once before it repeats, in
    // scattered order: 0, 7919, 15838, 3757.
    next = (next + 7919) % fixture.names.size();
  }
}
BENCHMARK(BM_PackFileFind)->MinTime(0.2);

// LoadFile of one packaged entry, bytes per second.
void BM_LoadFilePacked(benchmark::State& state, const char* name) {
  TheFixture();
  const uint8_t* data = nullptr;
  int32_t size = 0;
  for (auto _ : state) {
    if (LoadFile(name, "data.pak", &data, &size) != 0) state.SkipWithError("load failed");
    benchmark::DoNotOptimize(data);
  }
  // Each pass loads the same entry, so the size left by the last one holds for all of them.
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * size);
}
BENCHMARK_CAPTURE(BM_LoadFilePacked, 2KB, "small.bin")->MinTime(0.2);
BENCHMARK_CAPTURE(BM_LoadFilePacked, 2MB, "large.bin")->MinTime(0.2);

// The peer: the same bytes by one seek and one plain read on an open descriptor.
void BM_PlainRead(benchmark::State& state, const char* name) {
  TheFixture();
  PackFile pack;
  int32_t offset = 0, size = 0;
  if (!pack.Open("data.pak") || !pack.Find(name, &offset, &size)) state.SkipWithError("no entry");
  int descriptor = open("data.pak", O_RDONLY);
  std::vector<uint8_t> buffer(static_cast<size_t>(size));
  for (auto _ : state) {
    // A read moves the descriptor's position, so each pass has to seek back to the entry first.
    if (lseek(descriptor, offset, SEEK_SET) != offset || read(descriptor, buffer.data(), buffer.size()) != size) {
      state.SkipWithError("read failed");
    }
    benchmark::DoNotOptimize(buffer.data());
  }
  close(descriptor);
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * size);
}
BENCHMARK_CAPTURE(BM_PlainRead, 2KB, "small.bin")->MinTime(0.2);
BENCHMARK_CAPTURE(BM_PlainRead, 2MB, "large.bin")->MinTime(0.2);

void BM_LoadJpeg1080p(benchmark::State& state) {
  Fixture& fixture = TheFixture();
  for (auto _ : state) {
    uint32_t* pixels = nullptr;
    int32_t width = 0, height = 0;
    if (LoadJpeg(fixture.jpeg.data(), fixture.jpeg.size(), &pixels, &width, &height) != 0)
      state.SkipWithError("decode failed");
    benchmark::DoNotOptimize(pixels);
    // Freed in every pass to keep memory from growing, so the release is timed too; the libjpeg
    // peer reuses one buffer instead.
    FreePixels(pixels);
  }
}
BENCHMARK(BM_LoadJpeg1080p)->Unit(benchmark::kMillisecond)->MinTime(1.0);

// The peer: libjpeg-turbo on the same bytes with its own memory source, RGB rows into one buffer.
void BM_LibjpegTurbo1080p(benchmark::State& state) {
  Fixture& fixture = TheFixture();
  std::vector<uint8_t> out(1920 * 1080 * 3);
  for (auto _ : state) {
    jpeg_decompress_struct decompressor{};
    jpeg_error_mgr errors{};
    // The error handler must be in place before the decompressor is created, because creation
    // already reports its failures through it.
    decompressor.err = jpeg_std_error(&errors);
    jpeg_create_decompress(&decompressor);
    jpeg_mem_src(&decompressor, fixture.jpeg.data(), static_cast<unsigned long>(fixture.jpeg.size()));
    jpeg_read_header(&decompressor, TRUE);
    // Reading the header sets a default output format, so the choice of RGB has to come after it
    // and before decompression starts.
    decompressor.out_color_space = JCS_RGB;
    jpeg_start_decompress(&decompressor);
    while (decompressor.output_scanline < decompressor.output_height) {
      // jpeg_read_scanlines advances output_scanline, which ends the loop and places the next row:
      // row 2 starts at byte 2 * 1920 * 3 = 11520.
      JSAMPROW row = out.data() + static_cast<size_t>(decompressor.output_scanline) * decompressor.output_width * 3;
      jpeg_read_scanlines(&decompressor, &row, 1);
    }
    jpeg_finish_decompress(&decompressor);
    jpeg_destroy_decompress(&decompressor);
    benchmark::DoNotOptimize(out.data());
  }
}
BENCHMARK(BM_LibjpegTurbo1080p)->Unit(benchmark::kMillisecond)->MinTime(1.0);

// A loose file asked for in the game's spelling: backslashes and another letter case in every component.
constexpr const char* kLooseName = "data\\sounds\\voices 2\\voice 117.ogg";

void BM_LooseFileCold(benchmark::State& state) {
  TheFixture();
  const uint8_t* data = nullptr;
  int32_t size = 0;
  for (auto _ : state) {
    // Emptied in every pass, so each load has to match the folders and the file name on disk
    // again; the clearing itself is timed as well.
    ClearPathCache();
    if (LoadFile(kLooseName, "data.pak", &data, &size) != 0) state.SkipWithError("load failed");
  }
}
BENCHMARK(BM_LooseFileCold)->Unit(benchmark::kMicrosecond)->MinTime(0.2);

void BM_LooseFileCached(benchmark::State& state) {
  TheFixture();
  const uint8_t* data = nullptr;
  int32_t size = 0;
  // The cache isn't cleared here, so at most the first pass has to search for the path; the
  // difference from BM_LooseFileCold is mainly the cost of that search.
  for (auto _ : state) {
    if (LoadFile(kLooseName, "data.pak", &data, &size) != 0) state.SkipWithError("load failed");
  }
}
BENCHMARK(BM_LooseFileCached)->Unit(benchmark::kMicrosecond)->MinTime(0.2);

// The path routine alone on the same name, cached.
void BM_ResolvePathCached(benchmark::State& state) {
  TheFixture();
  std::string path;
  // The result string lives outside the loop, so its storage can be reused from pass to pass.
  for (auto _ : state) benchmark::DoNotOptimize(ResolvePath(kLooseName, PathSource::Data, path));
}
BENCHMARK(BM_ResolvePathCached)->MinTime(0.2);

}  // namespace

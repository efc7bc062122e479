// Start-up data speed: opening a 1 000-picture bitmap stream and lending it to the picture cache, and
// loading the schema with its merged files (the built default data when it is there, else a generated one).
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "bench/support/BenchEnvironment.h"
#include "engine/files/Loader.h"
#include "engine/files/ResourceCache.h"
#include "engine/graphics/Bitmap.h"
#include "engine/core/EngineLog.h"
#include "game/shell/BitmapStream.h"
#include "game/shell/SchemaDocument.h"
#include "tools/streamfile/StreamWriter.h"

namespace {

constexpr int kStreamPictures = 1000;
// Room the game gives the picture cache's lists before the stream arrives.
constexpr int32_t kCacheRoom = 14000;

// Replaces the file if it exists; binary mode keeps each newline as a single byte on every
// platform.
void WriteText(const std::filesystem::path& path, const std::string& text) {
  std::ofstream(path, std::ios::binary) << text;
}

// A generated schema of the default data's shape: configs, sounds and music, 300 unit types, layouts.
void WriteGeneratedSchema(const std::filesystem::path& folder) {
  std::string schema = "<?xml version=\"1.0\"?>\n<configs><config Resolution=\"800 600\"/></configs>\n<sounds>";
  for (int i = 0; i < 108; ++i) schema += "<group Name=\"Event" + std::to_string(i) + "\" Num=\"2\"/>";
  schema += "</sounds>\n<music><track Name=\"music\\one.ogg\"/></music>\n<units>";
  for (int i = 0; i < 300; ++i) {
    schema += "<unit Name=\"Unit " + std::to_string(i) +
              "\" Speed=\"3\" MaxHealth=\"100\"><object Pos=\"0 0\"><animation Image=\"units\\u" + std::to_string(i) +
              " %04d.bmp\" FrameEnd=\"8\"/></object><params StateGroup=\"Dead\" Speed=\"0\"/></unit>\n";
  }
  schema += "</units>";
  WriteText(folder / "schema.xml", schema);
  std::string gui = "<configs>";
  for (int i = 0; i < 4; ++i) {
    // The four configs are 640, 800, 960 and 1120 wide, all 480 high, and repeat the same 200 key
    // names, so the file holds 800 keys.
    gui += "<config Resolution=\"" + std::to_string(640 + 160 * i) + " 480\">";
    for (int k = 0; k < 200; ++k) gui += "<key Name=\"Key" + std::to_string(k) + "\" Value=\"1 2 3 4\"/>";
    gui += "</config>";
  }
  gui += "</configs><credits><line Text=\"Tidefront\"/></credits>";
  WriteText(folder / "gui.xml", gui);
  std::string terrain = "<terrainlayouts>";
  for (int i = 0; i < 20; ++i)
    terrain += "<terrainlayout Name=\"L" + std::to_string(i) + "\"><fill Channel=\"1\"/></terrainlayout>";
  WriteText(folder / "terrain.xml", terrain + "</terrainlayouts>");
  std::string objects = "<terrainobjects>";
  for (int i = 0; i < 100; ++i) objects += "<object Name=\"Tree" + std::to_string(i) + "\"/>";
  WriteText(folder / "terrainobjects.xml", objects + "</terrainobjects>");
}

// A scratch folder made current, with a stream of 1 000 pictures from the writer and a schema folder.
struct Fixture {
  std::filesystem::path folder;
  // Either the build folder or a subfolder of the scratch folder, so clean-up must never delete by
  // this path.
  std::filesystem::path schemaFolder;

  Fixture() {
    // The empty sink drops the log lines handed to it, and is set before any other fixture work.
    SetEngineLogSink([](const char*) {});
    // The process id keeps benchmark programs running at the same time out of each other's
    // folders.
    folder = std::filesystem::temp_directory_path() / ("tidefront-stream-bench-" + std::to_string(getpid()));
    std::filesystem::create_directories(folder);
    std::vector<streamfile::StreamPicture> pictures;
    for (int i = 0; i < kStreamPictures; ++i) {
      streamfile::StreamPicture picture;
      picture.name = "units\\unit " + std::to_string(i / 50) + "\\frame " + std::to_string(i) + ".bmp";
      // Widths run from 32 to 64 and heights from 48 down to 32. Picture 40 is 39 by 42, and a
      // pair of sizes comes back only after 561 pictures.
      picture.width = static_cast<uint16_t>(32 + i % 33);
      picture.height = static_cast<uint16_t>(48 - i % 17);
      // Each picture is one flat colour, and adding the index makes that colour different in every
      // picture.
      picture.pixels.assign(size_t{picture.width} * picture.height, 0x00102030u + uint32_t(i));
      pictures.push_back(std::move(picture));
    }
    std::string error;
    // The pictures are moved into the writer, so the list must not be used after this. Without the
    // stream there is nothing to measure, so a failure ends the program.
    if (!streamfile::WriteStream(std::move(pictures), folder / BitmapStream::kFileName, error)) {
      std::fprintf(stderr, "bench fixture: %s\n", error.c_str());
      std::abort();
    }
    const std::filesystem::path built = benchsupport::BuildFolder();
    // Both files must be there, or the generated set is used whole; the two sources are never
    // mixed.
    if (std::filesystem::exists(built / "schema.xml") && std::filesystem::exists(built / "gui.xml")) {
      schemaFolder = built;
    } else {
      schemaFolder = folder / "schema";
      std::filesystem::create_directories(schemaFolder);
      WriteGeneratedSchema(schemaFolder);
    }
  }
  ~Fixture() {
    // With an error code the removal reports failure without throwing, which matters in a
    // destructor.
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
  }
};

// Built on the first call and shared by both benchmarks, which call it before their loops so that
// the set-up is not timed.
Fixture& TheFixture() {
  static Fixture fixture;
  return fixture;
}

void BM_OpenStreamAndLendPictures(benchmark::State& state) {
  Fixture& fixture = TheFixture();
  // Load is given no folder, so the stream's folder is made current; the other benchmark changes
  // it too, so each sets its own.
  std::filesystem::current_path(fixture.folder);
  // Declared before the stream, so it is destroyed after it; one cache serves every pass.
  ResourceCache<Bitmap> cache(&TheImageLoader(), kCacheRoom);
  BitmapStream stream;
  for (auto _ : state) {
    if (stream.Load(cache, nullptr) != 0) state.SkipWithError("the stream did not load");
    benchmark::DoNotOptimize(stream.Count());
    // The release stays off the clock, and each pass after the first loads into a stream that was
    // released.
    state.PauseTiming();
    stream.Release();
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * kStreamPictures);
}
BENCHMARK(BM_OpenStreamAndLendPictures)->Unit(benchmark::kMillisecond);

void BM_LoadAndMergeSchema(benchmark::State& state) {
  Fixture& fixture = TheFixture();
  std::filesystem::current_path(fixture.schemaFolder);
  // Times from the two sources are not comparable, so the label says which was loaded, judged by
  // the folder name the fixture gives its generated set.
  state.SetLabel(fixture.schemaFolder.filename() == "schema" ? "generated schema" : "default data");
  for (auto _ : state) {
    // Made anew in each pass, so the document's construction and destruction are timed along with
    // the load.
    SchemaDocument schema;
    if (schema.Load() != 0) state.SkipWithError("the schema did not load");
    benchmark::DoNotOptimize(schema.FindTopLevel("configs"));
  }
}
BENCHMARK(BM_LoadAndMergeSchema)->Unit(benchmark::kMillisecond);

}  // namespace

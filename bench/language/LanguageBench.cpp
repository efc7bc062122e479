// Language switch speed: SetLanguage over a full 2 200-line language file, eleven countries, the help text and
// the widgets' fonts and captions, as the menu runs it on every change (target: 20 ms or less).
#include <benchmark/benchmark.h>
#include <tinyxml.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "engine/files/LoadFile.h"
#include "engine/graphics/Bitmap.h"
#include "engine/graphics/PictureFiles.h"
#include "engine/core/EngineLog.h"
#include "game/shell/FontRegistry.h"
#include "game/services/Languages.h"
#include "tests/support/LanguageWidgets.h"

namespace {

void Write(const std::filesystem::path& path, const std::string& text) {
  std::filesystem::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << text;
}

// A data folder with an English and a second language of 2 200 lines each, a tutorial, "players.xml" and a
// glyph strip; made once and made the current folder.
struct Fixture : testsupport::LanguageWidgets {
  std::filesystem::path folder;
  TiXmlDocument schema;
  Languages languages;

  Fixture() {
    SetEngineLogSink([](const char*) {});
    folder = std::filesystem::temp_directory_path() / ("tidefront-bench-language-" + std::to_string(getpid()));
    std::string english;
    std::string translated;
    for (int i = 0; i < 2200; ++i) {
      char number[16];
      std::snprintf(number, sizeof(number), "%04d ", i);
      english += std::string(number) + "English text number " + std::to_string(i) + " with %d in it\r\n";
      translated += std::string(number) + "Ubersetzter Text Nummer " + std::to_string(i) + " mit %d darin\r\n";
    }
    Write(folder / "languages" / "qrd en.txt", english);
    Write(folder / "languages" / "qrd de.txt", translated);
    Write(folder / "languages" / "de tutorial.txt", std::string(4000, 'h'));
    std::string countries = "<players>\n";
    for (int i = 0; i < 11; ++i)
      countries += "  <player Name=\"Country " + std::to_string(i) + "\" Color=\"60 120 240\"/>\n";
    Write(folder / "players.xml", countries + "</players>\n");
    Bitmap strip;
    strip.Create(224 * 9, 13);
    strip.Fill(0);
    for (int code = 0; code < 224; ++code)
      for (int x = 0; x < 8; ++x) strip.PutPixel(code * 9 + x, 0, 0x00FFFF);
    std::filesystem::create_directories(folder / "gui");
    SaveBmp((folder / "gui" / "font.bmp").c_str(), &strip);
    std::filesystem::current_path(folder);
    SetUseLooseFiles(true);

    for (const char* name : {"Help", "Menu", "MenuDesc", "CommandTab", "CommandIcon", "Buttons"})
      fonts.AddFont("gui\\font.bmp", name, 1, 0xFFFFFF, 1);
    screen.Create(1024, 768);
    fonts.SetTarget(&screen);
    skin.Create(30, 30);
    pictures.Dialog = &skin;
    TiXmlDocument config;
    config.Parse("<config TextPos=\"8 8\" TextSize=\"420 96\" MenuBorder=\"180\" UpdateRegionLR=\"640 340\"/>");
    LayOut(config.FirstChildElement());

    schema.Parse(
        "<languages><language Name=\"English\" Code=\"en\"/><language Name=\"Deutsch\" Code=\"de\"/></languages>");
    Connect(schema);
    languages.BuildLanguageList(&schema, false, "en");
  }
  ~Fixture() {
    std::error_code ignored;
    std::filesystem::current_path(std::filesystem::temp_directory_path(), ignored);
    std::filesystem::remove_all(folder, ignored);
  }
};

Fixture& TheFixture() {
  static Fixture fixture;
  return fixture;
}

// Switching to the second language: its table read and checked against English, players, help and captions.
void BM_SetLanguageTranslated(benchmark::State& state) {
  Fixture& fixture = TheFixture();
  for (auto _ : state) {
    fixture.language = 1;
    ApplyLanguage(fixture.languages, fixture.context);
    benchmark::DoNotOptimize(fixture.languages.GetText(2199, "English text number 2199 with %d in it"));
  }
}
BENCHMARK(BM_SetLanguageTranslated)->Unit(benchmark::kMillisecond);

// Back to the built-in language: no table to read, the rest as above.
void BM_SetLanguageBuiltIn(benchmark::State& state) {
  Fixture& fixture = TheFixture();
  for (auto _ : state) {
    fixture.language = 0;
    ApplyLanguage(fixture.languages, fixture.context);
  }
}
BENCHMARK(BM_SetLanguageBuiltIn)->Unit(benchmark::kMillisecond);

// The per-use price of GetText's printf-form check on a translated text with a conversion.
void BM_GetTextChecked(benchmark::State& state) {
  Fixture& fixture = TheFixture();
  fixture.language = 1;
  ApplyLanguage(fixture.languages, fixture.context);
  int number = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(fixture.languages.GetText(number, "English text with %d in it"));
    number = (number + 1) % 2200;
  }
}
BENCHMARK(BM_GetTextChecked);

}  // namespace

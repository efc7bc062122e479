// The built data folder against what the game asks for: every name the front end loads, under its exact bytes in
// the package or beside the game; the pictures' sizes and key colours; the XML's fonts, layout keys, lists and
// texts; well-formed language lines; and a picture stream holding only pictures the game never changes.
#include <gtest/gtest.h>
#include <tinyxml.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "engine/core/XmlAttributes.h"
#include "engine/core/XmlLimits.h"
#include "engine/files/PackFile.h"
#include "engine/graphics/Bitmap.h"
#include "engine/graphics/PictureFiles.h"
#include "engine/os/FileIO.h"
#include "engine/os/SoundDecoders.h"
#include "engine/text/Font.h"
#include "engine/files/LoadFile.h"
#include "engine/files/Loader.h"
#include "engine/files/ResourceCache.h"
#include "game/world/FrameContext.h"
#include "game/world/ObjectPools.h"
#include "game/services/PictureSource.h"
#include "game/world/World.h"
#include "tests/support/LogCapture.h"
#include "game/services/SoundEvents.h"

namespace {

namespace fs = std::filesystem;

const fs::path kDataFolder = TIDEFRONT_BINARY_DIR;
const fs::path kSourceFolder = TIDEFRONT_SOURCE_DIR;

enum class Place { Package, Loose };
constexpr int64_t kNoKey = -1;

// A file the front end loads: the name exactly as the game asks for it, where the game looks, and for pictures the
// size and the key colour that the code or the data design gives.
struct Required {
  const char* name;
  Place place;
  int width = 0;  // 0: not a picture
  int height = 0;
  int64_t key = kNoKey;
};

// The one table of names: start-up and title (the shell), the GUI pictures in their load order, the menu sounds,
// the title music, the language texts and the XML beside the game.
const std::vector<Required>& RequiredFiles() {
  static const std::vector<Required> files = {
      {"splash.bmp", Place::Package, 640, 480},
      {"splash 480.bmp", Place::Package, 480, 360},
      {"splash sm.bmp", Place::Package, 320, 240},
      {"gui\\cursor.bmp", Place::Package, 24, 24, 0xFF00FF},
      {"gui\\order move.bmp", Place::Package, 24, 24, 0x000000},
      {"gui\\exclamation.bmp", Place::Package, 12, 24, 0x000000},
      {"gui\\star rating.bmp", Place::Package, 16, 16, 0xFF00FF},
      {"gui\\star rating gray.bmp", Place::Package, 16, 16, 0xFF00FF},
      {"gui\\order attack.bmp", Place::Package, 24, 24, 0x000000},
      {"gui\\nuke.bmp", Place::Package, 32, 32, 0xFF00FF},
      {"gui\\mega unit.bmp", Place::Package, 32, 32, 0xFF00FF},
      {"gui\\gather.bmp", Place::Package, 16, 16, 0x000000},
      {"gui\\unit orders.bmp", Place::Package, 112, 16, 0xFF00FF},
      {"gui\\radar blip.jpg", Place::Package, 16, 16},
      {"gui\\radar dot.jpg", Place::Package, 4, 4},
      {"gui\\group moving.bmp", Place::Package, 12, 12, 0xFF00FF},
      {"gui\\group attacking.bmp", Place::Package, 12, 12, 0xFF00FF},
      {"gui\\medals.bmp", Place::Package, 160, 64, 0xFF00FF},
      {"gui\\medals mega.bmp", Place::Package, 20, 20, 0xFF00FF},
      {"gui\\tactical shapes.bmp", Place::Package, 12, 144, 0xFF00FF},
      {"gui\\tactical shapes big.bmp", Place::Package, 16, 192, 0xFF00FF},
      {"gui\\tactical symbols.bmp", Place::Package, 8, 184, 0xFFFFFF},
      {"gui\\icon order selected.bmp", Place::Package, 40, 40, 0x000000},
      {"hires\\terrain\\track blend map small.bmp", Place::Package, 16, 16},
      {"hires\\cloaked.jpg", Place::Package, 24, 24},
      {"hires\\tactical map bg.jpg", Place::Package, 640, 480},
      {"gui\\pc\\tactical overlay.bmp", Place::Package, 20, 140, 0x000000},
      {"gui\\pc\\tactical zoom.bmp", Place::Package, 20, 8, 0x000000},
      {"gui\\pc\\ad button bg.jpg", Place::Package, 120, 26},
      {"gui\\pc\\command.bmp", Place::Package, 300, 128, 0xFF00FF},
      {"gui\\pc\\tab disabled.bmp", Place::Package, 58, 16, 0xFF00FF},
      {"gui\\pc\\tab.bmp", Place::Package, 58, 16, 0xFF00FF},
      {"gui\\pc\\tab hover.bmp", Place::Package, 58, 16, 0xFF00FF},
      {"gui\\pc\\info1.bmp", Place::Package, 200, 118, 0xFF00FF},
      {"gui\\pc\\info3.bmp", Place::Package, 104, 104, 0xFF00FF},
      {"gui\\pc\\colors.bmp", Place::Package, 64, 8},
      {"gui\\pc\\stats bg.bmp", Place::Package, 400, 60, 0xFF00FF},
      {"gui\\pc\\campaign header.bmp", Place::Package, 180, 16, 0xFF00FF},
      {"gui\\pc\\campaign checkbox empty.bmp", Place::Package, 12, 12},
      {"gui\\pc\\campaign checkbox checked.bmp", Place::Package, 12, 12},
      {"gui\\pc\\campaign checkbox failed.bmp", Place::Package, 12, 12},
      {"gui\\pc\\campaign dialog 2.bmp", Place::Package, 300, 150, 0xFF00FF},
      {"gui\\pc\\briefing dialog.bmp", Place::Package, 300, 380, 0xFF00FF},
      {"gui\\pc\\button small.bmp", Place::Package, 48, 20, 0x000000},
      {"gui\\pc\\button med.bmp", Place::Package, 40, 16, 0x000000},
      {"gui\\pc\\button large.bmp", Place::Package, 120, 26, 0x000000},
      {"gui\\pc\\button large short.bmp", Place::Package, 32, 26, 0x000000},
      {"gui\\pc\\button facebook.bmp", Place::Package, 26, 26, 0x000000},
      {"gui\\pc\\button twitter.bmp", Place::Package, 26, 26, 0x000000},
      {"gui\\pc\\dialog.bmp", Place::Package, 30, 30, 0x000000},
      {"gui\\pc\\button unselect.bmp", Place::Package, 20, 16, 0xFF00FF},
      {"gui\\pc\\logo.bmp", Place::Package, 160, 48},
      {"hires\\title.jpg", Place::Package, 1280, 720},
      {"hires\\title clouds.bmp", Place::Package, 640, 480},
      {"hires\\title2.jpg", Place::Package, 1280, 720},
      {"hires\\loading.jpg", Place::Package, 640, 480},
      {"hires\\kitty.jpg", Place::Package, 128, 128},
      {"gui\\flags.jpg", Place::Package, 128, 24},
      {"icons\\default.bmp", Place::Package, 40, 40},
      {"icons\\big\\default.bmp", Place::Package, 96, 96},
      {"sounds\\MenuChange.ogg", Place::Package},
      {"sounds\\MenuSelect.ogg", Place::Package},
      {"sounds\\NewPopUp.ogg", Place::Package},
      {"music\\title.ogg", Place::Package},
      {"languages\\en tutorial.txt", Place::Package},
      {"schema.xml", Place::Loose},
      {"gui.xml", Place::Loose},
      {"terrain.xml", Place::Loose},
      {"terrainobjects.xml", Place::Loose},
      {"players.xml", Place::Loose},
  };
  return files;
}

// The fonts the game finds by name.
const char* const kFontNames[] = {"Menu",       "MenuDesc",    "Buttons",   "Help",     "Messages",  "Briefing",
                                  "TechTitle",  "TechDesc",    "TechStats", "ItemDesc", "ItemStats", "CommandInfo",
                                  "CommandTab", "CommandIcon", "Status",    "Radar",    "Util",      "GroupIcon",
                                  "ChartTitle", "ChartTotals", "ChartAxis", "Credits",  "Debug"};

// The layout keys of the GUI config, in the order the game reads them.
const char* const kLayoutKeys[] = {"ScrollBorder",
                                   "MapPos",
                                   "MobileGuiBgPos",
                                   "MapSize",
                                   "InfoIconSize",
                                   "InfoProgress",
                                   "InfoHealthBarSize",
                                   "InfoPos",
                                   "InfoSize",
                                   "UnitOrdersPos",
                                   "UnitOrderIcons",
                                   "GroupPos",
                                   "GroupSize",
                                   "TacticalPos",
                                   "TacticalSize",
                                   "TacticalZoom1",
                                   "TacticalZoom2",
                                   "TacticalZoomIndicator",
                                   "TacticalBgPos",
                                   "MobileGuiButtonPos",
                                   "MobileGuiButtonSize",
                                   "MobileGuiHide",
                                   "MobileGuiHideSize",
                                   "MobileGuiSelectAll",
                                   "MobileGuiSelectAllSize",
                                   "MobileGuiViewHQ",
                                   "MobileGuiViewHQSize",
                                   "CommandMenuSize",
                                   "CommandMenuPos",
                                   "CommandMenuSpacing",
                                   "CommandIconSize",
                                   "ButtonSpacing",
                                   "NumCommandTabs",
                                   "TabNameLength",
                                   "MenuBorder",
                                   "MenuOffset",
                                   "MenuDescOffset",
                                   "CommandPos",
                                   "CommandSize",
                                   "CommandBgPos",
                                   "TextPos",
                                   "TextSize",
                                   "TextScrollDirection",
                                   "ItemStatsPos",
                                   "ItemStatsSize",
                                   "ItemDescPos",
                                   "ItemDescSize",
                                   "ItemBigIconBgPos",
                                   "ItemBigIconPos",
                                   "ItemBigIconSize",
                                   "ItemStatsBgPos",
                                   "ItemDescBgPos",
                                   "BuildQueueIndicators",
                                   "BulletStreamLength",
                                   "CampaignDialogPos",
                                   "CampaignImageOffset",
                                   "CampaignImageSize",
                                   "CampaignTextOffset",
                                   "CampaignTextSize",
                                   "CampaignPrevOffset",
                                   "CampaignPrevSize",
                                   "CampaignNextOffset",
                                   "CampaignNextSize",
                                   "BriefingDialogPos",
                                   "BriefingImageOffset",
                                   "BriefingImageSize",
                                   "BriefingSceneOffset",
                                   "BriefingSceneSize",
                                   "BriefingTextOffset",
                                   "BriefingTextSize",
                                   "BriefingPrevOffset",
                                   "BriefingPrevSize",
                                   "BriefingNextOffset",
                                   "BriefingNextSize",
                                   "LoadingScreenSpacing",
                                   "LoadingUnitIntelPos",
                                   "LoadingUnitIntelSize",
                                   "LoadingTechIntelPos",
                                   "LoadingTechIntelSize",
                                   "LoadingDirectivesPos",
                                   "LoadingDirectivesSize",
                                   "LoadingLocationPos",
                                   "LoadingLocationSize",
                                   "NamePos",
                                   "CreditPos",
                                   "PowerPos",
                                   "PopulationPos",
                                   "UnitTypePos",
                                   "GuiStatsPos",
                                   "ExitButtonPos",
                                   "SelectionButtonPos1",
                                   "SelectionButtonPos2",
                                   "SelectionButtonDir",
                                   "SelectionButtonSpace",
                                   "ChartPos",
                                   "ChartSize",
                                   "ChartDrawSec",
                                   "TotalsPos",
                                   "TotalsColumn",
                                   "UpdateRegionUL",
                                   "UpdateRegionLR",
                                   "UpdateGuiRate"};

// The help topics the game raises by name.
const char* const kHelpTopics[] = {"System Online",
                                   "Storage Full",
                                   "Not Enough Ore",
                                   "Power Low",
                                   "Tech 2 Research Complete",
                                   "HQ Destroyed",
                                   "Building Destroyed",
                                   "Spec Mine Built",
                                   "Unit Order Engage",
                                   "Enemy Detected",
                                   "Unique Resources",
                                   "Selecting Aircraft",
                                   "Tech 2 Research",
                                   "Main Technologies",
                                   "Grouping Units",
                                   "Force Info",
                                   "Group Info",
                                   "Headquarters",
                                   "Unit Information",
                                   "Default Build Menu",
                                   "Command Area",
                                   "Resources",
                                   "Scrolling",
                                   "Power Units",
                                   "Build a Power Unit",
                                   "Icon Background",
                                   "Buildings",
                                   "Build a Factory",
                                   "Build Offensive Units",
                                   "Building a Force",
                                   "The Enemy",
                                   "Selecting Units",
                                   "Moving Units",
                                   "Mini Map",
                                   "Exploring",
                                   "Attacking",
                                   "More Help",
                                   "Building Placement",
                                   "Unit Types"};

// Pictures that may lie in the picture stream: the game never resizes, compiles, complements, crops or releases
// them by name ('*' stands for any run of characters).
const char* const kStreamAllowed[] = {
    "icons\\*",
    "gui\\pc\\colors.bmp",
    "gui\\pc\\info1.bmp",
    "gui\\pc\\info3.bmp",
    "gui\\pc\\command.bmp",
    "gui\\pc\\tab*.bmp",
    "gui\\pc\\campaign*.bmp",
    "gui\\pc\\button *.bmp",
    "gui\\pc\\dialog.bmp",
    "gui\\pc\\stats bg.bmp",
    "gui\\pc\\briefing dialog.bmp",
    "gui\\order move.bmp",
    "gui\\order attack.bmp",
    "gui\\gather.bmp",
    "gui\\exclamation.bmp",
    "gui\\star rating*.bmp",
    "gui\\nuke.bmp",
    "gui\\mega unit.bmp",
    "gui\\unit orders.bmp",
    "gui\\group *.bmp",
    "gui\\medals*.bmp",
    "gui\\tactical shapes*.bmp",
};

// The loading screen's location panel on displays up to 1600 pixels high (280 x 1.7 by 170 x 1600 / 480, rounded
// up): climate pictures are cut from inside it at random, so they must be larger.
constexpr int kLocationPanelWidth = 476;
constexpr int kLocationPanelHeight = 567;

bool Matches(const char* pattern, const char* text) {
  if (*pattern == '\0') return *text == '\0';
  if (*pattern == '*') return Matches(pattern + 1, text) || (*text != '\0' && Matches(pattern, text + 1));
  return *pattern == *text && Matches(pattern + 1, text + 1);
}

fs::path LoosePath(const std::string& name) {
  std::string path = name;
  for (char& c : path)
    if (c == '\\') c = '/';
  return kDataFolder / path;
}

// The built folder as the game sees it: the package by exact name, loose files beside it.
class DataFolder {
 public:
  DataFolder() { opened = package.Open((kDataFolder / "data.pak").c_str()); }
  bool Opened() const { return opened; }
  bool InPackage(const std::string& name) const {
    int32_t offset = 0, size = 0;
    return package.Find(name.c_str(), &offset, &size);
  }
  // The bytes of a file, package first and then loose, as the game reads them; false when neither has it.
  bool Read(const std::string& name, std::vector<uint8_t>& bytes) {
    int32_t offset = 0, size = 0;
    if (package.Find(name.c_str(), &offset, &size)) {
      bytes.resize(size_t(size));
      return package.ReadAt(offset, size, bytes.data()) == 0;
    }
    return ReadWholeFile(LoosePath(name).c_str(), bytes) == 0;
  }
  bool ReadPicture(const std::string& name, Bitmap& picture) {
    std::vector<uint8_t> bytes;
    if (!Read(name, bytes)) return false;
    uint32_t* pixels = nullptr;
    int32_t width = 0, height = 0;
    const bool jpeg = name.size() > 4 && name.substr(name.size() - 4) == ".jpg";
    const int32_t result = jpeg ? LoadJpeg(bytes.data(), bytes.size(), &pixels, &width, &height)
                                : LoadBmp(bytes.data(), bytes.size(), &pixels, &width, &height);
    if (result != 0) return false;
    const bool created = picture.CreateFrom(pixels, width, height);
    FreePixels(pixels);
    return created;
  }

 private:
  PackFile package;
  bool opened = false;
};

// A loose XML file with its several top-level elements.
struct XmlFile {
  TiXmlDocument document;
  bool loaded = false;
  explicit XmlFile(const char* name) : document((kDataFolder / name).string().c_str()) { loaded = document.LoadFile(); }
  TiXmlElement* TopLevel(const char* name) { return document.FirstChildElement(name); }
};

std::vector<TiXmlElement*> Children(TiXmlNode* parent, const char* name) {
  std::vector<TiXmlElement*> found;
  if (!parent) return found;
  for (TiXmlElement* child = parent->FirstChildElement(name); child; child = child->NextSiblingElement(name))
    found.push_back(child);
  return found;
}

std::string Attribute(TiXmlElement* element, const char* name) {
  const char* value = element ? element->Attribute(name) : nullptr;
  return value ? value : "";
}

TEST(DataCheckTest, EveryRequiredFileIsThereUnderItsExactName) {
  DataFolder data;
  ASSERT_TRUE(data.Opened()) << "data.pak is not in " << kDataFolder;
  for (const Required& file : RequiredFiles()) {
    if (file.place == Place::Package) {
      // The package is searched byte for byte: case and backslashes must be the game's.
      EXPECT_TRUE(data.InPackage(file.name)) << file.name << " is not in data.pak";
    } else {
      EXPECT_TRUE(fs::is_regular_file(LoosePath(file.name))) << file.name << " is not beside the game";
    }
  }
  // The menu sounds and the title music decode.
  for (const char* name :
       {"sounds\\MenuChange.ogg", "sounds\\MenuSelect.ogg", "sounds\\NewPopUp.ogg", "music\\title.ogg"}) {
    std::vector<uint8_t> bytes;
    DecodedSound sound;
    ASSERT_TRUE(data.Read(name, bytes)) << name;
    EXPECT_TRUE(DecodeOggVorbis(bytes.data(), bytes.size(), sound)) << name;
    EXPECT_GT(sound.FrameCount(), 0u) << name;
  }
}

TEST(DataCheckTest, PicturesHaveTheirSizeAndKeyColour) {
  DataFolder data;
  ASSERT_TRUE(data.Opened());
  for (const Required& file : RequiredFiles()) {
    if (file.width == 0) continue;
    Bitmap picture;
    ASSERT_TRUE(data.ReadPicture(file.name, picture)) << file.name << " does not decode";
    EXPECT_EQ(picture.width, file.width) << file.name;
    EXPECT_EQ(picture.height, file.height) << file.name;
    if (file.key != kNoKey) {
      // Keyed on the colour its reader expects: some of the picture is that key, and not all of it.
      const int notKey = picture.CountPixelsNot(uint32_t(file.key));
      EXPECT_LT(notKey, file.width * file.height) << file.name << " holds none of its key colour";
      EXPECT_GT(notKey, 0) << file.name << " is empty";
    }
  }
  // Icons are opaque: a pure black or magenta pixel would vanish wherever one is drawn keyed. Every type that
  // names an icon has it small (40) and big (96).
  std::vector<std::pair<std::string, int>> icons = {{"icons\\default.bmp", 40}, {"icons\\big\\default.bmp", 96}};
  XmlFile schema("schema.xml");
  ASSERT_TRUE(schema.loaded) << schema.document.ErrorDesc();
  for (TiXmlElement* unit : Children(schema.TopLevel("schema"), "unit")) {
    const std::string icon = Attribute(unit, "Icon");
    if (icon.empty()) continue;
    icons.emplace_back("icons\\" + icon, 40);
    icons.emplace_back("icons\\big\\" + icon, 96);
  }
  EXPECT_GT(icons.size(), 100u);
  for (const auto& [name, side] : icons) {
    Bitmap icon;
    ASSERT_TRUE(data.ReadPicture(name, icon)) << name;
    EXPECT_EQ(icon.width, side) << name;
    EXPECT_EQ(icon.height, side) << name;
    const int pixels = icon.width * icon.height;
    EXPECT_EQ(icon.CountPixelsNot(0), pixels) << name << " holds black";
    EXPECT_EQ(icon.CountPixelsNot(0xFF00FF), pixels) << name << " holds magenta";
  }
  // The research chart is compiled with black as its key, so it must hold no black.
  Bitmap chart;
  ASSERT_TRUE(data.ReadPicture("hires\\tech chart.jpg", chart));
  EXPECT_EQ(chart.width * chart.height - chart.CountPixelsNot(0), 0) << "the tech chart holds black pixels";
  // The palette's first row holds the GUI colours the widgets read by column (19 to 27: the overlay's gauges).
  Bitmap colours;
  ASSERT_TRUE(data.ReadPicture("gui\\pc\\colors.bmp", colours));
  const std::map<int, uint32_t> used = {{12, 0xC0D8F0}, {13, 0x80A0C0}, {14, 0x404040}, {28, 0x40FF40}, {31, 0x60FF60},
                                        {42, 0x7FDEE8}, {44, 0x40A0FF}, {49, 0x60A060}, {19, 0x101010}, {20, 0x40D040},
                                        {21, 0x602020}, {22, 0x40A0FF}, {23, 0x203040}, {24, 0x806020}, {25, 0xE0C040},
                                        {26, 0x403010}, {27, 0xFF9020}};
  for (const auto& [column, colour] : used) EXPECT_EQ(colours.GetPixel(column, 0), colour) << "colour " << column;
}

TEST(DataCheckTest, GuiConfigNamesEveryFontAndLayoutKey) {
  DataFolder data;
  ASSERT_TRUE(data.Opened());
  XmlFile gui("gui.xml");
  ASSERT_TRUE(gui.loaded) << gui.document.ErrorDesc();
  TiXmlElement* configs = gui.TopLevel("configs");
  ASSERT_NE(configs, nullptr);
  TiXmlElement* config = nullptr;
  for (TiXmlElement* candidate : Children(configs, "config"))
    if (Attribute(candidate, "Resolution") == "640 480") config = candidate;
  ASSERT_NE(config, nullptr) << "no config with Resolution \"640 480\"";
  for (const char* key : kLayoutKeys) EXPECT_NE(config->Attribute(key), nullptr) << "layout key " << key;

  // Fonts: the config's first, then the defaults; the first element of a name wins.
  std::map<std::string, std::string> files;
  for (TiXmlElement* list : {config, configs->FirstChildElement("defaultfonts")})
    for (TiXmlElement* font : Children(list, "font")) files.emplace(Attribute(font, "name"), Attribute(font, "File"));
  for (const char* name : kFontNames) {
    ASSERT_TRUE(files.count(name)) << "no font named " << name;
    const std::string& file = files[name];
    Bitmap strip;
    ASSERT_TRUE(data.ReadPicture(file, strip)) << name << ": " << file << " cannot be read";
    Font font;
    ASSERT_TRUE(font.GetStrip().CreateFrom(strip.pixels, strip.width, strip.height));
    ASSERT_TRUE(font.BuildGlyphsFromStrip()) << file;
    EXPECT_EQ(font.GetGlyphCount(), 224) << file;
    // The command icons mark researched items with code 127, drawn as a check mark.
    if (std::string(name) == "CommandIcon") {
      EXPECT_GE(font.GetCharAdvance(127), 4) << "no check mark in " << file;
    }
  }

  // The HUD animations and the research chart name pictures of the package.
  for (TiXmlElement* animation : Children(config, "animation")) {
    const std::string image = Attribute(animation, "Image");
    EXPECT_TRUE(data.InPackage(image)) << "GUI animation picture " << image;
  }
  TiXmlElement* tech = nullptr;
  for (TiXmlElement* animation : Children(gui.TopLevel("specialconfig"), "animation"))
    if (Attribute(animation, "name") == "Tech" && !tech) tech = animation;
  ASSERT_NE(tech, nullptr) << "no special animation named Tech";
  std::string chart = "hires\\" + Attribute(tech, "Image");
  if (chart.find('.') == std::string::npos) chart += ".jpg";
  EXPECT_TRUE(data.InPackage(chart)) << chart;
}

TEST(DataCheckTest, SchemaListsWhatTheMenusOffer) {
  DataFolder data;
  ASSERT_TRUE(data.Opened());
  XmlFile schema("schema.xml");
  ASSERT_TRUE(schema.loaded) << schema.document.ErrorDesc();

  const std::vector<TiXmlElement*> languages = Children(schema.TopLevel("languages"), "language");
  ASSERT_FALSE(languages.empty());
  EXPECT_EQ(Attribute(languages[0], "Code"), "en") << "the first language is the built-in English";
  for (TiXmlElement* language : languages) {
    EXPECT_FALSE(Attribute(language, "Name").empty());
    const std::string code = Attribute(language, "Code");
    EXPECT_TRUE(data.InPackage("languages\\" + code + " tutorial.txt")) << code;
    if (code != "en") {
      EXPECT_TRUE(data.InPackage("languages\\qrd " + code + ".txt")) << code;
    }
  }

  const std::vector<TiXmlElement*> tracks = Children(schema.TopLevel("music"), "track");
  EXPECT_FALSE(tracks.empty());
  for (TiXmlElement* track : tracks) {
    // Playlist tracks are read as loose files, never from the package; WMA is not decoded.
    const std::string name = Attribute(track, "Name");
    EXPECT_TRUE(fs::is_regular_file(LoosePath(name))) << name;
    EXPECT_EQ(name.substr(name.size() - 4), ".ogg") << name;
  }

  const std::vector<TiXmlElement*> mutators = Children(schema.TopLevel("mutators"), "mutator");
  ASSERT_FALSE(mutators.empty());
  for (TiXmlElement* mutator : mutators) EXPECT_FALSE(Attribute(mutator, "Name").empty());

  // A "sounds" group of a name the game does not know is silently ignored by it (event 0 is the empty name).
  for (TiXmlElement* group : Children(schema.TopLevel("sounds"), "group")) {
    EXPECT_GT(FindSoundEvent(Attribute(group, "Name").c_str()), 0)
        << "no sound event is named " << Attribute(group, "Name");
    EXPECT_NE(group->Attribute("Num"), nullptr) << Attribute(group, "Name") << " without Num has no sound";
  }

  // Descriptions are drawn as plain text: a per-cent sign would only show up as one.
  std::map<std::string, std::string> topics;
  for (TiXmlElement* help : Children(schema.TopLevel("help"), "help"))
    topics[Attribute(help, "Name")] = Attribute(help, "Desc");
  for (const char* topic : kHelpTopics) {
    ASSERT_TRUE(topics.count(topic)) << "no help topic " << topic;
    EXPECT_FALSE(topics[topic].empty()) << topic;
    EXPECT_EQ(topics[topic].find('%'), std::string::npos) << topic;
  }
  for (const char* list : {"gametipsall", "gametipspc"}) {
    const std::vector<TiXmlElement*> tips = Children(schema.TopLevel(list), "item");
    EXPECT_FALSE(tips.empty()) << list;
    for (TiXmlElement* tip : tips) EXPECT_EQ(Attribute(tip, "Desc").find('%'), std::string::npos) << list;
  }

  // Landscapes and climates for the random-map page; each climate has its loading-screen picture, larger than
  // the location panel it is cut from.
  XmlFile terrain("terrain.xml");
  ASSERT_TRUE(terrain.loaded) << terrain.document.ErrorDesc();
  const std::vector<TiXmlElement*> layouts = Children(terrain.TopLevel("terrain"), "terrainlayout");
  const std::vector<TiXmlElement*> climates = Children(terrain.TopLevel("terrain"), "terraintexture");
  EXPECT_FALSE(layouts.empty());
  ASSERT_FALSE(climates.empty());
  for (TiXmlElement* layout : layouts) EXPECT_FALSE(Attribute(layout, "Name").empty());
  for (TiXmlElement* climate : climates) {
    const std::string picture = "hires\\climates\\" + Attribute(climate, "Name") + ".jpg";
    Bitmap bitmap;
    ASSERT_TRUE(data.ReadPicture(picture, bitmap)) << picture;
    EXPECT_GT(bitmap.width, kLocationPanelWidth) << picture;
    EXPECT_GT(bitmap.height, kLocationPanelHeight) << picture;
  }
  XmlFile objects("terrainobjects.xml");
  ASSERT_TRUE(objects.loaded) << objects.document.ErrorDesc();
  std::set<std::string> climatesWithObjects;
  for (TiXmlElement* list : Children(objects.TopLevel("terrain"), "terrainobjects"))
    climatesWithObjects.insert(Attribute(list, "Name"));
  for (TiXmlElement* climate : climates)
    EXPECT_TRUE(climatesWithObjects.count(Attribute(climate, "Name")))
        << "no map objects for " << Attribute(climate, "Name");
}

// Random maps: each layout names at most 17 channels besides "0" (with the object rules and textures of any
// climate and the kinds' own), every object and uniques rule has candidates, nothing saves, and every grow with
// a Channel has Seeds.
TEST(DataCheckTest, TerrainLayoutsKeepToTheGeneratorsLimits) {
  XmlFile terrain("terrain.xml");
  XmlFile objects("terrainobjects.xml");
  ASSERT_TRUE(terrain.loaded && objects.loaded);
  std::set<std::string> shared = {"Water", "Deep", "Marsh"};
  for (TiXmlElement* list : Children(objects.TopLevel("terrain"), "terrainobjects")) {
    for (TiXmlElement* rule : Children(list, "object")) {
      shared.insert(Attribute(rule, "Channel"));
      EXPECT_FALSE(Children(rule, "o").empty()) << Attribute(list, "Name") << ": a rule without objects";
    }
  }
  for (TiXmlElement* texture : Children(terrain.TopLevel("terrain"), "terraintexture"))
    for (TiXmlElement* entry : Children(texture, "texture")) shared.insert(Attribute(entry, "Channel"));
  for (TiXmlElement* layout : Children(terrain.TopLevel("terrain"), "terrainlayout")) {
    const std::string name = Attribute(layout, "Name");
    std::set<std::string> channels = shared;
    std::vector<TiXmlElement*> operations;
    for (TiXmlElement* child = layout->FirstChildElement(); child; child = child->NextSiblingElement())
      operations.push_back(child);
    for (TiXmlElement* postgen : Children(layout, "postgen"))
      for (TiXmlElement* child = postgen->FirstChildElement(); child; child = child->NextSiblingElement())
        operations.push_back(child);
    for (TiXmlElement* operation : operations) {
      const std::string kind = operation->Value();
      EXPECT_NE(kind, "save") << name;
      for (const char* attribute : {"Channel", "Around", "Replace", "With"})
        if (operation->Attribute(attribute)) channels.insert(operation->Attribute(attribute));
      // A grow of a channel grows from its seeds: random ones (Seeds) or the pixels painted before (Around).
      if (kind == "grow" && operation->Attribute("Channel")) {
        EXPECT_TRUE(operation->Attribute("Seeds") || operation->Attribute("Around")) << name;
      }
      if (kind == "uniques") {
        EXPECT_FALSE(Children(operation, "u").empty()) << name << ": uniques without objects";
        for (TiXmlElement* unique : Children(operation, "u")) EXPECT_FALSE(Attribute(unique, "Name").empty()) << name;
      }
    }
    channels.erase("0");
    EXPECT_LE(channels.size(), 17u) << name << " names too many channels";
  }
}

// The frame names of an "animation" element: its Image pattern numbered over NumAngles, or FrameStart to FrameEnd.
std::vector<std::string> FrameNames(TiXmlElement* animation) {
  const std::string image = Attribute(animation, "Image");
  int angles = 0, start = 0, end = 0;
  animation->QueryIntAttribute("NumAngles", &angles);
  animation->QueryIntAttribute("FrameStart", &start);
  animation->QueryIntAttribute("FrameEnd", &end);
  if (angles > 0) end = angles;
  if (end == 0) end = start + 1;
  std::vector<std::string> names;
  const size_t percent = image.find("%04d");
  for (int k = start; k < end; ++k) {
    std::string name = image;
    if (percent != std::string::npos) {
      char digits[16];
      std::snprintf(digits, sizeof digits, "%04d", k);
      name.replace(percent, 4, digits);
    }
    names.push_back(name);
  }
  return names;
}

// A frame's shadow ('s') or team mask ('c'), named as the game asks for it.
std::string CompanionOf(const std::string& frame, bool numbered, char letter) {
  size_t at = frame.rfind(".bmp");
  if (numbered) {
    while (at > 0 && std::isdigit(static_cast<unsigned char>(frame[at - 1]))) --at;
    if (at > 0 && frame[at - 1] == ' ') --at;
  }
  return frame.substr(0, at) + " " + letter + frame.substr(at);
}

void CollectAnimations(TiXmlElement* element, std::vector<TiXmlElement*>& animations) {
  for (TiXmlElement* child = element->FirstChildElement(); child; child = child->NextSiblingElement()) {
    if (std::string(child->Value()) == "animation") {
      animations.push_back(child);
    } else {
      CollectAnimations(child, animations);
    }
  }
}

TEST(DataCheckTest, UnitRosterNamesEveryTypeAndFrame) {
  DataFolder data;
  ASSERT_TRUE(data.Opened());
  XmlFile schema("schema.xml");
  ASSERT_TRUE(schema.loaded) << schema.document.ErrorDesc();
  const std::vector<TiXmlElement*> types = Children(schema.TopLevel("schema"), "unit");
  ASSERT_GT(types.size(), 60u);
  std::set<std::string> names;
  std::set<int> ids;
  for (TiXmlElement* type : types) {
    const std::string name = Attribute(type, "Name");
    EXPECT_TRUE(names.insert(name).second) << name << " is typed twice";
    int id = 0;
    EXPECT_EQ(type->QueryIntAttribute("Id", &id), TIXML_SUCCESS) << name;
    // Type Ids are bytes and give text numbers 1000 + 2 x Id up to 1435, clear of the menu groups' texts.
    EXPECT_TRUE(id >= 1 && id <= 217) << name << " has Id " << id;
    EXPECT_TRUE(ids.insert(id).second) << name << " reuses Id " << id;
    // A cached type would keep its first instance at type index 0.
    EXPECT_EQ(type->Attribute("CacheType"), nullptr) << name;
    int level = 0;
    if (type->QueryIntAttribute("Level", &level) == TIXML_SUCCESS || type->Attribute("BuildTime")) {
      EXPECT_TRUE(level >= 1 && level <= 3) << name << " has Level " << level;
    }

    std::vector<TiXmlElement*> animations;
    CollectAnimations(type, animations);
    // Everything drawn sits in a state group: parts outside one are hidden when the unit enters a state.
    bool idle = false;
    for (TiXmlElement* part = type->FirstChildElement("object"); part; part = part->NextSiblingElement("object"))
      idle = idle || Attribute(part, "StateGroup") == "Idle";
    EXPECT_EQ(idle, !animations.empty()) << name << ": pictures and an Idle group go together";
    for (TiXmlElement* animation : animations) {
      const std::vector<std::string> frames = FrameNames(animation);
      const bool numbered = Attribute(animation, "Image").find('%') != std::string::npos;
      const std::string image = Attribute(animation, "Image");
      const bool teamed = image.rfind("units\\", 0) == 0 || image.rfind("buildings\\", 0) == 0;
      for (const std::string& frame : frames) {
        EXPECT_TRUE(data.InPackage(frame)) << name << ": " << frame;
        EXPECT_TRUE(data.InPackage(CompanionOf(frame, numbered, 's'))) << name << ": no shadow of " << frame;
        // Rubble, scaffolds and wrecks carry no team colour.
        if (teamed && image.find("rubble") == std::string::npos && image.find("scaffold") == std::string::npos &&
            image.find("wreck") == std::string::npos) {
          EXPECT_TRUE(data.InPackage(CompanionOf(frame, numbered, 'c'))) << name << ": no team mask of " << frame;
        }
      }
    }
  }

  // The names the code asks for by name.
  for (const char* name :
       {"Headquarters", "Transport One", "Wind Turbine", "Storage", "Tech 2", "Tech 3", "Wall", "Gate Horz",
        "Gate Vert", "Cooling Tower", "Shield Wall", "Eagle Eye", "Missile Pad", "Ruziror I", "Base Stats"})
    EXPECT_TRUE(names.count(name)) << "no unit type " << name;
  // Every name the map objects, the uniques, the mutators, the menus and the research lists use.
  std::vector<std::pair<std::string, std::string>> used;
  XmlFile objects("terrainobjects.xml");
  for (TiXmlElement* list : Children(objects.TopLevel("terrain"), "terrainobjects"))
    for (TiXmlElement* channel : Children(list, "object"))
      for (TiXmlElement* object : Children(channel, "o"))
        used.emplace_back("terrainobjects.xml", Attribute(object, "Name"));
  XmlFile terrain("terrain.xml");
  for (TiXmlElement* layout : Children(terrain.TopLevel("terrain"), "terrainlayout"))
    for (TiXmlElement* uniques : Children(layout, "uniques"))
      for (TiXmlElement* unique : Children(uniques, "u")) used.emplace_back("terrain.xml", Attribute(unique, "Name"));
  for (TiXmlElement* mutator : Children(schema.TopLevel("mutators"), "mutator"))
    for (TiXmlElement* forbidden : Children(mutator, "u")) used.emplace_back("mutators", Attribute(forbidden, "Unit"));
  for (TiXmlElement* type : types) {
    for (TiXmlElement* menu : Children(type, "menu"))
      for (TiXmlElement* group : Children(menu, "group"))
        for (TiXmlElement* item : Children(group, "item"))
          used.emplace_back(Attribute(type, "Name"), Attribute(item, "Unit"));
    for (TiXmlElement* entries : Children(type, "technology"))
      for (TiXmlElement* entry = entries->FirstChildElement(); entry; entry = entry->NextSiblingElement())
        used.emplace_back(Attribute(type, "Name"), Attribute(entry, "Unit"));
    for (TiXmlElement* entries : Children(type, "precedences"))
      for (TiXmlElement* entry : Children(entries, "precedence"))
        if (Attribute(entry, "Name") != "Power" && !Attribute(entry, "Value").empty())
          used.emplace_back(Attribute(type, "Name"), Attribute(entry, "Value"));
  }
  // The build menu with nothing selected: four groups, the tab labels 1600 to 1606.
  const std::vector<TiXmlElement*> topGroups = Children(schema.TopLevel("menu"), "group");
  EXPECT_EQ(topGroups.size(), 4u) << "the top-level menu";
  for (TiXmlElement* group : topGroups)
    for (TiXmlElement* item : Children(group, "item")) used.emplace_back("menu", Attribute(item, "Unit"));
  EXPECT_GT(used.size(), 40u);
  for (const auto& [where, name] : used)
    EXPECT_TRUE(names.count(name)) << where << " names " << name << ", no unit type";
}

// Whether the type's first "classes" list names the class.
bool NamesClass(TiXmlElement* type, const char* className) {
  TiXmlElement* classes = type->FirstChildElement("classes");
  for (TiXmlElement* entry : Children(classes, "class"))
    if (Attribute(entry, "Name") == className) return true;
  return false;
}

TEST(DataCheckTest, ProductionDataReadsAsTheWorldReadsIt) {
  DataFolder data;
  ASSERT_TRUE(data.Opened());
  XmlFile schema("schema.xml");
  ASSERT_TRUE(schema.loaded) << schema.document.ErrorDesc();
  std::map<std::string, TiXmlElement*> byName;
  for (TiXmlElement* type : Children(schema.TopLevel("schema"), "unit")) byName[Attribute(type, "Name")] = type;
  int32_t factories = 0, charts = 0;
  for (const auto& [name, type] : byName) {
    // A precedence is read by its Name and Value; any other form reads as nothing.
    for (TiXmlElement* list : Children(type, "precedences")) {
      for (TiXmlElement* entry = list->FirstChildElement(); entry; entry = entry->NextSiblingElement()) {
        EXPECT_EQ(std::string(entry->Value()), "precedence") << name;
        const std::string kind = Attribute(entry, "Name");
        EXPECT_TRUE(kind == "Unit" || kind == "CantHave" || kind == "Power") << name << ": precedence " << kind;
      }
    }
    // A factory is found for an item by its first menu's first group, so that group lists what it makes.
    if (NamesClass(type, "Factory")) {
      ++factories;
      TiXmlElement* menu = type->FirstChildElement("menu");
      TiXmlElement* group = menu ? menu->FirstChildElement("group") : nullptr;
      bool makes = false;
      for (TiXmlElement* item : Children(group, "item")) {
        auto found = byName.find(Attribute(item, "Unit"));
        makes = makes || (found != byName.end() && found->second->Attribute("BuildTime"));
      }
      EXPECT_TRUE(makes) << name << ": its first menu group names nothing it makes";
    }
    // The research chart places each technology by its own Pos.
    for (TiXmlElement* chart : Children(type, "technology")) {
      ++charts;
      for (TiXmlElement* entry = chart->FirstChildElement(); entry; entry = entry->NextSiblingElement()) {
        auto found = byName.find(Attribute(entry, "Unit"));
        ASSERT_NE(found, byName.end()) << name;
        EXPECT_EQ(Attribute(found->second, "Type"), "Stat") << found->first << " is no technology";
        EXPECT_FALSE(Attribute(found->second, "Pos").empty()) << found->first << " has no place on the chart";
      }
    }
    // Extractors and scavengers earn by their ScavengeAmount.
    if (NamesClass(type, "Extractor") || NamesClass(type, "Scavenge")) {
      int amount = 0;
      EXPECT_EQ(type->QueryIntAttribute("ScavengeAmount", &amount), TIXML_SUCCESS) << name;
      EXPECT_GT(amount, 0) << name;
    }
  }
  EXPECT_GT(factories, 3);
  EXPECT_GT(charts, 0);
}

TEST(DataCheckTest, EveryUnitTypeLoadsWithItsPictures) {
  // Pictures come from the package only, as the game finds them.
  const bool packageBefore = SetUsePackFile(true);
  const bool looseBefore = SetUseLooseFiles(false);
  TiXmlDocument schema((kDataFolder / "schema.xml").string().c_str());
  ASSERT_TRUE(schema.LoadFile());
  ResourceCache<Bitmap> cache(&TheImageLoader());
  const std::string package = (kDataFolder / "data.pak").string();
  CachePictureSource pictures(cache, package.c_str());
  FrameContext context;
  context.Pictures = &pictures;
  World world;
  ASSERT_EQ(CurrentObjectPools(), &world.pools);
  ASSERT_EQ(world.pools.Size(kDefaultMemoryPoolSize), 0);
  testsupport::LogCapture log;
  int32_t result = 1;
  while ((result = world.definitions.LoadUnits(&schema, &context, true)) == 1) {
  }
  const TiXmlElement* failed =
      world.definitions.unitLoadIndex < int32_t(Children(schema.FirstChildElement("schema"), "unit").size())
          ? Children(schema.FirstChildElement("schema"), "unit")[size_t(world.definitions.unitLoadIndex)]
          : nullptr;
  ASSERT_EQ(result, 0) << "the type " << (failed ? Attribute(const_cast<TiXmlElement*>(failed), "Name") : "")
                       << " fails to load";
  EXPECT_FALSE(testsupport::LogCapture::Contains("FAILED to load unit."));
  EXPECT_GT(world.definitions.unitTypes.Count(), 60);
  for (const Unit* type : world.definitions.unitTypes) {
    // Every unit the player sends about sees a disc of at least three tiles, and no less far than it shoots:
    // a sight of one tile shows only a cross about the unit.
    const bool sent = type->HasClassFlags(ClassFlag::Mobile | ClassFlag::Commandable) &&
                      (type->ClassFlags3 & ClassFlag3::NotPlayerControlled) == 0;
    if (sent) {
      EXPECT_GE(static_cast<int32_t>(type->ViewRad / static_cast<float>(context.TileWidth)), 3) << type->Name.Text();
      EXPECT_GE(type->ViewRad, type->Range) << type->Name.Text();
    }
    if (type->Children.Count() == 0) continue;
    // Every drawn type has measured its idle picture.
    EXPECT_LT(type->Bounds[0], type->Bounds[2]) << type->Name.Text();
  }
  world.definitions.BuildAiBaseLists();
  EXPECT_FALSE(world.definitions.aiAttackTypes.Count() == 0);
  EXPECT_FALSE(world.definitions.aiDefenceTypes.Count() == 0);
  EXPECT_FALSE(world.definitions.aiPowerTypes.Count() == 0);
  EXPECT_FALSE(world.definitions.aiMegaTypes.Count() == 0);
  EXPECT_FALSE(world.definitions.aiStorageTypes.Count() == 0);
  EXPECT_FALSE(world.definitions.aiLimitedTypes.Count() == 0);
  world.definitions.ReleaseUnitTypes();
  world.definitions.animations.DeleteAll();
  SetUsePackFile(packageBefore);
  SetUseLooseFiles(looseBefore);
}

TEST(DataCheckTest, PlayersListElevenDistinctCountries) {
  XmlFile players("players.xml");
  ASSERT_TRUE(players.loaded) << players.document.ErrorDesc();
  const std::vector<TiXmlElement*> entries = Children(players.TopLevel("players"), "player");
  ASSERT_GE(entries.size(), 11u);
  std::set<std::string> names;
  std::set<uint32_t> colours;
  for (TiXmlElement* player : entries) {
    int red = -1, green = -1, blue = -1;
    ASSERT_EQ(std::sscanf(Attribute(player, "Color").c_str(), "%d %d %d", &red, &green, &blue), 3)
        << Attribute(player, "Name");
    ASSERT_TRUE(red >= 0 && red < 256 && green >= 0 && green < 256 && blue >= 0 && blue < 256);
    const uint32_t colour = uint32_t(red << 16 | green << 8 | blue);
    // Black and magenta are keys, white marks the selection and grey the disabled.
    EXPECT_TRUE(colour != 0 && colour != 0xFFFFFF && colour != 0xFF00FF && colour != 0x808080)
        << Attribute(player, "Name");
    names.insert(Attribute(player, "Name"));
    colours.insert(colour);
  }
  EXPECT_EQ(names.size(), entries.size()) << "two countries share a name";
  EXPECT_EQ(colours.size(), entries.size()) << "two countries share a colour";
}

// The reader's cap on attributes keeps a crowded file's load short; the data stays far below it, so the cap never
// refuses a file of ours, and a layout that grows its attribute list still has room.
TEST(DataCheckTest, NoElementComesNearTheAttributeCap) {
  for (const char* name : {"schema.xml", "gui.xml", "terrain.xml", "terrainobjects.xml", "players.xml"}) {
    std::ifstream in(kDataFolder / name, std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_FALSE(text.empty()) << name;
    EXPECT_LE(MaxXmlAttributeCount(text.data(), text.size()), kMaxXmlAttributes / 2) << name;
  }
}

TEST(DataCheckTest, TextsAreAsciiAndLanguageLinesWellFormed) {
  // Strip fonts draw Windows-1252: keep every hand-written text to ASCII, so nothing depends on the encoding.
  auto ascii = [](const std::vector<uint8_t>& bytes) {
    for (uint8_t byte : bytes)
      if (byte >= 0x80 || (byte < 0x20 && byte != '\r' && byte != '\n' && byte != '\t')) return false;
    return true;
  };
  DataFolder data;
  ASSERT_TRUE(data.Opened());
  for (const char* name :
       {"schema.xml", "gui.xml", "terrain.xml", "terrainobjects.xml", "players.xml", "languages\\en tutorial.txt"}) {
    std::vector<uint8_t> bytes;
    ASSERT_TRUE(data.Read(name, bytes)) << name;
    EXPECT_TRUE(ascii(bytes)) << name;
  }

  // The master text table: lines end in CR LF (the last one too, or the game drops it); each is a comment
  // ('/') or four digits, a blank and the text, numbered below 2200 and only once.
  std::vector<uint8_t> bytes;
  ASSERT_EQ(ReadWholeFile((kSourceFolder / "data/languages/en-master.txt").c_str(), bytes), 0);
  ASSERT_TRUE(ascii(bytes));
  const std::string text(bytes.begin(), bytes.end());
  ASSERT_GE(text.size(), 2u);
  EXPECT_EQ(text.substr(text.size() - 2), "\r\n") << "the last line is not ended";
  std::set<int> numbers;
  size_t start = 0;
  int line = 0;
  while (start < text.size()) {
    ++line;
    const size_t end = text.find("\r\n", start);
    ASSERT_NE(end, std::string::npos) << "line " << line << " does not end in CR LF";
    const std::string content = text.substr(start, end - start);
    start = end + 2;
    EXPECT_EQ(content.find('\n'), std::string::npos) << "line " << line << " holds a bare line feed";
    if (content.empty() || content[0] == '/') continue;
    ASSERT_GE(content.size(), 6u) << "line " << line << " has no text";
    for (int i = 0; i < 4; ++i)
      ASSERT_TRUE(std::isdigit(static_cast<unsigned char>(content[size_t(i)]))) << "line " << line;
    EXPECT_EQ(content[4], ' ') << "line " << line;
    const int number = std::stoi(content.substr(0, 4));
    EXPECT_LT(number, 2200) << "line " << line;
    EXPECT_TRUE(numbers.insert(number).second) << "text " << number << " is listed twice";
  }
  // A few texts every build of the menus looks up.
  for (int number : {48, 222, 226, 227, 229, 333, 439, 605, 650, 937}) EXPECT_TRUE(numbers.count(number)) << number;
}

TEST(DataCheckTest, StreamHoldsOnlyPicturesTheGameNeverChanges) {
  std::vector<uint8_t> bytes;
  ASSERT_EQ(ReadWholeFile((kDataFolder / "stream-48-32.dat").c_str(), bytes), 0)
      << "the build made no stream-48-32.dat in " << kDataFolder;
  auto word = [&](size_t at) {
    uint32_t value = 0;
    if (at + 4 <= bytes.size()) std::memcpy(&value, bytes.data() + at, 4);
    return value;
  };
  ASSERT_GE(bytes.size(), 28u);
  EXPECT_EQ(word(0), 1u);
  EXPECT_EQ(word(4), 4u);
  const uint32_t count = word(24);
  EXPECT_GE(count, 1u);
  size_t at = 28;
  std::set<std::string> names;
  for (uint32_t i = 0; i < count; ++i) {
    const uint32_t length = word(at);
    ASSERT_TRUE(length >= 2 && length <= 1024 && at + 4 + length + 24 <= bytes.size()) << "entry " << i;
    const std::string name(reinterpret_cast<const char*>(bytes.data() + at + 4), length - 1);
    at += 4 + length + 24;
    bool allowed = false;
    for (const char* pattern : kStreamAllowed) allowed = allowed || Matches(pattern, name.c_str());
    EXPECT_TRUE(allowed) << name << " is in the stream, but the game changes or releases it";
    names.insert(name);
  }
  // The stream is worth having: the GUI pictures loaded at every start are in it.
  for (const char* name : {"gui\\pc\\colors.bmp", "gui\\pc\\dialog.bmp", "gui\\medals.bmp"})
    EXPECT_TRUE(names.count(name)) << name;
}

TEST(DataCheckTest, TypesThatPlacementAndStartingObjectsNameCarryWhatTheyNeed) {
  XmlFile schema("schema.xml");
  ASSERT_TRUE(schema.loaded);
  std::map<std::string, TiXmlElement*> types;
  for (TiXmlElement* type : Children(schema.TopLevel("schema"), "unit")) types[Attribute(type, "Name")] = type;
  const auto classes = [&types](const std::string& name) {
    std::map<std::string, std::string> found;  // class name -> its "Class" attribute
    if (!types.count(name)) return found;
    for (TiXmlElement* list : Children(types[name], "classes"))
      for (TiXmlElement* entry : Children(list, "class")) found[Attribute(entry, "Name")] = Attribute(entry, "Class");
    return found;
  };
  const auto has = [&classes](const std::string& name, const char* className) {
    return classes(name).count(className) > 0;
  };
  ASSERT_TRUE(types.count("Headquarters"));
  EXPECT_EQ(Attribute(types["Headquarters"], "Width"), "3");
  EXPECT_EQ(Attribute(types["Headquarters"], "Height"), "3");
  EXPECT_TRUE(has("Headquarters", "Building") && has("Headquarters", "Factory"));
  EXPECT_FALSE(Attribute(types["Headquarters"], "MetalStorage").empty());
  EXPECT_TRUE(has("Transport One", "LeaderUnit"));
  EXPECT_FALSE(has("Transport One", "Transport")) << "the hovercraft carries nobody";
  EXPECT_EQ(Attribute(types["Transport One"], "BuildTime"), "0");
  for (const char* name : {"Wind Turbine", "Storage"}) EXPECT_TRUE(has(name, "Building")) << name;
  for (const char* name : {"Tech 2", "Tech 3"}) {
    EXPECT_EQ(Attribute(types[name], "Type"), "Stat") << name;
    EXPECT_TRUE(has(name, "SetTechLevel")) << name;
  }
  EXPECT_TRUE(has("Wall", "Wall") && has("Wall", "Connectable"));
  std::set<std::string> wallGroups;
  for (TiXmlElement* part : Children(types["Wall"], "object")) wallGroups.insert(Attribute(part, "StateGroup"));
  EXPECT_TRUE(wallGroups.count("Span") && wallGroups.count("Corner"));
  for (const char* name : {"Wall", "Gate Horz", "Gate Vert", "Cooling Tower"})
    EXPECT_EQ(Attribute(types[name], "BufferSizeAI"), "0") << name;
  EXPECT_TRUE(has("Gate Horz", "Gate") && has("Gate Vert", "Gate"));
  EXPECT_EQ(classes("Ore Mine")["PlaceRequirements"], "Ore");
  for (const char* name : {"Ore Field", "Rich Ore"}) EXPECT_TRUE(has(name, "Resource") && has(name, "Ore")) << name;
  for (const char* name : {"Tree", "Palm", "Snow Pine", "Dead Tree", "Bush"})
    EXPECT_TRUE(has(name, "DestroyBuildOn")) << name;
}

// Armed types fire through a Barrel holding a Muzzle, and their shots fly; the weapons the fights need are there.
TEST(DataCheckTest, ArmedTypesCarryAMuzzleAndTheirShotsASpeed) {
  XmlFile schema("schema.xml");
  ASSERT_TRUE(schema.loaded);
  std::map<std::string, TiXmlElement*> types;
  for (TiXmlElement* type : Children(schema.TopLevel("schema"), "unit")) types[Attribute(type, "Name")] = type;
  const auto classNames = [](TiXmlElement* type) {
    std::set<std::string> found;
    for (TiXmlElement* list : Children(type, "classes"))
      for (TiXmlElement* entry : Children(list, "class")) found.insert(Attribute(entry, "Name"));
    return found;
  };
  // Whether a Barrel part somewhere in the tree holds a Muzzle part.
  std::function<bool(TiXmlElement*, bool)> muzzleInBarrel = [&](TiXmlElement* element, bool inBarrel) {
    for (TiXmlElement* child = element->FirstChildElement(); child; child = child->NextSiblingElement()) {
      const std::string type = Attribute(child, "Type");
      if (inBarrel && type == "Muzzle") return true;
      if (muzzleInBarrel(child, inBarrel || type == "Barrel")) return true;
    }
    return false;
  };
  int32_t armed = 0;
  for (const auto& [name, type] : types) {
    const std::set<std::string> classes = classNames(type);
    const bool gun = !Attribute(type, "RepeatRate").empty() && classes.count("Commandable") && name != "Base Stats";
    if (!gun && !classes.count("MissileDefense")) continue;
    ++armed;
    EXPECT_TRUE(muzzleInBarrel(type, false)) << name << " has no Barrel with a Muzzle";
    if (gun && !classes.count("Laser") && !classes.count("Bomber") && !classes.count("MissileDefense")) {
      EXPECT_FALSE(Attribute(type, "AmmoSpeed").empty()) << name << "'s shots would not fly";
    }
  }
  EXPECT_GE(armed, 12);
  EXPECT_EQ(Attribute(types["Beam Tower"], "LaserBeamWidth"), "24");
  std::set<std::string> aegisTargets;
  for (TiXmlElement* list : Children(types["Aegis Battery"], "attack"))
    for (TiXmlElement* entry : Children(list, "class")) aegisTargets.insert(Attribute(entry, "Name"));
  EXPECT_EQ(aegisTargets, std::set<std::string>{"Missile"});
  EXPECT_TRUE(classNames(types["Ruziror I"]).count("Countdown") && classNames(types["Ruziror I"]).count("CameraShake"));
}

// What dying and destruction need of the data: a picture for every wreck, the mega unit's blast and flash, the arcs
// and sparks, and the help topics a lost headquarters and building raise.
TEST(DataCheckTest, WhatCanDieHasAWreckAndTheBlastsWhatTheyNeed) {
  XmlFile schema("schema.xml");
  ASSERT_TRUE(schema.loaded);
  std::map<std::string, TiXmlElement*> types;
  int32_t mortal = 0;
  for (TiXmlElement* type : Children(schema.TopLevel("schema"), "unit")) {
    const std::string name = Attribute(type, "Name");
    types[name] = type;
    // A type with health is attackable; a Stat or one of no health (rocks, ore) never dies.
    double maxHealth = 0;
    if (type->QueryDoubleAttribute("MaxHealth", &maxHealth) != TIXML_SUCCESS || maxHealth <= 0 ||
        Attribute(type, "Type") == "Stat")
      continue;
    ++mortal;
    bool dead = false;
    for (TiXmlElement* part : Children(type, "object")) dead = dead || Attribute(part, "StateGroup") == "Dead";
    EXPECT_TRUE(dead) << name << " can die but has no Dead group";
  }
  EXPECT_GT(mortal, 20);
  ASSERT_TRUE(types.count("Colossus"));
  std::set<std::string> colossus;
  for (TiXmlElement* list : Children(types["Colossus"], "classes"))
    for (TiXmlElement* entry : Children(list, "class")) colossus.insert(Attribute(entry, "Name"));
  EXPECT_TRUE(colossus.count("DestroyAreaOnDeath"));
  EXPECT_TRUE(colossus.count("ScreenWhiteout"));
  EXPECT_FALSE(Attribute(types["Colossus"], "AttackOnDeath").empty());
  std::set<std::string> animations;
  for (TiXmlElement* animation : Children(schema.TopLevel("animations"), "animation"))
    animations.insert(Attribute(animation, "Name"));
  EXPECT_TRUE(animations.count("Shock Arc"));
  EXPECT_TRUE(animations.count("Weld Spark"));
  std::set<std::string> topics;
  for (TiXmlElement* topic : Children(schema.TopLevel("help"), "help")) topics.insert(Attribute(topic, "Name"));
  EXPECT_TRUE(topics.count("HQ Destroyed"));
  EXPECT_TRUE(topics.count("Building Destroyed"));
}

}  // namespace

// The terrain's pictures: seven sets of 32 masks, 13 splotches of one size, and every picture a climate names.
TEST(DataCheckTest, TerrainPicturesAreThereWithTheirSizes) {
  DataFolder data;
  ASSERT_TRUE(data.Opened());
  struct MaskFolder {
    const char* folder;
    bool stippled;
    uint32_t fullest;  // the largest green a smooth set reaches
  };
  // "fog 50" darkens by half at most, so the light fog's edges meet the half-dark dimmed tiles without a seam.
  const MaskFolder folders[] = {{"blend\\terrain", false, 255},     {"blend\\fog 50", false, 128},
                                {"blend\\black", false, 255},       {"blend\\stipple water", true, 0},
                                {"blend\\stipple black", true, 0},  {"blend\\stipple fog", true, 0},
                                {"blend\\stipple terrain", true, 0}};
  for (const MaskFolder& set : folders)
    for (int index = 0; index < 32; ++index) {
      char name[64];
      std::snprintf(name, sizeof name, "%s\\%c%02d.bmp", set.folder, index < 16 ? 's' : 'c', index & 15);
      Bitmap mask;
      ASSERT_TRUE(data.ReadPicture(name, mask)) << name;
      EXPECT_EQ(mask.width, 48) << name;
      EXPECT_EQ(mask.height, 48) << name;
      // Stippled masks are drawn as shapes keyed on white: black and white only.
      if (set.stippled) {
        EXPECT_EQ(mask.CountPixelsNot(0) + mask.CountPixelsNot(0xFFFFFF), 48 * 48) << name << " is not 1-bit";
      } else if (index != 0 && index != 16) {
        uint32_t fullest = 0;
        for (int y = 0; y < 48; ++y)
          for (int x = 0; x < 48; ++x) fullest = std::max(fullest, (mask.GetPixel(x, y) >> 8) & 0xFF);
        EXPECT_LE(fullest, set.fullest) << name;
        EXPECT_GE(fullest + 16, set.fullest) << name;
      }
    }
  // The splotch blend needs every splotch the size of the first.
  for (int index = 0; index < 13; ++index) {
    char name[64];
    std::snprintf(name, sizeof name, "effects\\splats\\splotch %04d.jpg", index);
    Bitmap splotch;
    ASSERT_TRUE(data.ReadPicture(name, splotch)) << name;
    EXPECT_EQ(splotch.width, 64) << name;
    EXPECT_EQ(splotch.height, 64) << name;
  }
  XmlFile terrain("terrain.xml");
  ASSERT_TRUE(terrain.loaded);
  const std::map<std::string, std::pair<int, int>> sizes = {{"blit", {256, 256}},
                                                            {"texture", {256, 256}},
                                                            {"blotimage", {128, 128}},
                                                            {"wornimage", {128, 128}},
                                                            {"trackblend", {24, 24}}};
  const std::vector<TiXmlElement*> climates = Children(terrain.TopLevel("terrain"), "terraintexture");
  ASSERT_EQ(climates.size(), 4u);
  for (TiXmlElement* climate : climates) {
    std::set<std::string> seen;
    for (TiXmlElement* child = climate->FirstChildElement(); child; child = child->NextSiblingElement()) {
      const auto size = sizes.find(child->Value());
      if (size == sizes.end()) continue;
      seen.insert(child->Value());
      std::string name = "hires\\" + Attribute(child, "Image");
      if (name.find('.') == std::string::npos) name += ".jpg";
      Bitmap picture;
      ASSERT_TRUE(data.ReadPicture(name, picture)) << Attribute(climate, "Name") << ": " << name;
      EXPECT_EQ(picture.width, size->second.first) << name;
      EXPECT_EQ(picture.height, size->second.second) << name;
    }
    // A climate without any of these fails its rendering.
    EXPECT_EQ(seen.size(), sizes.size()) << Attribute(climate, "Name");
  }
}

namespace {

// Effects: the first animation is the placeholder, every animation is named and its frames are packed, every
// controller's animations exist, every unlimited controller has an interval, and every effect attribute of the
// roster names an animation or a controller; scorches, tracks and beams name animations, as they are stamped.
TEST(DataCheckTest, EffectsNameWhatExists) {
  DataFolder data;
  ASSERT_TRUE(data.Opened());
  XmlFile schema("schema.xml");
  ASSERT_TRUE(schema.loaded);
  const std::vector<TiXmlElement*> animations = Children(schema.TopLevel("animations"), "animation");
  ASSERT_GT(animations.size(), 20u);
  EXPECT_EQ(Attribute(animations[0], "Name"), "None");
  std::set<std::string> animationNames, controllerNames;
  for (TiXmlElement* animation : animations) {
    const std::string name = Attribute(animation, "Name");
    EXPECT_FALSE(name.empty()) << Attribute(animation, "Image");
    animationNames.insert(name);
    for (const std::string& frame : FrameNames(animation)) EXPECT_TRUE(data.InPackage(frame)) << name << ": " << frame;
  }
  for (const char* water : {"Ocean", "Ice", "Ash Sea"}) EXPECT_TRUE(animationNames.count(water)) << water;
  for (const char* mission : {"UnitTalking", "Objective", "Mission", "Complete", "Failed"})
    EXPECT_TRUE(animationNames.count(mission)) << mission;
  XmlFile terrain("terrain.xml");
  for (TiXmlElement* climate : Children(terrain.TopLevel("terrain"), "terraintexture"))
    EXPECT_TRUE(animationNames.count(Attribute(climate, "WaterAnimation"))) << Attribute(climate, "Name");
  TiXmlElement* controllers = schema.TopLevel("particlecontrollers");
  ASSERT_NE(controllers, nullptr);
  for (TiXmlElement* controller = controllers->FirstChildElement(); controller;
       controller = controller->NextSiblingElement()) {
    const std::string name = Attribute(controller, "Name");
    controllerNames.insert(name);
    std::vector<std::string> used;
    if (controller->Attribute("Animation")) {
      used.push_back(Attribute(controller, "Animation"));
    } else {
      for (TiXmlElement* child : Children(controller, "animation")) used.push_back(Attribute(child, "Name"));
    }
    EXPECT_FALSE(used.empty()) << name;
    for (const std::string& animation : used) EXPECT_TRUE(animationNames.count(animation)) << name << ": " << animation;
    double interval = 0;
    controller->QueryDoubleAttribute("IntervalMax", &interval);
    if (Attribute(controller, "SpawnMax") == "0") {
      EXPECT_GT(interval, 0) << name << " is unlimited";
    }
  }
  int32_t named = 0;
  for (TiXmlElement* type : Children(schema.TopLevel("schema"), "unit")) {
    for (const char* kind : {"Projectile", "Trail", "Scorch", "Tracks", "Muzzle", "AttackHit", "Explosion", "Sparks",
                             "Smoke", "Contrail"}) {
      const char* value = type->Attribute(kind);
      if (!value) continue;
      ++named;
      const bool stamped = std::strcmp(kind, "Scorch") == 0 || std::strcmp(kind, "Tracks") == 0 ||
                           (std::strcmp(kind, "Projectile") == 0 && std::strstr(value, "Laser"));
      EXPECT_TRUE(animationNames.count(value) || (!stamped && controllerNames.count(value)))
          << Attribute(type, "Name") << " " << kind << "=" << value;
    }
  }
  EXPECT_GT(named, 100);
}

}  // namespace

// Shared set-up of the panel tests: an interface over a small world with a local player, block fonts, a screen,
// icons the picture source makes on request, and every drawn text read back in order.
#pragma once

#include <gtest/gtest.h>
#include <tinyxml.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/graphics/Bitmap.h"
#include "game/interface/Interface.h"
#include "game/world/Player.h"
#include "tests/engine/text/TextTestSupport.h"
#include "tests/game/interface/OverlayTestSupport.h"

namespace paneltest {

// Roles whose picture source gives a small icon for every name under "icons" and notes each name asked for.
class PanelRoles : public testsupport::FakeRoles {
 public:
  // Every request is noted before it is judged, so refused names and repeats appear in asked too.
  // Success gives 1 and a picture that this object still owns; refusal gives -1 and a null
  // picture.
  int32_t GetBitmap(const String& name, Bitmap** picture) override {
    const std::string text = name.Text() ? name.Text() : "";
    asked.push_back(text);
    // A search from the end limited to position 0 matches only a prefix: "icons/a" passes,
    // "big/icons" does not.
    if (!iconsExist || text.rfind("icons", 0) != 0) {
      *picture = nullptr;
      return -1;
    }
    // The map makes an empty slot on a name's first request, which is filled below; later requests
    // for that name get the same Bitmap.
    std::unique_ptr<Bitmap>& icon = icons[text];
    if (!icon) {
      icon = std::make_unique<Bitmap>();
      icon->Create(8, 8);
      icon->Fill(0x406080);
    }
    *picture = icon.get();
    return 1;
  }
  // Set to false, it refuses every name, even those already made.
  bool iconsExist = true;
  std::vector<std::string> asked;
  std::map<std::string, std::unique_ptr<Bitmap>> icons;
};

class PanelTest : public overlaytest::OverlayInterfaceTest {
 protected:
  void SetUp() override {
    // The base goes first because it makes the view and sets the default controls that the
    // interface below is built on.
    OverlayInterfaceTest::SetUp();
    roles.shownState = GameScreen::Playing;
    GuiLayout& layout = roles.layout;
    layout.ViewRect = Rect(0, 0, 640, 340);
    layout.UpdateRegionUL = Point(0, 0);
    layout.UpdateRegionLR = Point(640, 340);
    layout.InfoPos = Point(358, 356);
    layout.InfoSize = Point(166, 120);
    layout.InfoIconSize = 40;
    layout.InfoProgress = 36;
    layout.ItemStatsPos = Point(536, 226);
    layout.ItemStatsSize = Point(188, 44);
    layout.ItemDescPos = Point(536, 268);
    layout.ItemDescSize = Point(188, 68);
    layout.ItemStatsBgPos = Point(530, 222);
    layout.ItemBigIconBgPos = Point(734, 222);
    layout.ItemBigIconPos = Point(738, 226);
    layout.ItemBigIconSize = Point(96, 96);
    layout.LoadingScreenSpacing = 8;
    // This replaces the interface the base built on its own fake roles. It has to come before
    // panelLook and the mouse are set, since both belong to the new object.
    ui = std::make_unique<Interface>(screens, roles.Roles(), *view, world, keys, controls);
    ui->mouseDispatch.mouse = Point(1, 1);
    texttest::MakeMonospaceFont(font, 6, 10);
    texttest::MakeMonospaceFont(bigFont, 8, 14);
    screen.Create(1024, 768);
    unitOrders.Create(112, 16);
    PanelLook& look = ui->panelLook;
    look.target = &screen;
    // The list holds the addresses of the look's font pointers, so writing through each one
    // changes the look itself.
    for (Font** each :
         {&look.itemStats, &look.status, &look.groupIcon, &look.radar, &look.messages, &look.techStats, &look.buttons})
      *each = &font;
    look.itemDesc = &font;
    look.menu = &bigFont;
    look.unitOrders = &unitOrders;
    // Entry i is the grey with i + 1 in each channel, so entry 0 is 0x010101 and entry 4 is
    // 0x050505.
    for (int32_t i = 0; i < PanelLook::kPaletteSize; ++i) look.palette[i] = 0x010101u * uint32_t(i + 1);
    look.drawnText = &drawn;
    look.drawnColours = &colours;
    me.Number = 1;
    me.Name = "Me";
    enemy.Number = 2;
    enemy.Name = "Them";
    world.localPlayer = &me;
    world.rules.BuildScale = 1.0f;
    world.rules.AccelerateBuildMult = 2.0f;
  }
  // The selection and the world's lists hold plain pointers to units that the base TearDown
  // deletes, so they are emptied before it runs.
  void TearDown() override {
    me.Selection.Members.Clear();
    world.localPlayer = nullptr;
    world.playerObjects.Clear();
    world.objects.Clear();
    ui.reset();
    OverlayInterfaceTest::TearDown();
  }

  // The texts drawn since the last call, in order.
  std::vector<std::string> Drawn() {
    // Reading also empties both records, so a second call without a redraw returns nothing.
    std::vector<std::string> out;
    for (const String& text : drawn) out.push_back(text.Text() ? text.Text() : "");
    drawn.Clear();
    colours.Clear();
    return out;
  }
  static bool Has(const std::vector<std::string>& texts, const std::string& text) {
    for (const std::string& each : texts)
      if (each == text) return true;
    return false;
  }
  static bool HasPrefix(const std::vector<std::string>& texts, const std::string& prefix) {
    for (const std::string& each : texts)
      if (each.rfind(prefix, 0) == 0) return true;
    return false;
  }
  // An object of the test in the world's lists, owned by the player.
  Unit* Own(const char* name, float x, float y, uint32_t flags, Player* owner = nullptr) {
    // Make keeps the unit for deletion at the end; a null owner means the local player.
    Unit* unit = Make(x, y, flags | ClassFlag::Unit, owner ? owner : &me);
    unit->Name = name;
    unit->MaxHealth = 100;
    unit->Health = 50;
    world.objects.Add(unit);
    world.playerObjects.Add(unit);
    return unit;
  }
  // Facts read from one schema element written as XML.
  ItemFacts FactsOf(const char* xml) {
    // The document owns the element read below, so it is kept for the fixture's lifetime and
    // pointers into it stay valid.
    documents.push_back(std::make_unique<TiXmlDocument>());
    documents.back()->Parse(xml);
    EXPECT_FALSE(documents.back()->Error()) << xml;
    return FactsOfElement(documents.back()->FirstChildElement());
  }

  PanelRoles roles;
  Font font;
  Font bigFont;
  Bitmap screen;
  Bitmap unitOrders;
  Array<String> drawn;
  Array<uint32_t> colours;
  Player me;
  Player enemy;
  std::vector<std::unique_ptr<TiXmlDocument>> documents;
};

}  // namespace paneltest

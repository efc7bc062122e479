// The command menu of the selection and the clicks on it, through the mouse as the window sends it: which tabs and
// buttons a selection gets, the technologies' states, the tab kept or reset, the icons' names, the labels fitted
// to a width, a placement or a queue charged once and refunded, and the gate and salvage orders.
#include <gtest/gtest.h>
#include <tinyxml.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/graphics/Bitmap.h"
#include "engine/text/Font.h"
#include "tests/engine/gui/GuiTestSupport.h"
#include "tests/game/interface/ClickTestSupport.h"

namespace {

// One text with two roots: the types under schema, and under menu the groups shown when nothing is
// selected. The tests compute with the costs given here, such as Rover 350, Turbine 250 plus one
// research point, Wall 30 and either gate 150, so a changed price changes the expected credits.
// The item Nothing has no type on purpose, and the group Late stands behind the editor's group so
// that it appears in edit mode but not otherwise.
constexpr const char* kMenuSchema = R"(<schema>
  <unit Name="Headquarters" Id="1" Cost="3000" BuildTime="60" MaxHealth="3000" Width="3" Height="3" MetalStorage="30000">
    <classes><class Name="Building"/><class Name="Factory"/><class Name="NotSalvagable"/></classes>
    <menu><group Id="304" Name="Command"><item Unit="Rover"/><item Unit="Armor"/></group></menu></unit>
  <unit Name="Turbine" Id="2" Cost="250" BuildTime="10" MaxHealth="300" TechPoints="1"><classes><class Name="Building"/></classes></unit>
  <unit Name="Land Factory" Id="6" Cost="1000" BuildTime="25" MaxHealth="1500" Width="3" Height="3">
    <classes><class Name="Building"/><class Name="Factory"/></classes>
    <menu><group Id="305" Name="Vehicles"><item Unit="Rover"/></group>
          <group Id="306" Name="Heavy Units Depot"><item Unit="Rover"/></group></menu></unit>
  <unit Name="Rover" Id="33" Cost="350" BuildTime="8" MaxHealth="300" Speed="70" Range="200" RepeatRate="1.5">
    <classes><class Name="Ground"/></classes></unit>
  <unit Name="Wall" Id="17" Cost="30" BuildTime="2" MaxHealth="600">
    <classes><class Name="Wall"/><class Name="Connectable"/><class Name="PlaceIgnoreSame"/></classes>
    <object StateGroup="Span"/><object StateGroup="Corner"/>
    <menu><group Id="310" Name="Wall"><item Unit="Convert to Gate"/></group></menu></unit>
  <unit Name="Gate Horz" Id="18" Cost="150" BuildTime="6" MaxHealth="800" Width="3" Height="1"><classes><class Name="Gate"/></classes></unit>
  <unit Name="Gate Vert" Id="19" Cost="150" BuildTime="6" MaxHealth="800" Width="1" Height="3"><classes><class Name="Gate"/></classes></unit>
  <unit Name="Armor" Id="52" Type="Stat" Cost="800" TechPoints="1"/>
  <unit Name="Secret" Id="60" Cost="10" BuildTime="1" MaxHealth="10"><classes><class Name="Building"/></classes></unit>
  <unit Name="Tank Type" Id="61" Cost="10" BuildTime="1" MaxHealth="10"/>
  <unit Name="Build Fast" Id="207" UnitOrder="1" Icon="order build fast.bmp"><classes><class Name="CustomIcon"/></classes></unit>
  <unit Name="Infinite Build" Id="208" UnitOrder="1" Icon="order infinite build.bmp"><classes><class Name="CustomIcon"/></classes></unit>
  <unit Name="Set Rally" Id="209" UnitOrder="1"><classes><class Name="CustomIcon"/></classes></unit>
  <unit Name="Dequeue All" Id="210" UnitOrder="1"><classes><class Name="CustomIcon"/></classes></unit>
  <unit Name="Lock View" Id="206" UnitOrder="1"><classes><class Name="CustomIcon"/></classes></unit>
  <unit Name="Salvage" Id="214" UnitOrder="1"><classes><class Name="CustomIcon"/></classes></unit>
  <unit Name="Convert to Gate" Id="216" UnitOrder="1"><classes><class Name="CustomIcon"/></classes></unit>
</schema>
<menu>
  <group Id="300" Name="Base"><item Unit="Turbine"/><item Unit="Wall"/><item Unit="Nothing"/></group>
  <group Id="301" Name="Factories"><item Unit="Land Factory"/><item Unit="Headquarters"/></group>
  <group Id="399" Name="Editor" EditOnly="1"><item Unit="Secret"/></group>
  <group Id="302" Name="Late"><item Unit="Turbine"/></group>
</menu>)";

// Icons 40 wide with 2 between them, the item area 292 x 104 at (300, 374), the tab bar above it.
constexpr Point kItemArea(300, 374);
// Icon width plus gap, 40 + 2. It must agree with the last two arguments of SetLayout in SetUp, or
// ItemPoint misses the buttons: item 1 has its middle at x = 300 + 42 + 20 = 362.
constexpr int32_t kCell = 42;

// Replaces the types of the base fixture with the schema above and gives the command menu real
// bitmaps, a font and a layout, so that a click at a pixel reaches a known button.
class BuildClicksTest : public clicktest::ClickTest {
 public:
  void SetUp() override {
    ClickTest::SetUp();
    // The document is emptied before parsing so that the types loaded below come from this schema
    // alone.
    schema.Clear();
    schema.Parse(kMenuSchema);
    ASSERT_FALSE(schema.Error());
    ASSERT_GE(world.definitions.LoadUnits(&schema, &context, false), 0);
    human->MetalStorageTotal = 30000;
    // Five points leave room for the Turbine and Armor, which cost one each, and make a charge or
    // refund of one point visible.
    human->ResearchPoints = 5;
    ASSERT_TRUE(screen.Create(640, 480));
    ASSERT_TRUE(background.Create(8, 8));
    // A fatal failure inside a helper ends just that helper; the macro makes SetUp stop as well.
    ASSERT_NO_FATAL_FAILURE(guitest::MakeBlockFont(font, 6, 8));
    CommandMenu& menu = gameInterface->commandMenu;
    // The menu is handed addresses of the fixture's own members, so these must stay alive as long
    // as the menu may draw.
    menu.Target = &screen;
    menu.TabFont = &font;
    menu.IconFont = &font;
    menu.Background = &background;
    // An item area 292 wide holds seven icons in a row: 7 * 40 + 6 * 2 = 292. The tab bar starts
    // at 356 and is 16 high, so it ends at 372, two pixels above the items.
    menu.SetLayout(kItemArea.x, kItemArea.y, 292, 104, kItemArea.x, 356, 292, 16, 5, 40, 2);
    // The world view stops above the panel.
    roles.layout.ViewRect = Rect(0, 0, 640, 340);
  }
  // A placement still on the mouse, for instance after a failed assertion, is cancelled before the
  // base class takes its part down.
  void TearDown() override {
    world.CancelUnit(false);
    ClickTest::TearDown();
  }

  // A label without text becomes an empty string, because a std::string must not be made from a
  // null pointer.
  std::vector<std::string> TabNames() const {
    std::vector<std::string> names;
    for (const CommandMenuItem* tab : gameInterface->commandMenu.Tabs)
      names.push_back(tab->Label.Text() ? tab->Label.Text() : "");
    return names;
  }
  // A missing tab and a tab without items both give an empty list.
  std::vector<std::string> ItemNames(int32_t tab) const {
    std::vector<std::string> names;
    const CommandMenuItem* found = gameInterface->commandMenu.GetTab(tab);
    if (!found) return names;
    for (const CommandMenuItem* item : found->Children) names.push_back(item->UnitName.Text());
    return names;
  }
  // Fills the selection directly, without mouse clicks, and therefore has to rebuild the menu
  // itself. Empty braces stand for nothing selected. After a call, fetch menu items again instead
  // of keeping older pointers.
  void Select(std::initializer_list<Unit*> units) {
    Selection().Clear();
    for (Unit* unit : units) Selection().Add(unit);
    gameInterface->BuildCommandMenu();
  }
  // Places a unit and finishes it at once with full health, so that a test need not wait for its
  // build time. The object list is updated before returning so that a menu built next counts the
  // unit. Returns null if the placement fails.
  Unit* Built(const char* name, Player* owner, int32_t tileX, int32_t tileY) {
    Unit* object = Place(name, owner, tileX, tileY);
    if (object) {
      world.CompleteUnit(object);
      object->Health = object->MaxHealth;
    }
    world.UpdateObjectList();
    return object;
  }
  // The middle of item `index` of the selected tab, and of tab `index`.
  static Point ItemPoint(int32_t index) { return Point(kItemArea.x + index * kCell + 20, kItemArea.y + 20); }
  Point TabPoint(int32_t index) const {
    const CommandMenuItem* tab = gameInterface->commandMenu.GetTab(index);
    return tab ? Point((tab->Rect.left + tab->Rect.right) / 2, (tab->Rect.top + tab->Rect.bottom) / 2) : Point(0, 0);
  }
  // The clock moves on first, so the press is well apart in time from whatever click came before
  // it. Button 3 is the right one.
  void RightClick(Point at) {
    clock.Advance(1000);
    gameInterface->mouseDispatch.OnMouseDown(at.x, at.y, 3);
    gameInterface->mouseDispatch.OnMouseUp(at.x, at.y, 3);
  }

  Bitmap screen;
  Bitmap background;
  Font font;
};

TEST_F(BuildClicksTest, TheSelectionDecidesTheTabsAndButtons) {
  struct Case {
    const char* what;
    // The units are made when the loop calls this, not when the table is built, so each case
    // starts on a cleared map.
    std::function<void(BuildClicksTest&)> arrange;
    std::vector<std::string> tabs;
  };
  const std::vector<std::string> factoryOrders = {"Infinite Build", "Build Fast", "Set Rally",
                                                  "Dequeue All",    "Lock View",  "Salvage"};
  const Case cases[] = {
      {"nothing selected: the schema's groups up to the editor's",
       [](BuildClicksTest& t) { t.Select({}); },
       {"Base", "Factories"}},
      {"on a narrow screen an Info tab follows",
       [](BuildClicksTest& t) {
         t.roles.layout.NarrowGui = true;
         t.Select({});
       },
       {"Base", "Factories", "Info"}},
      {"in edit mode every group shows",
       [](BuildClicksTest& t) {
         t.roles.settingsRecord.EditMode = 1;
         t.Select({});
       },
       {"Base", "Factories", "Editor", "Late"}},
      {"an own factory: its groups, then its orders",
       [](BuildClicksTest& t) { t.Select({t.Built("Land Factory", t.human, 10, 10)}); },
       {"Vehicles", "Heavy Units Depot", "Orders"}},
      {"two kinds: no build tabs, the first one's orders",
       [](BuildClicksTest& t) {
         // The factory is added first, and the two units differ in type, which is why neither
         // Vehicles nor the wall's own group appears.
         t.Select({t.Built("Land Factory", t.human, 10, 10), t.Built("Wall", t.human, 20, 20)});
       },
       {"Orders"}},
      {"a foreign factory: nothing",
       [](BuildClicksTest& t) { t.Select({t.Built("Land Factory", t.computer, 10, 10)}); },
       {}},
      {"a foreign factory on a narrow screen: Info alone",
       [](BuildClicksTest& t) {
         t.roles.layout.NarrowGui = true;
         t.Select({t.Built("Land Factory", t.computer, 10, 10)});
       },
       {"Info"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Both switches outlive a case, so they are put back before the next one is arranged.
    roles.layout.NarrowGui = false;
    roles.settingsRecord.EditMode = 0;
    c.arrange(*this);
    EXPECT_EQ(TabNames(), c.tabs);
    // The size is tested first, so index 2 exists. The narrow screen case also has three tabs, but
    // its third is Info, so the list of orders is compared for the own factory alone.
    if (c.tabs.size() == 3 && c.tabs[2] == "Orders") {
      EXPECT_EQ(ItemNames(2), factoryOrders);
    }
    // The selection is emptied before the objects go, so that it keeps no pointer to a deleted
    // unit.
    Selection().Clear();
    world.DeleteAllObjects();
    // Several cases build at tile (10, 10); a new path grid frees the tiles that the deleted
    // objects had taken.
    ASSERT_TRUE(world.pathGrid.InitPathGrid(kMapTiles, kMapTiles));
    // One word for each map tile, set to 1 again for the next case.
    seen.SetSize(kMapTiles * kMapTiles, false);
    for (uint16_t& word : seen) word = 1;
  }
  // The last case leaves NarrowGui on, so an Info tab may follow here too; tabs 0 and 1 are the
  // schema's groups either way.
  Select({});
  EXPECT_EQ(ItemNames(0), (std::vector<std::string>{"Turbine", "Wall"})) << "a name without a type is left out";
  EXPECT_EQ(ItemNames(1), (std::vector<std::string>{"Land Factory", "Headquarters"}));
  Built("Headquarters", human, 30, 30);
  Select({});
  EXPECT_EQ(ItemNames(1), (std::vector<std::string>{"Land Factory"})) << "a second headquarters is not offered";
}

TEST_F(BuildClicksTest, TechnologiesShowOwnedOrQueuedAndTheTabIsKeptOrReset) {
  Unit* headquarters = Built("Headquarters", human, 10, 10);
  Select({headquarters});
  ASSERT_EQ(ItemNames(0), (std::vector<std::string>{"Rover", "Armor"}));
  // This pointer is used across several state updates, which change the item in place. It is not
  // used again once Select has rebuilt the menu.
  const CommandMenuItem* armor = gameInterface->commandMenu.GetItem(0, 1);
  EXPECT_FALSE(armor->Disabled);
  // The name goes straight into the queue, so nothing is charged and the button's state can depend
  // on the queue entry alone.
  headquarters->BuildQueue.Add(String("Armor"));
  gameInterface->UpdateCommandButtonStates();
  EXPECT_TRUE(armor->Disabled) << "queued: disabled";
  EXPECT_FALSE(armor->Owned);
  // Without this the button would stay disabled because of the queue, and the check after the
  // research would prove nothing.
  headquarters->BuildQueue.Clear();
  // Armor is of type Stat, so null here means there is no unit to build, not that the call failed.
  Unit* researched = world.StartBuilding("Armor", human, false);
  EXPECT_EQ(researched, nullptr) << "a technology completes at once";
  world.UpdateObjectList();
  gameInterface->UpdateCommandButtonStates();
  EXPECT_TRUE(armor->Disabled) << "researched: disabled and owned";
  EXPECT_TRUE(armor->Owned);

  // Raising the credits clears a shade without a rebuild.
  human->counts.Credits = 100;
  // 100 credits are less than the Rover's 350, so the button is shaded; 1000 are enough, and the
  // next update clears it.
  gameInterface->UpdateCommandButtonStates();
  const CommandMenuItem* rover = gameInterface->commandMenu.GetItem(0, 0);
  EXPECT_TRUE(rover->Disabled);
  human->counts.Credits = 1000;
  gameInterface->UpdateCommandButtonStates();
  EXPECT_FALSE(rover->Disabled);

  // A factory right after an empty selection opens on its first tab; after another factory it keeps its tab.
  Unit* factory = Built("Land Factory", human, 20, 10);
  Unit* second = Built("Land Factory", human, 20, 20);
  Select({});
  // The factory's menu has a tab 1 of its own, so the 0 expected below comes from a reset after
  // the empty selection and not from clamping.
  gameInterface->commandMenu.SelectTab(1);
  Select({factory});
  EXPECT_EQ(gameInterface->commandMenu.GetSelectedTab(), 0);
  gameInterface->commandMenu.SelectTab(1);
  Select({second});
  EXPECT_EQ(gameInterface->commandMenu.GetSelectedTab(), 1);
  // A menu of fewer tabs clamps the index.
  gameInterface->commandMenu.SelectTab(2);
  // Tab 2 was the factory's Orders; the wall's menu has no such tab, so the selected index falls
  // back to 0.
  Select({Built("Wall", human, 30, 30)});
  EXPECT_EQ(gameInterface->commandMenu.GetSelectedTab(), 0);
}

TEST_F(BuildClicksTest, APlacementIsChargedOnceAtTheClickAndRefundedByARightClick) {
  human->counts.Credits = 3000;
  Select({});
  // ItemPoint refers to the selected tab, so the Turbine is at item 0 only while Base is open.
  ASSERT_EQ(gameInterface->commandMenu.GetSelectedTab(), 0);
  Click(ItemPoint(0));
  ASSERT_NE(world.placementObject, nullptr);
  EXPECT_EQ(world.placementObject->Name, "Turbine");
  EXPECT_EQ(human->counts.Credits, 3000 - 250);
  EXPECT_EQ(human->ResearchPoints, 5 - 1);
  // A second click on the menu takes the first object back and starts anew: still charged once.
  Select({});
  // The first Turbine is refunded and the new one charged: 2750 + 250 - 250 = 2750. Without the
  // refund 2500 would be left.
  Click(ItemPoint(0));
  EXPECT_EQ(human->counts.Credits, 3000 - 250);

  // The point lies in the world view, above the panel, so this click cancels the placement and
  // does not reach a menu button.
  RightClick(Point(200, 200));
  EXPECT_EQ(world.placementObject, nullptr);
  EXPECT_EQ(human->counts.Credits, 3000);
  EXPECT_EQ(human->ResearchPoints, 5);

  Select({});
  Click(ItemPoint(0));
  ASSERT_NE(world.placementObject, nullptr);
  // The point (480, 240) is inside the world view, which ends at 340. The click puts the building
  // down and frees the mouse; the price was taken at the menu click, so the credits stay at 2750.
  Click(Point(10 * 48, 5 * 48));
  EXPECT_EQ(world.placementObject, nullptr);
  EXPECT_EQ(human->counts.Credits, 3000 - 250) << "placed, charged once";
  EXPECT_EQ(human->ResearchPoints, 5 - 1);
}

TEST_F(BuildClicksTest, AQueueIsChargedPerEntryAndARightClickTakesOneBack) {
  Unit* factory = Built("Land Factory", human, 10, 10);
  // The credits are set after the factory is built, so the sums below count the queue alone.
  human->counts.Credits = 5000;
  Select({factory});
  Click(ItemPoint(0));
  EXPECT_EQ(factory->BuildQueue.Count(), 1);
  EXPECT_EQ(human->counts.Credits, 5000 - 350);
  EXPECT_EQ(gameInterface->commandMenu.GetItem(0, 0)->Label, "1") << "the count shows on the button";
  // Key 16 is Shift. It is held during the click and released straight after, so that later clicks
  // act on single entries again.
  Key(16, true);
  Click(ItemPoint(0));
  Key(16, false);
  EXPECT_EQ(factory->BuildQueue.Count(), 6) << "Shift queues five";
  // One entry plus five make six: 5000 - 6 * 350 = 2900.
  EXPECT_EQ(human->counts.Credits, 5000 - 6 * 350);
  // The rebuilt menu has to take the count from the factory's queue, since its buttons are new.
  Select({factory});
  EXPECT_EQ(gameInterface->commandMenu.GetItem(0, 0)->Label, "6");
  // One entry goes and its 350 come back: 2900 + 350 = 3250, the same as 5000 - 5 * 350.
  RightClick(ItemPoint(0));
  EXPECT_EQ(factory->BuildQueue.Count(), 5);
  EXPECT_EQ(human->counts.Credits, 5000 - 5 * 350);
  EXPECT_EQ(gameInterface->commandMenu.GetItem(0, 0)->Label, "5");
}

TEST_F(BuildClicksTest, TheGateAndSalvageOrders) {
  // Three walls side by side in a row fit the horizontal gate, which is 3 wide and 1 high; the
  // fourth stands apart at tile 20.
  Unit* a = Built("Wall", human, 10, 5);
  Unit* b = Built("Wall", human, 11, 5);
  Unit* c = Built("Wall", human, 12, 5);
  Unit* far = Built("Wall", human, 20, 5);
  human->counts.Credits = 1000;
  Selection().Clear();
  Selection().Add(a);
  Selection().Add(b);
  // True means that the name was taken as an order, even though two walls are too few and nothing
  // is converted.
  EXPECT_TRUE(gameInterface->IssueOrderCommand("Convert to Gate"));
  EXPECT_EQ(LastMessage(), "Select 3 adjacent walls to convert it to a gate.");
  Selection().Add(far);
  gameInterface->IssueOrderCommand("Convert to Gate");
  EXPECT_EQ(LastMessage(), "Select 3 adjacent walls to convert it to a gate.");
  // The message equals the one before, so this flag is what shows that three walls standing apart
  // were left alone.
  EXPECT_FALSE(a->HasClassFlags(ClassFlag::Dead));
  int32_t third = 2;
  // The far wall was added third, so it is at index 2; removing it and adding c leaves the three
  // neighbours selected.
  Selection().RemoveAt(third);
  Selection().Add(c);
  gameInterface->IssueOrderCommand("Convert to Gate");
  EXPECT_TRUE(a->HasClassFlags(ClassFlag::Dead) && b->HasClassFlags(ClassFlag::Dead) &&
              c->HasClassFlags(ClassFlag::Dead));
  EXPECT_EQ(LastMessage(), "Salvaged 45 ore from units.");
  // The walls are salvaged for half their price, 3 * 30 / 2 = 45, and the gate costs 150: 1000 +
  // 45 - 150 = 895.
  EXPECT_EQ(human->counts.Credits, 1000 + 45 - 150);

  Selection().Clear();
  Selection().Add(far);
  // A single unit is salvaged without a question, and a wall of 30 gives back 15.
  EXPECT_TRUE(gameInterface->IssueOrderCommand("Salvage"));
  EXPECT_TRUE(far->HasClassFlags(ClassFlag::Dead));
  EXPECT_EQ(LastMessage(), "Salvaged 15 ore from units.");
  EXPECT_EQ(human->counts.Credits, 1000 + 45 - 150 + 15);

  Unit* d = Built("Wall", human, 30, 5);
  Unit* e = Built("Wall", human, 32, 5);
  Selection().Clear();
  Selection().Add(d);
  Selection().Add(e);
  gameInterface->IssueOrderCommand("Salvage");
  EXPECT_EQ(frontEnd.popups, (std::vector<std::string>{"Kill Units"})) << "several units ask first";
  EXPECT_FALSE(d->HasClassFlags(ClassFlag::Dead));
  // Answer 1 confirms the question; until then both walls stay alive.
  gameInterface->SalvageAnswered(1);
  EXPECT_TRUE(d->HasClassFlags(ClassFlag::Dead) && e->HasClassFlags(ClassFlag::Dead));
  EXPECT_FALSE(gameInterface->IssueOrderCommand("Turbine")) << "a unit type is no order";
  // Hold has no entry in this schema and is taken all the same, while Turbine, a type without
  // UnitOrder, is refused.
  EXPECT_TRUE(gameInterface->IssueOrderCommand("Hold")) << "an order not carried out yet is still taken";
}

TEST_F(BuildClicksTest, IconsAreLookedUpByTheirOwnNameThenTheTypesThenTheDefault) {
  Bitmap* picture = nullptr;
  // Forgets earlier requests, so the list compared below holds those of the three calls alone.
  roles.pictureRequests.clear();
  gameInterface->LoadUnitIcon(world.definitions.FindUnitDef("Build Fast"), &picture, false);
  gameInterface->LoadUnitIcon(world.definitions.FindUnitDef("Tank Type"), &picture, true);
  gameInterface->LoadUnitIcon(world.definitions.FindUnitDef("Set Rally"), &picture, false);
  // The order of the requests is part of the check. Build Fast asks for the file in its Icon
  // attribute. Tank Type has none and asks for its own name in lower case, in the big folder
  // because of the last argument. Set Rally has the CustomIcon class but no Icon, so its name is
  // not tried. A picture that is not found leads on to the default.
  EXPECT_EQ(roles.pictureRequests,
            (std::vector<std::string>{"icons\\order build fast.bmp", "icons\\default.bmp", "icons\\big\\tank type.bmp",
                                      "icons\\default.bmp", "icons\\default.bmp", "icons\\default.bmp"}));
}

TEST_F(BuildClicksTest, LabelsShrinkToTheirWidthWholeCharactersAtATime) {
  // Every character of the block font has the same width, accented ones too.
  struct Case {
    const char* label;
    int32_t characters;  // room for this many
    const char* fitted;
  };
  // The cases show the order of the steps. The word "of" and a hyphen go first, then small vowels
  // from the right, and then characters are cut from the end. For "Lord of War": 8 gives "Lord
  // War", 7 drops the a, 6 drops the o, and 4 cuts "Lrd Wr" to "Lrd " with its space kept.
  // Accented vowels are not dropped as vowels; "Dépôt" in 3 is cut to "Dép".
  const Case cases[] = {
      {"Lord of War", 11, "Lord of War"}, {"Lord of War", 8, "Lord War"},
      {"Lord of War", 7, "Lord Wr"},      {"Lord of War", 6, "Lrd Wr"},
      {"Lord of War", 4, "Lrd "},         {"Anti-Air", 7, "AntiAir"},
      {"Anti-Air", 6, "AntiAr"},          {"Dépôt Nord", 8, "Dépôt Nr"},
      {"Dépôt Nord", 5, "Dépôt"},         {"Dépôt", 3, "Dép"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.label) + " in " + std::to_string(c.characters));
    String out;
    // The width is measured on a row of x as long as the wanted number of characters, which is
    // exact because the font gives each character the same width. In UTF-8 "Dépôt" has seven bytes
    // but five characters, so counting bytes would cut too early or split an accented letter.
    Interface::FitLabelToWidth(&font, c.label, out, font.GetTextWidth(std::string(size_t(c.characters), 'x').c_str()));
    EXPECT_EQ(std::string(out.Text() ? out.Text() : ""), c.fitted);
  }
  String untouched("kept");
  // With a width of 0 the output keeps its old text and is not emptied, so a caller must not rely
  // on it being overwritten.
  Interface::FitLabelToWidth(&font, "Lord of War", untouched, 0);
  EXPECT_EQ(untouched, "kept") << "no width: nothing written";
}

}  // namespace

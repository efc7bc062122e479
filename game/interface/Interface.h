// The in-game interface: input handlers, panels, the command menu, maps and commands.
#pragma once

#include <cstdint>

#include "engine/core/Array.h"
#include "engine/core/String.h"
#include "engine/core/Vector2D.h"
#include "game/interface/CommandMenu.h"
#include "game/interface/MouseDispatch.h"
#include "game/interface/Panels.h"
#include "game/interface/TextPanel.h"
#include "game/services/FrontEndClicks.h"
#include "game/services/GameRoles.h"
#include "game/world/Commands.h"

class Application;
class Bitmap;
class ButtonPanel;
class ControlSettings;
class Font;
class MessageList;
class Obj;
class PanelPen;
class Player;
class TiXmlElement;
class Unit;
class World;
class WorldView;
struct FrameContext;

// The in-game interface: it owns the mouse switchboard, the command menu and the help panel, and answers the
// playing screen's mouse hooks itself; the front end's screens keep their own clicks.
class Interface final : public MouseView, public MousePanels, public MouseWorldActions, public MouseEditing {
 public:
  // The interface reads the world through the view and changes it only through the world's commands; held
  // keys come from the application's key table through the controls' bindings; the user's notices go to the
  // message list (none: they are dropped).
  Interface(FrontEndClicks& frontEnd, const GameRoles& roles, WorldView& view, World& world,
            const Application& keyTable, ControlSettings& controls, MessageList* messages = nullptr);
  ~Interface() override = default;
  Interface(const Interface&) = delete;
  Interface& operator=(const Interface&) = delete;

  // The keys of the loading and playing screens, which the front end hands over (KeyCommands.cpp): the help
  // panel, a waiting pop-up and a placement take a key first, then Exit (the in-game menu, or the way out of a
  // decided game), then the playing keys. 0.
  int32_t OnKeyDown(int32_t key, uint32_t flags);
  int32_t OnKeyUp(int32_t key, uint32_t flags);

  // Carries out one GUI command by its id (KeyCommands.cpp): the id carried out, 0 for an id outside 17 to 124,
  // one without effect or one that had nothing to act on, and E_OUTOFMEMORY when a group cannot be made. Every
  // id carried out to its end plays "MenuChange".
  int32_t ExecuteCommand(int32_t commandId);
  // Sets the bit of the first class-flag word named so ("Unit" to "MegaUnit") in mask: false for another name.
  static bool AddClassFlagByName(const char* name, uint32_t& mask);

  // Order and group commands (OrderCommands.cpp). The orders tab's order names: true when the name is one of
  // them (and it was carried out), false for any other name, which is then a unit type to build.
  bool IssueOrderCommand(const char* name);
  // Sets the stance of the selection (-1: each step to the first unit's next stance); the message names it.
  void ChangeOrders(int32_t stance);
  // Selects the local player's armed, built, mobile units of a kind: all bits of a (any with a 0), or of b when
  // b is not 0, and not all bits of c when c is not 0.
  void SelectAllOfKind(uint32_t a, uint32_t b, uint32_t c);
  // Centres the view on the player's (null: anyone's) last live "Headquarters"; the view stays without one.
  void CenterViewOnHQ(const Player* player);
  // The user's group n (0-9) by the pending mode and the held keys: set, add, remove or select. 0, or
  // E_OUTOFMEMORY when the groups cannot be made.
  int32_t GroupCommand(int32_t group);
  // The topic's pop-up, the first time only while the tutorial help is on and not behind the title: true when
  // it was shown now. A topic is remembered only once its pop-up was queued.
  bool ShowHelpTopicOnce(const char* topic);
  // The group commands' ids (37 + group) and the pending group modes the commands 48 to 51 set.
  static constexpr int32_t kCommandFirstGroup = 37;
  // The end-of-game panel's and the statistics pages' buttons.
  static constexpr int32_t kCommandLeaveCharts = 29;
  static constexpr int32_t kCommandViewGame = 30;
  static constexpr int32_t kCommandPreviousChart = 31;
  static constexpr int32_t kCommandNextChart = 32;
  static constexpr int32_t kCommandShare = 33;
  static constexpr int32_t kCommandViewStats = 34;
  static constexpr int32_t kGroupModeKeep = 48;
  static constexpr int32_t kGroupModeSet = 49;
  static constexpr int32_t kGroupModeAdd = 50;
  static constexpr int32_t kGroupModeRemove = 51;
  // The pending group mode: 0 none, or one of the modes above.
  int32_t pendingGroupMode = 0;
  int32_t currentGroup = 0;
  float groupPressTime = 1000.0f;  // seconds since the last group select, advanced by the view's update
  uint8_t rallyPointMode = 0;      // the next map click sets the rally point of the selected factories

  // The end of a game (EndOfGame.cpp). What ShowWinners found in one frame.
  struct GameEnd {
    bool ended = false;  // the game was decided in this frame
    int32_t winner = 0;  // the last player alive that the rule names (from 1), 0 for none
  };
  // Decides once per frame whether a skirmish is over; at that moment the sounds and weather stop, the result
  // is counted (only when countResult: a real game, not the demonstration) and the winners are announced.
  // gameOver is the game's latch, set here.
  GameEnd ShowWinners(uint8_t& gameOver, bool countResult);
  // The pictures and fonts of the end-of-game screens; whatever is missing is left out.
  struct EndGameLook {
    Font* menuFont = nullptr;                 // the option menu's: the result line
    Font* buttons = nullptr;                  // "Buttons"
    Font* totals = nullptr;                   // "ChartTotals"
    Font* title = nullptr;                    // "ChartTitle"
    Font* axis = nullptr;                     // "ChartAxis"
    const Bitmap* statsBackground = nullptr;  // "stats bg.bmp"
    uint32_t ink = 0xC8C8B4;                  // the charts' axes and grid: pixel (32, 0) of "colors.bmp"
    uint32_t backdrop = 0x101820;             // pixel (33, 0)
    uint8_t orderPage = 0;                    // an order page may be opened (a host is configured): the button shows
  };
  EndGameLook endGameLook;
  // The result line and its one button over the paused game, into target.
  void DrawEndGamePanel(Bitmap& target, Point mouse);
  // The statistics pages (1 the totals, 2 to 9 the charts) or the share choice, with their buttons.
  int32_t DrawStatsCharts(Bitmap& target, Point mouse);
  // The share text of the finished game (long or short form).
  String ShareStats(bool full, uint32_t randomNumber) const;
  uint8_t shareMenuShown = 0;
  // Where the last totals page put its table and how wide it made a player's column.
  Point totalsPosition{0, 0};
  int32_t totalsColumn = 0;
  // The statistics charts are on screen.
  bool AreStatsChartsShown() const override { return statisticsShown != 0; }
  // The game is over or the local player is out of it: Exit leads to the charts and from them to the title.
  bool IsGameDecided() const;

  // Item statistics and descriptions (ItemDescription.cpp). The pop-up of a command-menu button or of the
  // selected object's icon; the big icon only on screens 800 pixels wide or more.
  void DrawItemStats(const Unit* unit, bool bigIcon);
  void DrawItemStats(const ItemFacts& facts, bool bigIcon);
  // A type's description block with its big icon at (x, y): 0, or E_FAIL without a type or an icon picture
  // (nothing is drawn then).
  int32_t DrawItemDescription(Font* font, const ItemFacts& facts, int32_t x, int32_t y, int32_t width, int32_t height);
  int32_t DrawItemDescription(Font* font, const Unit* type, int32_t x, int32_t y, int32_t width, int32_t height);
  // The loading screen's description of a schema element in the box: the loaded type when there is one, else the
  // element's own values. Drawing changes nothing of the world.
  int32_t FormatItemDescription(Font* font, const TiXmlElement* element, const Rect& box);
  // The loading screen's heading line, its glyphs' bottom the spacing above the box.
  void DrawMessageLine(const char* text, const Rect& box);
  // The parts of the object's tree (itself included) whose ClassFlags hold the whole mask; with drawnOnly an
  // undrawn part counts nothing, nor do its own parts.
  static int32_t CountPartsWithFlags(const Obj* object, uint32_t mask, bool drawnOnly);
  // The HTML of a build menu, its groups and items, each factory's own menu nested below it (a type already on the
  // way down, or a nesting deeper than 8, is not opened again); a dump that would pass its size says so last.
  struct HtmlDump {
    String text;
    Array<const TiXmlElement*> path;  // the types whose menus are open
    bool cut = false;
  };
  String DumpMenusHtml(const TiXmlElement* menu) const;
  void DumpMenuHtml(const TiXmlElement* menu, int32_t depth, HtmlDump& dump) const;
  void DumpItemHtml(const ItemFacts& facts, HtmlDump& dump) const;
  // The icon picture of the facts' type, small or big, the default icon when it has none; null without any.
  Bitmap* LoadItemIcon(const ItemFacts& facts, bool big) const;
  // The display name and the description of a type in the chosen language.
  String DisplayName(const ItemFacts& facts) const;
  String DescriptionText(const ItemFacts& facts) const;

  // The information and selection panels (InfoPanel.cpp, SelectionPanel.cpp). Without click: draws the panel
  // (0 for one or several selected objects, 1 for the whole army or no panel). With click: keeps a press inside the
  // panel for the selection panel's next redraw (0), else 1.
  int32_t DrawInfoPanel(bool click);
  int32_t InfoPanelClick(Point point) override;
  // The lines of the list's kinds (a selection) or of the army's categories (nothing selected); a pending click on
  // a line selects its objects. columns receives the count, label, gauge and band columns.
  void DrawSelectionPanel(const Array<Unit*>& list, int32_t columns[4], int32_t& x, int32_t& y, Font* font);
  // One category line: the list's objects with every required flag and not every excluded one.
  void DrawSelectionLines(const Array<Unit*>& list, const String& label, uint32_t required, uint32_t excluded,
                          const int32_t columns[4], int32_t& y, Font* font, bool skipEmpty, int32_t& row);
  // Moves the view onto the list's densest spot (nothing during a scripted glide).
  void CenterViewOnCluster(const Array<Unit*>& list);
  PanelLook panelLook;
  Point panelClickPoint{0, 0};  // a press the selection panel takes at its next redraw; (0, 0) for none

  // The unit index (UnitIndex.cpp). With click: the entry under the mouse becomes the current one; without:
  // the list, the current type's description and the buttons over the background.
  void DrawUnitIndex(bool click, const Bitmap* background);
  void UnitIndexClick(Point point) override;
  // The types the index lists: commandable, buildings and technologies the player may control.
  static bool IsIndexed(const Unit* type);
  // Steps the current entry to the next listed type backwards (-1) or forwards (1), wrapping.
  void StepUnitIndex(int32_t direction);
  // Back to the title.
  void CloseUnitIndex();
  int32_t unitIndexEntry = 0;  // the current type: an index into the world's unit types, kept while the program runs

  // The playing screen's mouse hooks.
  Rect GetWorldViewRegion() const override;
  Vector2D GetViewPosition() const override;
  Vector2D MouseToWorld(Point point) const override;
  // The camera's answers and the wheel; the wheel zooms only a tactical map already shown.
  bool IsGuiHidden() const override;
  bool IsTacticalMapShown() const override;
  float GetTacticalZoom() const override;
  void ZoomView(Point point, int32_t notches) override;

  // In-world object overlay (ObjectOverlay.cpp). The pictures, fonts and palette colours the overlay draws with;
  // the shell fills them when it hands the GUI layout over, and whatever is missing is left out of the drawing.
  struct OverlayLook {
    Font* utilFont = nullptr;      // gauge labels: "Util"
    Font* messagesFont = nullptr;  // developer texts: "Messages"
    const Bitmap* medals = nullptr;
    uint32_t palette[32] = {};  // the first row of "colors.bmp"
    // The order marker's move and attack pictures and the rally point's flag, black transparent.
    const Bitmap* moveOrder = nullptr;
    const Bitmap* attackOrder = nullptr;
    const Bitmap* gather = nullptr;
    int32_t queuePipLimit = 6;  // "BuildQueueIndicators"
  };
  // The overlay pass of the playing frame: clears hoveredObject, then overlays every object of the draw list in
  // draw order; nothing while the interface is hidden or the tactical map is shown. mouseWorld is the world point
  // under the mouse.
  void DrawObjectOverlays(FrameContext& context, Vector2D mouseWorld);
  // The gauges, medal, circles, beams and developer texts of one object; may set hoveredObject.
  void DrawObjectOverlay(FrameContext& context, Unit* object, Vector2D mouseWorld);
  // A bar gauge whose top edge is centred on (x, y) into target; fraction is held to 0..1 (not a number: 0);
  // width 0 means a tile width less 2.
  void DrawGauge(Bitmap& target, float x, float y, float fraction, uint32_t filled, uint32_t empty, uint32_t frame,
                 uint8_t label, int32_t width);
  // The hit test of an object: its collision circle at least minimumRadius wide and, when it has spheres, one of
  // them (each raised to the minimum); the edge counts as inside.
  static bool ObjectContainsPoint(const Unit* object, float x, float y, float minimumRadius);
  // Appends to out the objects of source lying within radius of the points stepped from start toward end (steps
  // of 1.5 x radius), once each in source order, stopping at the end or the map's edge.
  void CollectObjectsAlongLine(const Array<Unit*>& source, Array<Unit*>& out, Vector2D start, Vector2D end,
                               float radius) const;
  // The veteran level of a number of kills, 1 to 10; the medal's column is one less.
  static int32_t VeteranLevel(int32_t kills);
  OverlayLook overlayLook;
  Unit* hoveredObject = nullptr;  // the object under the mouse, found anew by every overlay pass
  uint8_t flashMines = 0;         // a mission asks for the mines' pulse rings

  // The player's marks over the world (WorldOverlays.cpp), drawn into the context's target after the fog: the
  // missile target, the drag box, the selection's brackets, rally points and paths, and the order marker (aged by
  // the view's real frame time); nothing without a local player or while the tactical map shows.
  void DrawWorldOverlays(FrameContext& context);
  // Every tile of the view where the building waiting to be placed may stand; the building waiting, or null.
  Unit* DrawPlacementPreview(FrameContext& context);
  // The building under the mouse with its footprint, buffer and circles, or the tiles of a dragged wall line.
  void DrawPlacementLine(FrameContext& context);
  // Puts the object where the tile is its object tile, as placing it there would.
  void SnapObjectToTile(Unit* object, int32_t column, int32_t row) const;

  // View scrolling (ViewScrolling.cpp). Once per playing frame before the camera clamp: scroll keys, screen
  // edges, following an object, a scripted glide and the test-mode camera, by the real frame time in seconds
  // (so the view moves while the game is paused), which it also adds to viewStillTime; testMode is the "test"
  // command-line flag.
  void UpdateView(float frameTime, bool testMode);
  // A scripted glide of the view toward a world point; the mission action pauses the game around it.
  void StartViewMove(Vector2D point);
  bool IsScriptedViewMove() const override;
  void MoveView(int32_t dx, int32_t dy) override;
  void StopViewFollow() override;
  void ResetViewStillTime() override;
  // The object leaves the world: the view no longer follows it.
  void ReleaseViewLock(const Obj* object);
  Unit* viewFollowObject = nullptr;  // the view stays centred on it until the user moves the view
  Vector2D viewMoveTarget{0.0f, 0.0f};
  float viewMoveDistance = 0.0f;
  uint8_t viewMoveActive = 0;  // a glide toward viewMoveTarget is under way (any point, (0, 0) too)
  uint8_t scriptedViewMove = 0;
  float viewStillTime = 0.0f;  // seconds since the user last moved the view
  float smartphoneStepTimer = 0.0f;

  // Selection and orders by click (Selection.cpp, ClickOrders.cpp).
  bool HasPlacementObject() const override;
  void CancelPlacement() override;
  void ClearSelection() override;
  // Yes launches the selected missile at the point waiting for confirmation; either answer forgets the point.
  void MissileLaunchAnswered(int32_t answer) override;
  // A left release in the world view: places the object waiting, or collects the hits, orders and selects.
  void WorldViewClick(Point point) override;
  // Whether the user may see the object: own and allied always, else not on a fogged tile nor while cloaked.
  bool IsObjectVisible(const Unit* object) const;
  // Every selected object has the first one's type name; false for an empty selection.
  bool SelectionIsOneType() const;
  // The domains the object may attack, and those it belongs to, as words into the buffer of that size.
  void AttackDomainNames(const Unit* object, char* buffer, int32_t size) const;
  void DomainNames(const Unit* object, char* buffer, int32_t size) const;
  // The point of the last order in whole world pixels, its age and whether it was an attack.
  Point orderMarker{0, 0};
  float orderMarkerAge = 0.0f;
  uint8_t orderMarkerAttack = 0;
  // The next left click in the world view adds to the selection as if Set Selection were held.
  uint8_t addNextClickToSelection = 0;
  // Where a missile waits to be launched until the user confirms.
  Vector2D missileTarget{0.0f, 0.0f};

  // The debug overlay's work of every call, whatever ShowStats shows: the pool watch over each of the world's
  // pools (the first one with fewer than 10 free slots logs the warning and every pool's use, once per run;
  // true in that call, so the caller writes its log out at once), then the frame's path-search counters start
  // from 0.
  bool DrawDebugOverlay();
  // The pool warning has been logged in this run.
  static inline uint8_t poolWarningShown = 0;

  // Resizes the picture to that height keeping its proportions; nothing when it already has that height.
  static void ScalePictureToHeight(Bitmap* picture, int32_t height);

  // The research screen (ResearchScreen.cpp), open while the mouse mode is kMouseResearchScreen. Its pictures,
  // fonts and colours, which the shell fills before it draws; whatever is missing is left out.
  struct ResearchLook {
    static constexpr int32_t kPaletteSize = 48;
    const Bitmap* background = nullptr;  // the chart
    const Bitmap* info = nullptr;        // the description's background
    Font* techStats = nullptr;
    Font* buttons = nullptr;
    Font* techTitle = nullptr;
    Font* techDesc = nullptr;
    uint32_t palette[kPaletteSize] = {};  // the first row of "colors.bmp"
    uint8_t smartphoneControls = 0;
  };
  // One technology of the chart as the screen shows it.
  struct ResearchCard {
    Unit* type = nullptr;
    Rect box{0, 0, 0, 0};
    bool locked = false;
    bool researched = false;
    bool queued = false;
  };
  // The "Research" menu item: the screen opens over the selected lab.
  void OpenResearchScreen();
  // Draws the chart of the selected lab's technologies into target; closes the screen (and gives 1) when the
  // selection is not one lab of the local player with a chart. Always 1 otherwise.
  int32_t DrawResearchScreen(Bitmap& target, Point mouse, float realFrameTime);
  // A click while the screen is open: its buttons, or an open card researched through the world's commands.
  void ResearchScreenClick(Point point, int32_t button) override;
  // The cards of the selected lab's chart, the chart's top left at (originX, originY): their number.
  int32_t CollectResearchCards(Array<ResearchCard>& cards, int32_t originX, int32_t originY) const;
  // The chart's top left for the screen, the scroll held between the chart's edges (a narrow chart centred).
  void ChartOrigin(int32_t screenWidth, int32_t screenHeight, int32_t& x0, int32_t& y0);
  // The screen's buttons: page left, page right, close.
  static constexpr int32_t kCommandResearchLeft = 113;
  static constexpr int32_t kCommandResearchRight = 114;
  static constexpr int32_t kCommandResearchClose = 115;
  static Rect ResearchButton(int32_t command, int32_t screenWidth, int32_t screenHeight);
  ResearchLook researchLook;
  int32_t researchScroll = 0;  // the chart's sideways scroll in pixels
  int32_t researchScrollStep = 160;
  int32_t researchCardWidth = 160;
  int32_t researchCardHeight = 100;
  int32_t researchCardMargin = 6;
  int32_t researchSelection = 0;  // the card chosen with the keyboard; -1 with no cards
  Point researchScreenSize{640, 480};
  Array<ResearchCard> researchCards;

  // The command menu (CommandMenuBuild.cpp, CommandPanel.cpp, BuildClicks.cpp).
  // Rebuilds the menu for the local player's selection: the selected type's "menu" (or the schema's top-level
  // one with nothing selected) and, for an own object, its orders tab. 1 without a local player, else 0.
  int32_t BuildCommandMenu();
  // Clears the menu and fills a tab per group of the element and an item per allowed type: 0, E_FAIL for no
  // element, E_OUTOFMEMORY when an item cannot be made.
  int32_t FillCommandMenu(Unit* object, const TiXmlElement* element);
  // The orders tab of an own object: the order buttons that suit it.
  void AddOrdersTab(Unit* object);
  void AddCommandTab(const char* label, const char* convertTo, Bitmap* icon);
  // An item for the type or order of that name in the last tab, with its small icon; nothing for no such type.
  void AddCommandItem(const char* name);
  // The type's icon from the picture cache ("icons\" or "icons\big\"), the default icon standing in for a
  // missing one: the cache's result, negative when not even the default loads.
  int32_t LoadUnitIcon(const Unit* type, Bitmap** picture, bool big);
  // Fetches the small and big icons of the types loaded since the last call, so play never loads a picture.
  void PreloadUnitIcons();
  // Shortens the label into out until it fits width pixels of the font: " of", "(e)" and "-" go, then vowels
  // from the end, then whole characters from the end. Nothing when width is not positive.
  static void FitLabelToWidth(Font* font, const char* label, String& out, int32_t width);
  // Per redrawn frame: the buttons' disabled and owned states, the overlays over the buttons (active orders,
  // description, other players' research, the item in production) and the hovered item's pop-up.
  void UpdateCommandButtonStates();
  void DrawCommandInfo();
  void DrawHoveredItemStats();
  // The frame's command panel: button states, the menu, the overlays and the hovered item's pop-up.
  void DrawCommandPanel(float frameClock);
  // A click on a menu item or an Icon key (snap set) or Create Another: an order, a queue in the selected
  // factories, or a new object to place.
  void ClickBuildItem(const char* name, bool snap);
  // Salvages the local player's selection (every selected object under GodMode) and tells the ore.
  void SalvageSelection();
  // Switches accelerated build on the selection, all to the opposite of the last one's state.
  void ToggleAccelerateBuild();
  // The answer to the salvage confirmation: yes salvages the selection.
  void SalvageAnswered(int32_t answer) override;
  // The command menu's mouse work.
  bool CommandMenuPress(Point point) override;
  bool CommandMenuHitTest(Point point, bool click, int32_t button) override;
  bool CommandMenuRelease(int32_t button) override;

  // The pictures, font and colours of the command panel, filled by the shell with the GUI layout.
  struct CommandLook {
    static constexpr int32_t kPaletteSize = 48;
    Font* info = nullptr;                   // "CommandInfo"
    const Bitmap* orderSelected = nullptr;  // "icon order selected.bmp", over the active orders
    uint32_t palette[kPaletteSize] = {};    // the first row of "colors.bmp"
  };
  CommandLook commandLook;
  const TiXmlElement* shownMenuElement = nullptr;     // the menu element the menu was last built from
  const TiXmlElement* previousMenuElement = nullptr;  // the one shown before that
  String ordersLabel;                                 // the orders tab's label, fitted to an icon's width
  String lastPlacedItem;                              // the type Create Another starts again
  int32_t iconsPreloaded = 0;                         // the unit types whose icons are fetched

  MouseDispatch mouseDispatch;
  CommandMenu commandMenu;
  TextPanel helpPanel;
  uint8_t fullMinimap = 1;            // the minimap's larger layout
  uint8_t missionPanelCollapsed = 0;  // the mission panel shows only its tab
  int32_t editTool = 0;               // the editor's brush: 0 none, 1 trees, 2 fog, 3 terrain, 4 erase
  int32_t editToolStyle = 0;          // the brush's style
  int32_t GetEditTool() const override { return editTool; }
  uint8_t statisticsShown = 0;  // the end-of-game charts are on screen
  int32_t statisticsPage = 1;   // the chart they show

 private:
  // The steps of a key press; each but the last says whether it took the key.
  bool HelpPanelKeyDown(int32_t key);
  bool PopupKeyDown(int32_t key);
  bool PlacementKeyDown(int32_t key);
  bool ExitKeyDown(int32_t key);
  void PlayingKeyDown(int32_t key);
  // The title with its menu's first page.
  void ShowTitle();

  // Parts of the object overlay: a factory's production gauge and queue pips, the veteran medal, the beams of a
  // repairing unit.
  void DrawProduction(Bitmap& target, const Unit* factory, float gaugeX, float gaugeY, float realTime);
  void DrawMedal(Bitmap& target, const Unit* object, float gaugeX, float gaugeY, int32_t tileWidth);
  void DrawRepairBeams(Bitmap& target, const Unit* repairer, float gameTime);
  // Parts of the view update: half the world view region's size; the screen-edge scrolling by the frame's step;
  // the test-mode camera; the end of a glide with its pause.
  Vector2D ViewHalfSize() const;
  void ScrollAtScreenEdges(float step);
  void AimTestCamera(float frameTime);
  void EndViewMove();

  // What the orders of one release found; the selection changes only when none of them was given.
  struct OrderOutcome {
    int32_t moved = 0;
    int32_t attacks = 0;
    int32_t unableToAttack = 0;
  };
  // The steps of a left release in the world view (Selection.cpp, ClickOrders.cpp).
  void CollectHits(Vector2D point, Vector2D boxMin, Vector2D boxMax, bool isBox, bool treesToo, bool& modifierHeld,
                   Array<Unit*>& hits) const;
  int32_t PlaceAtCursor(Point mouse, Vector2D point);
  OrderOutcome GiveOrders(const Array<Unit*>& hits, Vector2D point, bool modifierHeld, bool sameType);
  void GiveOrderFeedback(Unit* target, Vector2D point, const OrderOutcome& outcome);
  // Parts of the commands: the speed steps, the group's view centring, the "Convert" target, the order
  // command's shared end, and the end of game's pages.
  void StepGameSpeed(int32_t id);
  void CenterViewOnSelection();
  String HoveredConvertType() const;
  void FinishOrderCommand();
  void DrawTotalsPage(Bitmap& target);
  void DrawChartPage(Bitmap& target, int32_t page);
  void AddChartButtons(ButtonPanel& buttons, int32_t width, int32_t height);
  // Whether a unit takes the order commands of the local player (developer mode: any unit).
  bool MayCommand(const Unit* unit) const;
  // Whether the key bound to the action is down in the application's key table.
  bool IsActionKeyHeld(int32_t action) const;
  // The local player's notice; the voices, which do nothing; a game event, which shows its help topic once.
  void TellLocalPlayer(const char* text);
  void PlayObjectSound(const char* event, const Unit* object);
  void RaiseGameEvent(const char* name);
  Player* LocalPlayer() const;
  // The selection's one lab of the local player, else null.
  Unit* ResearchLab() const;
  // The order buttons of the build and salvage family, each a step of IssueOrderCommand.
  void OrderBuildFast();
  void OrderInfiniteBuild();
  void OrderSalvage();
  void OrderConvertToGate();
  // Tells the local player the ore a salvage paid back, or that the units were destroyed.
  void TellSalvage(int32_t ore);
  // The selection's objects a command may touch: the local player's own, or every one under GodMode.
  void AddTouchableSelection(Command& command) const;
  // Gathers the technologies alive in the world and the local player's factories with a queue: one pass over
  // the player objects per rebuild or redrawn frame, which the buttons' states then read.
  void GatherTechnologyFacts();
  // Whether the player owns a live technology of that name (any name for an empty one).
  bool PlayerOwnsTechnology(const Player* player, const char* name) const;
  // Entries of that name queued in the local player's factories (only its buildings when buildingsOnly).
  int32_t CountQueuedTechnology(const char* name, bool buildingsOnly) const;
  // A type's technology state: 0 none or no technology, 1 owned, 2 queued.
  int32_t TechnologyState(const Unit* type, bool buildingsOnly) const;
  Array<const Unit*> liveTechnologies;
  Array<const Unit*> localFactories;
  float frameClock = 0.0f;        // real seconds, for the overlays that blink
  uint8_t localHeadquarters = 0;  // the local player owns a live headquarters
  // A command of the local player: its Number and no units yet.
  Command LocalCommand(CommandKind kind) const;
  // Adds the local player's own selected units to the command, in selection order.
  void AddOwnSelection(Command& command) const;
  // The world point a click orders to, held on the map.
  Vector2D OrderPoint(Vector2D point) const;
  // Sends the selected missile to the point after its countdown when it has one, with the launch's notices.
  void LaunchSelectedMissile(Unit* missile, Vector2D point);

  // Parts of the panels: the pop-up's requirements line; a type's element by name; owned built units named so;
  // a technology owned or queued; one object's detail view; a time-left line; the panel lines' click, counting and
  // drawing; the unit index's list (the current entry's place in it, -1 for an empty list).
  void DrawRequirements(PanelPen& pen, const ItemFacts& facts, int32_t& x, int32_t& y);
  const TiXmlElement* FindTypeElement(const char* name) const;
  ItemFacts FactsByName(const char* name) const;
  int32_t CountOwnedBuilt(const Player* owner, const char* name) const;
  bool IsAlreadyResearched(const ItemFacts& facts) const;
  void DumpAppend(HtmlDump& dump, const String& text) const;
  bool InfoPanelExists() const;
  void DrawObjectDetail(Unit* object, const int32_t savedClip[4]);
  void DrawTimeLine(PanelPen& pen, int32_t x, int32_t& y, Unit* payer, const Unit* item, float buildTime, float spent,
                    const char* word);
  struct PanelLine {
    int32_t count = 0;
    float healthSum = 0;
    Unit* last = nullptr;
  };
  bool TakePanelClick(int32_t y, int32_t lineHeight);
  void CountLineObject(Unit* object, bool clicked, PanelLine& line);
  void DrawPanelLine(const PanelLine& line, bool clicked, const String& label, const int32_t columns[4], int32_t& y,
                     Font* font, int32_t& row);
  int32_t BuildUnitIndexList();
  Array<const TiXmlElement*> requirementScratch;
  Array<Unit*> panelList;     // the objects the selection panel shows; empty between calls
  int32_t linesBottom = 0;    // the selection panel's lines end above its headline
  Array<Unit*> panelScratch;  // one category's objects; empty between calls
  Array<int32_t> clusterCellStart;
  Array<int32_t> clusterFill;
  Array<int32_t> clusterOrder;
  Array<int32_t> unitIndexList;  // indices of the listed unit types

  GameRoles roles;
  FrontEndClicks& frontEnd;
  WorldView& view;
  World& world;
  const Application& keyTable;
  ControlSettings& controls;
  MessageList* messages;
};

// The end of a game: deciding the winners, the result line over the paused game, the statistics pages (the
// totals table and eight charts of the players' strength over time) and the share text.
#include <algorithm>
#include <cstdio>
#include <cstring>

#include "engine/graphics/Bitmap.h"
#include "engine/gui/ButtonPanel.h"
#include "engine/gui/MessageList.h"
#include "engine/text/Font.h"
#include "game/interface/Interface.h"
#include "game/services/SoundEvents.h"
#include "game/services/TextFormat.h"
#include "game/view/WorldView.h"
#include "game/world/World.h"

namespace {

// Each entry pairs a text number with its English wording. The English also goes to
// FillTextArguments, so its placeholders must agree in number and kind with the signature given
// there, such as "ss" for two names.
constexpr LanguageText kTraitors{24, "%s and %s have won, now you must battle each other!"};
constexpr LanguageText kTeamWon{25, "%s and %s have won."};
constexpr LanguageText kPlayerWon{26, "%s has won."};
constexpr LanguageText kDefeatedLine{141, "YOU ARE DEFEATED"};
constexpr LanguageText kVictoriousLine{142, "YOU ARE VICTORIOUS"};
constexpr LanguageText kViewStats{145, "View Stats"};
constexpr LanguageText kShareNote{162,
                                  "Your battle stats will be copied to the clipboard to share.  Select where you would "
                                  "like to share them."};
constexpr LanguageText kShare{182, "Share"};
constexpr LanguageText kViewGame{183, "View Game"};
constexpr LanguageText kExit{184, "Exit"};
constexpr LanguageText kStatTotals{185, "Stat Totals"};
constexpr LanguageText kPlayerLabel{188, "Player"};
constexpr LanguageText kExplored{189, "Explored"};
constexpr LanguageText kHitRatio{190, "Hit Ratio"};
constexpr LanguageText kKillRatio{191, "Kill Ratio"};
// The two placeholders belong to the "dz" signature in FormatGameTime; changing one means changing
// the other.
constexpr LanguageText kGameTime{192, "Game time %d:%02d"};
constexpr LanguageText kInsufficientData{193, "Insufficient Data"};
constexpr LanguageText kMinutes{194, "Min"};
constexpr LanguageText kCancel{357, "Cancel"};
constexpr LanguageText kOrderButton{605, "Get More"};
// The two %s touch on purpose: the first takes the platform and the second the link, which brings
// its own leading space when there is one.
constexpr LanguageText kShareLong{221, "I just played RTS game Tidefront for %s%s.  My battle stats:\n"};
constexpr LanguageText kShareShort{241, "Check out RTS game Tidefront for #%s%s #TDFT"};

// The platform the share texts name.
constexpr const char* kPlatform = "Linux";

// The statistics rows: the totals index, the long label and the short one (below 480 pixels of width).
struct StatisticsRow {
  // Index into the array GetStatisticsTotals fills, so it must stay below kStatisticsTotalCount.
  int32_t total;
  LanguageText longLabel;
  LanguageText shortLabel;
};
// The order here is the order of the rows in the totals table and of the lines in the long share
// text. Labels and values are drawn in separate loops over this array, so both follow a change
// together.
constexpr StatisticsRow kStatisticsRows[] = {
    {2, {155, "Credits Spent"}, {156, "Spent"}},   {11, {157, "Units Created"}, {1813, "Units"}},
    {10, {159, "Deaths"}, {159, "Deaths"}},        {9, {161, "Kills"}, {161, "Kills"}},
    {3, {163, "Bldgs Built"}, {164, "Bldg Blt"}},  {4, {165, "Bldgs Razed"}, {166, "Bldg Razd"}},
    {14, {167, "Mega Units"}, {168, "Mega Unit"}}, {15, {169, "ICBMs Built"}, {170, "ICBMs"}},
    {8, {171, "Technologies"}, {172, "Techs"}},
};
// Derived from the array, so an added row needs no second edit here; the height reserved in
// DrawTotalsPage does not follow by itself.
constexpr int32_t kRowCount = int32_t(sizeof(kStatisticsRows) / sizeof(kStatisticsRows[0]));

// The chart pages 2 to 9: the sampled counter each draws and its title.
struct ChartPage {
  // Passed to SampledCounter for each sample, both when the range is measured and when the line is
  // drawn.
  int32_t counter;
  LanguageText title;
};
// The position sets the page number: page 2 is index 0 and page 9 is index 7. A new chart
// therefore also needs kLastPage raised.
constexpr ChartPage kChartPages[] = {
    {1, {174, "Units"}},      {8, {175, "Air Units"}},       {9, {176, "Ground Units"}}, {10, {177, "Sea Units"}},
    {11, {178, "Sub Units"}}, {5, {179, "Defensive Units"}}, {6, {180, "Buildings"}},    {0, {379, "Credits"}},
};
// One more than the number of charts, because page 1 is the totals table.
constexpr int32_t kLastPage = 9;

// The totals indices of the ratios.
constexpr int32_t kTotalShotsFired = 6;
// These indices address the same totals array as the rows above, so kills, deaths, units, credits,
// buildings razed and technologies must keep the numbers used there.
constexpr int32_t kTotalShotsHit = 7;
constexpr int32_t kTotalKills = 9;
constexpr int32_t kTotalDeaths = 10;
constexpr int32_t kTotalUnitsCreated = 11;
constexpr int32_t kTotalCreditsSpent = 2;
constexpr int32_t kTotalBuildingsRazed = 4;
constexpr int32_t kTotalTechnologies = 8;

// The button ids and picture indices of these screens, and their layouts in the shared panel.
constexpr int32_t kCommandOrderPage = 117;
constexpr int32_t kCommandShareLong = 119;
constexpr int32_t kCommandShareShort = 120;
constexpr int32_t kCommandShareCancel = 121;
constexpr int32_t kWidePicture = 3;
constexpr int32_t kArrowPicture = 4;
constexpr int32_t kShareLongPicture = 5;
constexpr int32_t kShareShortPicture = 6;
constexpr int32_t kEndGameLayout = 6;
constexpr int32_t kChartsLayout = 7;
// The victory type whose last two allies must fight each other.
constexpr int32_t kVictoryTeamTraitors = 3;
constexpr int32_t kSoundGameLost = 50;
// Below this width the short labels and single lines serve; below this height the table is tighter.
constexpr int32_t kNarrowWidth = 480;
// Compared with "less than", so a screen 320 pixels high is still short and one of 321 is not.
constexpr int32_t kShortHeight = 321;
// Compared with "greater than", so the larger font starts at a height of 768.
constexpr int32_t kTallHeight = 767;

// A ratio in per cent: a divisor of 0 or less counts as all of it.
double RatioPercent(int32_t part, int32_t whole) { return whole > 0 ? double(part) / double(whole) * 100.0 : 100.0; }

// A total as the table shows it: plain below 10 000, then in thousands and millions.
void FormatTotal(int32_t value, char* out, size_t size) {
  // The divisions cut off the remainder: 9999 stays "9999", 15999 becomes "15 K" and 1999999
  // becomes "1 M".
  if (value < 10000)
    std::snprintf(out, size, "%d", value);
  else if (value < 1000000)
    std::snprintf(out, size, "%d K", value / 1000);
  else
    std::snprintf(out, size, "%d M", value / 1000000);
}

// Whole minutes and seconds of game time, as "%d" and "%02d" arguments.
void FormatGameTime(float seconds, const char* text, const char* english, String& out) {
  // Negative time counts as 0 and fractions are dropped: 125.7 seconds becomes 125, printed as "2"
  // and "05".
  const int32_t whole = seconds > 0 ? int32_t(seconds) : 0;
  char minutes[16];
  char rest[16];
  std::snprintf(minutes, sizeof(minutes), "%d", whole / 60);
  std::snprintf(rest, sizeof(rest), "%02d", whole % 60);
  // The numbers are passed as ready-made strings, in the order of the "dz" signature, so the
  // leading zero of the seconds is already in place.
  const char* const arguments[] = {minutes, rest};
  out = FillTextArguments(text, english, "dz", arguments);
}

}  // namespace

// Called repeatedly while a game runs. It counts the undefeated players and returns an unchanged
// GameEnd until at most one side is left; then it sets gameOver, which keeps the result from being
// announced and counted a second time.
Interface::GameEnd Interface::ShowWinners(uint8_t& gameOver, bool countResult) {
  GameEnd end;
  Player* local = LocalPlayer();
  // Placed before the gameOver check, so a defeated local player sees the whole map even while the
  // others fight on.
  if (local && local->ai.Defeated != 0) view.fogOfWar = 0;
  if (gameOver) return end;
  const Array<Player*>& players = world.players;
  // Without this, a world with no players would count as nobody left alive and end at once.
  if (players.Count() == 0) return end;
  int32_t alive = 0;
  Player* first = nullptr;
  Player* last = nullptr;
  int32_t lastNumber = 0;
  // Empty slots and defeated players are skipped. Afterwards first and last are the same player
  // when one is alive, and both are null when none is.
  for (int32_t i = 0; i < players.Count(); ++i) {
    Player* player = players[i];
    if (!player || player->ai.Defeated != 0) continue;
    ++alive;
    if (!first) first = player;
    last = player;
    // Player numbers start at 1, which leaves 0 free to mean that nobody won.
    lastNumber = i + 1;
  }
  // With this victory type two survivors of a larger game do not end it: their alliances are
  // dissolved and they play on until one or none is left. A game that began with two players is
  // left to the normal test below.
  if (world.rules.VictoryType == kVictoryTeamTraitors && alive == 2 && players.Count() > 2) {
    // Once the alliance has ended there is no ally here any more, so the message is not repeated
    // on later calls.
    if (last->Ally) {
      const char* const names[] = {last->Name.Text(), last->Ally->Name.Text()};
      if (messages)
        messages->AddText(nullptr, FillTextArguments(roles.texts.GetText(kTraitors.number, kTraitors.english),
                                                     kTraitors.english, "ss", names)
                                       .Text());
    }
    // Each survivor ends its own alliance through a command rather than by changing Ally directly;
    // one without an ally is passed over.
    for (Player* survivor : {first, last}) {
      if (!survivor->Ally) continue;
      Command command;
      command.kind = CommandKind::EndAlliance;
      // Find gives the slot from 0, while commands carry the player number from 1: slot 2 becomes
      // player 3.
      command.player = uint32_t(players.Find(survivor) + 1);
      world.commands.Execute(command);
    }
    return end;
  }
  // A game with nobody left (the last units died together) is over too: lost, with no winner.
  const bool over = alive == 0 || alive == 1 || (alive == 2 && first->Ally == last);
  // Two survivors end the game only if they are allied; two opponents, or three and more players,
  // keep it going.
  if (!over) return end;
  gameOver = 1;
  end.ended = true;
  // When two allies win, the one in the higher slot is reported: with survivors in slots 0 and 2
  // the winner is 3.
  end.winner = alive > 0 ? lastNumber : 0;

  // Must come before the result sound, which it would otherwise silence as well.
  roles.sounds.StopAllSounds();
  view.SetWeather(false, WorldView::WeatherRainSound);
  // Without a local player the game counts as lost here only when nobody survived.
  const bool lost = alive == 0 || (local && local->ai.Defeated != 0);
  roles.sounds.PlaySoundEvent(lost ? kSoundGameLost : kSoundGameWon, nullptr);
  if (countResult) {
    // Only a game the user played counts; the demonstration behind the title counts nothing.
    if (alive > 0 && local && (last == local || last == local->Ally))
      ++roles.settings.Wins;
    else
      ++roles.settings.Losses;
  }
  // Clears the fog and any shake or flash in progress, so they do not carry over into the result
  // screen.
  view.fogOfWar = 0;
  view.shakeTime = 0.0f;
  view.flashTime = 0.0f;
  // Also protects the lines below: with nobody alive, last is null and there is no winner to name.
  if (alive == 0 || !messages) return end;
  if (last->Ally) {
    const char* const names[] = {last->Name.Text(), last->Ally->Name.Text()};
    messages->AddText(nullptr, FillTextArguments(roles.texts.GetText(kTeamWon.number, kTeamWon.english),
                                                 kTeamWon.english, "ss", names)
                                   .Text());
  } else {
    messages->AddText(nullptr, FillTextArgument(roles.texts.GetText(kPlayerWon.number, kPlayerWon.english),
                                                kPlayerWon.english, last->Name.Text())
                                   .Text());
  }
  return end;
}

// Draws the result line and, when there is a button panel, the button below it that leads to the
// statistics. It also works without a font or a panel, using fallback sizes and leaving out what
// it cannot draw.
void Interface::DrawEndGamePanel(Bitmap& target, Point mouse) {
  ButtonPanel* buttons = frontEnd.GetButtonPanel();
  Font* font = endGameLook.menuFont;
  const int32_t lineHeight = font ? font->GetLineHeight() : 16;
  const int32_t leading = font ? font->GetLeading() : 0;
  const int32_t pictureWidth = buttons ? buttons->GetPictureWidth(kWidePicture) : 0;
  const int32_t pictureHeight = buttons ? buttons->GetPictureHeight(kWidePicture) : 0;
  view.flashTime = 0.0f;
  const Rect area = roles.layout.ViewRect;
  const int32_t centreX = target.width / 2;
  // Places the line of text above the middle of the view so that text and button together look
  // centred. With a view from 0 to 600, a picture height of 40, a line height of 20 and a leading
  // of 2, y is 262 and the button starts at 298.
  const int32_t y = (area.top + area.bottom) / 2 - pictureHeight / 2 + leading - lineHeight;
  const Player* local = LocalPlayer();
  // With no local player the line reads as a defeat.
  const bool defeated = !local || local->ai.Defeated != 0;
  const LanguageText& line = defeated ? kDefeatedLine : kVictoriousLine;
  // Opens the clip to the whole target, so a narrower clip left by earlier drawing cannot cut the
  // text or the button.
  target.SetClip(0, 0, target.width, target.height);
  if (font) font->DrawString(&target, centreX, y, TextCentre, roles.texts.GetText(line.number, line.english));
  if (!buttons) return;
  // The panel's one button stays until another screen lays its own out.
  if (buttons->BeginLayout(kEndGameLayout) || !buttons->HasButton(kCommandViewStats))
    buttons->AddButton(kCommandViewStats, centreX - pictureWidth / 2, y + 2 * (lineHeight - leading), kWidePicture,
                       roles.texts.GetText(kViewStats.number, kViewStats.english), 0, 0, 0, nullptr);
  buttons->Draw(&target, endGameLook.buttons, mouse.x, mouse.y);
}

// Lays out two sets of buttons that share the bottom of the screen: one for paging through the
// statistics, one for the share menu. Both are added at once, and DrawStatsCharts hides one of
// them each frame.
void Interface::AddChartButtons(ButtonPanel& buttons, int32_t width, int32_t height) {
  const int32_t lineHeight = endGameLook.totals ? endGameLook.totals->GetLineHeight() : 12;
  const int32_t wide = buttons.GetPictureWidth(kWidePicture);
  const int32_t tall = buttons.GetPictureHeight(kWidePicture);
  const int32_t arrow = buttons.GetPictureWidth(kArrowPicture);
  // Leaves one text line free below the buttons: height 480, line height 12 and button height 30
  // give y 438, so the row ends at 468.
  const int32_t y = height - (lineHeight + tall);
  // Centres three wide buttons, two arrows and their gaps. With width 640, wide 120 and arrow 30,
  // x is 102; the arrows then start at 225, Exit at 291 and Share at 414.
  int32_t x = (width - 3 * wide - 2 * arrow - 15) / 2;
  const auto text = [this](const LanguageText& entry) { return roles.texts.GetText(entry.number, entry.english); };
  buttons.AddButton(kCommandViewGame, x, y, kWidePicture, text(kViewGame), 0, 0, 0, nullptr);
  buttons.AddButtonPair(kCommandPreviousChart, kCommandNextChart, x + wide + 3, y, 3, kArrowPicture, "<", ">");
  // The 9 is three gaps of 3 pixels: before, between and after the two arrows.
  x += wide + 2 * arrow + 9;
  buttons.AddButton(kCommandLeaveCharts, x, y, kWidePicture, text(kExit), 0, 0, 0, nullptr);
  x += wide + 3;
  buttons.AddButton(kCommandShare, x, y, kWidePicture, text(kShare), 0, 0, 0, nullptr);
  x += wide + 3;
  // Without a page to open there is no order button at all.
  if (endGameLook.orderPage)
    buttons.AddButton(kCommandOrderPage, x, y, kWidePicture, text(kOrderButton), 0, 0, 0, nullptr);
  // Cancel stands in the same row as the paging buttons and would overlap them, so the two sets
  // must never be visible together.
  buttons.AddButton(kCommandShareCancel, (width - wide) / 2, y, kWidePicture, text(kCancel), 0, 0, 0, nullptr);
  const int32_t longWidth = buttons.GetPictureWidth(kShareLongPicture);
  const int32_t shortWidth = buttons.GetPictureWidth(kShareShortPicture);
  const int32_t shortHeight = buttons.GetPictureHeight(kShareShortPicture);
  const int32_t shareX = (width - longWidth - shortWidth - 12) / 2;
  // Puts the two share pictures 12 pixels above the button row: shareY plus shortHeight plus 12 is
  // exactly y.
  const int32_t shareY = height - (lineHeight + tall + shortHeight + 12);
  buttons.AddButton(kCommandShareShort, shareX, shareY, kShareShortPicture, "", 0, 0, 0, nullptr);
  buttons.AddButton(kCommandShareLong, shareX + shortWidth + 12, shareY, kShareLongPicture, "", 0, 0, 0, nullptr);
}

// Draws one whole statistics screen: backdrop and background first, then the buttons, then the
// share note or the current page over them. Every path returns 0.
int32_t Interface::DrawStatsCharts(Bitmap& target, Point mouse) {
  const int32_t width = target.width;
  const int32_t height = target.height;
  // An out-of-range page falls back to the totals. DrawChartPage relies on this, because it uses
  // page - 2 as an array index without a check of its own.
  if (statisticsPage < 1 || statisticsPage > kLastPage) statisticsPage = 1;
  target.SetClip(0, 0, width, height);
  ButtonPanel* buttons = frontEnd.GetButtonPanel();
  if (buttons) {
    // The buttons are added only when BeginLayout asks for it; their enabled and hidden states are
    // set again every frame, since page and share menu can change in between.
    if (buttons->BeginLayout(kChartsLayout)) AddChartButtons(*buttons, width, height);
    buttons->SetEnabled(kCommandPreviousChart, statisticsPage != 1);
    buttons->SetEnabled(kCommandNextChart, statisticsPage < kLastPage);
  }
  target.FillRect(0, 0, width, height, endGameLook.backdrop, 170);
  // Magenta is the transparent colour. A background wider than the screen gets a negative x and
  // loses the same amount on both sides: 1024 on 800 starts at -112.
  if (const Bitmap* background = endGameLook.statsBackground)
    target.BlitKeyedAt(*background, (width - background->width) / 2, 0, 0xFF00FF);
  if (buttons) {
    // One flag drives both loops with opposite values, so exactly one of the two sets is hidden.
    const bool sharing = shareMenuShown != 0;
    for (const int32_t id : {kCommandViewGame, kCommandPreviousChart, kCommandNextChart, kCommandLeaveCharts,
                             kCommandOrderPage, kCommandShare})
      buttons->SetHidden(id, sharing);
    for (const int32_t id : {kCommandShareShort, kCommandShareLong, kCommandShareCancel})
      buttons->SetHidden(id, !sharing);
    buttons->Draw(&target, endGameLook.buttons, mouse.x, mouse.y);
  }
  Font* totals = endGameLook.totals;
  Font* title = endGameLook.title;
  const int32_t lineHeight = totals ? totals->GetLineHeight() : 12;
  const auto text = [this](const LanguageText& entry) { return roles.texts.GetText(entry.number, entry.english); };
  // The share menu takes the place of the page; statisticsPage is untouched, so closing the menu
  // returns to the same page.
  if (shareMenuShown) {
    if (title) title->DrawString(&target, width / 2, lineHeight / 2, TextCentre, text(kShare));
    const Point box = roles.layout.ChartSize;
    if (totals)
      totals->DrawTextBox(&target, roles.layout.ChartPos.x, height / 2 - lineHeight, box.x, box.y, 0, text(kShareNote),
                          nullptr, nullptr, -1);
    return 0;
  }
  if (statisticsPage == 1)
    DrawTotalsPage(target);
  else
    DrawChartPage(target, statisticsPage);
  return 0;
}

// Measures names and labels first, then draws the label column, then one coloured column per
// player. The column width and the table's position are also kept in members.
void Interface::DrawTotalsPage(Bitmap& target) {
  const int32_t width = target.width;
  const int32_t height = target.height;
  Font* title = endGameLook.title;
  Font* font = height > kTallHeight && title ? title : endGameLook.totals;
  if (!font) return;
  const auto text = [this](const LanguageText& entry) { return roles.texts.GetText(entry.number, entry.english); };
  // Uses the totals font even when the table itself is drawn in the title font, so the title
  // stands at the same height as on the chart pages.
  const int32_t titleHeight = endGameLook.totals ? endGameLook.totals->GetLineHeight() : font->GetLineHeight();
  if (title) title->DrawString(&target, width / 2, titleHeight / 2, TextCentre, text(kStatTotals));
  const int32_t line = font->GetLineHeight();
  const Array<Player*>& players = world.players;
  const int32_t playerCount = players.Count();
  // Must precede the layout, which divides by the number of players.
  if (playerCount == 0) return;
  const bool narrow = width < kNarrowWidth;

  // The columns: as wide as the widest name, and all of them within the screen beside the labels.
  int32_t column = font->GetTextWidth("8888") + line;
  // Starts from the width of four digits, so short names still leave room for the values.
  for (const Player* player : players) column = std::max(column, font->GetTextWidth(player->Name.Text()) + line);
  int32_t labels = 0;
  for (const StatisticsRow& row : kStatisticsRows)
    labels = std::max(labels, font->GetTextWidth(text(narrow ? row.shortLabel : row.longLabel)));
  for (const LanguageText& label : {kPlayerLabel, kExplored, kHitRatio, kKillRatio})
    labels = std::max(labels, font->GetTextWidth(text(label)));
  column = std::max(1, std::min(column, (width - 3 * line - labels) / playerCount));
  const int32_t left = (width - column * playerCount - labels) / 2;
  // On a short screen the table takes exactly 15 lines: the header, three ratios, nine rows, a
  // blank line and the game time. An added row means raising this number.
  const int32_t top = (height - 15 * line) / 2;
  totalsColumn = column;
  totalsPosition = Point(left, top);

  const int32_t gap = height < kShortHeight ? line : 2 * line;
  int32_t y = top;
  font->DrawString(&target, left, y, 0, text(kPlayerLabel));
  y += gap;
  // The y positions of this row and of the first statistics row are kept, so the values drawn per
  // player later line up with their labels.
  const int32_t exploredRow = y;
  font->DrawString(&target, left, y, 0, text(kExplored));
  y += line;
  font->DrawString(&target, left, y, 0, text(kHitRatio));
  y += line;
  font->DrawString(&target, left, y, 0, text(kKillRatio));
  y += line;
  const int32_t firstRow = y;
  for (const StatisticsRow& row : kStatisticsRows) {
    font->DrawString(&target, left, y, 0, text(narrow ? row.shortLabel : row.longLabel));
    y += line;
  }
  const int32_t bottom = y;
  String gameTime;
  FormatGameTime(world.gameTime, text(kGameTime), kGameTime.english, gameTime);
  font->DrawString(&target, width / 2, bottom + (height < kShortHeight ? line : 2 * line), TextCentre, gameTime.Text());

  const Array<uint16_t>& tiles = world.pathGrid.VisibilityArray;
  const int32_t tileCount = tiles.Count();
  for (int32_t i = 0; i < playerCount; ++i) {
    const Player* player = players[i];
    // The first column begins one line height after the labels, and every further player is one
    // column width to the right.
    const int32_t x = left + labels + line + i * column;
    const int32_t edge = x - line / 2;
    // Edge and tinted fill are drawn before the texts, which would otherwise be covered. The fill
    // stops 4 pixels short of the next player's edge, so neighbouring columns stay apart.
    target.DrawLine(edge, top, edge, bottom, player->Color);
    target.DrawLine(edge + 1, top, edge + 1, bottom, player->Color);
    target.FillRect(edge + 1, top, x + column - line / 2 - 4, bottom, player->Color, 128);
    String name;
    // Shortens the name to the column less one line height, so it cannot run into the next column
    // when the columns had to shrink.
    FitLabelToWidth(font, player->Name.Text(), name, column - line);
    font->DrawString(&target, x, top, 0, name.Text());

    // The share of the map the player (with its ally) has explored.
    const uint32_t vision = player->VisionMask & 0xF;
    int32_t explored = 0;
    // Bits 4 to 7 of a tile are compared with the player's four vision bits, and one match is
    // enough. With vision 3, tile 0x20 shifts to 2 and counts; tile 0x40 shifts to 4 and does not.
    for (int32_t t = 0; t < tileCount; ++t) explored += ((tiles[t] >> 4) & vision) != 0 ? 1 : 0;
    int32_t totalsOf[kStatisticsTotalCount];
    GetStatisticsTotals(player->stats, totalsOf);
    char value[32];
    std::snprintf(value, sizeof(value), "%.0f%%", tileCount > 0 ? double(explored) * 100.0 / double(tileCount) : 0.0);
    font->DrawString(&target, x, exploredRow, 0, value);
    // A player who has fired nothing shows 100%, because RatioPercent treats a divisor of 0 as all
    // of it.
    std::snprintf(value, sizeof(value), "%.0f%%", RatioPercent(totalsOf[kTotalShotsHit], totalsOf[kTotalShotsFired]));
    font->DrawString(&target, x, exploredRow + line, 0, value);
    // This ratio may exceed 100: 30 kills and 10 deaths show as 300%.
    std::snprintf(value, sizeof(value), "%.0f%%", RatioPercent(totalsOf[kTotalKills], totalsOf[kTotalDeaths]));
    font->DrawString(&target, x, exploredRow + 2 * line, 0, value);
    for (int32_t r = 0; r < kRowCount; ++r) {
      FormatTotal(totalsOf[kStatisticsRows[r].total], value, sizeof(value));
      font->DrawString(&target, x, firstRow + r * line, 0, value);
    }
  }
}

// Draws one counter for all players over time: it finds the ranges, makes room for the value
// labels, draws the grid, then the lines, then the legend. The page must be from 2 to 9.
void Interface::DrawChartPage(Bitmap& target, int32_t page) {
  const int32_t width = target.width;
  const ChartPage& chart = kChartPages[page - 2];
  const auto text = [this](const LanguageText& entry) { return roles.texts.GetText(entry.number, entry.english); };
  Font* title = endGameLook.title;
  Font* totals = endGameLook.totals;
  const int32_t titleLine = totals ? totals->GetLineHeight() : 12;
  if (title) title->DrawString(&target, width / 2, titleLine / 2, TextCentre, text(chart.title));
  const Array<float>& times = world.statsSampleTimes;
  const int32_t samples = times.Count();
  const Point at = roles.layout.ChartPos;
  const Point size = roles.layout.ChartSize;
  // A line needs two points in time, so with fewer samples only a note is drawn.
  if (samples < 2) {
    if (totals) totals->DrawString(&target, at.x, at.y, 0, text(kInsufficientData));
    return;
  }
  const Array<Player*>& players = world.players;
  int32_t x = at.x;
  const int32_t y = at.y;
  int32_t w = size.x;
  const int32_t h = size.y;
  const int32_t bottom = y + h;

  // The ranges over every player and sample; a player's history may be shorter than the list of times.
  float earliest = times[0];
  float latest = times[0];
  // The range is found by comparing all times, so it does not depend on their order.
  for (int32_t s = 1; s < samples; ++s) {
    earliest = std::min(earliest, times[s]);
    latest = std::max(latest, times[s]);
  }
  int32_t lowest = 0;
  int32_t highest = 0;
  bool anyValue = false;
  for (const Player* player : players) {
    // Limits the count to both lists, so neither the history nor the times are read past their
    // end.
    const int32_t count = std::min(samples, player->History.Count());
    for (int32_t s = 0; s < count; ++s) {
      const int32_t value = SampledCounter(player->History[s], chart.counter);
      // The first value replaces the initial 0 in both bounds. A history between 500 and 800
      // therefore gives that range and not 0 to 800; with no values at all both stay 0.
      if (!anyValue || value < lowest) lowest = value;
      if (!anyValue || value > highest) highest = value;
      anyValue = true;
    }
  }

  Font* axis = endGameLook.axis;
  const int32_t line = axis ? axis->GetLineHeight() : 10;
  const uint32_t ink = endGameLook.ink;
  // The value labels stand left of the chart; a layout that leaves them too little room moves the chart in, so
  // no label is cut at the screen's edge.
  if (axis) {
    char lowText[32];
    char highText[32];
    std::snprintf(lowText, sizeof(lowText), "%d", lowest);
    std::snprintf(highText, sizeof(highText), "%d", highest);
    // The labels end 4 pixels left of the chart, so the 8 leaves another 4 at the screen's edge.
    const int32_t room = std::max(axis->GetTextWidth(lowText), axis->GetTextWidth(highText)) + 8;
    // The width shrinks by as much as the left edge moves, so the right edge stays: with x 20 and
    // room 50, x becomes 50 and w loses 30. The width must be changed first, because it needs the
    // old x.
    if (x < room) {
      w -= room - x;
      x = room;
    }
  }
  target.DrawRect(x, y, x + w, bottom, ink, 255);
  if (axis) axis->DrawString(&target, x, bottom + 4, 0, text(kMinutes));
  char label[32];
  for (int32_t k = 1; k <= 10; ++k) {
    // Multiplying before dividing keeps rounding errors from adding up: with w 305 the first tick
    // is at 30 and the tenth at exactly 305.
    const int32_t tickX = x + k * w / 10;
    target.DrawLine(tickX, bottom - 10, tickX, bottom, ink);
    // Spreads the ticks evenly over the sampled time, the tenth being the latest: from 60 to 660
    // seconds the fifth is 360, shown as "6:00" or "6".
    const float time = earliest + float(k) * (latest - earliest) * 0.1f;
    const int32_t seconds = time > 0 ? int32_t(time) : 0;
    if (roles.layout.ChartDrawSec != 0)
      std::snprintf(label, sizeof(label), "%d:%02d", seconds / 60, seconds % 60);
    else
      std::snprintf(label, sizeof(label), "%d", seconds / 60);
    if (axis) axis->DrawString(&target, tickX, bottom + 4, TextCentre, label);
  }
  // Eleven lines, since both the lowest and the highest value get one; k = 0 is the bottom edge.
  for (int32_t k = 0; k <= 10; ++k) {
    const int32_t lineY = bottom - k * h / 10;
    target.DrawLine(x, lineY, x + w, lineY, ink);
    // Labels are cut to whole numbers, so a small range repeats them: 0 to 3 begins with 0, 0, 0,
    // 0, 1.
    std::snprintf(label, sizeof(label), "%d", int32_t(float(lowest) + float(k) * float(highest - lowest) * 0.1f));
    if (axis) axis->DrawString(&target, x - 4, lineY - line / 2, TextRight, label);
  }

  // A range of nothing maps with a scale of 1.
  const float timeScale = latest > earliest ? float(w) / (latest - earliest) : 1.0f;
  // When all values are equal every difference is 0, so the scale of 1 only avoids the division
  // and the line lies flat on the bottom edge.
  const float valueScale = highest > lowest ? float(h) / float(highest - lowest) : 1.0f;
  const bool thick = width >= kNarrowWidth;
  // A line of the chart; wide screens draw it thicker, with a dot where it starts. A steep line (one pixel
  // column or two) is the upright strokes its points would make, filled as rectangles rather than dot by dot.
  const int32_t pad = thick ? 1 : 0;
  // Takes the two ends in either order. With column 50, from 120 to 100 and a pad of 1, the
  // rectangle runs from 49 to 52 across and from 99 to 122 down.
  const auto upright = [&target, pad](int32_t column, int32_t from, int32_t to, uint32_t colour) {
    target.FillRect(column - pad, std::min(from, to) - pad, column + 1 + pad, std::max(from, to) + 1 + pad, colour,
                    255);
  };
  const auto segment = [&target, thick, &upright](int32_t x0, int32_t y0, int32_t x1, int32_t y1, uint32_t colour) {
    if (x1 - x0 <= 1 && x0 - x1 <= 1) {
      // Splits a steep line at half its height: from (10, 100) to (11, 200), column 10 is filled
      // from 100 to 150 and column 11 from 150 to 200, so the stroke has no gap.
      const int32_t middle = (y0 + y1) / 2;
      upright(x0, y0, middle, colour);
      upright(x1, middle, y1, colour);
      return;
    }
    target.DrawLine(x0, y0, x1, y1, colour);
    if (!thick) return;
    target.FillCircle(x0, y0, 1, colour, 255);
    // Four copies shifted by one pixel along the diagonals thicken the line whichever way it
    // slopes.
    target.DrawLine(x0 + 1, y0 + 1, x1 + 1, y1 + 1, colour);
    target.DrawLine(x0 - 1, y0 - 1, x1 - 1, y1 - 1, colour);
    target.DrawLine(x0 + 1, y0 - 1, x1 + 1, y1 - 1, colour);
    target.DrawLine(x0 - 1, y0 + 1, x1 - 1, y1 + 1, colour);
  };
  for (int32_t i = 0; i < players.Count(); ++i) {
    const Player* player = players[i];
    const uint32_t colour = player->Color;
    const int32_t count = std::min(samples, player->History.Count());
    // Samples that fall on one pixel column make one upright stroke from their lowest to their highest point,
    // which is what their many short lines would have covered; the columns are then joined in order.
    bool inColumn = false;
    // Stays false until the player's first column is finished, because that one has nothing before
    // it to join.
    bool joined = false;
    int32_t columnX = 0;
    int32_t firstY = 0;
    int32_t lastY = 0;
    int32_t topY = 0;
    int32_t bottomY = 0;
    int32_t previousX = 0;
    int32_t previousY = 0;
    const auto finishColumn = [&]() {
      // Joins the last point of the previous column to the first point of this one, so it must run
      // before previousX and previousY are overwritten.
      if (joined) segment(previousX, previousY, columnX, firstY, colour);
      // A column with a single height needs no stroke; the joining lines already pass through it.
      if (bottomY > topY) upright(columnX, topY, bottomY, colour);
      previousX = columnX;
      previousY = lastY;
      joined = true;
    };
    for (int32_t s = 0; s < count; ++s) {
      // Each player is drawn a pixel further in, so equal lines of two players stay apart.
      const int32_t pointX = x + i + int32_t((times[s] - earliest) * timeScale);
      // Screen y grows downwards, so the value is subtracted from the height. With h 200 and a
      // range of 0 to 100 the scale is 2, and a value of 75 lies 50 pixels below the top.
      const int32_t pointY =
          y + i + int32_t(float(h) - float(SampledCounter(player->History[s], chart.counter) - lowest) * valueScale);
      if (inColumn && pointX == columnX) {
        lastY = pointY;
        topY = std::min(topY, pointY);
        bottomY = std::max(bottomY, pointY);
        continue;
      }
      // The finished column has to be drawn before the lines below overwrite its data with the new
      // point.
      if (inColumn) finishColumn();
      inColumn = true;
      columnX = pointX;
      firstY = lastY = topY = bottomY = pointY;
    }
    // The last column is still open when the samples run out, and without this call it would be
    // missing. A player without history never opens one and draws nothing.
    if (inColumn) finishColumn();
  }

  // The legend, top left inside the chart.
  if (!axis) return;
  int32_t boxWidth = 0;
  for (const Player* player : players) boxWidth = std::max(boxWidth, axis->GetTextWidth(player->Name.Text()));
  // Gives the widest name half a line height of margin on each side, since the names are centred
  // in their boxes.
  boxWidth += line;
  for (int32_t i = 0; i < players.Count(); ++i) {
    const int32_t boxLeft = x + line / 2;
    // Boxes are one and a half lines high and two lines apart: with a line of 12 each is 18 high
    // and 6 pixels clear of the next.
    const int32_t boxTop = y + line / 2 + i * 2 * line;
    target.FillRect(boxLeft, boxTop, boxLeft + boxWidth, boxTop + 3 * line / 2, 0, 255);
    target.DrawRect(boxLeft, boxTop, boxLeft + boxWidth, boxTop + 3 * line / 2, players[i]->Color, 255);
    axis->DrawString(&target, boxLeft + boxWidth / 2, boxTop + line / 4, TextCentre, players[i]->Name.Text());
  }
}

// Builds one of three texts: the full statistics of a finished game, a short sentence about it, or
// a plain invitation when no game has finished. randomNumber matters only for the short sentence
// with language 0.
String Interface::ShareStats(bool full, uint32_t randomNumber) const {
  const Player* local = LocalPlayer();
  // Requiring a local player here is what allows the branches below to use local without another
  // check.
  const bool finished =
      roles.states.State() == GameScreen::Playing && local && (roles.session.IsGameOver() || local->ai.Defeated != 0);
  // The page of the configured host, when there is one, follows the platform's name.
  String link;
  if (!roles.settings.WebHost.IsEmpty()) {
    // The link carries its own leading space, so nothing is left behind the platform's name when
    // no host is set.
    link = " ";
    link += roles.settings.WebHost;
  }
  const char* const platform[] = {kPlatform, link.Text() ? link.Text() : ""};
  String out;
  if (finished) {
    int32_t totals[kStatisticsTotalCount];
    GetStatisticsTotals(local->stats, totals);
    // Percentages are cut to whole numbers here, while the totals table rounds them: 2 hits of 3
    // shots give 66 here and 67% there.
    const int32_t hitPercent = int32_t(RatioPercent(totals[kTotalShotsHit], totals[kTotalShotsFired]));
    const int32_t killPercent = int32_t(RatioPercent(totals[kTotalKills], totals[kTotalDeaths]));
    // One buffer for every phrase and number. The name in case 1 is limited to 24 characters, so
    // that phrase fits in 64 bytes even with the longest number after it.
    char number[64];
    if (full) {
      out = FillTextArguments(roles.texts.GetText(kShareLong.number, kShareLong.english), kShareLong.english, "ss",
                              platform);
      // Appends one line of label and value. Each format supplies its own leading space and line
      // break, so the labels need neither.
      const auto addLine = [&](const char* label, const char* format, int32_t value) {
        out += label;
        std::snprintf(number, sizeof(number), format, value);
        out += number;
      };
      addLine(roles.texts.GetText(kHitRatio.number, kHitRatio.english), " %d%%\n", hitPercent);
      addLine(roles.texts.GetText(kKillRatio.number, kKillRatio.english), " %d%%\n", killPercent);
      for (const StatisticsRow& row : kStatisticsRows)
        addLine(roles.texts.GetText(row.longLabel.number, row.longLabel.english), " %d\n", totals[row.total]);
      String gameTime;
      FormatGameTime(world.gameTime, roles.texts.GetText(kGameTime.number, kGameTime.english), kGameTime.english,
                     gameTime);
      out += gameTime;
      out += "\n";
    } else if (roles.settings.Language != 0) {
      // Other languages get one translated sentence, because the varied phrases below exist only
      // in English.
      out = FillTextArguments(roles.texts.GetText(kShareShort.number, kShareShort.english), kShareShort.english, "ss",
                              platform);
      out += "  ";
    } else {
      // NumPlayers includes the user, so one is taken off to get the number of opponents.
      const int32_t others = roles.settings.NumPlayers - 1;
      // The remainder picks the phrase: 27 gives 7, the credits spent, while 9 falls to the
      // default about technologies.
      switch (randomNumber % 10) {
        case 0:
          std::snprintf(number, sizeof(number), "killed %d enemies", totals[kTotalKills]);
          break;
        case 1:
          std::snprintf(number, sizeof(number), "played as %.24s vs. %d AI",
                        local->Name.Text() ? local->Name.Text() : "", others);
          break;
        case 2:
          std::snprintf(number, sizeof(number), "beat %d AI", others);
          break;
        case 3:
          std::snprintf(number, sizeof(number), "created %d units", totals[kTotalUnitsCreated]);
          break;
        case 4:
          std::snprintf(number, sizeof(number), "got a hit ratio of %d%%", hitPercent);
          break;
        case 5:
          std::snprintf(number, sizeof(number), "got a kill ratio of %d%%", killPercent);
          break;
        case 6:
          std::snprintf(number, sizeof(number), "fired %d shots", totals[kTotalShotsFired]);
          break;
        case 7:
          std::snprintf(number, sizeof(number), "spent $%d", totals[kTotalCreditsSpent]);
          break;
        case 8:
          std::snprintf(number, sizeof(number), "razed %d buildings", totals[kTotalBuildingsRazed]);
          break;
        default:
          std::snprintf(number, sizeof(number), "researched %d technologies", totals[kTotalTechnologies]);
          break;
      }
      out = "I just ";
      out += number;
      out += " in RTS game Tidefront for #";
      out += kPlatform;
      out += link;
      out += " #TDFT  ";
    }
  } else {
    // No game has finished, so no totals are read and the general text serves for every language,
    // English included.
    out = FillTextArguments(roles.texts.GetText(kShareShort.number, kShareShort.english), kShareShort.english, "ss",
                            platform);
    out += "  ";
  }
  // TimePlayed is in seconds and the hours are cut to whole ones, so the sentence first appears at
  // 10800 seconds, which is 3 hours; it is added only with language 0, as it is not translated.
  const int32_t hours = int32_t(roles.settings.TimePlayed / 3600.0f);
  if (hours > 2 && roles.settings.Language == 0) {
    char played[64];
    std::snprintf(played, sizeof(played), "I've played over %d hours!", hours);
    out += played;
  }
  return out;
}

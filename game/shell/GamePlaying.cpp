// The Playing frame of the Playing and TitleDemo states: the world's one step with the shell's work around it, then
// the drawing of the world, the overlays and the interface.
#include <algorithm>

#include "engine/core/Random.h"
#include "engine/core/Result.h"
#include "engine/os/Window.h"
#include "engine/platform/Profiler.h"
#include "engine/text/Font.h"
#include "game/services/SoundEvents.h"
#include "game/shell/Game.h"
#include "game/shell/TimedPathBudget.h"
#include "game/world/PathBudget.h"
#include "game/world/Unit.h"

namespace {

// Seconds of game time between intelligence reports.
constexpr float kIntelReportSeconds = 60.0f;
// Seconds of game time between two "no headquarters" voices.
constexpr float kNoHeadquartersSoundSeconds = 300.0f;
// The help box fades in and out over a quarter of a second.
constexpr float kHelpFadePerSecond = 4.0f;
// The interface refreshes while a mouse mode began less than this long ago.
constexpr float kFreshMouseModeSeconds = 0.1f;
// The palette entries of the charts' ink and backdrop.
constexpr int32_t kChartInkColour = 32;
constexpr int32_t kChartBackdropColour = 33;
// How dark the game lies under the in-game menu.
constexpr Opacity kInGameMenuDim = 128;

// One topic of the intelligence reports: its text and the count it tells.
struct IntelTopic {
  int32_t text;
  const char* english;
  int32_t (*value)(const Player& player);
};

const IntelTopic kIntelTopics[] = {
    {11, "Intel reports %s has %d credits.", [](const Player& p) { return p.counts.Credits; }},
    {12, "Intel reports %s has %d mobile offensive units.", [](const Player& p) { return p.counts.Offensive; }},
    {13, "Intel reports %s has %d static defensive units.", [](const Player& p) { return p.counts.Defensive; }},
    {14, "Intel reports %s has %d buildings.", [](const Player& p) { return p.counts.Buildings; }},
    {15, "Intel reports %s has %d queued units.", [](const Player& p) { return p.counts.Queued; }},
    {16, "Intel reports %s has %d mobile air units.", [](const Player& p) { return p.counts.AirUnits; }},
    {17, "Intel reports %s has %d mobile ground units.", [](const Player& p) { return p.counts.GroundUnits; }},
    {18, "Intel reports %s has %d mobile surface units.", [](const Player& p) { return p.counts.SurfaceUnits; }},
    {19, "Intel reports %s has %d mobile sub units.", [](const Player& p) { return p.counts.SubUnits; }},
    {20, "Intel reports %s has %d buildings under construction.",
     [](const Player& p) { return p.ai.UnderConstruction; }},
};
constexpr int32_t kIntelTopicCount = static_cast<int32_t>(sizeof(kIntelTopics) / sizeof(kIntelTopics[0]));

}  // namespace

void Game::DrawResearchScreen() {
  Interface::ResearchLook& look = gameInterface.researchLook;
  const GuiPictures& pictures = startup.guiPictures;
  look.background = pictures.TechPicture;
  look.info = pictures.Info1;
  look.techStats = FindFont("TechStats");
  look.buttons = FindFont("Buttons");
  look.techTitle = FindFont("TechTitle");
  look.techDesc = FindFont("TechDesc");
  for (int32_t i = 0; i < Interface::ResearchLook::kPaletteSize; ++i) look.palette[i] = pictures.GetGuiColour(i);
  look.smartphoneControls = settings.SmartphoneControls != 0 ? 1 : 0;
  gameInterface.DrawResearchScreen(backBuffer, Point(mouseX, mouseY), realFrameTime);
}

int32_t Game::DrawPlayingFrame() {
  UpdatePlayingWorld();
  return DrawPlayingScreen();
}

void Game::UpdatePlayingWorld() {
  const float step = clocks.timeStep;
  const bool paused = clocks.paused != 0;
  ProfileBegin();
  // A repeatable run serves paths by a count of searched tiles, so one seed gives one world on any machine;
  // otherwise by the real time the serving takes.
  if (startup.settingsLoad.repeatable) {
    ExpansionBudget budget(PathRequests::kPathExpansionsPerFrame);
    world.Step(step, paused, budget);
  } else {
    TimedPathBudget budget(kPathSecondsPerFrame);
    world.Step(step, paused, budget);
  }
  ProfileEnd("world step");

  // The computer players take their turn on the statistics the step recounted.
  ProfileBegin();
  ComputerPlayers::Announcer announcer;
  announcer.texts = &languages.GetTextTable();
  announcer.sounds = &sound;
  announcer.messages = &messages;
  computerPlayers.UpdateAI(world, paused ? 0.0f : step, announcer);
  ProfileEnd("AI");
  DecideGame();

  // What the shell reads of the world after its step: reports and warnings.
  ReportIntelligence();
  WarnAboutHeadquarters();
  worldView.AdvanceEffectTimers(paused ? 0.0f : step);

  if (gameInterface.mouseDispatch.mouseMode == kMouseResearchScreen) backBuffer.Clear();

  ProfileBegin();
  // The view follows the screen and the layout's world area.
  if (backBuffer.width > 0 && backBuffer.height > 0) {
    worldView.screenWidth = backBuffer.width;
    worldView.screenHeight = backBuffer.height;
  }
  if (guiLayout.ViewRect.right > guiLayout.ViewRect.left && guiLayout.ViewRect.bottom > guiLayout.ViewRect.top)
    worldView.mapViewRect = guiLayout.ViewRect;
  gameInterface.UpdateView(realFrameTime, clocks.testMode != 0);
  worldView.ClampCamera();
  FrameMapView();
  ProfileEnd("upd terrain");

  ProfileBegin();
  worldView.BuildDrawList();
  ProfileEnd("sort units");

  // The units' sounds follow the world they hear after its step, from the view's centre; the demonstration
  // behind the title is silent.
  if (settings.SoundVolume != 0 && gameState != GameState::TitleDemo) {
    ProfileBegin();
    UnitSounds& unitSounds = worldView.unitSounds;
    unitSounds.centre = sound.listeningPoint;
    unitSounds.radius = guiLayout.SoundRadius;
    unitSounds.fogOfWar = worldView.fogOfWar;
    unitSounds.paused = paused ? 1 : 0;
    unitSounds.titleDemo = 0;
    unitSounds.crowdFactor = sound.effectsGain;
    unitSounds.Update(world, step, realFrameTime, settings.ChatterTime);
    ProfileEnd("sound");
  }
}

void Game::DecideGame() {
  // Only a game the user plays counts and is summed up; the demonstration behind the title ends unseen.
  const bool playing = gameState == GameState::Playing;
  const Interface::GameEnd end = gameInterface.ShowWinners(clocks.gameOver, playing);
  if (!end.ended) return;
  clocks.paused = 1;
  if (!playing) return;
  LogGameSummary("over", end.winner);
  if (CountRunLimitGame()) RequestQuit();
}

void Game::FrameMapView() {
  const Rect view = worldView.viewRect;
  const int32_t halfTileX = world.tileWidth / 2;
  const int32_t halfTileY = world.tileHeight / 2;
  // The map's picture starts half a tile before world 0, 0.
  const int32_t mapLeft = -halfTileX - static_cast<int32_t>(worldView.cameraOffset.x);
  const int32_t mapTop = -halfTileY - static_cast<int32_t>(worldView.cameraOffset.y);
  const int32_t mapRight = mapLeft + world.mapWidth * world.tileWidth;
  const int32_t mapBottom = mapTop + world.mapHeight * world.tileHeight;
  const int32_t left = std::clamp(mapLeft, view.left, view.right);
  const int32_t top = std::clamp(mapTop, view.top, view.bottom);
  const int32_t right = std::clamp(mapRight, left, view.right);
  const int32_t bottom = std::clamp(mapBottom, top, view.bottom);
  backBuffer.SetClip(0, 0, backBuffer.width, backBuffer.height);
  if (left > view.left) backBuffer.FillRect(view.left, view.top, left, view.bottom, 0, 255);
  if (right < view.right) backBuffer.FillRect(right, view.top, view.right, view.bottom, 0, 255);
  if (top > view.top) backBuffer.FillRect(left, view.top, right, top, 0, 255);
  if (bottom < view.bottom) backBuffer.FillRect(left, bottom, right, view.bottom, 0, 255);
  backBuffer.SetClip(left, top, right, bottom);
}

void Game::ReportIntelligence() {
  if (world.gameTime - playing.intelReportTime < kIntelReportSeconds) return;
  playing.intelReportTime = world.gameTime;
  const Player* local = world.localPlayer;
  if (!local || local->ai.IntelCount == 0) return;
  // The report is about one of the other players; a game without another player has nothing to report.
  int32_t others = 0;
  for (const Player* player : world.players) others += player && player != local ? 1 : 0;
  if (others == 0) return;
  int32_t pick = RandomRange(0, others);
  const Player* subject = nullptr;
  for (const Player* player : world.players) {
    if (!player || player == local) continue;
    if (pick-- == 0) {
      subject = player;
      break;
    }
  }
  const IntelTopic& topic = kIntelTopics[RandomRange(0, kIntelTopicCount)];
  messages.AddMessage(local, GetText(topic.text, topic.english), subject->Name.Text(), topic.value(*subject));
}

void Game::WarnAboutHeadquarters() {
  Player* local = world.localPlayer;
  if (!local) return;
  playing.headquartersWarningTimer += gameFrameTime;
  const Unit* headquarters = ComputerPlayers::AIRebuildHeadquarters(world, local);
  float& reported = local->ReportedHeadquartersHealth;
  float& timer = playing.headquartersWarningTimer;
  if (!headquarters || !(headquarters->Name == "Headquarters")) {
    if (timer < 30.0f) return;
    timer = 0.0f;
    messages.AddText(local, GetText(7, "CRITICAL WARNING:  No headquarters exists."));
    if (world.gameTime - playing.noHeadquartersSoundTime >= kNoHeadquartersSoundSeconds) {
      playing.noHeadquartersSoundTime = world.gameTime;
      sound.PlaySoundEvent(kSoundNotifyBaseNone, nullptr);
    }
    return;
  }
  if (!headquarters->HasClassFlags(ClassFlag::Built) || headquarters->MaxHealth <= 0) return;
  const float health = headquarters->Health / headquarters->MaxHealth * 100.0f;
  auto warn = [&](int32_t text, const char* english, int32_t soundEvent) {
    messages.AddText(local, GetText(text, english));
    sound.PlaySoundEvent(soundEvent, nullptr);
    reported = health;
    timer = 0.0f;
  };
  if (health >= reported || health >= 95.0f) {
    reported = health;
  } else if (health < 15.0f) {
    if (timer >= 10.0f || reported >= 15.0f)
      warn(8, "WARNING:  Headquarters structural integrity is critical.", kSoundNotifyBaseHealthCritical);
  } else if (health < 50.0f) {
    if (timer >= 15.0f) warn(9, "WARNING:  Headquarters integrity is low.", kSoundNotifyBaseHealthLow);
  } else if (timer >= 20.0f) {
    warn(10, "WARNING:  Headquarters is under attack.", kSoundNotifyBaseHealthAttack);
  }
}

void Game::ClearPanelArea() {
  // Outside the world's view lie the panels; the loading screen's picture must not show through where no panel
  // draws.
  const Rect view = worldView.viewRect;
  const int32_t width = backBuffer.width, height = backBuffer.height;
  if (view.top > 0) backBuffer.FillRect(0, 0, width, view.top, 0, 255);
  if (view.bottom < height) backBuffer.FillRect(0, view.bottom, width, height, 0, 255);
  if (view.left > 0) backBuffer.FillRect(0, view.top, view.left, view.bottom, 0, 255);
  if (view.right < width) backBuffer.FillRect(view.right, view.top, width, view.bottom, 0, 255);
}

int32_t Game::DrawPlayingScreen() {
  const float step = frameContext.TimeStep;
  const bool statsShown = gameInterface.statisticsShown != 0;
  const bool guiHidden = worldView.guiHidden != 0;
  // The option menu's pages lie over a game in play (the in-game menu and where it leads); its quit and resign
  // pages are the confirmations that ask their question over it.
  const OptionMenu* menu = frontEnd.GetOptionMenu();
  const int32_t menuPage = menu != nullptr && gameState == GameState::Playing ? menu->GetCurrentPage() : 0;
  playing.confirmationKind = menuPage == kConfirmQuit || menuPage == kConfirmSurrender ? menuPage : 0;

  // Self-play without drawing: only the log, the winners and the overlay's every-frame work.
  if (clocks.simulationMode) {
    backBuffer.SetClip(0, 0, backBuffer.width, backBuffer.height);
    DrawDebugOverlay();
    return S_OK;
  }

  // What the view draws with this frame: the pause, the frame's real length and the tracer's look.
  worldView.paused = clocks.paused;
  worldView.realFrameTime = realFrameTime;
  worldView.titleDemo = gameState == GameState::TitleDemo ? 1 : 0;
  worldView.tracerLength = guiLayout.BulletStreamLength;
  worldView.UpdateParticles(step);
  worldView.fogFollows = true;
  worldView.DrawWorld(frameContext);
  worldView.DrawWeather(frameContext);
  ProfileBegin();
  worldView.DrawFogOverlay();
  ProfileEnd("draw fog");

  if (gameInterface.mouseDispatch.mouseMode == kMouseResearchScreen) {
    backBuffer.SetClip(0, 0, backBuffer.width, backBuffer.height);
    DrawResearchScreen();
    return S_OK;
  }

  ProfileBegin();
  if (!statsShown) gameInterface.DrawPlacementPreview(frameContext);
  worldView.DrawTileDebug();
  gameInterface.DrawWorldOverlays(frameContext);
  if (!statsShown) {
    const MouseDispatch& mouse = gameInterface.mouseDispatch;
    const Vector2D mouseWorld(static_cast<float>(mouse.mouse.x) + worldView.cameraOffset.x,
                              static_cast<float>(mouse.mouse.y) + worldView.cameraOffset.y);
    gameInterface.DrawObjectOverlays(frameContext, mouseWorld);
  }
  ProfileEnd("draw gui");
  worldView.DrawRadarBlips();
  backBuffer.SetClip(0, 0, backBuffer.width, backBuffer.height);
  RefreshInterfaceFlag();
  if (!statsShown && !guiHidden) {
    ClearPanelArea();
    // The panels: the HUD's pictures behind them, then the command panel.
    guiAnimationList.DrawAll();
    gameInterface.DrawCommandPanel(clocks.currentTime);
  }
  // The information panel comes after the command menu in the panel step.
  if (!statsShown && !guiHidden && gameState == GameState::Playing) gameInterface.DrawInfoPanel(false);

  ProfileBegin();
  messages.Advance(step);
  if (settings.EditMode != 0 && step == 0) messages.Advance(realFrameTime);
  Font* messageFont = FindFont("Messages");
  if (!statsShown && messageFont && !guiHidden) {
    playing.ShiftMessages(messages, settings.ShowStats > 0 && !playing.compactInterface ? backBuffer.width / 2 : 0);
    messages.Draw(&backBuffer, messageFont, world.localPlayer, false);
  }
  DrawHelpBox();
  if (playing.refreshInterface && !statsShown && !guiHidden) playing.refreshInterface = 0;
  if (!statsShown) gameInterface.DrawPlacementLine(frameContext);

  const Player* local = world.localPlayer;
  const bool defeated = local && local->ai.Defeated != 0;
  if (!defeated && !clocks.gameOver) {
    if (settings.SmartphoneControls != 0 && startup.guiPictures.Cursor) {
      const Rect view = worldView.viewRect;
      backBuffer.BlitKeyedAt(*startup.guiPictures.Cursor,
                             (view.left + view.right - startup.guiPictures.Cursor->width) / 2,
                             (view.top + view.bottom - startup.guiPictures.Cursor->height) / 2, 0xFF00FF);
    }
    settings.TimePlayed += step;
  }

  if (playing.confirmationKind == kConfirmQuit || playing.confirmationKind == kConfirmSurrender) {
    DrawConfirmation();
  } else if (!statsShown) {
    DrawNotification();
    if (menuPage != 0) DrawInGameMenu();
  }
  // A decided game shows its result, or the statistics once asked for, over everything else.
  if ((defeated || clocks.gameOver) && menuPage == 0 && gameState == GameState::Playing) {
    DrawEndOfGame();
  }
  ProfileEnd("draw gui");

  worldView.UpdateScreenShake(frameContext);
  DrawDebugOverlay();

  if (gameState == GameState::TitleDemo) {
    backBuffer.SetClip(0, 0, backBuffer.width, backBuffer.height);
    frontEnd.screens.DrawTitleDemoScreen();
  }

  if (clocks.singleStepRequest) {
    clocks.singleStepRequest = 0;
    clocks.paused = 1;
  }
  return S_OK;
}

void Game::RefreshInterfaceFlag() {
  clocks.interfaceRefreshTimer += realFrameTime;
  const Player* local = world.localPlayer;
  const bool defeated = local && local->ai.Defeated != 0;
  if (clocks.interfaceRefreshTimer >= guiLayout.UpdateGuiRate || world.placementObject ||
      playing.confirmationKind != 0 || defeated || clocks.gameOver) {
    clocks.interfaceRefreshTimer = 0.0f;
    playing.refreshInterface = 1;
  }
  MouseDispatch& mouse = gameInterface.mouseDispatch;
  if ((mouse.mouseMode == kMouseOverCommandMenu || mouse.mouseMode == kMouseOverMinimap) &&
      (mouse.held[1] || mouse.pressStopwatch.Elapsed() < kFreshMouseModeSeconds)) {
    clocks.interfaceRefreshTimer = 0.0f;
    playing.refreshInterface = 1;
  }
  // The panels are drawn every frame; the flag still tells the input handlers a refresh happened.
  playing.refreshInterface = 1;
}

void Game::DrawHelpBox() {
  const bool showing =
      settings.ShowHelp != 0 && playing.confirmationKind == 0 && !clocks.gameOver && !worldView.tacticalMapShown;
  if (showing) {
    if (playing.helpFade < 1.0f)
      playing.helpFade = std::min(1.0f, playing.helpFade + kHelpFadePerSecond * realFrameTime);
  } else if (playing.helpFade > 0.0f) {
    playing.helpFade = std::max(0.0f, playing.helpFade - kHelpFadePerSecond * realFrameTime);
  }
  if (playing.helpFade <= 0.0f) return;
  const TextPanel& help = gameInterface.helpPanel;
  if (!help.font || help.text.IsEmpty() || help.right <= help.left || help.bottom <= help.top) return;
  const int32_t opacity = std::clamp(static_cast<int32_t>(settings.HelpOpacity * playing.helpFade), 0, 255);
  backBuffer.FillRect(help.left, help.top, help.right, help.bottom, 0, static_cast<Opacity>(opacity));
  help.font->DrawTextBox(&backBuffer, help.left + 4, help.top + 4, help.right - help.left - 8,
                         help.bottom - help.top - 8, 0, help.text.Text(), nullptr, nullptr, -1);
}

void Game::DrawEndOfGame() {
  Interface::EndGameLook& look = gameInterface.endGameLook;
  const GuiPictures& pictures = startup.guiPictures;
  look.menuFont = FindFont("Menu");
  look.buttons = FindFont("Buttons");
  look.totals = FindFont("ChartTotals");
  look.title = FindFont("ChartTitle");
  look.axis = FindFont("ChartAxis");
  look.statsBackground = pictures.StatsBg;
  if (pictures.Colors) {
    look.ink = pictures.GetGuiColour(kChartInkColour);
    look.backdrop = pictures.GetGuiColour(kChartBackdropColour);
  }
  look.orderPage = hosts.frontEnd.CanOpenOrderPage() ? 1 : 0;
  backBuffer.SetClip(0, 0, backBuffer.width, backBuffer.height);
  const Point mouse(mouseX, mouseY);
  if (gameInterface.statisticsShown)
    gameInterface.DrawStatsCharts(backBuffer, mouse);
  else
    gameInterface.DrawEndGamePanel(backBuffer, mouse);
}

void Game::DrawInGameMenu() {
  // The paused game is dimmed, so the menu reads over any terrain.
  backBuffer.FillRect(0, 0, backBuffer.width, backBuffer.height, 0, kInGameMenuDim);
  frontEnd.optionMenu.DrawDefault();
}

void Game::DrawConfirmation() {
  DrawInGameMenu();
  const char* text =
      playing.confirmationKind == kConfirmQuit ? GetText(309, "Quit this game?") : GetText(310, "Do You Admit Defeat?");
  frontEnd.optionMenu.DrawQuestion(text);
}

void Game::DrawDebugOverlay() {
  // Sections read the clock only while their table is on screen (or a profile was asked for).
  SetProfilerShown(settings.ShowStats == 2);
  if (settings.ShowStats != 0) {
    if (Font* font = FindFont("Debug")) {
      backBuffer.SetClip(0, 0, backBuffer.width, backBuffer.height);
      font->PrintfTo(&backBuffer, 4, 4, 0, "%.1f fps  present %.2f ms", static_cast<double>(FramesPerSecond()),
                     AveragePresentTime() * 1000.0);
      if (settings.ShowStats == 2) DrawProfile(4, 4 + font->GetLineHeight(), font, true, true, 0);
    }
  }
  if (!gameInterface.DrawDebugOverlay()) return;
  // The pool warning is written out at once; a log that was collecting goes on collecting.
  const bool collecting = gameLog.IsBuffered();
  SetLogBuffered(false);
  if (collecting) SetLogBuffered(true);
}

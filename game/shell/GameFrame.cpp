// The Game's frame: the game step from the frame time, sound upkeep, the test loop, and the work of each state.
#include <cstdio>
#include <cstring>

#include "engine/core/Result.h"
#include "engine/os/Clock.h"
#include "engine/platform/Profiler.h"
#include "game/shell/Game.h"

namespace {

// Blend operations of the shadows, by the ShadowType setting.
int32_t ShadowBlendFor(int32_t shadowType) {
  switch (shadowType) {
    case 1:
      return 2;
    case 2:
      return 11;
    case 3:
      return 10;
    default:
      return 0;
  }
}

// A finished test game shows its charts this long before the next one starts.
constexpr float kTestGameEndSeconds = 5.0f;

}  // namespace

int32_t Game::DrawGame() {
  if (clocks.singleStepRequest && clocks.paused) clocks.paused = 0;

  // The world stands still while paused, on the research screen, in edit mode, and after a stall.
  if (clocks.paused || gameFrameTime > kLongestGameFrame ||
      gameInterface.mouseDispatch.mouseMode == kMouseResearchScreen || settings.EditMode != 0)
    gameFrameTime = 0.0f;
  if ((clocks.testMode || clocks.simulationMode) && gameFrameTime > 0.0001f)
    settings.UpdateScale = kTestFrameStep / gameFrameTime;

  clocks.frameOpacity = 255;
  clocks.timeStep = settings.UpdateScale * gameFrameTime;
  // A repeatable run advances every Playing frame by the same step, whatever the frame's real length; a game
  // that starts in this frame's InitGame gets its first Playing frame in it, so that state counts too.
  if (startup.settingsLoad.repeatable && (gameState == GameState::Playing || gameState == GameState::InitGame)) {
    const bool standing =
        clocks.paused || gameInterface.mouseDispatch.mouseMode == kMouseResearchScreen || settings.EditMode != 0;
    clocks.timeStep = standing ? 0.0f : kTestFrameStep;
  }
  clocks.currentTime = static_cast<float>(ClockTickMilliseconds() * 0.001);
  clocks.shadowBlendOperation = ShadowBlendFor(settings.ShadowType);
  frameContext.Target = &backBuffer;
  frameContext.Opacity = clocks.frameOpacity;
  frameContext.TimeStep = clocks.timeStep;
  frameContext.RealTime = clocks.currentTime;
  frameContext.ShadowOp = clocks.shadowBlendOperation;

  clocks.chatterCountdown -= realFrameTime;
  frontEnd.input.idleTime += realFrameTime;
  clocks.runningClock += realFrameTime;

  if (settings.SoundVolume != 0 && gameState != GameState::TitleDemo) {
    ProfileBegin();
    sound.Update();
    ProfileEnd("sound");
  }

  if (clocks.testMode) {
    if (gameState == GameState::Playing && clocks.gameOver) {
      gameInterface.statisticsShown = 1;
      clocks.testWaitTime += realFrameTime;
      ++clocks.statisticsChart;
      if (clocks.testWaitTime > kTestGameEndSeconds) {
        ChangeState(GameState::Title);
        soundManager.Stop(-1, 0, 0);
        world.DeleteAllObjects();
      }
    }
    // In test mode the title never shows: every game is followed by the next.
    if (gameState == GameState::Title) {
      clocks.testWaitTime = 0.0f;
      ChangeState(GameState::InitGame);
    }
  }

  // The key-definition page covers the screen while it is open; nothing else runs.
  if (controls.open) {
    backBuffer.Clear();
    DrawControlsPage();
    return S_OK;
  }

  switch (gameState) {
    case GameState::Title:
      DrawTitleScreen();
      DrawNotification();
      return S_OK;
    case GameState::InitGame: {
      const int32_t result = DrawInitGame();
      if (Failed(result)) {
        SetLogBuffered(false);
        ChangeState(GameState::Title);
        Log("DrawInitGame FAILED\n");
        return result;
      }
      break;
    }
    case GameState::Credits:
      DrawCredits();
      break;
    case GameState::UnitIndex:
      DrawUnitIndex(0, 0);
      break;
    case GameState::TitleDemo:
      backBuffer.SetClip(0, 0, backBuffer.width, backBuffer.height);
      break;
    default:
      break;
  }

  // A state entered above (a game that has just become Playing) gets its first frame at once.
  switch (gameState) {
    case GameState::CampaignChart:
      campaign.DrawCampaignChart();
      return S_OK;
    case GameState::Briefing:
      DrawBriefingState();
      return S_OK;
    case GameState::Debriefing:
      campaign.DrawDebriefing();
      return S_OK;
    case GameState::Playing:
    case GameState::TitleDemo:
      return DrawPlayingFrame();
    default:
      return S_OK;
  }
}

void Game::DrawBriefingState() {
  Bitmap* background = nullptr;
  const int32_t loaded = LoadResPicture("tactical map bg.jpg", &background);
  if (loaded == S_OK) Interface::ScalePictureToHeight(background, backBuffer.height);
  if (background && Succeeded(loaded)) {
    backBuffer.BlitAt(*background, 0, 0);
    backBuffer.BlitAt(*background, background->width, 0);
  }
  campaign.DrawBriefing();
}

int32_t Game::DrawTitleScreen() { return frontEnd.screens.DrawTitleScreen(); }

void Game::DrawNotification() { frontEnd.screens.DrawNotification(); }

void Game::DrawCredits() { frontEnd.screens.DrawCredits(); }

void Game::DrawControlsPage() {
  // The page takes the menu's own font for its title and rows alike.
  controls.DrawControlsPage(backBuffer, FindFont("Menu"), FindFont("Menu"));
}

int32_t Game::LoadResPicture(const char* name, Bitmap** picture) {
  if (!name) return E_INVALIDARG;
  char path[256];
  std::snprintf(path, sizeof(path), "hires\\%s", name);
  if (!std::strchr(path, '.')) std::snprintf(path, sizeof(path), "hires\\%s.jpg", name);
  return LoadBitmap(path, picture);
}

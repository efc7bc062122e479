// The front end's keys and clicks, its commands, and the links it may open.
#include "game/frontend/FrontEndInput.h"

#include "engine/gui/OptionMenu.h"
#include "engine/os/KeyCodes.h"
#include "engine/core/EngineLog.h"
#include "engine/platform/SystemHelpers.h"
#include "game/frontend/TitlePictures.h"
#include "game/services/ControlSettings.h"

namespace {

// The title demonstration ignores keys for its first seconds, so the key that started it does not end it.
constexpr float kTitleDemoGrace = 5.0f;

// The credits' hidden sequence, in raw key codes whatever the bindings.
constexpr int32_t kCreditsSequence[] = {VK_UP, VK_UP, VK_UP, VK_DOWN, VK_DOWN, VK_DOWN};
constexpr int32_t kCreditsSequenceLength = sizeof(kCreditsSequence) / sizeof(kCreditsSequence[0]);

// The corners of the screens that take a click of their own, in pixels from the edge.
constexpr int32_t kCreditsCorner = 15;
constexpr int32_t kLanguageCornerWidth = 84;
constexpr int32_t kLanguageCornerHeight = 39;

// The option menu's pages that Exit leads back from, by page: the page it goes to, or one of these.
constexpr int32_t kBackLeave = -1;    // the main page: leave (command 116)
constexpr int32_t kBackStay = -2;     // nothing happens
constexpr int32_t kBackResume = -3;   // the in-game menu: back to the game, which resumes
constexpr int32_t kBackOptions = -4;  // back to the in-game menu, or to the main page on the title screen
constexpr int32_t kBackPages[] = {
    kBackLeave, 7, 0, kBackStay, 2, 2, 2, kBackResume, 7, 7, 0, 10, 2, kBackOptions, 7, 7, 2, 0,
};
constexpr int32_t kBackPageCount = sizeof(kBackPages) / sizeof(kBackPages[0]);
constexpr int32_t kInGameMenuPage = 7;

// Front-end commands.
constexpr int32_t kCommandLeave = 116;
constexpr int32_t kCommandOrderPage = 117;
constexpr int32_t kCommandOrderAndQuit = 118;
constexpr int32_t kCommandShareLong = 119;
constexpr int32_t kCommandShareShort = 120;
// Commands of the unit index and the debriefing that keys run.
constexpr int32_t kCommandUnitIndexClose = 122;
constexpr int32_t kCommandUnitIndexBack = 123;
constexpr int32_t kCommandUnitIndexNext = 124;
constexpr int32_t kCommandDebriefingQuit = 106;

}  // namespace

int32_t FrontEndInput::OnKeyDown(int32_t key) {
  idleTime = 0.0f;
  if (controls.open) {
    controls.OnPageKeyDown(key, roles.settings.SmartphoneControls != 0);
    return 0;
  }
  if (controls.IsKeyFor(kActionScreenShot, key)) {
    host.TakeScreenshot();
    return 0;
  }
  const GameScreen screen = roles.states.State();
  const OptionMenu* menu = Menu();
  if (screen == GameScreen::Title || (menu != nullptr && menu->GetCurrentPage() != 0)) return MenuKeyDown(key);

  switch (screen) {
    case GameScreen::Credits:
      CreditsKeyDown(key);
      return 0;
    case GameScreen::UnitIndex:
      if (controls.IsKeyFor(kActionExit, key))
        host.RunInterfaceCommand(kCommandUnitIndexClose);
      else if (controls.IsKeyFor(kActionLeft, key))
        host.RunInterfaceCommand(kCommandUnitIndexBack);
      else if (controls.IsKeyFor(kActionRight, key))
        host.RunInterfaceCommand(kCommandUnitIndexNext);
      return 0;
    case GameScreen::CampaignChart:
    case GameScreen::Briefing:
      return 0;
    case GameScreen::Debriefing:
      if (controls.IsKeyFor(kActionExit, key) || controls.IsKeyFor(kActionClearSelection, key))
        host.RunInterfaceCommand(kCommandDebriefingQuit);
      else if (roles.settings.GodMode != 0 && key == 'R')
        host.RestartDebriefingClock();
      return 0;
    case GameScreen::TitleDemo:
      if (title.GetTitleDemoTime() < kTitleDemoGrace) return 1;
      ExecuteCommand(controls.IsKeyFor(kActionExit, key) ? kCommandLeave : kCommandOrderAndQuit);
      return 0;
    default:
      host.PlayingKeyDown(key);
      return 0;
  }
}

int32_t FrontEndInput::MenuKeyDown(int32_t key) {
  // The key that armed the menu does nothing else.
  if (menuArmed == 0) {
    menuArmed = 1;
    return 0;
  }
  OptionMenu* menu = Menu();
  if (menu == nullptr) return 0;
  if (controls.IsKeyFor(kActionExit, key) || controls.IsKeyFor(kActionClearSelection, key)) {
    MenuBack();
  } else if (controls.IsKeyFor(kActionUp, key)) {
    menu->PrevItem();
  } else if (controls.IsKeyFor(kActionDown, key)) {
    menu->NextItem();
  } else if (controls.IsKeyFor(kActionLeft, key) || controls.IsKeyFor(kActionRight, key) ||
             controls.IsKeyFor(kActionAction, key) || key == VK_RETURN) {
    const OptionItem* item = menu->GetItem(menu->GetCurrentPage(), menu->GetCurrentItem());
    roles.sounds.PlaySoundEvent(item != nullptr && item->kind == OptionToggle ? "MenuChange" : "MenuSelect");
    menu->ChangeCurrent(key, controls.GetBoundKey(kActionLeft));
  }
  return 0;
}

void FrontEndInput::MenuBack() {
  OptionMenu* menu = Menu();
  const int32_t page = menu->GetCurrentPage();
  if (page < 0 || page >= kBackPageCount) return;
  switch (const int32_t back = kBackPages[page]) {
    case kBackLeave:
      ExecuteCommand(kCommandLeave);
      break;
    case kBackStay:
      break;
    case kBackResume:
      menu->SelectPage(0);
      roles.session.SetPaused(false);
      break;
    case kBackOptions:
      menu->SelectPage(roles.states.State() == GameScreen::Title ? 0 : kInGameMenuPage);
      break;
    default:
      menu->SelectPage(back);
      break;
  }
}

void FrontEndInput::CreditsKeyDown(int32_t key) {
  if (creditsSequence >= 0 && creditsSequence < kCreditsSequenceLength && key == kCreditsSequence[creditsSequence]) {
    if (++creditsSequence == kCreditsSequenceLength) {
      creditsSequence = 0;
      creditsPicture = 1;
      roles.sounds.PlaySoundEvent("GameWon");
    }
    return;
  }
  creditsSequence = 0;
  LeaveCredits();
}

void FrontEndInput::LeaveCredits() {
  // The state switch drops the title's pictures on leaving the credits.
  if (OptionMenu* menu = Menu()) menu->SelectPage(0);
  roles.states.ChangeState(GameScreen::Title);
}

int32_t FrontEndInput::OnKeyUp(int32_t key) {
  if (controls.open) return 0;
  if (controls.IsKeyFor(kActionToggleFullScreen, key)) {
    host.ToggleFullScreen();
    return 0;
  }
  if (roles.states.State() == GameScreen::Playing) host.PlayingKeyUp(key);
  return 0;
}

void FrontEndInput::ControlsPageClick(Point point) { controls.OnPageClick(point.x, point.y); }

void FrontEndInput::CreditsClick(Point point) {
  // The top-left corner is the developers' way into developer mode; it is meant to stay out of sight.
  if (point.x < kCreditsCorner && point.y < kCreditsCorner) {
    roles.settings.GodMode = roles.settings.GodMode != 0 ? 0 : 1;
  } else if (point.x < kCreditsCorner && point.y > host.GetScreenHeight() - kCreditsCorner) {
    creditsReadout = creditsReadout != 0 ? 0 : 1;
  } else {
    LeaveCredits();
  }
}

void FrontEndInput::TitleClick(Point point) {
  const CouponOffer offer = CouponOfferOf(roles.settings, couponRect);
  if (!offer.code.IsEmpty() &&
      static_cast<double>(roles.clock.GetTimeNow()) <
          offer.validHours * 3600.0 + static_cast<double>(offer.startTime) &&
      offer.rect.Contains(point)) {
    orderPageAtQuit = 1;
    Quit();
  }
  if (point.x < kLanguageCornerWidth && point.y > host.GetScreenHeight() - kLanguageCornerHeight) {
    const int32_t count = roles.languages.GetLanguageNames().Count();
    if (count > 0) {
      roles.settings.Language = (roles.settings.Language + 1) % count;
      roles.languageSwitch.SetLanguage();
    }
  }
}

void FrontEndInput::PopupAnswered(int32_t dialogId, int32_t answer) {
  if (answer != 1) return;
  if (dialogId == kPopupNewsNotice) {
    OpenNewsNoticeLink();
  } else if (dialogId == kPopupQuit) {
    orderPageAtQuit = 1;
    Quit();
  }
}

bool FrontEndInput::OpenNewsNoticeLink() {
  if (newsLink.IsEmpty()) return false;
  // The link arrived with downloaded text: OpenUrl opens only http and https pages on the allowed hosts.
  const int32_t result = OpenUrl(nullptr, newsLink.Text(), 1, false);
  if (result != kOpenUrlStarted) {
    EngineLog("The news notice's link was not opened (%d)\n", result);
    return false;
  }
  return true;
}

int32_t FrontEndInput::ExecuteCommand(int32_t id) {
  switch (id) {
    case kCommandLeave:
      // The title screen's way out starts the demonstration; only leaving that ends the program.
      if (orderPageAtQuit != 0) {
        orderPageAtQuit = 0;
        VisitOrderPageAndQuit();
      } else if (roles.states.State() == GameScreen::TitleDemo) {
        host.EndProgram();
      } else {
        title.ReturnToTitle();
      }
      break;
    case kCommandOrderPage:
      // The window gives way only to a page that will open; without one the button is not shown either.
      if (!host.CanOpenOrderPage()) return 0;
      host.MinimizeWindow();
      host.VisitOrderPage("ingame");
      break;
    case kCommandOrderAndQuit:
      VisitOrderPageAndQuit();
      break;
    case kCommandShareLong:
    case kCommandShareShort: {
      const bool longForm = id == kCommandShareLong;
      host.ShareStats(longForm);
      host.OpenShareUrl(longForm ? 0 : 1, nullptr);
      host.CloseShareMenu();
      break;
    }
    default:
      return 0;
  }
  roles.sounds.PlaySoundEvent("MenuChange");
  return id;
}

void FrontEndInput::Quit() {
  if (orderPageAtQuit != 0) {
    orderPageAtQuit = 0;
    VisitOrderPageAndQuit();
    return;
  }
  // Quitting from the title or a game leads to the demonstration screen; only leaving that ends the program.
  if (roles.states.State() == GameScreen::TitleDemo)
    host.EndProgram();
  else
    title.ReturnToTitle();
}

void FrontEndInput::VisitOrderPageAndQuit() {
  EngineLog("Visiting webpage at end.\n");
  host.VisitOrderPage("closingad");
  host.WaitMilliseconds(200);
  host.EndProgram();
}

void FrontEndInput::ReleaseTitlePictures() {
  ForEachTitlePicture([this](const char* name) { roles.pictures.ReleaseBitmap(name); });
}

OptionMenu* FrontEndInput::Menu() { return optionMenu.GetPageCount() > 0 ? &optionMenu : nullptr; }

CouponOffer CouponOfferOf(const GameSettings& settings, const Rect& rect) {
  CouponOffer offer;
  offer.code = settings.BaseConfig;
  offer.validHours = static_cast<float>(settings.SpecialConfig);
  offer.startTime = settings.StartTime;
  offer.rect = rect;
  return offer;
}

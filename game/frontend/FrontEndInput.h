// The front end's keys and clicks: the key page, the title screen and its menu pages, the credits, the title
// demonstration, the front-end commands and the news notice's link.
#pragma once

#include <cstdint>

#include "engine/core/Rect.h"
#include "engine/core/String.h"
#include "game/services/GameRoles.h"
#include "game/services/GameScreen.h"
#include "game/services/PopupIds.h"

class ControlSettings;
class OptionMenu;

// The coupon the title screen may offer: its code (empty: no offer), how many hours it stays valid from its
// arrival (seconds since 1970), and where the title screen shows it.
struct CouponOffer {
  String code;
  float validHours = 0.0f;
  int64_t startTime = 0;
  Rect rect{0, 0, 0, 0};
};

// The coupon offer the settings hold: code BaseConfig, valid SpecialConfig hours from StartTime, shown at rect.
CouponOffer CouponOfferOf(const GameSettings& settings, const Rect& rect);

// What the front end needs from the game beyond the shared roles.
class FrontEndHost {
 public:
  virtual ~FrontEndHost() = default;

  // Carries out a button command of the in-game interface (never one of the front end's own).
  virtual int32_t RunInterfaceCommand(int32_t id) = 0;
  virtual int32_t GetScreenHeight() const = 0;
  virtual void TakeScreenshot() {}
  virtual void VisitOrderPage(const char* source) = 0;
  // Holds the main thread, so a page being opened is under way before the program ends.
  virtual void WaitMilliseconds(int32_t milliseconds) = 0;
  // Sets the quit flag and posts the quit message.
  virtual void EndProgram() = 0;
  virtual void ShareStats(bool /*longForm*/) {}
  virtual void OpenShareUrl(int32_t network, const char* suffix) = 0;
  virtual void CloseShareMenu() {}
  // Whether an order page can be opened (a web host or a stored order link), and the window's minimising.
  virtual bool CanOpenOrderPage() const { return false; }
  virtual void MinimizeWindow() {}
  virtual void ToggleFullScreen() = 0;
  virtual void RestartDebriefingClock() {}
  // The keys of the loading and playing screens, which the in-game interface handles.
  virtual int32_t PlayingKeyDown(int32_t key) = 0;
  virtual int32_t PlayingKeyUp(int32_t key) = 0;
};

// The demonstration behind the title as the front end's keys reach it; the FrontEnd answers it from its screens.
class TitleDemonstration {
 public:
  // Seconds the demonstration has run.
  virtual float GetTitleDemoTime() const = 0;
  // Leaves a game or a screen for the demonstration behind the title.
  virtual void ReturnToTitle() = 0;

 protected:
  ~TitleDemonstration() = default;
};

// The front-end halves of the key handlers and the mouse release, and the commands that end the program or
// share the result. The game calls OnKeyDown and OnKeyUp for every key, and routes the key page, credits and
// title releases and the news and quit answers here.
class FrontEndInput {
 public:
  // The option menu takes keys once it has pages.
  FrontEndInput(ControlSettings& controls, FrontEndHost& host, const GameRoles& roles, OptionMenu& optionMenu,
                TitleDemonstration& title)
      : controls(controls), host(host), roles(roles), optionMenu(optionMenu), title(title) {}
  FrontEndInput(const FrontEndInput&) = delete;
  FrontEndInput& operator=(const FrontEndInput&) = delete;

  // The key-press hook: 0, or 1 when the title demonstration ignores the key in its first seconds.
  int32_t OnKeyDown(int32_t key);
  // The key-release hook: 0.
  int32_t OnKeyUp(int32_t key);

  // Releases on the key page, the credits screen and the title screen.
  void ControlsPageClick(Point point);
  void CreditsClick(Point point);
  void TitleClick(Point point);
  // A recorded pop-up answer this side handles: the news notice and the quit question.
  void PopupAnswered(int32_t dialogId, int32_t answer);

  // Carries out the commands 116 (order page or leave), 117 (the order page from a game), 118 (order page and
  // quit), 119 and 120 (share): the id carried out, or 0 for any other id.
  int32_t ExecuteCommand(int32_t id);
  // With the order page asked for: opens it and ends the program. Otherwise ends the program from the
  // demonstration screen and returns to it from anywhere else.
  void Quit();
  // Drops the title screen's pictures from the picture cache.
  void ReleaseTitlePictures();
  // Opens the news notice's link, which came with downloaded text, only through the allowed-host check of
  // OpenUrl: true when the browser was started.
  bool OpenNewsNoticeLink();

  // The option menu takes keys and the mouse; a key or release that finds it unset only sets it.
  uint8_t menuArmed = 0;
  // Seconds since the last key press; the frame advances it, the title screen reads it.
  float idleTime = 0.0f;
  // The quit opens the order page first.
  uint8_t orderPageAtQuit = 0;
  // How far the credits' hidden key sequence has got, and whether it has shown the extra picture.
  int32_t creditsSequence = 0;
  uint8_t creditsPicture = 0;
  // The credits screen shows its readout.
  uint8_t creditsReadout = 0;
  // The link of the news notice, as downloaded.
  String newsLink;
  // Where the title screen shows the coupon offer, for the click that accepts it.
  Rect couponRect{0, 0, 0, 0};

 private:
  int32_t MenuKeyDown(int32_t key);
  void MenuBack();
  void CreditsKeyDown(int32_t key);
  void LeaveCredits();
  void VisitOrderPageAndQuit();

  // The option menu once it has pages; before that there are no pages to send keys to.
  OptionMenu* Menu();

  ControlSettings& controls;
  FrontEndHost& host;
  GameRoles roles;
  OptionMenu& optionMenu;
  TitleDemonstration& title;
};

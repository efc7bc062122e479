// The front end's screens and flow: the title screen, the title demonstration over it, the pop-ups and the news
// notice, the credits, the way back to the title, the game reset and the loading bar.
#pragma once

#include <cstdint>

#include "engine/core/Array.h"
#include "engine/core/Point.h"
#include "engine/core/Rect.h"
#include "engine/core/String.h"
#include "engine/platform/Stopwatch.h"
#include "game/frontend/FrontEndInput.h"
#include "game/services/GameRoles.h"
#include "game/services/GameScreen.h"
#include "game/services/PopupIds.h"

class Bitmap;
class ButtonPanel;
class Font;
class GameMenus;
class MessageDialog;
class OptionMenu;
class SoundManager;
class TiXmlNode;

// What a frame tells the screens.
struct FrameInfo {
  float frameTime = 0.0f;     // seconds since the last frame
  float runningClock = 0.0f;  // real seconds of frames, for blinking
  float idleTime = 0.0f;      // since the last key or mouse input
  Point mouse{0, 0};
  bool buttonHeld = false;
};

// What the screens need from the game around them beyond the shared roles. The world's parts (the demonstration
// world, the camera) default to doing nothing for a host that has no world.
class ScreenHost {
 public:
  virtual ~ScreenHost() = default;

  virtual Bitmap& GetBackBuffer() = 0;
  virtual FrameInfo GetFrame() const = 0;
  // A GUI font by name ("Buttons", "Credits", "MenuDesc"), and the option menu's item and description fonts.
  virtual Font* FindFont(const char* name) = 0;
  Font* GetMenuFont() { return FindFont("Menu"); }
  Font* GetMenuDescFont() { return FindFont("MenuDesc"); }
  // The high-resolution picture folder ("hires\") rather than "lowres\".
  virtual bool IsHires() const { return true; }
  virtual SoundManager& GetSounds() = 0;
  virtual const char* GetPackageName() = 0;
  // Shows the back buffer at once, inside a frame that is still loading.
  virtual void Present() = 0;
  virtual bool HasOrderUrl() const { return false; }
  virtual float GetLowResScale() const { return 1.0f; }
  // Ends the help mode of the "?" command.
  virtual void EndHelpMode() {}

  virtual void DrawDebugOverlay() {}
  // Mutes world voices and idle sounds while the demonstration plays.
  virtual void MuteWorldVoices() {}
  // After a demonstration loads: hides the interface and makes the first player the local one.
  virtual void ShowDemonstrationWorld() {}
  virtual void MoveCamera(float /*dx*/) {}
};

// The demonstration games behind the title menu.
constexpr int32_t kTitleDemoCount = 6;
// Seconds each demonstration game shows.
constexpr float kTitleDemoSeconds[kTitleDemoCount] = {12.0f, 15.0f, 12.0f, 12.0f, 7.0f, 10.0f};

// The logo that flashes on the title buttons, and the margin of the title buttons from the screen's edge.
constexpr const char* kLogoPicture = "gui\\pc\\logo.bmp";
constexpr int32_t kTitleButtonMargin = 10;
// The loading bar is shown at most this often, in seconds.
constexpr double kLoadingBarInterval = 1.0 / 30.0;

// The front end's screens; the game owns one and calls it from the frame of each state.
class FrontEndScreens {
 public:
  FrontEndScreens(ScreenHost& host, const GameRoles& roles, OptionMenu& menu, ButtonPanel& buttons,
                  MessageDialog& popups, FrontEndInput* input = nullptr);
  FrontEndScreens(const FrontEndScreens&) = delete;
  FrontEndScreens& operator=(const FrontEndScreens&) = delete;

  // The Title state: 0, or E_FAIL without the option menu's font.
  int32_t DrawTitleScreen();
  // The menu, captions and buttons over a running demonstration.
  void DrawTitleDemoScreen();
  // Takes a waiting news notice (Title state only) and draws and times the pop-up queue.
  void DrawNotification();
  void DrawCredits();

  // Replaces the world behind the title by demonstration game n (0 to 5).
  void PlayTitleDemo(int32_t demo);
  // Queues a named pop-up: the missile and kill questions, the coupon offer, help topics, "System Online".
  void ShowPopup(const char* name, int32_t x, int32_t y);
  // The tutorial offered again: the waiting pop-ups cleared, the automatic help forgotten, "System Online" shown.
  void RestartTutorial();
  // The title's picture with its drifting clouds, and with its name over them when asked: behind the title's menu,
  // the key page opened from it (which covers the name with its list), and the demonstration's overlay when no
  // demonstration game ships.
  void DrawTitleBackdrop(bool withName = true);
  // Queues an information pop-up with this text, shown as it stands, where the pop-up queue places it.
  void ShowNotice(const char* text);
  // Leaves a game or a screen for the demonstration behind the title: 0.
  int32_t ReturnToTitle();
  // Clears what a previous game left: the world, pauses, the pop-ups, and offers the coupon and the tutorial.
  void ResetGameState();
  // Draws the loading screen's progress line and shows it, at most every kLoadingBarInterval seconds so that a
  // display's refresh never sets the pace of loading: 0, or E_FAIL without "MenuDesc".
  int32_t UpdateLoadingBar(int32_t stage, float fraction);
  // "hires\name" or "lowres\name", with ".jpg" added to a name without an extension.
  String ResPictureName(const char* name) const;
  int32_t LoadResPicture(const char* name, Bitmap** picture);
  // The description drawn under the menu for the current item: data and language texts as they stand.
  String CurrentDescription();
  // The name of the chosen language on the flag; null when the language list does not name it.
  const char* LanguageName();
  // The coupon offer's two lines: text 47 with the time left, and (into second) text 76 with code and percent.
  String CouponLines(int64_t secondsLeft, String* second);

  // The notice's link, kept for a yes to the notice (pop-up 5).
  String noticeLink;
  // Seconds since the demonstration state began; 0 after ReturnToTitle.
  float titleClock = 0.0f;
  int32_t demoNumber = 0;
  float demoTimer = 0.0f;

  // The title's looks that last the whole run.
  bool skipFirstFrame = true;
  float fadeLevel = 255.0f;
  float cloudOffsets[2] = {0.0f, -1.0f};
  // The name's mask as last measured, and how many of its rows from the top hold any of the name.
  const Bitmap* nameMask = nullptr;
  // A demonstration game is loaded behind the demonstration's overlay; without one the title's backdrop shows.
  bool demoWorldShown = false;
  int32_t nameRows = 0;
  bool couponOffered = false;
  // Where the title screen shows the coupon offer.
  Rect couponRect{0, 0, 0, 0};
  // The menus whose victory-type descriptions the description line shows; null leaves them out.
  const GameMenus* menus = nullptr;

 private:
  // The full-screen picture at the back buffer's size, or scaled to its height, centred with black bars.
  bool DrawBackground(const char* name);
  // Moves the two cloud layers on by the frame's time (and sizes their picture to the screen); DrawClouds adds
  // them where they now stand.
  void MoveClouds(const FrameInfo& frame);
  void DrawClouds();
  // Rows of the backdrop drawn through all its layers at a time: a band of a 1920-pixel screen stays in the cache.
  static constexpr int32_t kBackdropBandRows = 16;
  // Draws the title picture's name again through its mask, so the clouds pass behind it.
  void DrawTitleName();
  void DrawTitleButtons(const FrameInfo& frame);
  // The current menu item's description line, or the title's notice when it has none.
  void DrawMenuItemDescription();
  void DrawCouponOffer(const FrameInfo& frame);
  void DrawLanguageFlag();
  // The translated description of the chosen victory type; null when there is none.
  const char* VictoryTypeDescription() const;

  ScreenHost& host;
  GameRoles roles;
  OptionMenu& menu;
  ButtonPanel& buttons;
  MessageDialog& popups;
  FrontEndInput* input;
  // Since the loading bar was last shown; the first bar always shows.
  Stopwatch loadingBarWatch;
  bool loadingBarShown = false;
};

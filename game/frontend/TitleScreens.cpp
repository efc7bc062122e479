// The title screen, the title demonstration's overlay and the pop-up queue with the news notice.
#include <tinyxml.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <utility>

#include "engine/core/Result.h"
#include "engine/graphics/Bitmap.h"
#include "engine/gui/ButtonPanel.h"
#include "engine/gui/MessageDialog.h"
#include "engine/gui/OptionMenu.h"
#include "engine/core/EngineLog.h"
#include "engine/platform/Profiler.h"
#include "engine/platform/SystemHelpers.h"
#include "engine/sound/SoundManager.h"
#include "engine/os/Web.h"
#include "engine/text/Font.h"
#include "game/frontend/FrontEndScreens.h"
#include "game/frontend/FrontEndTexts.h"
#include "game/frontend/GameMenus.h"
#include "game/frontend/NewsNotice.h"
#include "game/frontend/TitlePictures.h"
#include "game/services/SoundEvents.h"
#include "game/services/TextFormat.h"
#include "game/services/UtcDate.h"

namespace {

// The menu's light text with a dark shadow, on the dark backing the menu draws behind its rows.
constexpr uint32_t kTitleTextColour = 0xFFFFFF;
constexpr uint32_t kTitleTextShadow = 0x000000;
constexpr uint32_t kOfferOutline = 0xFF0000;
constexpr float kFadePerSecond = 160.0f;
constexpr float kDemoButtonsAfter = 5.0f;

// Title buttons: layouts, commands and pictures.
constexpr int32_t kTitleLayout = 12;
constexpr int32_t kDemoLayout = 11;
constexpr int32_t kCommandLeave = 116;
constexpr int32_t kCommandOrder = 118;
constexpr int32_t kCommandShareLong = 119;
constexpr int32_t kCommandShareShort = 120;
constexpr int32_t kButtonPicture = 3;
constexpr int32_t kShareLongPicture = 5;
constexpr int32_t kShareShortPicture = 6;

// The languages the flag names when the language list has none of its own.
// The c-cedilla is written as its UTF-8 bytes in octal, which, unlike a hex escape, cannot run on into "ais".
constexpr const char* kBuiltInLanguageNames[] = {"English",  "Deutsch",       "Fran\303\247ais",
                                                 "Italiano", "Igpay Atinlay", "Nihongo"};
constexpr int32_t kBuiltInLanguageCount = 6;

constexpr const char* kCallToAction = "CALL TO ACTION";

// Draws a text from data or a language file as it is: centred on one line when it fits, else wrapped.
void DrawPlainCentred(Font& font, Bitmap& target, int32_t y, const char* text) {
  if (!text || !*text) return;
  const int32_t margin = 8;
  if (font.GetTextWidth(text) < target.width - 2 * margin)
    font.DrawString(&target, target.width / 2, y, TextCentre, text);
  else
    font.DrawTextBox(&target, margin, y, target.width - 2 * margin, target.height - y, 0, text, nullptr, nullptr, -1);
}

// The "Desc" of the element named `element` under the schema's `group` whose "Name" is `name`; null when none.
const char* FindDesc(const TiXmlNode* root, const char* group, const char* element, const char* name) {
  if (!root || !name) return nullptr;
  const TiXmlElement* parent = root->FirstChildElement(group);
  for (const TiXmlElement* entry = parent ? parent->FirstChildElement(element) : nullptr; entry;
       entry = entry->NextSiblingElement(element)) {
    const char* entryName = entry->Attribute("Name");
    if (entryName && std::strcmp(entryName, name) == 0) return entry->Attribute("Desc");
  }
  return nullptr;
}

}  // namespace

FrontEndScreens::FrontEndScreens(ScreenHost& host, const GameRoles& roles, OptionMenu& menu, ButtonPanel& buttons,
                                 MessageDialog& popups, FrontEndInput* input)
    : host(host), roles(roles), menu(menu), buttons(buttons), popups(popups), input(input) {}

String FrontEndScreens::ResPictureName(const char* name) const {
  char path[256];
  std::snprintf(path, sizeof(path), "%s%s", host.IsHires() ? "hires\\" : "lowres\\", name ? name : "");
  if (!std::strchr(path, '.')) {
    const size_t length = std::strlen(path);
    if (length + 4 < sizeof(path)) std::memcpy(path + length, ".jpg", 5);
  }
  return String(path);
}

int32_t FrontEndScreens::LoadResPicture(const char* name, Bitmap** picture) {
  return roles.pictures.GetBitmap(ResPictureName(name), picture);
}

bool FrontEndScreens::DrawBackground(const char* name) {
  Bitmap& target = host.GetBackBuffer();
  Bitmap* picture = nullptr;
  if (Failed(LoadResPicture(name, &picture)) || !picture || !picture->pixels || picture->height == 0) return false;
  const int32_t width = target.width;
  const int32_t height = target.height;
  const double aspect = static_cast<double>(width) / height;
  if (aspect > 1.6 && aspect <= 1.8) {
    if (picture->width != width || picture->height != height) picture->Resize(width, height, 0, 0xFF00FF);
  } else if (picture->height != height) {
    const int32_t scaledWidth = static_cast<int32_t>(static_cast<int64_t>(picture->width) * height / picture->height);
    picture->Resize(scaledWidth > 0 ? scaledWidth : 1, height, 0, 0xFF00FF);
  }
  const int32_t left = (width - picture->width) / 2;
  if (left > 0) {
    target.FillRect(0, 0, left, height, 0, 255);
    target.FillRect(left + picture->width, 0, width, height, 0, 255);
  }
  target.BlitAt(*picture, left, (height - picture->height) / 2);
  return true;
}

void FrontEndScreens::MoveClouds(const FrameInfo& frame) {
  Bitmap& target = host.GetBackBuffer();
  Bitmap* clouds = nullptr;
  if (Failed(LoadResPicture("title clouds.bmp", &clouds)) || !clouds || !clouds->pixels) return;
  if (clouds->width != target.width || clouds->height != target.height)
    clouds->Resize(target.width, target.height, 0, 0xFF00FF);
  if (cloudOffsets[1] < 0.0f) cloudOffsets[1] = static_cast<float>(target.width / 2);
  const float step = frame.frameTime * target.height * 0.0025f;
  const float speeds[2] = {30.0f, 45.0f};
  for (int32_t layer = 0; layer < 2; ++layer) {
    cloudOffsets[layer] += speeds[layer] * step;
    if (cloudOffsets[layer] > clouds->width) cloudOffsets[layer] = 0.0f;
  }
}

void FrontEndScreens::DrawClouds() {
  Bitmap& target = host.GetBackBuffer();
  Bitmap* clouds = nullptr;
  if (Failed(LoadResPicture("title clouds.bmp", &clouds)) || !clouds || !clouds->pixels) return;
  for (int32_t layer = 0; layer < 2; ++layer) {
    const int32_t x = static_cast<int32_t>(cloudOffsets[layer]);
    target.BlitRop(*clouds, 0, 0, clouds->width, clouds->height, x, 0, BlitOp::Add);
    // The second copy ends where the first begins, so no column is left without this layer.
    target.BlitRop(*clouds, 0, 0, clouds->width, clouds->height, x - clouds->width, 0, BlitOp::Add);
  }
}

void FrontEndScreens::DrawTitleBackdrop(bool withName) {
  Bitmap& target = host.GetBackBuffer();
  MoveClouds(host.GetFrame());
  // Band by band of rows, each through every layer while its rows are still in the cache: the backdrop then
  // writes the screen's memory once instead of once per layer, and every pixel comes out as before.
  int32_t left = 0, top = 0, right = 0, bottom = 0;
  target.GetClip(left, top, right, bottom);
  for (int32_t bandTop = top; bandTop < bottom; bandTop += kBackdropBandRows) {
    target.SetClip(left, bandTop, right, std::min(bandTop + kBackdropBandRows, bottom));
    if (!DrawBackground("title.jpg")) target.Fill(0);
    DrawClouds();
    if (withName) DrawTitleName();
  }
  target.SetClip(left, top, right, bottom);
}

void FrontEndScreens::DrawTitleName() {
  Bitmap& target = host.GetBackBuffer();
  Bitmap* picture = nullptr;
  Bitmap* mask = nullptr;
  if (Failed(LoadResPicture("title.jpg", &picture)) || !picture || !picture->pixels) return;
  if (Failed(LoadResPicture("title mask.bmp", &mask)) || !mask || !mask->pixels) return;
  if (mask->width != picture->width || mask->height != picture->height) {
    mask->Resize(picture->width, picture->height, 0, 0xFF00FF);
    nameMask = nullptr;
  }
  if (mask != nameMask || mask->width != picture->width) {
    // Only the rows down to the name's last one are blended each frame.
    nameRows = 0;
    for (int32_t y = mask->height - 1; y >= 0 && nameRows == 0; --y) {
      const uint32_t* row = mask->pixels + static_cast<size_t>(y) * mask->width;
      for (int32_t x = 0; x < mask->width; ++x) {
        if ((row[x] & 0xFFFFFF) == 0) continue;
        nameRows = y + 1;
        break;
      }
    }
    nameMask = mask;
  }
  if (nameRows <= 0) return;
  target.BlitMasked(*picture, *mask, 0, 0, picture->width, nameRows, (target.width - picture->width) / 2,
                    (target.height - picture->height) / 2);
}

void FrontEndScreens::DrawTitleButtons(const FrameInfo& frame) {
  Font* font = host.FindFont("Buttons");
  if (!font) return;
  Bitmap& target = host.GetBackBuffer();
  const int32_t margin = target.width <= 480 ? 3 : kTitleButtonMargin;
  if (buttons.BeginLayout(kTitleLayout)) {
    // Buttons that only open web pages are offered only where the pages can open.
    int32_t y = margin;
    if (CanOpenOrderPage()) {
      buttons.AddButton(kCommandOrder, target.width - margin - buttons.GetPictureWidth(kButtonPicture), y,
                        kButtonPicture, roles.texts.GetText(605, OrderCaptionDefault()), 0, 0, 0, nullptr);
      y += buttons.GetPictureHeight(kButtonPicture) + 4;
    }
    if (CanOpenSharePages()) {
      buttons.AddButton(kCommandShareLong, target.width - margin - buttons.GetPictureWidth(kShareLongPicture), y,
                        kShareLongPicture, "", 0, 0, 0, nullptr);
      y += buttons.GetPictureHeight(kShareLongPicture) + 4;
      buttons.AddButton(kCommandShareShort, target.width - margin - buttons.GetPictureWidth(kShareShortPicture), y,
                        kShareShortPicture, "", 0, 0, 0, nullptr);
    }
  }
  // The logo flashes over the order button for two seconds every five minutes.
  const int32_t seconds = static_cast<int32_t>(frame.runningClock) % 300;
  Rect order;
  Bitmap* logo = nullptr;
  if ((seconds == 298 || seconds == 299) && (static_cast<int32_t>(frame.runningClock * 7.0f) & 1) &&
      buttons.FindButton(kCommandOrder, order) && Succeeded(roles.pictures.GetBitmap(kLogoPicture, &logo)) && logo &&
      logo->pixels) {
    target.BlitRop(*logo, 0, 0, logo->width, logo->height, (order.left + order.right - logo->width) / 2,
                   (order.top + order.bottom - logo->height) / 2, BlitOp::Add);
  }
  buttons.Draw(&target, font, frame.mouse.x, frame.mouse.y);
}

const char* FrontEndScreens::VictoryTypeDescription() const {
  const char* const* descriptions = menus != nullptr ? menus->VictoryTypeDescriptions() : nullptr;
  // The table ends with a null entry; a type past it has no description.
  for (int32_t i = 0; descriptions && descriptions[i]; ++i)
    if (i == roles.settings.VictoryType) return descriptions[i];
  return nullptr;
}

String FrontEndScreens::CurrentDescription() {
  const OptionItem* item = menu.GetItem(menu.GetCurrentPage(), menu.GetCurrentItem());
  if (!item) return String();
  const bool defaultLanguage = roles.settings.Language == 0;
  // The terrain and mutator texts come from the data and are shown as written there.
  if (defaultLanguage && item->name == "Landscape") {
    if (const char* desc = FindDesc(&roles.schema, "terrain", "terrainlayout", item->shownValue.Text()))
      return String(desc);
  } else if (defaultLanguage && item->name == "Mutator") {
    if (const char* desc = FindDesc(&roles.schema, "mutators", "mutator", item->shownValue.Text())) return String(desc);
  } else if (item->name.Text() && std::strncmp(item->name.Text(), "Victory", 7) == 0) {
    if (const char* desc = VictoryTypeDescription()) return String(desc);
  }
  return item->description;
}

void FrontEndScreens::DrawMenuItemDescription() {
  Font* font = host.GetMenuDescFont();
  if (!font) return;
  Bitmap& target = host.GetBackBuffer();
  const int32_t line = font->GetLineHeight();
  const int32_t descY = roles.layout.MenuLayout.descY;
  const int32_t y = descY >= 0 ? descY : target.height - 3 * line;
  const String description = CurrentDescription();
  if (!description.IsEmpty()) {
    DrawPlainCentred(*font, target, y, description.Text());
    return;
  }
  DrawPlainCentred(*font, target, y, roles.texts.GetText(600, TitleNoticeDefault()));
  // The line sends the player to the maker's site, so it needs one to send them to.
  if (!host.HasOrderUrl() && CanOpenOrderPage())
    DrawPlainCentred(*font, target, y + line, roles.texts.GetText(601, TitleOrderNoticeDefault()));
}

String FrontEndScreens::CouponLines(int64_t secondsLeft, String* second) {
  const CouponOffer offer = CouponOfferOf(roles.settings, couponRect);
  char hours[24];
  char minutes[8];
  char seconds[8];
  std::snprintf(hours, sizeof(hours), "%d", static_cast<int32_t>(secondsLeft / 3600));
  std::snprintf(minutes, sizeof(minutes), "%d", static_cast<int32_t>(secondsLeft / 60 % 60));
  std::snprintf(seconds, sizeof(seconds), "%d", static_cast<int32_t>(secondsLeft % 60));
  // Both texts may come from a language file: their numbers are filled in here, never through printf.
  const char* timeArguments[] = {hours, minutes, seconds};
  static const char kTimeEnglish[] = "Limited Time Offer!  Expires in %d hours %d min %d sec";
  const String first = FillTextArguments(roles.texts.GetText(47, kTimeEnglish), kTimeEnglish, "ddd", timeArguments);
  char percent[16];
  std::snprintf(percent, sizeof(percent), "%d", roles.settings.TowerAmount);
  const char* codeArguments[] = {offer.code.Text() ? offer.code.Text() : "", percent};
  String codeEnglish("Enter coupon %s to save %d%% on another game at ");
  codeEnglish += WebHost().c_str();
  *second = FillTextArguments(roles.texts.GetText(76, codeEnglish.Text()), codeEnglish.Text(), "sd", codeArguments);
  return first;
}

void FrontEndScreens::DrawCouponOffer(const FrameInfo& frame) {
  const CouponOffer offer = CouponOfferOf(roles.settings, couponRect);
  const int64_t end = offer.startTime + static_cast<int64_t>(offer.validHours * 3600.0f);
  const int64_t now = roles.clock.GetTimeNow();
  Font* font = host.GetMenuFont();
  if (offer.code.IsEmpty() || now >= end || !font) return;
  Bitmap& target = host.GetBackBuffer();
  String second;
  const String first = CouponLines(end - now, &second);
  const int32_t line = font->GetLineHeight();
  const int32_t y = target.height / 4;
  font->DrawString(&target, target.width / 2, y, TextCentre, first.Text());
  font->DrawString(&target, target.width / 2, y + line, TextCentre, second.Text());
  const int32_t wider = std::max(font->GetTextWidth(first.Text()), font->GetTextWidth(second.Text()));
  const int32_t halfWidth = (wider + 8) / 2;
  const int32_t halfHeight = (2 * line + 8) / 2;
  const int32_t centreY = y + line + line / 2;
  const Rect rect(target.width / 2 - halfWidth, centreY - halfHeight, target.width / 2 + halfWidth,
                  centreY + halfHeight);
  couponRect = rect;
  if (input) input->couponRect = rect;
  if (rect.Contains(frame.mouse)) target.DrawRect(rect.left, rect.top, rect.right, rect.bottom, kOfferOutline, 255);
}

const char* FrontEndScreens::LanguageName() {
  // The schema's list names every language it offers; the built-in names only stand in without one.
  const Array<String>& names = roles.languages.GetLanguageNames();
  const int32_t language = roles.settings.Language;
  if (language >= 0 && language < names.Count()) return names[language].Text();
  if (names.Count() == 0 && language >= 0 && language < kBuiltInLanguageCount) return kBuiltInLanguageNames[language];
  return nullptr;
}

void FrontEndScreens::DrawLanguageFlag() {
  if (menu.GetCurrentPage() != 0) return;
  Bitmap& target = host.GetBackBuffer();
  Bitmap* flag = nullptr;
  if (Failed(roles.pictures.GetBitmap("gui\\flags.jpg", &flag)) || !flag || !flag->pixels) return;
  const int32_t y = target.height - flag->height - 4;
  target.BlitAt(*flag, 4, y);
  Font* font = host.GetMenuFont();
  const char* name = LanguageName();
  if (font && name)
    font->DrawString(&target, 4 + flag->width / 2, y + (flag->height - font->GetLineHeight()) / 2, TextCentre, name);
}

int32_t FrontEndScreens::DrawTitleScreen() {
  roles.session.ClearPausedFlag();
  // Every title frame arms the option menu, so the first click and the first key on it count.
  if (input) input->menuArmed = 1;
  // The first title frame keeps the splash on the screen.
  if (skipFirstFrame) {
    skipFirstFrame = false;
    return S_OK;
  }
  Font* font = host.GetMenuFont();
  if (!font) return E_FAIL;
  font->Appearance().colour = kTitleTextColour;
  font->Appearance().shadowColour = kTitleTextShadow;
  const FrameInfo frame = host.GetFrame();
  Bitmap& target = host.GetBackBuffer();

  ProfileBegin();
  DrawTitleBackdrop();
  ProfileEnd("draw gui");
  DrawTitleButtons(frame);

  if (popups.GetPendingCount() == 0) {
    // The title draws the current item's description itself (some come from the data), so the menu leaves it out.
    OptionItem* current = menu.GetItem(menu.GetCurrentPage(), menu.GetCurrentItem());
    String ownDescription;
    if (current) ownDescription = std::move(current->description);
    menu.DrawDefault();
    if (current) current->description = std::move(ownDescription);
  }
  DrawMenuItemDescription();

  if (fadeLevel > 0.0f) {
    target.FillRect(0, 0, target.width, target.height, 0, static_cast<Opacity>(fadeLevel));
    fadeLevel -= kFadePerSecond * frame.frameTime;
  }
  DrawCouponOffer(frame);
  DrawLanguageFlag();
  if (!frame.buttonHeld && frame.idleTime > 1.0f) roles.session.LoadInBackground();
  host.DrawDebugOverlay();
  return S_OK;
}

void FrontEndScreens::DrawTitleDemoScreen() {
  roles.session.ClearPausedFlag();
  roles.settings.ShowHelp = 0;
  const FrameInfo frame = host.GetFrame();
  Bitmap& target = host.GetBackBuffer();
  if (demoWorldShown) {
    ForEachTitlePicture([this](const char* name) { roles.pictures.ReleaseBitmap(name); });
  } else {
    // No demonstration game ships: the title's sky and sea stand behind the overlay instead of a black screen.
    DrawTitleBackdrop();
  }
  Font* font = host.GetMenuFont();
  if (!font) return;
  titleClock += frame.frameTime;
  demoTimer += frame.frameTime;
  host.GetSounds().UpdatePlaying(frame.frameTime);

  if (roles.settings.Language != 0) {
    font->DrawString(&target, target.width / 2, 40, TextCentre, roles.texts.GetText(609, DemoNoticeDefault()));
  } else {
    char name[64];
    const RunListOp operations[] = {RunListOp::Add, RunListOp::Subtract};
    const char* forms[] = {"ads\\ad%d.bmp", "ads\\ads%d.bmp"};
    for (int32_t i = 0; i < 2; ++i) {
      std::snprintf(name, sizeof(name), forms[i], demoNumber);
      Bitmap* caption = nullptr;
      if (Failed(roles.pictures.GetBitmap(name, &caption)) || !caption) continue;
      if (!caption->HasRunList() && caption->pixels && caption->height > 0) {
        const int32_t width =
            static_cast<int32_t>(static_cast<int64_t>(caption->width) * target.height / caption->height);
        caption->Resize(width > 0 ? width : 1, target.height, 0, 0);
        caption->BuildRunList(0, 0);
      }
      if (caption->HasRunList())
        target.DrawRunListBlend(*caption, (target.width - caption->width) / 2, 0, operations[i]);
    }
  }

  Font* buttonFont = host.FindFont("Buttons");
  if (titleClock >= kDemoButtonsAfter && buttonFont) {
    const int32_t pictureWidth = buttons.GetPictureWidth(kButtonPicture);
    const int32_t pictureHeight = buttons.GetPictureHeight(kButtonPicture);
    const int32_t left = (target.width - 3 * pictureWidth) / 2;
    const int32_t top = target.height - pictureHeight - kTitleButtonMargin;
    Bitmap* logo = nullptr;
    const float inCycle = std::fmod(frame.runningClock, 20.0f);
    const bool flashing = inCycle >= 18.0f;
    if ((!flashing || (static_cast<int32_t>(frame.runningClock * 7.0f) & 1)) &&
        Succeeded(roles.pictures.GetBitmap(kLogoPicture, &logo)) && logo && logo->pixels)
      target.BlitRop(*logo, 0, 0, logo->width, logo->height, (target.width - logo->width) / 2, top - logo->height - 4,
                     BlitOp::Add);
    if (buttons.BeginLayout(kDemoLayout)) {
      // Alone, the way out sits in the middle.
      const int32_t leaveLeft = CanOpenOrderPage() ? left : left + pictureWidth;
      buttons.AddButton(kCommandLeave, leaveLeft, top, kButtonPicture, roles.texts.GetText(607, LeaveCaptionDefault()),
                        0, 0, 0, nullptr);
      if (CanOpenOrderPage())
        buttons.AddButton(kCommandOrder, left + 2 * pictureWidth, top, kButtonPicture,
                          roles.texts.GetText(605, OrderCaptionDefault()), 0, 0, 0, nullptr);
    }
    if (roles.settings.SmartphoneControls == 0) buttons.Draw(&target, buttonFont, frame.mouse.x, frame.mouse.y);
  }

  if (demoNumber == 4) {
    const float scale = host.GetLowResScale();
    const float speed = scale != 1.0f ? std::ceil(scale * 100.0f) : 100.0f;
    host.MoveCamera(speed * frame.frameTime);
  }
  if (demoTimer > kTitleDemoSeconds[demoNumber]) {
    demoNumber = (demoNumber + 1) % kTitleDemoCount;
    demoTimer = 0.0f;
    PlayTitleDemo(demoNumber);
    if (demoNumber == 4) host.MoveCamera(-200.0f);
  }
}

void FrontEndScreens::DrawNotification() {
  Bitmap& target = host.GetBackBuffer();
  String notice;
  if (roles.states.State() == GameScreen::Title && TakeFetchedText(notice)) {
    // Downloaded text: only the exact three-line form is shown, and its message is drawn as plain text, bounded
    // once here so that no answer can make the frames that draw it slow.
    NewsNotice news;
    int32_t lineCount = 0;
    if (ReadNewsNotice(notice, news, lineCount)) {
      noticeLink = news.link;
      if (input) input->newsLink = news.link;
      const String message = BoundNoticeMessage(news.message);
      popups.Ask(&target, message.Text(), kPopupNewsNotice, -1, -1);
      // The news check counts days since 1970, so the day a notice was shown is kept the same way.
      roles.settings.NotifyDay = UtcDayNumber(roles.clock.GetTimeNow());
    } else if (lineCount > 0) {
      EngineLog("News notice of %d lines dropped\n", lineCount);
    }
  }

  const int32_t opacity = roles.settings.HelpOpacity;
  popups.Draw(&target, static_cast<Opacity>(opacity < 0 ? 0 : opacity > 255 ? 255 : opacity), 0, 0);
  const FrameInfo frame = host.GetFrame();
  if (popups.GetCurrentId() == kPopupNewsNotice && popups.GetPendingCount() > 0 &&
      popups.GetCurrentText().Find(kCallToAction, 0) == 0) {
    Bitmap* picture = nullptr;
    if (Succeeded(roles.pictures.GetBitmap("gui\\steam greenlight.jpg", &picture)) && picture && picture->pixels)
      target.BlitAt(*picture, (target.width - picture->width) / 2, target.height / 2 - 4);
    if (roles.states.State() == GameScreen::Playing) roles.session.SetPaused(true);
  }
  if (popups.Update(frame.frameTime)) roles.sounds.PlaySoundEvent(kSoundNewPopUp, nullptr);
  if (roles.session.IsPaused() && popups.GetPendingCount() > 0 && !popups.IsReady()) {
    popups.SkipDelay();
    roles.sounds.PlaySoundEvent(kSoundNewPopUp, nullptr);
  }
}

// The way back to the title: the game reset, the demonstration games, the named pop-ups and the loading bar.
#include <tinyxml.h>

#include <cstdio>
#include <cstring>

#include "engine/core/Result.h"
#include "engine/files/LoadFile.h"
#include "engine/graphics/Bitmap.h"
#include "engine/gui/MessageDialog.h"
#include "engine/gui/OptionMenu.h"
#include "engine/core/EngineLog.h"
#include "engine/core/ShownPath.h"
#include "engine/sound/SoundManager.h"
#include "engine/text/Font.h"
#include "game/frontend/FrontEndScreens.h"
#include "game/services/TextFormat.h"

namespace {

// Pop-up ids of the questions ShowPopup asks.
constexpr int32_t kPopupSystemOnline = 1;
constexpr int32_t kPopupLaunch = 2;
constexpr int32_t kPopupKillUnits = 3;
constexpr int32_t kPopupCoupon = 4;
// An information pop-up states something: it has one OK, never the answers of a question.
constexpr int32_t kPopupInformation = DialogOk;

// The loading bar's colour when the colour swatch is missing.
constexpr uint32_t kProgressColour = 0x40A0FF;

}  // namespace

void FrontEndScreens::ResetGameState() {
  roles.session.ResetWorld();
  roles.session.SetPaused(false);
  popups.Clear();
  const CouponOffer offer = CouponOfferOf(roles.settings, couponRect);
  const int64_t end = offer.startTime + static_cast<int64_t>(offer.validHours * 3600.0f);
  // The offer comes back at most once per run.
  if (!offer.code.IsEmpty() && roles.clock.GetTimeNow() < end && !couponOffered) {
    ShowPopup("Ask Coupon", -1, -1);
    couponOffered = true;
  }
  if (roles.settings.AskTutorial != 0) ShowPopup("System Online", -1, -1);
  if (roles.settings.EditMode == 0) roles.session.ClearMessages();
}

void FrontEndScreens::PlayTitleDemo(int32_t demo) {
  if (demo < 0 || demo >= kTitleDemoCount) return;
  ResetGameState();
  host.MuteWorldVoices();
  demoWorldShown = false;

  char name[64];
  std::snprintf(name, sizeof(name), "ads\\ad%d.save", demo);
  const uint8_t* data = nullptr;
  int32_t size = 0;
  const int32_t loaded = LoadFile(name, host.GetPackageName(), &data, &size);
  if (Failed(loaded) || !data || size <= 0) {
    // A file that is there but could not be read is not called missing: the log says what was wrong with it.
    const char* refusal = LastLooseFileRefusal();
    if (*refusal)
      EngineLog("Demonstration %s refused (%s); the title shows no game behind it\n", ShownPath(name).Text(), refusal);
    else if (Succeeded(loaded))
      EngineLog("Demonstration %s is empty; the title shows no game behind it\n", ShownPath(name).Text());
    else if (loaded == E_OUTOFMEMORY)
      EngineLog("Demonstration %s is too large to load; the title shows no game behind it\n", ShownPath(name).Text());
    else
      EngineLog("No demonstration %s; the title shows no game behind it\n", ShownPath(name).Text());
    return;
  }
  // The load buffer is shared: the game loads from a copy of its own.
  Array<uint8_t> bytes;
  if (!bytes.SetSize(size, false)) return;
  std::memcpy(&bytes[0], data, static_cast<size_t>(size));
  if (Failed(roles.session.LoadSavedGame(name, &bytes[0], size))) {
    // A damaged demonstration is skipped: the title goes on with an empty world until the next one.
    EngineLog("Demonstration %s is damaged; skipped\n", ShownPath(name).Text());
    roles.session.ResetWorld();
    return;
  }
  bytes.Free();
  host.ShowDemonstrationWorld();
  demoWorldShown = true;
  menu.SelectPage(0);

  if (roles.settings.SoundVolume != 0 && roles.settings.Language == 0) {
    SoundManager& sounds = host.GetSounds();
    char narration[64];
    std::snprintf(narration, sizeof(narration), "sounds\\ad\\ad%d.ogg", demo == 0 ? kTitleDemoCount - 1 : demo - 1);
    sounds.Unload(String(narration));
    std::snprintf(narration, sizeof(narration), "sounds\\ad\\ad%d.ogg", demo);
    int channel = 0;
    sounds.Play(String(narration), host.GetPackageName(), false, 0, 100, &channel, 0, 0, 0);
  }
}

bool FrontEndScreens::ShowPopup(const char* name, int32_t x, int32_t y) {
  if (roles.states.State() == GameScreen::TitleDemo || !name) return false;
  Bitmap& target = host.GetBackBuffer();
  if (std::strcmp(name, "Launch Initiated") == 0) {
    popups.Ask(&target, roles.texts.GetText(218, "Do you want to launch your ICBM?"), kPopupLaunch, -1, -1);
    return true;
  }
  if (std::strcmp(name, "Kill Units") == 0) {
    popups.Ask(&target, roles.texts.GetText(219, "Do you want to kill the selected units?"), kPopupKillUnits, -1, -1);
    return true;
  }
  bool queued = false;
  if (std::strcmp(name, "Ask Coupon") == 0) {
    const CouponOffer offer = CouponOfferOf(roles.settings, couponRect);
    const int64_t left = offer.startTime + static_cast<int64_t>(offer.validHours * 3600.0f) - roles.clock.GetTimeNow();
    String second;
    String text = CouponLines(left > 0 ? left : 0, &second);
    text += ".  ";
    text += second;
    popups.Ask(&target, text.Text(), kPopupCoupon, -1, -1);
    queued = true;
  }
  if (roles.settings.Language != 0) return queued;
  host.EndHelpMode();
  // Help topics are texts of the data: they are shown as written, never read as formats.
  const TiXmlElement* help = roles.schema.FirstChildElement("help");
  const char* description = nullptr;
  for (const TiXmlElement* topic = help ? help->FirstChildElement("help") : nullptr; topic && !description;
       topic = topic->NextSiblingElement("help")) {
    const char* topicName = topic->Attribute("Name");
    if (topicName && std::strcmp(topicName, name) == 0) description = topic->Attribute("Desc");
  }
  if (!description || !*description) return queued;
  String text(name);
  text += "\r\n\r\n";
  text += description;
  // The welcome states that the base is online; it asks nothing, so it is answered with OK like every topic.
  popups.Add(&target, text.Text(), x, y, kPopupInformation,
             std::strcmp(name, "System Online") == 0 ? kPopupSystemOnline : 0, -1, -1);
  return true;
}

void FrontEndScreens::RestartTutorial() {
  popups.Clear();
  roles.settings.AutoHelpDone.Clear();
  ShowPopup("System Online", -1, -1);
}

void FrontEndScreens::ShowNotice(const char* text) {
  if (!text || !*text) return;
  popups.Add(&host.GetBackBuffer(), text, -1, -1, kPopupInformation, 0, -1, -1);
}

int32_t FrontEndScreens::ReturnToTitle() {
  // Entering the demonstration unpauses the game and puts its clock back to 0 at speed 1.
  roles.states.ChangeState(GameScreen::TitleDemo);
  titleClock = 0.0f;
  ResetGameState();
  host.MuteWorldVoices();
  SoundManager& sounds = host.GetSounds();
  sounds.StopAllCached();
  if (Font* font = host.GetMenuFont()) {
    Bitmap& target = host.GetBackBuffer();
    font->DrawString(&target, target.width / 2, static_cast<int32_t>(target.height * 0.75f), TextCentre, "Please Wait");
    host.Present();
  }
  roles.session.ReloadDefinitions();
  PlayTitleDemo(0);
  sounds.SetSfxVolume(100);
  sounds.SetMusicVolume(50);
  sounds.PlayMusic(String("music\\title.ogg"), host.GetPackageName(), true, false);
  return S_OK;
}

int32_t FrontEndScreens::UpdateLoadingBar(int32_t stage, float fraction) {
  if (!host.FindFont("MenuDesc")) return E_FAIL;
  Bitmap& target = host.GetBackBuffer();
  const int32_t y =
      roles.states.State() == GameScreen::TitleDemo ? target.height - 1 : static_cast<int32_t>(target.height * 0.9f);
  const float done = stage < 4 ? (static_cast<float>(stage) + fraction) * 0.1f : (fraction + 1.0f) * 0.5f;
  uint32_t colour = kProgressColour;
  Bitmap* swatch = nullptr;
  if (Succeeded(roles.pictures.GetBitmap("gui\\pc\\colors.bmp", &swatch)) && swatch && swatch->pixels &&
      swatch->width > 44)
    colour = swatch->GetPixel(44, 0);
  target.DrawLine(0, y, target.width, y, 0);
  target.DrawLine(0, y, static_cast<int32_t>(target.width * done), y, colour);
  if (loadingBarShown && loadingBarWatch.Elapsed() < kLoadingBarInterval) return S_OK;
  host.Present();
  loadingBarShown = true;
  loadingBarWatch.Restart();
  return S_OK;
}

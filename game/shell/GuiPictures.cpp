// GuiPictures: the pictures of the user interface, loaded through the picture cache at start-up and kept by name.
#include "game/shell/GuiPictures.h"

#include <tinyxml.h>

#include <cstdio>
#include <cstring>

#include "engine/core/Result.h"
#include "engine/gui/ButtonPanel.h"
#include "engine/core/EngineLog.h"
#include "engine/core/ShownPath.h"
#include "engine/files/LoadFile.h"
#include "engine/files/PackFile.h"
#include "engine/platform/Stopwatch.h"
#include "game/services/XmlValues.h"

namespace {

// A picture file and the member that keeps it.
struct PictureSlot {
  const char* name;
  Bitmap* GuiPictures::*member;
};

// The cursor and order symbols, in loading order; every one is needed.
const PictureSlot kSymbolPictures[] = {
    {"gui\\cursor.bmp", &GuiPictures::Cursor},
    {"gui\\order move.bmp", &GuiPictures::OrderMove},
    {"gui\\exclamation.bmp", &GuiPictures::Exclamation},
    {"gui\\star rating.bmp", &GuiPictures::StarRating},
    {"gui\\star rating gray.bmp", &GuiPictures::StarRatingGray},
    {"gui\\order attack.bmp", &GuiPictures::OrderAttack},
    {"gui\\nuke.bmp", &GuiPictures::Nuke},
    {"gui\\mega unit.bmp", &GuiPictures::MegaUnit},
    {"gui\\gather.bmp", &GuiPictures::Gather},
    {"gui\\unit orders.bmp", &GuiPictures::UnitOrders},
    {"gui\\radar blip.jpg", &GuiPictures::RadarBlip},
    {"gui\\radar dot.jpg", &GuiPictures::RadarDot},
    {"gui\\group moving.bmp", &GuiPictures::GroupMoving},
    {"gui\\group attacking.bmp", &GuiPictures::GroupAttacking},
    {"gui\\medals.bmp", &GuiPictures::Medals},
    {"gui\\medals mega.bmp", &GuiPictures::MedalsMega},
    {"gui\\tactical shapes.bmp", &GuiPictures::TacticalShapes},
    {"gui\\tactical shapes big.bmp", &GuiPictures::TacticalShapesBig},
    {"gui\\tactical symbols.bmp", &GuiPictures::TacticalSymbols},
    {"gui\\icon order selected.bmp", &GuiPictures::IconOrderSelected},
};

// The "pc" panel pictures; whether start-up needs each.
struct PanelSlot {
  const char* name;
  Bitmap* GuiPictures::*member;
  bool required;
};

const PanelSlot kPanelPictures[] = {
    {"command.bmp", &GuiPictures::Command, false},
    {"tab disabled.bmp", &GuiPictures::TabDisabled, false},
    {"tab.bmp", &GuiPictures::Tab, false},
    {"tab hover.bmp", &GuiPictures::TabHover, false},
    {"info1.bmp", &GuiPictures::Info1, false},
    {"info3.bmp", &GuiPictures::Info3, false},
    {"colors.bmp", &GuiPictures::Colors, true},
    {"stats bg.bmp", &GuiPictures::StatsBg, false},
    {"campaign header.bmp", &GuiPictures::CampaignHeader, false},
    {"campaign checkbox empty.bmp", &GuiPictures::CampaignCheckboxEmpty, false},
    {"campaign checkbox checked.bmp", &GuiPictures::CampaignCheckboxChecked, false},
    {"campaign checkbox failed.bmp", &GuiPictures::CampaignCheckboxFailed, false},
    {"campaign dialog 2.bmp", &GuiPictures::CampaignDialog2, false},
    // The layout and the briefing place themselves by its width, so a missing one cannot be drawn around.
    {"briefing dialog.bmp", &GuiPictures::BriefingDialog, true},
};

// The button panel's pictures in index order (the small button twice, as indices 0 and 1).
const PictureSlot kButtonPictures[] = {
    {"button small.bmp", &GuiPictures::ButtonSmall},
    {"button small.bmp", &GuiPictures::ButtonSmall},
    {"button med.bmp", &GuiPictures::ButtonMed},
    {"button large.bmp", &GuiPictures::ButtonLarge},
    {"button large short.bmp", &GuiPictures::ButtonLargeShort},
    {"button facebook.bmp", &GuiPictures::ButtonFacebook},
    {"button twitter.bmp", &GuiPictures::ButtonTwitter},
};

// The tactical map's zoom bar and knob, drawn as run lists.
const PictureSlot kTacticalPictures[] = {
    {"gui\\pc\\tactical overlay.bmp", &GuiPictures::TacticalOverlay},
    {"gui\\pc\\tactical zoom.bmp", &GuiPictures::TacticalZoom},
};

// The message dialog's skin and the unselect button, after the button pictures.
const PictureSlot kDialogPictures[] = {
    {"gui\\pc\\dialog.bmp", &GuiPictures::Dialog},
    {"gui\\pc\\button unselect.bmp", &GuiPictures::ButtonUnselect},
};

// Resizes a picture of another height to that height, keeping its proportions (the width truncated).
void FitHeight(Bitmap* picture, int32_t height, const char* name) {
  if (picture == nullptr || picture->height == 0 || height <= 0 || picture->height == height) return;
  const int32_t width = static_cast<int32_t>(static_cast<int64_t>(picture->width) * height / picture->height);
  if (!picture->Resize(width, height, 0, 0))
    EngineLog("Could not resize %s to %d x %d\n", ShownPath(name).Text(), width, height);
}

}  // namespace

void GuiPictures::SetSource(ResourceCache<Bitmap>* pictureCache, const char* package, bool hiresPictures) {
  cache = pictureCache;
  packageName = package;
  hires = hiresPictures;
}

int32_t GuiPictures::LoadBitmap(const char* name, Bitmap** picture) {
  if (picture != nullptr) *picture = nullptr;
  if (name == nullptr) return E_INVALIDARG;
  if (cache == nullptr) return E_POINTER;
  return cache->Get(String(name), picture, packageName.Text());
}

int32_t GuiPictures::LoadGuiBitmap(const char* folder, const char* name, Bitmap** picture) {
  char path[256];
  std::snprintf(path, sizeof(path), "gui\\%s\\%s", folder != nullptr ? folder : "", name != nullptr ? name : "");
  return LoadBitmap(path, picture);
}

void GuiPictures::MakeHiresName(const char* name, String& out) const {
  out = hires ? "hires\\" : "lowres\\";
  out += name != nullptr ? name : "";
  if (out.Find(".", 0) < 0) out += ".jpg";
}

int32_t GuiPictures::LoadRequired(const char* name, Bitmap** picture, String& errorText) {
  const int32_t result = LoadBitmap(name, picture);
  if (Succeeded(result) && *picture != nullptr) return result;
  EngineLog("GUI picture %s could not be loaded\n", ShownPath(name).Text());
  errorText = "Missing GUI picture: ";
  errorText += name;
  // Without its package the picture was never there to find: the message names the package and why.
  if (LoaderStatus == -2 && !ThePackFile().IsOpen()) {
    errorText += " (the package ";
    errorText += packageName.IsEmpty() ? "data.pak" : packageName.Text();
    errorText += " cannot be read: ";
    errorText += ThePackFile().OpenFailure();
    errorText += ")";
  } else if (ThePackFile().IsOpen() && ThePackFile().EntryCount() == 0) {
    // An empty index reads as a good package that holds nothing: the message says so, or the picture seems lost.
    errorText += " (the package ";
    errorText += packageName.IsEmpty() ? "data.pak" : packageName.Text();
    errorText += " holds no files)";
  }
  return Failed(result) ? result : E_FAIL;
}

int32_t GuiPictures::LoadBeforeFonts(const TiXmlElement* specialConfig, int32_t screenHeight, Stopwatch* sinceSchema,
                                     String& errorText) {
  bool first = true;
  for (const PictureSlot& slot : kSymbolPictures) {
    const int32_t result = LoadRequired(slot.name, &(this->*slot.member), errorText);
    if (Failed(result)) return result;
    if (first && sinceSchema != nullptr)
      EngineLog("First file open took %.1f\n", static_cast<double>(sinceSchema->Elapsed()));
    first = false;
  }
  TacticalSymbols->BuildRunList(0xFFFFFF, 0);
  IconOrderSelected->BuildRunList(0, 0);

  String name;
  MakeHiresName("terrain\\track blend map small.bmp", name);
  int32_t result = LoadRequired(name.Text(), &TrackBlendMapSmall, errorText);
  if (Failed(result)) return result;
  if (!TrackBlendMapCopy.Copy(*TrackBlendMapSmall)) return E_OUTOFMEMORY;
  MakeHiresName("cloaked.jpg", name);
  result = LoadRequired(name.Text(), &Cloaked, errorText);
  if (Failed(result)) return result;

  const TiXmlElement* tech = specialConfig != nullptr ? specialConfig->FirstChildElement("animation") : nullptr;
  while (tech != nullptr) {
    const char* techName = GetXmlProperty(tech, "name");
    if (techName != nullptr && std::strcmp(techName, "Tech") == 0) break;
    tech = tech->NextSiblingElement("animation");
  }
  if (tech == nullptr) return S_OK;
  MakeHiresName(GetXmlProperty(tech, "Image"), name);
  result = LoadRequired(name.Text(), &TechPicture, errorText);
  if (Failed(result)) return result;
  if (result == S_OK && TechPicture->height > screenHeight) FitHeight(TechPicture, screenHeight, name.Text());
  TechPictureScale = static_cast<float>(TechPicture->height) * 0.0013513514f;
  TechPicture->BuildRunList(0, 0);
  return S_OK;
}

int32_t GuiPictures::LoadAfterLayout(int32_t screenHeight, String& errorText) {
  String name;
  MakeHiresName("tactical map bg.jpg", name);
  int32_t result = LoadRequired(name.Text(), &TacticalMapBg, errorText);
  if (Failed(result)) return result;
  FitHeight(TacticalMapBg, screenHeight, name.Text());

  for (const PictureSlot& slot : kTacticalPictures) {
    result = LoadRequired(slot.name, &(this->*slot.member), errorText);
    if (Failed(result)) return result;
    // Only a picture loaded now is still in pixel form; a cached one was turned into runs before.
    if (result == S_OK) (this->*slot.member)->BuildRunList(0, 0);
  }

  LoadGuiBitmap("pc", "ad button bg.jpg", &AdButtonBg);
  for (const PanelSlot& slot : kPanelPictures) {
    if (!slot.required) {
      LoadGuiBitmap("pc", slot.name, &(this->*slot.member));
      continue;
    }
    char path[256];
    std::snprintf(path, sizeof(path), "gui\\pc\\%s", slot.name);
    result = LoadRequired(path, &(this->*slot.member), errorText);
    if (Failed(result)) return slot.member == &GuiPictures::Colors ? E_FAIL : result;
  }
  return S_OK;
}

int32_t GuiPictures::LoadButtonPictures(ButtonPanel& buttons, String& errorText) {
  // The panel's picture indices are fixed (0 to 6) and every screen counts on them, so the panel starts empty.
  buttons.ClearButtons();
  const bool addPictures = buttons.GetPictureCount() == 0;
  for (const PictureSlot& slot : kButtonPictures) {
    char path[256];
    std::snprintf(path, sizeof(path), "gui\\pc\\%s", slot.name);
    const int32_t result = LoadRequired(path, &(this->*slot.member), errorText);
    if (Failed(result)) return result;
    if (addPictures) buttons.AddPicture(this->*slot.member);
  }
  for (const PictureSlot& slot : kDialogPictures) {
    const int32_t result = LoadRequired(slot.name, &(this->*slot.member), errorText);
    if (Failed(result)) return result;
  }
  return S_OK;
}

uint32_t GuiPictures::GetGuiColour(int32_t index) const {
  if (Colors == nullptr || Colors->pixels == nullptr || index < 0 || index >= Colors->width || Colors->height == 0) {
    return 0;
  }
  return Colors->GetPixel(index, 0);
}

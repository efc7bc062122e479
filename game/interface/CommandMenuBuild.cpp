// Building the command menu: its tabs and buttons from the selected type's "menu" (or the schema's own), the
// orders tab, the icons from the picture cache, and the labels fitted to a width.
#include <tinyxml.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

#include "engine/core/Result.h"
#include "engine/text/Font.h"
#include "game/interface/Interface.h"
#include "game/world/Ani.h"
#include "game/world/World.h"

namespace {

constexpr const char* kDefaultIcon = "icons\\default.bmp";
constexpr int32_t kStateIdle = 1;
constexpr int32_t kTechOwned = 1;
constexpr int32_t kTechQueued = 2;

// The order buttons of the orders tab by kind of object; "Build Fast" (marked) only while it is not built.
struct OrderButton {
  const char* name;
  bool onlyUnbuilt;
};
constexpr OrderButton kLabOrders[] = {{"Build Fast", true}, {"Dequeue All", false}, {"Lock View", false}};
constexpr OrderButton kFactoryOrders[] = {{"Infinite Build", false},
                                          {"Build Fast", false},
                                          {"Set Rally", false},
                                          {"Dequeue All", false},
                                          {"Lock View", false}};
// The stance buttons come first, in stance order, so that button i is stance i.
constexpr OrderButton kGunOrders[] = {
    {"Hold", false},         {"Defend", false},           {"Attack", false},    {"Engage", false},
    {"Patrol", false},       {"Explore", false},          {"Lock View", false}, {"Build Fast", true},
    {"Add To Group", false}, {"Remove From Group", false}};
constexpr OrderButton kOtherOrders[] = {{"Build Fast", true}};

const char* TextOf(const char* text) { return text ? text : ""; }

// Lower-cases everything after the leading "icons", as the files are named.
void LowerAfterFolder(String& name) {
  char* text = name.Text();
  if (!text) return;
  for (char* at = text + std::min<size_t>(5, std::strlen(text)); *at; ++at)
    if (*at >= 'A' && *at <= 'Z') *at = char(*at - 'A' + 'a');
}

// The byte length of the UTF-8 character that ends at `end` (exclusive) in text.
int32_t LastCharacterLength(const char* text, int32_t end) {
  int32_t start = end - 1;
  while (start > 0 && (static_cast<unsigned char>(text[start]) & 0xC0) == 0x80) --start;
  return end - start;
}

// Removes every occurrence of the text from the label; the number removed.
int32_t RemoveLabelText(String& label, const char* text) {
  int32_t removed = 0;
  const int32_t length = int32_t(std::strlen(text));
  for (int32_t at = label.Find(text, 0); at >= 0; at = label.Find(text, 0)) {
    label.Erase(at, length);
    ++removed;
  }
  return removed;
}

// Removes the last plain vowel or "-" after the first character; false when there is none. Accented vowels are
// whole characters of several bytes and stay, so no character is ever cut in two.
bool DropLastVowel(String& label) {
  const char* text = label.Text();
  for (int32_t at = label.length - 1; at >= 1; --at) {
    if (!std::strchr("aeiou-", text[at]) || text[at] == '\0') continue;
    label.Erase(at, 1);
    return true;
  }
  return false;
}

bool Wider(Font* font, const String& label, int32_t width) {
  return font && !label.IsEmpty() && font->GetTextWidth(label.Text()) > width;
}

}  // namespace

void Interface::FitLabelToWidth(Font* font, const char* label, String& out, int32_t width) {
  if (width <= 0) return;
  out = String(TextOf(label));
  if (Wider(font, out, width)) {
    for (const char* text : {" of", "(e)", "-"}) RemoveLabelText(out, text);
  }
  while (Wider(font, out, width))
    if (!DropLastVowel(out)) break;
  while (Wider(font, out, width)) out.Resize(out.length - LastCharacterLength(out.Text(), out.length));
}

int32_t Interface::LoadUnitIcon(const Unit* type, Bitmap** picture, bool big) {
  *picture = nullptr;
  const char* folder = big ? "icons\\big\\" : "icons\\";
  if (!type) return roles.pictures.GetBitmap(String(kDefaultIcon), picture);
  if (type->ClassFlags3 & ClassFlag3::CustomIcon) {
    const char* icon = type->Element ? type->Element->Attribute("Icon") : nullptr;
    String name(folder);
    name += icon ? icon : "default.bmp";
    const int32_t result = roles.pictures.GetBitmap(name, picture);
    if (result >= 0) return result;
    return roles.pictures.GetBitmap(String(kDefaultIcon), picture);
  }
  // The picture of the type's idle animation: its file name without the frame number.
  if (const Obj* animation = type->FindStateAnimation(kStateIdle)) {
    const String& image = static_cast<const Ani*>(animation)->Image;
    const char* text = image.Text();
    if (text) {
      const char* slash = std::strrchr(text, '\\');
      String name(folder);
      name += slash ? slash + 1 : text;
      const int32_t placeholder = name.Find(" %04d", 0);
      if (placeholder >= 0) name.Erase(placeholder, 5);
      LowerAfterFolder(name);
      const int32_t result = roles.pictures.GetBitmap(name, picture);
      if (result >= 0) return result;
    }
  }
  // The type's own name is tried from a fresh folder prefix, so a failed animation name does not spoil it.
  String name(folder);
  name += TextOf(type->Name.Text());
  name += ".bmp";
  LowerAfterFolder(name);
  const int32_t result = roles.pictures.GetBitmap(name, picture);
  if (result >= 0) return result;
  return roles.pictures.GetBitmap(String(kDefaultIcon), picture);
}

void Interface::PreloadUnitIcons() {
  const Array<Unit*>& types = world.definitions.unitTypes;
  // The types were loaded afresh (new pools): their icons are fetched again, from the cache when they are there.
  if (iconsPreloaded > types.Count()) iconsPreloaded = 0;
  for (; iconsPreloaded < types.Count(); ++iconsPreloaded) {
    const Unit* type = types[iconsPreloaded];
    if (!type) continue;
    Bitmap* picture = nullptr;
    LoadUnitIcon(type, &picture, false);
    LoadUnitIcon(type, &picture, true);
  }
}

void Interface::AddCommandTab(const char* label, const char* convertTo, Bitmap* icon) {
  commandMenu.AddTab(String(TextOf(label)), String(TextOf(convertTo)), icon);
}

void Interface::AddCommandItem(const char* name) {
  const Unit* type = world.definitions.FindUnitDef(name);
  const int32_t tabs = commandMenu.GetTabCount();
  if (!type || tabs == 0) return;
  CommandMenuItem* item = new (std::nothrow) CommandMenuItem;
  if (!item) return;
  LoadUnitIcon(type, &item->Icon, false);
  item->UnitName = String(name);
  if (!commandMenu.Tabs[tabs - 1]->Children.Add(item)) delete item;
}

void Interface::AddOrdersTab(Unit* object) {
  if (!object || (object->ClassFlags3 & ClassFlag3::NotPlayerControlled)) return;
  FitLabelToWidth(commandMenu.IconFont, roles.texts.GetText(217, "Orders"), ordersLabel, commandMenu.IconSize.x);
  AddCommandTab(ordersLabel.Text(), nullptr, nullptr);
  const OrderButton* buttons = kOtherOrders;
  size_t count = sizeof(kOtherOrders) / sizeof(kOtherOrders[0]);
  if (object->HasClassFlags(ClassFlag::Lab)) {
    buttons = kLabOrders;
    count = sizeof(kLabOrders) / sizeof(kLabOrders[0]);
  } else if (object->HasClassFlags2(ClassFlag2::Factory)) {
    buttons = kFactoryOrders;
    count = sizeof(kFactoryOrders) / sizeof(kFactoryOrders[0]);
  } else if (object->HasClassFlags(ClassFlag::Gun)) {
    buttons = kGunOrders;
    count = sizeof(kGunOrders) / sizeof(kGunOrders[0]);
  }
  const bool built = object->HasClassFlags(ClassFlag::Built);
  for (size_t i = 0; i < count; ++i)
    if (!buttons[i].onlyUnbuilt || !built) AddCommandItem(buttons[i].name);
  if (object->HasClassFlags(ClassFlag::Mobile) && !object->HasClassFlags(ClassFlag::Missile)) AddCommandItem("Repair");
  AddCommandItem("Salvage");
}

void Interface::GatherTechnologyFacts() {
  liveTechnologies.Clear();
  localFactories.Clear();
  localHeadquarters = 0;
  const Player* local = LocalPlayer();
  for (const Unit* object : world.playerObjects) {
    if (!object) continue;
    if (object->Owner == local && object->Name == "Headquarters" && !object->HasClassFlags(ClassFlag::Dead))
      localHeadquarters = 1;
    if (object->HasClassFlags(ClassFlag::Stat) && !object->HasClassFlags(ClassFlag::Dead))
      liveTechnologies.Add(object);
    else if (object->Owner == local && object->HasClassFlags2(ClassFlag2::Factory) && object->BuildQueue.Count() > 0)
      localFactories.Add(object);
  }
}

bool Interface::PlayerOwnsTechnology(const Player* player, const char* name) const {
  for (const Unit* technology : liveTechnologies)
    if (technology->Owner == player && (!name || !*name || technology->Name == name)) return true;
  return false;
}

int32_t Interface::CountQueuedTechnology(const char* name, bool buildingsOnly) const {
  int32_t queued = 0;
  for (const Unit* factory : localFactories) {
    if (buildingsOnly && !factory->HasClassFlags(ClassFlag::Building)) continue;
    for (const String& entry : factory->BuildQueue) queued += entry == name ? 1 : 0;
  }
  return queued;
}

int32_t Interface::TechnologyState(const Unit* type, bool buildingsOnly) const {
  if (!type->HasClassFlags(ClassFlag::Stat)) return 0;
  const char* name = TextOf(type->Name.Text());
  if (PlayerOwnsTechnology(LocalPlayer(), name)) return kTechOwned;
  return CountQueuedTechnology(name, buildingsOnly) > 0 ? kTechQueued : 0;
}

int32_t Interface::FillCommandMenu(Unit* object, const TiXmlElement* element) {
  int32_t tab = commandMenu.SelectedTab;
  commandMenu.Clear();
  Player* local = LocalPlayer();
  const bool editing = roles.settings.EditMode != 0;
  // On a narrow screen the information panel takes the command area, behind a tab of its own.
  const auto addInfoTab = [this]() {
    if (!roles.layout.NarrowGui) return;
    AddCommandTab("Info", nullptr, nullptr);
    commandMenu.SelectTab(0);
  };
  const Array<Unit*>* selection = local ? &local->Selection.Members : nullptr;
  // A foreign selection gets no build buttons.
  if (selection && selection->Count() > 0 && (*selection)[0]->Owner != local) {
    addInfoTab();
    return S_OK;
  }
  if (!element) {
    addInfoTab();
    return E_FAIL;
  }
  GatherTechnologyFacts();
  for (const TiXmlElement* group = element->FirstChildElement(); group; group = group->NextSiblingElement()) {
    const char* editOnly = group->Attribute("EditOnly");
    if (editOnly && std::atoi(editOnly) != 0 && !editing) break;
    int32_t id = 0;
    group->QueryIntAttribute("Id", &id);
    AddCommandTab(roles.texts.GetText(1000 + 2 * id, TextOf(group->Attribute("Name"))), nullptr, nullptr);
    CommandMenuItem* tabItem = commandMenu.Tabs.Count() > 0 ? commandMenu.Tabs[commandMenu.Tabs.Count() - 1] : nullptr;
    if (!tabItem) return E_OUTOFMEMORY;
    for (const TiXmlElement* entry = group->FirstChildElement(); entry; entry = entry->NextSiblingElement()) {
      const char* name = entry->Attribute("Unit");
      const Unit* type = world.definitions.FindUnitDef(name);
      if (!type) continue;
      if (!editing) {
        if (local && roles.settings.RestrictUnitsByTechLevel && type->Level > local->TechLevel) continue;
        if (!world.production.IsUnitAllowed(type)) continue;
        if (std::strcmp(name, "Headquarters") == 0 && localHeadquarters) continue;
      }
      const int32_t state = TechnologyState(type, false);
      CommandMenuItem* item = new (std::nothrow) CommandMenuItem;
      if (!item) return E_OUTOFMEMORY;
      LoadUnitIcon(type, &item->Icon, false);
      int32_t queued = 0;
      if (object)
        for (const String& queuedName : object->BuildQueue) queued += queuedName == name ? 1 : 0;
      if (queued > 0) item->Label = String(int(queued));
      item->UnitName = String(name);
      if (std::strcmp(name, "Convert") == 0) item->ConvertTo = String(TextOf(entry->Attribute("Convert")));
      if (!editing) {
        item->Disabled = state != 0 || world.production.CheckBuildRequirements(type, local, false) != 0 ||
                                 world.production.CheckPrecedences(local, type) != 0
                             ? 1
                             : 0;
      }
      item->Owned = state == kTechOwned ? 1 : 0;
      if (!tabItem->Children.Add(item)) {
        delete item;
        return E_OUTOFMEMORY;
      }
    }
  }
  addInfoTab();
  const int32_t tabs = commandMenu.GetTabCount();
  if (tab < 0) tab = 0;
  if (tab >= tabs) tab = tabs - 1;
  if (tab >= 0 && tab < tabs) commandMenu.SelectedTab = tab;
  commandMenu.HoveredItem = -1;
  commandMenu.Draw(true);
  DrawCommandInfo();
  return S_OK;
}

int32_t Interface::BuildCommandMenu() {
  Player* local = LocalPlayer();
  if (!local) return 1;
  const TiXmlElement* topMenu =
      world.definitions.schemaDocument ? world.definitions.schemaDocument->FirstChildElement("menu") : nullptr;
  const Array<Unit*>& selection = local->Selection.Members;
  Unit* object = nullptr;
  const TiXmlElement* element = nullptr;
  if (selection.Count() == 0) {
    element = topMenu;
  } else {
    object = selection[0];
    bool oneType = true;
    for (const Unit* member : selection) oneType = oneType && member->Name == object->Name;
    if (oneType && !object->HasClassFlags(ClassFlag::Dead) && object->HasClassFlags(ClassFlag::Built) &&
        object->Element)
      element = object->Element->FirstChildElement("menu");
  }
  previousMenuElement = shownMenuElement;
  shownMenuElement = element;
  int32_t tab = commandMenu.SelectedTab;
  FillCommandMenu(object, element);
  if (object && object->Owner == local) {
    // A factory chosen straight after an empty selection opens on its first tab.
    if (object->HasClassFlags2(ClassFlag2::Factory) && previousMenuElement == topMenu && topMenu) tab = 0;
    AddOrdersTab(object);
  }
  const int32_t tabs = commandMenu.GetTabCount();
  if (tab < 0 && tabs > 0) tab = 0;
  if (tab >= tabs) tab = 0;
  if (tab < tabs) commandMenu.SelectedTab = tab;
  commandMenu.HoveredItem = -1;
  commandMenu.Draw(false);
  commandMenu.HitTest(mouseDispatch.mouse, false, 0);
  return 0;
}

// Item statistics and descriptions: the facts of a unit type, the statistics pop-up of a button or the selected
// object's icon, the description block of the loading screen and the unit index, and the HTML dump of the build
// menus.
#include <tinyxml.h>

#include <cstring>

#include "engine/core/Result.h"
#include "engine/graphics/Bitmap.h"
#include "game/interface/Interface.h"
#include "game/interface/PanelText.h"
#include "game/view/WorldView.h"
#include "game/world/Player.h"
#include "game/world/Unit.h"
#include "game/world/World.h"

namespace {

// Palette colours of the pop-up.
constexpr int32_t kColourName = 0;
// The kColour values are indexes into panelLook.palette and go through palette[...] before they
// reach a pen. They are not colours themselves.
constexpr int32_t kColourAffordable = 2;
constexpr int32_t kColourTooDear = 3;
constexpr int32_t kColourTime = 4;
constexpr int32_t kColourPower = 6;
constexpr int32_t kColourPowerShort = 7;
constexpr int32_t kColourDescription = 8;
constexpr int32_t kColourRequirementMet = 10;
constexpr int32_t kColourRequirementMissing = 11;
constexpr int32_t kColourStatistics = 43;
// Unlike the indexes above, this and the next two constants are finished colour values, passed to
// a pen or a blit without a palette lookup.
constexpr uint32_t kWhite = 0xFFFFFF;
constexpr uint32_t kPictureKey = 0xFF00FF;
// The unit index shows the rest of a description in this colour.
constexpr uint32_t kUnitIndexValueColour = 0xC8C8B4;
// The big icon needs a screen at least this wide.
constexpr int32_t kBigIconScreenWidth = 800;
// A menu nests at most this deep in the dump, which holds at most this many bytes.
constexpr int32_t kDumpDepthLimit = 8;
// 512 * 1024 is 524288 bytes. The limit covers text added through DumpAppend; the closing note of
// DumpMenusHtml is added on top of it.
constexpr int32_t kDumpByteLimit = 512 * 1024;

// The attack classes in their order, with their texts.
struct DomainName {
  // One row pairs a bit of the first class flag word with the number of its text and the English
  // default handed to GetText alongside it.
  uint32_t flag;
  int32_t text;
  const char* english;
};
// The row order is the word order in AttackClasses. DumpItemHtml has a terrain table of its own,
// so a new domain has to be entered in both.
constexpr DomainName kAttackDomains[] = {{ClassFlag::Ground, 95, "Land"},
                                         {ClassFlag::Airborne, 96, "Air"},
                                         {ClassFlag::Surface, 97, "Sea"},
                                         {ClassFlag::Sub, 98, "Sub"},
                                         {ClassFlag::Missile, 99, "Missile"}};

// The fallback covers a null element, a missing attribute and text that is not a number, because
// TinyXML reports something other than TIXML_SUCCESS in those cases. A number that is present wins
// even when it is 0.
float FloatAttribute(const TiXmlElement* element, const char* name, float fallback) {
  double value = 0;
  return element && element->QueryDoubleAttribute(name, &value) == TIXML_SUCCESS ? static_cast<float>(value) : fallback;
}

// Follows the same fallback rule as FloatAttribute. TinyXML reads the leading integer, so an
// attribute of "2.5" gives 2 and not the fallback.
int32_t IntAttribute(const TiXmlElement* element, const char* name, int32_t fallback) {
  int value = 0;
  return element && element->QueryIntAttribute(name, &value) == TIXML_SUCCESS ? value : fallback;
}

// The match is exact, and a missing attribute does not count as zero. A part without a Draw
// attribute is therefore treated as drawn.
bool IsZeroText(const char* text) { return text && std::strcmp(text, "0") == 0; }

// Muzzle parts among the element's descendants; with drawnOnly an undrawn part hides everything below it.
int32_t CountElementMuzzles(const TiXmlElement* element, bool drawnOnly, int32_t depth) {
  // The depth test bounds the recursion on deeply nested data: a call at depth 33 returns 0, so
  // muzzles further down add nothing.
  if (!element || depth > 32) return 0;
  int32_t count = 0;
  for (const TiXmlElement* child = element->FirstChildElement(); child; child = child->NextSiblingElement()) {
    const char* name = child->Value();
    // Children such as "desc" or "classes" are not parts, and they are skipped together with
    // everything below them.
    if (!name || (std::strcmp(name, "object") != 0 && std::strcmp(name, "unit") != 0)) continue;
    if (drawnOnly && IsZeroText(child->Attribute("Draw"))) continue;
    const char* type = child->Attribute("Type");
    // A muzzle is counted and then searched as well, so muzzles nested inside a muzzle add up. The
    // element the search starts from is not counted itself.
    if (type && std::strcmp(type, "Muzzle") == 0) ++count;
    count += CountElementMuzzles(child, drawnOnly, depth + 1);
  }
  return count;
}

// The text of the attack classes in the mask, each followed by a blank but the last.
String AttackClasses(const GameTexts& texts, uint32_t mask) {
  // A mask of Ground and Sub gives "Land Sub" with the English texts. Bits without a row in the
  // table are ignored, and a mask of 0 gives an empty string.
  String out;
  for (const DomainName& domain : kAttackDomains) {
    if ((mask & domain.flag) == 0) continue;
    if (!out.IsEmpty()) out += ' ';
    out += texts.GetText(domain.text, domain.english);
  }
  return out;
}

// The description's English default: the first "desc" child's Value, else the Desc attribute.
const char* DescriptionOf(const TiXmlElement* element) {
  if (!element) return "";
  // A "desc" child settles the matter even without a Value: the result is then empty and the Desc
  // attribute is not consulted. The returned pointer belongs to the XML tree, or is a literal, and
  // must not be freed.
  if (const TiXmlElement* desc = element->FirstChildElement("desc")) {
    const char* value = desc->Attribute("Value");
    return value ? value : "";
  }
  const char* value = element->Attribute("Desc");
  return value ? value : "";
}

// The type's requirements: the "precedence" children of its "precedences".
void CollectRequirements(const TiXmlElement* element, Array<const TiXmlElement*>& out) {
  // Clearing first lets callers reuse one array, and leaves it empty for a null element or a type
  // without requirements. The entries point into the XML tree and are valid only as long as it is.
  out.Clear();
  const TiXmlElement* list = element ? element->FirstChildElement("precedences") : nullptr;
  for (const TiXmlElement* entry = list ? list->FirstChildElement("precedence") : nullptr; entry;
       entry = entry->NextSiblingElement("precedence"))
    out.Add(entry);
}

// Turning a missing attribute into "" lets callers hand the result straight to strcmp or String
// without a null test.
const char* AttributeOr(const TiXmlElement* element, const char* name) {
  const char* value = element ? element->Attribute(name) : nullptr;
  return value ? value : "";
}

// The bit comes from the loaded unit's flags, or in FactsOfElement from a Type of "Stat". It
// selects the research wording and leaves out statistics such as speed that a technology does not
// show.
bool IsTechnology(const ItemFacts& facts) { return (facts.flags & ClassFlag::Stat) != 0; }

}  // namespace

// The values are copied from the object as it stands now, so for a selected unit they are its
// current ones, while for a definition they are the type's. A null unit gives default facts, whose
// element callers can test.
ItemFacts FactsOfUnit(const Unit* unit) {
  ItemFacts facts;
  if (!unit) return facts;
  facts.unit = unit;
  facts.element = unit->Element;
  facts.name = unit->Name;
  facts.id = unit->Id;
  facts.flags = unit->ClassFlags;
  facts.flags2 = unit->ClassFlags2;
  facts.flags3 = unit->ClassFlags3;
  facts.attackMask = unit->AttackMask;
  facts.cost = unit->Cost;
  facts.techPoints = unit->TechPoints;
  facts.buildTime = unit->BuildTime;
  facts.powerUsage = unit->PowerUsage;
  facts.powerReserve = unit->PowerReserve;
  facts.health = unit->Health;
  facts.maxHealth = unit->MaxHealth;
  facts.armor = unit->Armor;
  facts.regenRate = unit->RegenRate;
  facts.stunTime = unit->DisabledTime;
  facts.speed = unit->Speed;
  facts.range = unit->Range;
  facts.attack = unit->Attack;
  facts.repeatRate = unit->RepeatRate;
  facts.ammoSpeed = unit->AmmoSpeed;
  facts.viewRad = unit->ViewRad;
  facts.radarRad = unit->RadarRad;
  facts.disruptorRad = unit->DisruptorRad;
  facts.shieldRad = unit->ShieldRad;
  facts.collisionRad = unit->CollisionRad;
  facts.metalStorage = unit->MetalStorage;
  facts.coolingPerSecond = unit->CoolingPerSecond;
  facts.scavengeTime = unit->ScavengeTime;
  facts.scavengeAmount = unit->ScavengeAmount;
  facts.scavengeLimit = unit->ScavengeLimit;
  facts.level = unit->Level;
  // For infantry, muzzles on undrawn parts are left out; for other units they count too. The
  // number feeds DamagePerSecond, and FactsOfElement applies the same rule to the XML.
  facts.muzzles = Interface::CountPartsWithFlags(unit, ClassFlag::Muzzle, unit->HasClassFlags(ClassFlag::Infantry));
  // DrawItemDescription shows the weapon lines only while this is true, so a unit with something
  // in its build queue is described without them.
  facts.queueEmpty = unit->BuildQueue.Count() == 0;
  return facts;
}

// Rebuilds from the XML alone what FactsOfUnit reads from a loaded type. The order matters: the
// class names must be read before the muzzles are counted, and MaxHealth before Health.
ItemFacts FactsOfElement(const TiXmlElement* element) {
  ItemFacts facts;
  if (!element) return facts;
  facts.element = element;
  facts.name = AttributeOr(element, "Name");
  // The mask keeps the id in 0 to 255, and the text numbers of the name and description are
  // derived from it. An Id of 300 becomes 300 - 256 = 44. TechPoints and Level are cut to one byte
  // in the same way.
  facts.id = IntAttribute(element, "Id", 0) & 0xFF;
  const char* type = element->Attribute("Type");
  if (type && std::strcmp(type, "Stat") == 0) facts.flags |= ClassFlag::Stat;
  // The flags a type's loading derives from its statistics.
  facts.flags |= ClassFlag::Unit;
  // The presence of the attribute decides, not its value. RepeatRate="0" still makes a gun, a case
  // that DamagePerSecond has to catch.
  if (element->Attribute("RepeatRate")) facts.flags |= ClassFlag::Gun;
  if (element->Attribute("MaxHealth")) facts.flags |= ClassFlag::Attackable;
  // A type gets exactly one of the two flags here: Mobile when it has a Speed attribute, even one
  // of 0, and Static otherwise.
  facts.flags |= element->Attribute("Speed") ? ClassFlag::Mobile : ClassFlag::Static;
  if (const TiXmlElement* classes = element->FirstChildElement("classes")) {
    for (const TiXmlElement* entry = classes->FirstChildElement("class"); entry;
         entry = entry->NextSiblingElement("class")) {
      const char* name = entry->Attribute("Name");
      // The second argument selects the flag word. The words are tried in order, and a name found
      // in an earlier one is not looked up in the later ones. A name unknown to all three changes
      // nothing.
      if (uint32_t bit = FlagMaskFromName(name, 1)) {
        facts.flags |= bit;
      } else if ((bit = FlagMaskFromName(name, 2)) != 0) {
        facts.flags2 |= bit;
      } else if ((bit = FlagMaskFromName(name, 3)) != 0) {
        facts.flags3 |= bit;
      }
    }
  }
  const uint32_t domains = ClassFlag::Ground | ClassFlag::Surface | ClassFlag::Airborne | ClassFlag::Sub;
  // A type that names no domain is taken as a ground type. Missile is not among the domains
  // tested, so a missile without another domain becomes Ground as well.
  if ((facts.flags & domains) == 0) facts.flags |= ClassFlag::Ground;
  facts.attackMask = ClassFlag::Ground | ClassFlag::Surface;
  if (const TiXmlElement* attack = element->FirstChildElement("attack"); attack && attack->FirstChildElement("class")) {
    // Listed classes replace the default of Ground and Surface instead of adding to it: a type
    // listing only Airborne cannot attack ground. An "attack" element without a "class" child
    // keeps the default.
    facts.attackMask = 0;
    for (const TiXmlElement* entry = attack->FirstChildElement("class"); entry;
         entry = entry->NextSiblingElement("class"))
      facts.attackMask |= FlagMaskFromName(entry->Attribute("Name"), 1);
  }
  facts.cost = FloatAttribute(element, "Cost", 0);
  facts.techPoints = static_cast<float>(IntAttribute(element, "TechPoints", 0) & 0xFF);
  facts.buildTime = FloatAttribute(element, "BuildTime", 0);
  facts.powerUsage = FloatAttribute(element, "PowerUsage", 0);
  facts.powerReserve = FloatAttribute(element, "PowerReserve", 0);
  facts.maxHealth = FloatAttribute(element, "MaxHealth", 0);
  // Health falls back to the maximum read just before, so MaxHealth 400 without a Health attribute
  // gives 400 and not 0.
  facts.health = FloatAttribute(element, "Health", facts.maxHealth);
  facts.armor = FloatAttribute(element, "Armor", 0);
  facts.regenRate = FloatAttribute(element, "RegenRate", 0);
  facts.speed = FloatAttribute(element, "Speed", 0);
  facts.range = FloatAttribute(element, "Range", 0);
  // Some fallbacks are not zero: Attack 1, ViewRad 64 and the three scavenge values. An element
  // that is silent about its view is therefore still dumped with "View 64" unless it is a
  // technology.
  facts.attack = FloatAttribute(element, "Attack", 1);
  facts.repeatRate = FloatAttribute(element, "RepeatRate", 0);
  facts.ammoSpeed = FloatAttribute(element, "AmmoSpeed", 0);
  facts.viewRad = FloatAttribute(element, "ViewRad", 64);
  facts.radarRad = FloatAttribute(element, "RadarRad", 0);
  facts.disruptorRad = FloatAttribute(element, "DisruptorRad", 0);
  facts.shieldRad = FloatAttribute(element, "ShieldRad", 0);
  facts.collisionRad = FloatAttribute(element, "CollisionRad", 0);
  facts.metalStorage = FloatAttribute(element, "MetalStorage", 0);
  facts.coolingPerSecond = FloatAttribute(element, "CoolingPerSecond", 0);
  facts.scavengeTime = FloatAttribute(element, "ScavengeTime", 1.5f);
  facts.scavengeAmount = IntAttribute(element, "ScavengeAmount", 15);
  facts.scavengeLimit = IntAttribute(element, "ScavengeLimit", 300);
  facts.level = IntAttribute(element, "Level", 0) & 0xFF;
  // This has to follow the class loop, because the Infantry bit comes from there and decides
  // whether undrawn parts are passed over.
  facts.muzzles = CountElementMuzzles(element, (facts.flags & ClassFlag::Infantry) != 0, 0);
  return facts;
}

// The damage of one shot from each muzzle is spread over the reload time: 2 muzzles with attack 30
// and repeatRate 1.5 give 2 * 30 / 1.5 = 40. The negated comparison also sends a NaN rate to the
// zero result.
float DamagePerSecond(const ItemFacts& facts) {
  // A weapon without a repeat rate would divide by zero: it is shown as doing no damage per second.
  if (!(facts.repeatRate > 0.0f)) return 0.0f;
  return static_cast<float>(facts.muzzles) * facts.attack / facts.repeatRate;
}

// Counts the object itself as well as its descendants, and an object must carry all bits of the
// mask. A mask of 0 would therefore match every object visited.
int32_t Interface::CountPartsWithFlags(const Obj* object, uint32_t mask, bool drawnOnly) {
  if (!object) return 0;
  // Returning before the loop drops the whole subtree: a visible part below an undrawn one is not
  // counted.
  if (drawnOnly && object->DrawLayer == 0) return 0;
  int32_t count = (object->ClassFlags & mask) == mask ? 1 : 0;
  for (const Obj* child : object->Children) count += CountPartsWithFlags(child, mask, drawnOnly);
  return count;
}

// Tries the type's own picture first and the default pictures last, and returns null only when
// those fail too. The callers here draw the picture and do not free it.
Bitmap* Interface::LoadItemIcon(const ItemFacts& facts, bool big) const {
  const char* folder = big ? "icons\\big\\" : "icons\\";
  Bitmap* picture = nullptr;
  const auto fetch = [&](String name) {
    // Names from the data are matched in lower case after the folder.
    String tail = name.DroppedLeft(5);
    // The five characters dropped are "icons", put back unchanged below, so each name given to
    // fetch must start with them. "icons\big\Tank.BMP" becomes "icons\big\tank.bmp".
    tail.MakeLower();
    name = String("icons") + tail;
    // The lambda shares picture between attempts. Clearing it keeps the result of an earlier try
    // from passing for the present one.
    picture = nullptr;
    return roles.pictures.GetBitmap(name, &picture) >= 0 && picture != nullptr;
  };
  // A custom icon comes from the Icon attribute alone. If it cannot be loaded, the search goes on
  // with the defaults and tries neither the animation nor the type's name.
  if ((facts.flags3 & ClassFlag3::CustomIcon) != 0) {
    const char* icon = facts.element ? facts.element->Attribute("Icon") : nullptr;
    if (fetch(String(folder) + (icon ? icon : "default.bmp"))) return picture;
  } else {
    // The picture of the first idle animation, its frame-number pattern left out.
    for (const TiXmlElement* part = facts.element ? facts.element->FirstChildElement() : nullptr; part;
         part = part->NextSiblingElement()) {
      const char* group = part->Attribute("StateGroup");
      // The idle state may be written as the word or as the number "1". Parts in other states, and
      // idle parts without an animation image, are passed over.
      if (!group || (std::strcmp(group, "Idle") != 0 && std::strcmp(group, "1") != 0)) continue;
      const TiXmlElement* animation = part->FirstChildElement("animation");
      const char* image = animation ? animation->Attribute("Image") : nullptr;
      if (!image) continue;
      // Keeps what follows the last backslash, or the whole text if there is none, and then
      // removes the frame pattern: "units\tank %04d.bmp" becomes "tank.bmp".
      String file(std::strrchr(image, '\\') ? std::strrchr(image, '\\') + 1 : image);
      file.Replace(String(" %04d"), String());
      if (fetch(String(folder) + file)) return picture;
      // The first idle part that has an image ends the search, whether or not its picture loaded.
      // The type's name is tried next, not another idle part.
      break;
    }
    // Tried from the folder afresh, so a missing animation picture does not spoil the name's.
    if (fetch(String(folder) + facts.name + String(".bmp"))) return picture;
  }
  // A big request falls back to the small default when the big one is missing, so callers must
  // stretch the result and not rely on its size.
  if (big && fetch(String("icons\\big\\default.bmp"))) return picture;
  if (fetch(String("icons\\default.bmp"))) return picture;
  return nullptr;
}

// A technology counts from the moment it stands in the build queue of one of the local player's
// objects, not just when it is finished. For units, and without a local player, the answer is
// false.
bool Interface::IsAlreadyResearched(const ItemFacts& facts) const {
  const Player* local = LocalPlayer();
  if (!IsTechnology(facts) || !local) return false;
  for (const Unit* object : world.playerObjects) {
    if (object->Owner != local) continue;
    if (object->Name == facts.name) return true;
    for (const String& queued : object->BuildQueue)
      if (queued == facts.name) return true;
  }
  return false;
}

// A null or empty name matches any object that passes the owner and flag tests. Dead objects are
// left out, so a requirement goes back to missing once the last object that met it is dead.
int32_t Interface::CountOwnedBuilt(const Player* owner, const char* name) const {
  int32_t count = 0;
  for (const Unit* object : world.playerObjects) {
    if (object->Owner != owner || !object->HasClassFlags(ClassFlag::Unit | ClassFlag::Built) ||
        object->HasClassFlags(ClassFlag::Dead))
      continue;
    if (!name || !*name || object->Name == name) ++count;
  }
  return count;
}

// Each id has two consecutive text numbers, the even one for the name and the odd one for the
// description: id 12 uses 1024 and 1025. The type's own name serves as the default.
String Interface::DisplayName(const ItemFacts& facts) const {
  return String(roles.texts.GetText(1000 + 2 * facts.id, facts.name.Text() ? facts.name.Text() : ""));
}

// The result may be empty when neither the game texts nor the element has a description. Callers
// test for that so as not to leave a gap.
String Interface::DescriptionText(const ItemFacts& facts) const {
  return String(roles.texts.GetText(1001 + 2 * facts.id, DescriptionOf(facts.element)));
}

void Interface::DrawItemStats(const Unit* unit, bool bigIcon) {
  if (unit) DrawItemStats(FactsOfUnit(unit), bigIcon);
}

// ShowItemHelp chooses between two layouts. At 0 the facts go on one line under the item area and
// the method returns early; otherwise it draws a statistics column and, in a second font, a
// clipped description box.
void Interface::DrawItemStats(const ItemFacts& facts, bool bigIcon) {
  const GuiLayout& layout = roles.layout;
  const GameTexts& texts = roles.texts;
  const uint32_t* palette = panelLook.palette;
  Bitmap* target = panelLook.target;
  PanelPen pen(panelLook.itemStats, target, panelLook.drawnText, panelLook.drawnColours);
  if (!pen.Ready()) return;
  const Player* local = LocalPlayer();
  const int32_t h = pen.LineHeight();
  // Cost, power and time are cut to whole numbers, which decide whether a line is shown: a cost of
  // 0.5 becomes 0 and gets none. The colour tests below use the uncut values.
  const int32_t cost = static_cast<int32_t>(facts.cost);
  const int32_t power = static_cast<int32_t>(facts.powerUsage);
  const int32_t t = static_cast<int32_t>(facts.buildTime);
  // A build time of 95 gives 95 / 60 = 1 minute and 95 % 60 = 35 seconds, shown as 1:35.
  const int32_t minutes = t / 60;
  const int32_t seconds = t % 60;
  // Without a local player there is nothing to compare with, so cost, points and power all take
  // their normal colours.
  const uint32_t costColour =
      palette[local && static_cast<float>(local->counts.Credits) < facts.cost ? kColourTooDear : kColourAffordable];
  const uint32_t pointsColour =
      palette[local && facts.techPoints > static_cast<float>(local->ResearchPoints) ? kColourTooDear
                                                                                    : kColourAffordable];
  // The item's use is added to what the player already draws: 80 in use plus 30 exceeds an output
  // of 100 and shows as short. Reaching the output exactly does not.
  const uint32_t powerColour =
      palette[local && local->counts.PowerUsage + facts.powerUsage > local->counts.PowerOutput ? kColourPowerShort
                                                                                               : kColourPower];

  if (roles.settings.ShowItemHelp == 0) {
    // One line under the item area: name, cost, time and power.
    int32_t x = commandMenu.ItemAreaPos.x;
    // Taking one line height off the bottom edge puts the line inside the item area. Draw returns
    // the width it used, so x moves along and pieces that are left out leave no hole.
    const int32_t y = commandMenu.ItemAreaPos.y + commandMenu.ItemAreaSize.y - h;
    pen.Colour(palette[kColourName]);
    x += pen.Draw(x, y, DisplayName(facts) + String("  "));
    if (cost > 0) {
      pen.Colour(costColour);
      x += pen.Draw(x, y, IntText(cost) + String("  "));
    }
    if (minutes > 0 || seconds > 0) {
      pen.Colour(palette[kColourTime]);
      x += pen.Draw(x, y, IntText(minutes) + String(":") + TwoDigitText(seconds) + String("  "));
    }
    if (power > 0) {
      pen.Colour(powerColour);
      pen.Draw(x, y, IntText(power));
    }
    pen.Colour(kWhite);
    return;
  }

  if (panelLook.info1)
    target->BlitKeyedAt(*panelLook.info1, layout.ItemStatsBgPos.x, layout.ItemStatsBgPos.y, kPictureKey);
  int32_t x = layout.ItemStatsPos.x;
  int32_t y = layout.ItemStatsPos.y;
  // Both the screen width and the caller must allow the big icon. On narrower screens the request
  // is ignored and the text is drawn without a picture.
  if (target->width >= kBigIconScreenWidth && bigIcon) {
    Bitmap* icon = LoadItemIcon(facts, true);
    if (!icon) return;
    if (panelLook.info3)
      target->BlitKeyedAt(*panelLook.info3, layout.ItemBigIconBgPos.x, layout.ItemBigIconBgPos.y, kPictureKey);
    target->StretchBlit(*icon, layout.ItemBigIconPos.x, layout.ItemBigIconPos.y, layout.ItemBigIconSize.x,
                        layout.ItemBigIconSize.y, kPictureKey, 255, 1, StretchMode::Copy);
  }
  pen.Colour(palette[kColourName]);
  // Box returns a number of lines, unlike Draw, which returns a width. A name that wraps onto two
  // lines moves the rest of the column down by 2 * h.
  y += pen.Box(x, y, layout.ItemStatsSize.x, layout.ItemStatsSize.y, DisplayName(facts)) * h;
  if (cost > 0) {
    pen.Colour(costColour);
    pen.Draw(x, y, FillNumbered(texts, 126, "Cost %d", "d", {IntText(cost)}));
    y += h;
  }
  if (facts.techPoints > 0) {
    pen.Colour(pointsColour);
    pen.Draw(x, y, FillNumbered(texts, 127, "Points %d", "d", {IntText(static_cast<int32_t>(facts.techPoints))}));
    y += h;
  }
  if (minutes > 0 || seconds > 0) {
    pen.Colour(palette[kColourTime]);
    // The letters "dz" run parallel to the two values: minutes as a plain number, seconds already
    // padded to two digits.
    pen.Draw(x, y, FillNumbered(texts, 128, "Time %d:%02d", "dz", {IntText(minutes), TwoDigitText(seconds)}));
    y += h;
  }
  // The last line of this column does not move y down. A line added after it would have to do so
  // first.
  if (power > 0) {
    pen.Colour(powerColour);
    pen.Draw(x, y, FillNumbered(texts, 113, "Power %.0f", "f", {WholeText(facts.powerUsage)}));
  }

  // The description box, clipped to its rectangle.
  PanelPen desc(panelLook.itemDesc, target, panelLook.drawnText, panelLook.drawnColours);
  // This test comes before the clip is changed, so returning here leaves the target's clip as it
  // was.
  if (!desc.Ready()) return;
  const int32_t h2 = desc.LineHeight();
  const int32_t left = layout.ItemDescPos.x;
  const int32_t bottom = layout.ItemDescPos.y + layout.ItemDescSize.y;
  x = left;
  y = layout.ItemDescPos.y;
  int32_t clip[4];
  // The old clip is kept and set again at the end. A return added between the two would leave
  // later drawing confined to the description box.
  target->GetClip(clip[0], clip[1], clip[2], clip[3]);
  target->SetClip(left, y, left + layout.ItemDescSize.x, bottom);
  const String description = DescriptionText(facts);
  if (!description.IsEmpty()) {
    desc.Colour(palette[kColourDescription]);
    y += desc.Box(x, y, layout.ItemDescSize.x, layout.ItemDescSize.y, description) * h2;
  }
  // x and y are passed by reference: with requirements, y comes back one line lower and x at the
  // left edge; without any, both stay as they were.
  DrawRequirements(desc, facts, x, y);
  if (IsAlreadyResearched(facts)) {
    desc.Draw(x, y, String(texts.GetText(132, "Already Researched")));
    y += h2;
  }
  desc.Colour(palette[kColourStatistics]);
  // Missiles show what they attack but no damage per second. After the line x goes back to the
  // left edge, since the pieces have moved it.
  if ((facts.flags & (ClassFlag::Gun | ClassFlag::Missile)) != 0) {
    x += desc.Draw(x, y, String(texts.GetText(108, "Attacks ")));
    x += desc.Draw(x, y, AttackClasses(texts, facts.attackMask)) + desc.Blank();
    if ((facts.flags & ClassFlag::Missile) == 0)
      desc.Draw(x, y, FillNumbered(texts, 110, "DPS %.0f", "f", {WholeText(DamagePerSecond(facts))}));
    x = left;
    y += h2;
  }
  const bool technology = IsTechnology(facts);
  // The statistics line only when the box still has room for it.
  if (y + h2 < bottom) {
    // Pieces are set side by side without wrapping. What runs past the right edge of the box is
    // cut off by the clip.
    const auto piece = [&](const String& text) { x += desc.Draw(x, y, text) + desc.Blank(); };
    if ((facts.flags & ClassFlag::Attackable) != 0)
      piece(FillNumbered(texts, 102, "Armor %.0f", "f", {WholeText(facts.maxHealth)}));
    if (facts.powerReserve > 0) piece(FillNumbered(texts, 113, "Power %.0f", "f", {WholeText(facts.powerReserve)}));
    if ((facts.flags & ClassFlag::Mobile) != 0 && !technology)
      piece(FillNumbered(texts, 105, "Speed %.0f", "f", {WholeText(facts.speed)}));
    if (facts.level != 0 || (facts.flags & ClassFlag::Attackable) != 0 || technology)
      piece(FillNumbered(texts, 137, "T%d", "d", {IntText(facts.level < 1 ? 1 : facts.level)}));
    x = left;
    y += h2;
  }
  if (roles.settings.DetailedIconInfo != 0 && !technology) {
    const auto piece = [&](const String& text) { x += desc.Draw(x, y, text) + desc.Blank(); };
    if ((facts.flags2 & ClassFlag2::Mine) != 0 || (facts.flags & ClassFlag::Missile) != 0) {
      piece(FillNumbered(texts, 106, "Attack %.0f", "f", {WholeText(facts.attack)}));
      piece(FillNumbered(texts, 107, "Range %.0f", "f", {WholeText(facts.range)}));
    }
    // The two parts are added before the fraction is cut off: 15 + 2.5 shows as 17.
    if ((facts.flags2 & ClassFlag2::Extractor) != 0)
      piece(FillNumbered(texts, 111, "Extract Rate %d", "d",
                         {IntText(static_cast<int32_t>(float(facts.scavengeAmount) + facts.coolingPerSecond))}));
    if ((facts.flags & ClassFlag::Gun) != 0)
      piece(FillNumbered(texts, 107, "Range %.0f", "f", {WholeText(facts.range)}));
    if (facts.metalStorage > 0) piece(FillNumbered(texts, 116, "Storage %.0f", "f", {WholeText(facts.metalStorage)}));
    if (facts.regenRate > 0) piece(FillNumbered(texts, 103, "Regen %.0f", "f", {WholeText(facts.regenRate)}));
    if (facts.shieldRad > 0) piece(FillNumbered(texts, 134, "Shield Range %.0f", "f", {WholeText(facts.shieldRad)}));
    if (facts.radarRad > 0) piece(FillNumbered(texts, 135, "Jamming Range %.0f", "f", {WholeText(facts.radarRad)}));
    if (facts.disruptorRad > 0)
      piece(FillNumbered(texts, 136, "Disruptor Range %.0f", "f", {WholeText(facts.disruptorRad)}));
  }
  target->SetClip(clip[0], clip[1], clip[2], clip[3]);
  desc.Colour(kWhite);
}

// Draws one row of requirement names, coloured by whether the player owns a finished one.
// requirementScratch is a shared member, so nothing called inside the loop may collect
// requirements into it again.
void Interface::DrawRequirements(PanelPen& pen, const ItemFacts& facts, int32_t& x, int32_t& y) {
  const GameTexts& texts = roles.texts;
  const uint32_t* palette = panelLook.palette;
  CollectRequirements(facts.element, requirementScratch);
  if (requirementScratch.Count() == 0) return;
  const int32_t left = x;
  pen.Colour(palette[kColourRequirementMet]);
  x += pen.Draw(x, y, String(texts.GetText(129, "Requires:"))) + pen.Blank();
  const char* cantHave = texts.GetText(130, "CantHave");
  for (int32_t i = 0; i < requirementScratch.Count(); ++i) {
    const char* kind = AttributeOr(requirementScratch[i], "Name");
    const char* value = AttributeOr(requirementScratch[i], "Value");
    if (i > 0) x += pen.Draw(x, y, String(", "));
    const int32_t owned = CountOwnedBuilt(LocalPlayer(), value);
    pen.Colour(palette[owned > 0 ? kColourRequirementMet : kColourRequirementMissing]);
    // A value that names no type (a power amount) adds only its separator.
    const Unit* type = *value ? world.definitions.FindUnitDef(value) : nullptr;
    // A loaded type is preferred; the schema is searched only when there is none. FactsByName and
    // DrawItemDescription look names up in the same order.
    const TiXmlElement* element = type ? type->Element : FindTypeElement(value);
    if (!type && !element) continue;
    const ItemFacts named = type ? FactsOfUnit(type) : FactsOfElement(element);
    if (std::strcmp(kind, cantHave) == 0) x += pen.Draw(x, y, String(texts.GetText(131, "No")) + String(" "));
    x += pen.Draw(x, y, DisplayName(named));
  }
  pen.Colour(palette[kColourRequirementMet]);
  x = left;
  y += pen.LineHeight();
}

// Walks the direct children of the "schema" element and returns the first whose Name matches
// exactly, including case. A null or empty name gives null, so callers can pass an optional
// attribute straight in.
const TiXmlElement* Interface::FindTypeElement(const char* name) const {
  if (!name || !*name) return nullptr;
  const TiXmlElement* schema = roles.schema.FirstChildElement("schema");
  for (const TiXmlElement* element = schema ? schema->FirstChildElement() : nullptr; element;
       element = element->NextSiblingElement()) {
    const char* own = element->Attribute("Name");
    if (own && std::strcmp(own, name) == 0) return element;
  }
  return nullptr;
}

// Draws the icon at the left and the text beside it. A missing name, font, target or icon fails
// before anything is drawn. It sets no clip of its own; FormatItemDescription does that around the
// call.
int32_t Interface::DrawItemDescription(Font* font, const ItemFacts& facts, int32_t x, int32_t y, int32_t width,
                                       int32_t height) {
  const GuiLayout& layout = roles.layout;
  const GameTexts& texts = roles.texts;
  Bitmap* target = panelLook.target;
  if (facts.name.IsEmpty() || !font || !target) return E_FAIL;
  Bitmap* icon = LoadItemIcon(facts, true);
  if (!icon) return E_FAIL;
  PanelPen pen(font, target, panelLook.drawnText, panelLook.drawnColours);
  const int32_t h = pen.LineHeight();
  const int32_t gap = layout.LoadingScreenSpacing;
  const int32_t iconWidth = layout.ItemBigIconSize.x;
  const int32_t iconHeight = layout.ItemBigIconSize.y;
  // The black rectangle is one pixel larger than the icon on each side and is drawn first, so a
  // thin frame remains visible around the picture.
  target->FillRect(x - 1, y - 1, x + iconWidth + 1, y + iconHeight + 1, 0, 255);
  target->StretchCopy(*icon, x, y, iconWidth, iconHeight, 255);
  // x and width change together to keep the right edge in place: an icon 64 wide with a gap of 8
  // takes 80, so a width of 300 becomes 220. The minimum of 1 covers boxes narrower than the icon.
  x += iconWidth + 2 * gap;
  width -= iconWidth + 2 * gap;
  if (width < 1) width = 1;

  // The extra h leaves a blank line under the name: two lines of height 12 move y by 2 * 12 + 12 =
  // 36.
  y += pen.Box(x, y, width, height, DisplayName(facts)) * h + h;
  const String description = DescriptionText(facts);
  if (!description.IsEmpty()) y += pen.Box(x, y, width, height, description) * h;
  y += h;
  const bool unitIndex = roles.states.State() == GameScreen::UnitIndex;
  if (unitIndex) pen.Colour(kUnitIndexValueColour);

  CollectRequirements(facts.element, requirementScratch);
  if (requirementScratch.Count() > 0) {
    // A separate position runs along the row, because x must stay the left edge for the lines that
    // follow.
    int32_t at = x;
    at += pen.Draw(at, y, String(texts.GetText(129, "Requires:"))) + pen.Blank();
    for (const TiXmlElement* entry : requirementScratch) {
      const char* value = AttributeOr(entry, "Value");
      const Unit* type = *value ? world.definitions.FindUnitDef(value) : nullptr;
      const TiXmlElement* element = type ? type->Element : FindTypeElement(value);
      if (!type && !element) continue;
      at += pen.Draw(at, y, DisplayName(type ? FactsOfUnit(type) : FactsOfElement(element))) + pen.Blank();
    }
    y += h;
  }

  // Remembers where the statistics start, so that the second column can begin at the same height.
  const int32_t y0 = y;
  // The lambda holds x and y by reference, so moving them further down also moves the lines drawn
  // through it afterwards.
  const auto line = [&](const String& text) {
    pen.Draw(x, y, text);
    y += h;
  };
  if (facts.cost > 0) line(FillNumbered(texts, 126, "Cost %d", "d", {IntText(static_cast<int32_t>(facts.cost))}));
  if (facts.techPoints > 0)
    line(FillNumbered(texts, 127, "Points %d", "d", {IntText(static_cast<int32_t>(facts.techPoints))}));
  if (facts.buildTime > 0) {
    const int32_t t = static_cast<int32_t>(facts.buildTime);
    const String minutes = IntText(t / 60);
    const String seconds = TwoDigitText(t % 60);
    line(IsTechnology(facts) ? FillNumbered(texts, 207, "Research %d:%02d", "dz", {minutes, seconds})
                             : FillNumbered(texts, 208, "Build %d:%02d", "dz", {minutes, seconds}));
  }
  if ((facts.flags & ClassFlag::Attackable) != 0) {
    line(FillNumbered(texts, 102, "Armor %.0f", "f", {WholeText(facts.maxHealth)}));
    if (facts.armor > 0) line(FillNumbered(texts, 102, "Armor %.0f", "f", {WholeText(facts.armor)}));
    if (facts.regenRate > 0) line(FillNumbered(texts, 103, "Regen %.0f", "f", {WholeText(facts.regenRate)}));
  }
  if (facts.stunTime > 0) line(FillNumbered(texts, 104, "Stunned %.1f", "g", {OneDecimalText(facts.stunTime)}));
  if ((facts.flags & ClassFlag::Mobile) != 0)
    line(FillNumbered(texts, 105, "Speed %.0f", "f", {WholeText(facts.speed)}));
  if ((facts.flags2 & ClassFlag2::Mine) != 0) {
    line(FillNumbered(texts, 106, "Attack %.0f", "f", {WholeText(facts.attack)}));
    line(FillNumbered(texts, 107, "Range %.0f", "f", {WholeText(facts.range)}));
  }

  // Outside the unit index the remaining facts form a second column, half the text width to the
  // right and back at y0. The unit index keeps a single column running down.
  if (!unitIndex) {
    y = y0;
    x += width / 2;
  }
  if ((facts.flags & ClassFlag::Gun) != 0 && facts.queueEmpty) {
    if (unitIndex) {
      char weapons[32];
      std::snprintf(weapons, sizeof(weapons), "Weapons %d", facts.muzzles);
      line(String(weapons));
      line(FillNumbered(texts, 106, "Attack %.0f", "f", {WholeText(facts.attack)}));
    } else {
      // This row has two pieces, so it bypasses the lambda and has to move y down itself.
      const int32_t at = x + pen.Draw(x, y, String(texts.GetText(108, "Attacks ")));
      pen.Draw(at, y, AttackClasses(texts, facts.attackMask));
      y += h;
    }
    line(FillNumbered(texts, 110, "DPS %.0f", "f", {WholeText(DamagePerSecond(facts))}));
    line(FillNumbered(texts, 107, "Range %.0f", "f", {WholeText(facts.range)}));
    line(FillNumbered(texts, 109, "Reload %.1f", "g", {OneDecimalText(facts.repeatRate)}));
  }
  if ((facts.flags & ClassFlag::Scavenge) != 0) {
    line(FillNumbered(texts, 119, "Resources %d", "d", {IntText(facts.scavengeLimit)}));
    line(FillNumbered(texts, 111, "Extract Rate %d", "d", {IntText(facts.scavengeAmount)}));
  }
  if ((facts.flags2 & ClassFlag2::Extractor) != 0)
    line(FillNumbered(texts, 111, "Extract Rate %d", "d",
                      {IntText(static_cast<int32_t>(float(facts.scavengeAmount) + facts.coolingPerSecond))}));
  if (facts.powerUsage > 0) line(FillNumbered(texts, 209, "Power Use %.0f", "f", {WholeText(facts.powerUsage)}));
  if (facts.powerReserve > 0) line(FillNumbered(texts, 113, "Power %.0f", "f", {WholeText(facts.powerReserve)}));
  if (facts.metalStorage > 0) line(FillNumbered(texts, 116, "Storage %.0f", "f", {WholeText(facts.metalStorage)}));
  if (facts.shieldRad > 0) line(FillNumbered(texts, 134, "Shield Range %.0f", "f", {WholeText(facts.shieldRad)}));
  if (facts.radarRad > 0) line(FillNumbered(texts, 135, "Jamming Range %.0f", "f", {WholeText(facts.radarRad)}));
  if (facts.disruptorRad > 0)
    line(FillNumbered(texts, 136, "Disruptor Range %.0f", "f", {WholeText(facts.disruptorRad)}));
  pen.Colour(kWhite);
  return S_OK;
}

int32_t Interface::DrawItemDescription(Font* font, const Unit* type, int32_t x, int32_t y, int32_t width,
                                       int32_t height) {
  if (!type) return E_FAIL;
  return DrawItemDescription(font, FactsOfUnit(type), x, y, width, height);
}

// Looks the element's type up by name, then draws its description inside the box. The result is
// that of DrawItemDescription, or E_FAIL without an element or a target.
int32_t Interface::FormatItemDescription(Font* font, const TiXmlElement* element, const Rect& box) {
  if (!element) return E_FAIL;
  // A loaded type is described as loaded; a type not loaded yet from its element's values alone.
  const char* name = element->Attribute("Name");
  const Unit* type = name ? world.definitions.FindUnitDef(name) : nullptr;
  const ItemFacts facts = type ? FactsOfUnit(type) : FactsOfElement(element);
  Bitmap* target = panelLook.target;
  if (!target) return E_FAIL;
  // The lines stay inside the box, whatever the type has to tell.
  int32_t clip[4];
  target->GetClip(clip[0], clip[1], clip[2], clip[3]);
  // The clip reaches one pixel further left and up than the box, because the icon's frame starts
  // at x - 1 and y - 1 and would otherwise lose those two sides.
  target->SetClip(box.left - 1, box.top - 1, box.right, box.bottom);
  // The result is held until the old clip is back, so a failed description restores it too.
  const int32_t result =
      DrawItemDescription(font, facts, box.left, box.top, box.right - box.left, box.bottom - box.top);
  target->SetClip(clip[0], clip[1], clip[2], clip[3]);
  return result;
}

// The HTML dump.

ItemFacts Interface::FactsByName(const char* name) const {
  // An unknown, null or empty name ends up with default facts whose element is null, which is what
  // DumpMenuHtml tests before using them.
  if (const Unit* type = name && *name ? world.definitions.FindUnitDef(name) : nullptr) return FactsOfUnit(type);
  return FactsOfElement(FindTypeElement(name));
}

void Interface::DumpAppend(HtmlDump& dump, const String& text) const {
  if (dump.cut) return;
  // A piece that would pass the limit is dropped whole, and so is everything after it, even if
  // shorter. At 524000 bytes a piece of 400 would reach 524400, so the dump ends there without a
  // half-written piece.
  if (dump.text.length + text.length > kDumpByteLimit) {
    dump.cut = true;
    return;
  }
  dump.text += text;
}

String Interface::DumpMenusHtml(const TiXmlElement* menu) const {
  HtmlDump dump;
  // Starts at depth 1, the level whose groups get a heading. The path in the dump is empty at this
  // point and is filled during the descent.
  DumpMenuHtml(menu, 1, dump);
  if (dump.cut) {
    char line[96];
    std::snprintf(line, sizeof(line), "<!-- The dump stops here: it would pass %d bytes. -->\n", kDumpByteLimit);
    // The note is added directly, because DumpAppend would discard it now that cut is set.
    dump.text += line;
  }
  return dump.text;
}

// Writes a table for each group of the menu and an entry for each type in it, then calls itself
// for the type's own menu. The loops also test dump.cut, so the walk ends soon after the limit is
// met.
void Interface::DumpMenuHtml(const TiXmlElement* menu, int32_t depth, HtmlDump& dump) const {
  if (!menu || dump.cut) return;
  for (const TiXmlElement* group = menu->FirstChildElement(); group && !dump.cut; group = group->NextSiblingElement()) {
    const char* name = AttributeOr(group, "Name");
    if (std::strcmp(name, "Cmd") == 0) continue;
    if (depth == 1) DumpAppend(dump, String("<br /><big><b>") + String(name) + String("</b></big><br /><br />\n"));
    DumpAppend(dump, String("<table><tr><td width=40></td><td>"));
    for (const TiXmlElement* item = group->FirstChildElement(); item && !dump.cut; item = item->NextSiblingElement()) {
      const char* unitName = item->Attribute("Unit");
      // These names are commands on buttons, not types, so there are no facts to look up for them.
      if (!unitName || std::strcmp(unitName, "Cancel") == 0 || std::strcmp(unitName, "Fire") == 0 ||
          std::strcmp(unitName, "Dequeue") == 0)
        continue;
      const ItemFacts facts = FactsByName(unitName);
      if (!facts.element) continue;
      DumpItemHtml(facts, dump);
      // A factory's own menu nests below it, unless the type is already on the way down (a menu cycle) or the
      // nesting is already deep.
      bool onPath = false;
      // The path holds just the types above this one, compared by element. If A builds B and B
      // builds A, the dump lists A, B and A again, then stops. A type met again in a neighbouring
      // branch is still expanded.
      for (const TiXmlElement* seen : dump.path) onPath = onPath || seen == facts.element;
      // The item has been written by now, so types at depth 8 are listed and only their own menus
      // are left out.
      if (onPath || depth >= kDumpDepthLimit) continue;
      dump.path.Add(facts.element);
      DumpMenuHtml(facts.element->FirstChildElement("menu"), depth + 1, dump);
      // Takes off the element added above. The two must stay paired, or later branches would treat
      // this type as still open and skip its menu.
      dump.path.SetCount(dump.path.Count() - 1);
    }
    DumpAppend(dump, String("</td></tr></table>\n"));
  }
}

// Collects the whole entry in one string and appends it once at the end, so the byte limit either
// keeps an entry complete or drops it.
void Interface::DumpItemHtml(const ItemFacts& facts, HtmlDump& dump) const {
  const GameTexts& texts = roles.texts;
  // This buffer is reused for short formatted numbers. Names and descriptions of any length are
  // joined to the string directly and do not pass through it.
  char part[160];
  String out = String("<b>") + facts.name + String("</b> ");
  const char* description = DescriptionOf(facts.element);
  if (*description) out += String(" - ") + String(description);
  out += "<br />\n<small><font color=gray>";
  std::snprintf(part, sizeof(part), "T%d", facts.level != 0 ? facts.level : 1);
  out += part;
  const auto add = [&](const char* format, double value) {
    std::snprintf(part, sizeof(part), format, value);
    out += part;
  };
  // Technologies get a short list with points and research time. Units get their full statistics,
  // where cost, time and health are written even when they are 0.
  if (IsTechnology(facts)) {
    if (facts.techPoints != 0) {
      std::snprintf(part, sizeof(part), " - Points %d", static_cast<int32_t>(facts.techPoints));
      out += part;
    }
    if (facts.cost != 0) add(" - Cost %.0f", facts.cost);
    if (facts.powerUsage != 0) add(" - Power Req %.0f", facts.powerUsage);
    add(" - Time %.0f", facts.buildTime);
  } else {
    add(" - Cost %.0f", facts.cost);
    add(" - Time %.0f", facts.buildTime);
    add(" - Armor %.0f", facts.maxHealth);
    if (facts.powerUsage > 0) add(" - Power Req %.0f", facts.powerUsage);
    if (facts.armor > 0) add(" - Armor %.0f", facts.armor);
    if (facts.speed > 0) add(" - Speed %.0f", facts.speed);
    if (facts.powerReserve > 0) add(" - Power Created %.0f", facts.powerReserve);
    if (facts.viewRad > 0) add(" - View %.0f", facts.viewRad);
    if ((facts.flags2 & ClassFlag2::Extractor) != 0) {
      std::snprintf(part, sizeof(part), " - Extract Rate %d ",
                    static_cast<int32_t>(float(facts.scavengeAmount) + facts.coolingPerSecond));
      out += part;
    }
    if (facts.metalStorage > 0) add(" - Storage %.0f ", facts.metalStorage);
    if (facts.regenRate > 0) add(" - Regen %.0f ", facts.regenRate);
    if (facts.shieldRad > 0) add(" - Shield Range %.0f ", facts.shieldRad);
    if (facts.radarRad > 0) add(" - Jamming Range %.0f ", facts.radarRad);
    if (facts.disruptorRad > 0) add(" - Disruptor Range %.0f ", facts.disruptorRad);
    if (facts.collisionRad > 0) add(" - Size %.0f ", facts.collisionRad);
    if ((facts.flags & ClassFlag::Scavenge) != 0) {
      add(" - Scavenge Time %.1f", facts.scavengeTime);
      std::snprintf(part, sizeof(part), " - Scavenge Amount %d - Scavenge Limit %d", facts.scavengeAmount,
                    facts.scavengeLimit);
      out += part;
    }
    out += " - Terrain";
    static const struct {
      uint32_t flag;
      const char* word;
    } kTerrains[] = {{ClassFlag::Ground, " Land"},
                     {ClassFlag::Airborne, " Air"},
                     {ClassFlag::Surface, " Sea"},
                     {ClassFlag::Sub, " Sub"}};
    // A type can belong to several domains, and each adds its word with a leading blank: Ground
    // and Surface give " - Terrain Land Sea".
    for (const auto& terrain : kTerrains)
      if ((facts.flags & terrain.flag) != 0) out += terrain.word;
    // Mines get the attack block although they need not be guns. One without a repeat rate shows a
    // DPS of 0, as DamagePerSecond returns that instead of dividing.
    if ((facts.flags & ClassFlag::Gun) != 0 || (facts.flags2 & ClassFlag2::Mine) != 0) {
      out += String("<br />\nAttacks ") + AttackClasses(texts, facts.attackMask);
      add(" - DPS %.0f", DamagePerSecond(facts));
      add(" - Attack %.1f", facts.attack);
      add(" - Repeat Rate %.1f", facts.repeatRate);
      add(" - Ammo Speed %.0f", facts.ammoSpeed);
      if ((facts.flags2 & ClassFlag2::Laser) != 0) out += " - Uses Laser";
    }
    if (facts.range > 0) add(" - Range %.0f", facts.range);
  }
  // A local list keeps this const method away from requirementScratch, which the drawing methods
  // share.
  Array<const TiXmlElement*> requirements;
  CollectRequirements(facts.element, requirements);
  if (requirements.Count() > 0) {
    out += " - Requires ";
    for (int32_t i = 0; i < requirements.Count(); ++i) {
      if (i > 0) out += ", ";
      // The raw value is written without looking up a type, so an amount that DrawRequirements
      // passes over does appear here.
      out += AttributeOr(requirements[i], "Value");
    }
  }
  out += "<br /><br /></small></font>\n";
  DumpAppend(dump, out);
}

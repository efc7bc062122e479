// What the item pop-up, the information and selection panels and the unit index draw with, and the facts of a
// unit type they show.
#pragma once

#include <cstdint>

#include "engine/core/Array.h"
#include "engine/core/String.h"

class Bitmap;
class Font;
class TiXmlElement;
class Unit;

// The target, fonts, pictures and colours of the panels; the shell fills them when it hands the GUI layout over,
// and whatever is missing is left out of the drawing.
struct PanelLook {
  static constexpr int32_t kPaletteSize = 48;
  Bitmap* target = nullptr;
  Font* itemStats = nullptr;  // the pop-up's name and numbers
  Font* itemDesc = nullptr;   // the pop-up's description box
  Font* status = nullptr;     // the detail view of one object
  Font* groupIcon = nullptr;  // the selection panel's lines
  Font* radar = nullptr;      // the selection panel's headline
  Font* messages = nullptr;
  Font* menu = nullptr;  // the option menu's font
  Font* techStats = nullptr;
  Font* buttons = nullptr;
  const Bitmap* info1 = nullptr;  // the pop-up's background
  const Bitmap* info3 = nullptr;  // the big icon's background
  const Bitmap* unitOrders = nullptr;
  const Bitmap* medals = nullptr;  // 10 columns of levels by 4 rows
  const Bitmap* medalsMega = nullptr;
  uint32_t palette[kPaletteSize] = {};  // the first row of "colors.bmp"
  // When set, every text the panels and the unit index draw is appended here as it is drawn, and its colour to
  // drawnColours (read back by tests).
  Array<String>* drawnText = nullptr;
  Array<uint32_t>* drawnColours = nullptr;
};

// What the item texts tell of a unit type or a live object: read from the loaded type or object, or from its
// schema element alone when no type is loaded (such a preview takes no object and no id).
struct ItemFacts {
  const Unit* unit = nullptr;             // the loaded type or the object; null for an element alone
  const TiXmlElement* element = nullptr;  // its definition
  String name;
  int32_t id = 0;
  uint32_t flags = 0;
  uint32_t flags2 = 0;
  uint32_t flags3 = 0;
  uint32_t attackMask = 0;
  float cost = 0;
  float techPoints = 0;
  float buildTime = 0;
  float powerUsage = 0;
  float powerReserve = 0;
  float health = 0;
  float maxHealth = 0;
  float armor = 0;
  float regenRate = 0;
  float stunTime = 0;
  float speed = 0;
  float range = 0;
  float attack = 0;
  float repeatRate = 0;
  float ammoSpeed = 0;
  float viewRad = 0;
  float radarRad = 0;
  float disruptorRad = 0;
  float shieldRad = 0;
  float collisionRad = 0;
  float metalStorage = 0;
  float coolingPerSecond = 0;
  float scavengeTime = 0;
  int32_t scavengeAmount = 0;
  int32_t scavengeLimit = 0;
  int32_t level = 0;
  int32_t muzzles = 0;     // weapon muzzles, undrawn ones left out for infantry
  bool queueEmpty = true;  // nothing in its build queue
};

// The facts of a loaded type or a live object, and of a schema element alone.
ItemFacts FactsOfUnit(const Unit* unit);
ItemFacts FactsOfElement(const TiXmlElement* element);
// Damage per second of the facts: muzzles x Attack / RepeatRate, 0 unless RepeatRate is above 0.
float DamagePerSecond(const ItemFacts& facts);

// The panels' own text numbers for lines that once borrowed others'.
inline constexpr int32_t kTextConvert = 1810;     // "Convert %.0f%%"
inline constexpr int32_t kTextRepairRate = 1811;  // "Repair Rate %d"
inline constexpr int32_t kTextTerrain = 1812;     // the unit index's "Terrain" label

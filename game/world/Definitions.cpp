// The world's definitions: the animation definitions; the unit types read from the schema with their part trees,
// classes, spheres, picture bounds and effects; cloning an instance's parts from its type; the computer players'
// type lists and the mission's names; the effect animations and particle controllers.
#include <tinyxml.h>

#include <algorithm>
#include <cstring>
#include <new>

#include "engine/core/EngineLog.h"
#include "engine/core/Random.h"
#include "engine/core/Result.h"
#include "engine/core/ShownPath.h"
#include "engine/graphics/Bitmap.h"
#include "game/services/PictureSource.h"
#include "game/world/Ani.h"
#include "game/world/AniInst.h"
#include "game/world/FrameContext.h"
#include "game/world/ObjectPools.h"
#include "game/world/Definitions.h"
#include "game/world/World.h"
#include "game/world/WorldHost.h"

namespace {

// Effect indices are bytes in which 0 and 255 mean "no emitter" (255: the name is a unit type), so a
// controller past 254 cannot be named by one.
constexpr int32_t kLastEffectController = 254;
// CheckUnitEffects stores this for a name that no controller has but a unit type does;
// GetEffectAnimation then answers null, since no controller stands behind it.
constexpr uint8_t kEffectIsUnitType = 255;

// Text() may be null; the empty string stands in for it, so strcmp, strstr and a %s in the log
// have something to read.
const char* TextOf(const String& text) { return text.Text() ? text.Text() : ""; }

bool IsNamed(const TiXmlElement* element, const char* name) { return std::strcmp(element->Value(), name) == 0; }

// Widths and heights beyond this many tiles would make every placement test sweep huge areas.
constexpr uint8_t kMaxFootprint = 16;

// Free slots a pool must keep before cloning, so the last slot stays for the one-at-a-time allocations of play.
bool HasTwoFree(ObjectPool& pool) { return pool.CanTake(2); }

// Why an animation part's picture did not load, for the message that names its unit.
String DescribeAnimationFailure(FrameContext* frameContext, const TiXmlElement* animation) {
  const char* image = animation->Attribute("Image");
  String text = String("its picture \"") + ShownPath(image ? image : "") + String("\" ");
  // A numbered image names many pictures; only a plain name can be looked at again.
  if (image && !std::strchr(image, '%') && frameContext && frameContext->Pictures) {
    // An empty reason falls through to the general wording below, so the message is never left
    // without an ending.
    const String reason = frameContext->Pictures->DescribeFailure(String(image));
    if (!reason.IsEmpty()) return text + String("cannot be loaded: ") + reason;
  }
  return text + String("cannot be loaded");
}

// Sorted-name search over an Array of Strings in byte order.
bool SortedContains(const Array<String>& names, const char* name) {
  // Works only on a list in the order SortNames gives; in any other order a name that is present
  // can be missed. An empty list starts with high at -1 and answers false at once.
  int32_t low = 0, high = names.Count() - 1;
  while (low <= high) {
    const int32_t middle = (low + high) / 2;
    const int order = std::strcmp(names[middle].Text() ? names[middle].Text() : "", name);
    if (order == 0) return true;
    if (order < 0) {
      low = middle + 1;
    } else {
      high = middle - 1;
    }
  }
  return false;
}

// Uses the same byte order as SortedContains, null text counting as empty in both; change one and
// the other must follow. Duplicates are kept.
void SortNames(Array<String>& names) {
  std::sort(names.begin(), names.end(), [](const String& a, const String& b) {
    return std::strcmp(a.Text() ? a.Text() : "", b.Text() ? b.Text() : "") < 0;
  });
}

// While it lives, the objects made in the current pools take the definitions' ids.
class DefinitionIdScope {
 public:
  // Without current pools the scope does nothing, and the destructor then leaves everything alone
  // too.
  explicit DefinitionIdScope(ObjectIds& ids) : pools(CurrentObjectPools()) {
    if (!pools) return;
    kept = pools->ids;
    pools->ids = &ids;
  }
  // Scopes nest: LoadUnits holds one while GetAni, called below it, opens another. The inner one
  // puts back the definitions' ids and only the outer one puts back what was there before, so they
  // must end in reverse order.
  ~DefinitionIdScope() {
    if (pools) pools->ids = kept;
  }
  DefinitionIdScope(const DefinitionIdScope&) = delete;
  DefinitionIdScope& operator=(const DefinitionIdScope&) = delete;

 private:
  // Remembered rather than asked for again, so the ids go back to the very pools they were taken
  // from.
  ObjectPools* pools;
  ObjectIds* kept = nullptr;
};

}  // namespace

Definitions::Definitions(World& owner) : world(owner) {
  unitTypes.SetGrowBy(32);
  scratchElements.SetGrowBy(16);
}

Definitions::~Definitions() { Release(); }

// The order matters: unit types hold animation instances bound to definitions, and controllers
// hold plain pointers to them, so the definitions themselves are deleted last.
void Definitions::Release() {
  ReleaseUnitTypes();
  ReleaseParticleControllers();
  animations.DeleteAll();
}

// Compares byte for byte and answers the first type of that name; unnamed types are passed over,
// and a null or unknown name gives null.
Unit* Definitions::FindUnitDef(const char* name) const {
  if (!name) return nullptr;
  for (Unit* type : unitTypes) {
    if (type && type->Name.Text() && std::strcmp(type->Name.Text(), name) == 0) return type;
  }
  return nullptr;
}

// The first match wins. LoadEffects adds one controller per named animation before those the
// schema lists, so a listed controller that shares an animation's name is not the one found here.
int32_t Definitions::FindParticleController(const char* name) const {
  if (!name) return -1;
  for (int32_t i = 0; i < particleControllers.Count(); ++i) {
    const ParticleController* controller = particleControllers[i];
    if (controller && controller->Name.Text() && std::strcmp(controller->Name.Text(), name) == 0) return i;
  }
  return -1;
}

// Searches depth first: a child that is an animation is taken at once, otherwise its whole subtree
// is searched before the next sibling. The part itself is not a candidate, only what hangs below
// it.
Obj* Definitions::FindBarrelAnimation(const Obj* part) {
  if (!part) return nullptr;
  for (Obj* child : part->Children) {
    if (!child) continue;
    if (child->HasClassFlags(ClassFlag::Animation)) return child;
    if (Obj* found = FindBarrelAnimation(child)) return found;
  }
  if (part->HasClassFlags(ClassFlag::Barrel) && part->Children.Count() > 0 && part->Children[0] &&
      part->Children[0]->HasClassFlags(ClassFlag::Animation))
    return part->Children[0];
  return nullptr;
}

// Turns effect names into indices once, against what is loaded at this moment. The particle
// controllers must therefore come first, and a unit type is found only if it was added earlier:
// the unit being checked is not yet in unitTypes.
void Definitions::CheckUnitEffects(Unit* unit) {
  if (!unit || !unit->Element) return;
  for (int32_t kind = 0; kind < kEffectKindCount; ++kind) {
    const char* kindName = FlagNameTable[kFlagNamesEffectKinds + kind];
    const char* value = ObjBase::GetProperty(unit->Element, kindName);
    if (!value) continue;
    const int32_t controller = FindParticleController(value);
    // The upper limit guards the cast to a byte: controller 300 would be stored as 44 and play
    // another effect, and 255 would read as a unit type. Such a controller goes to the warning
    // below.
    if (controller >= 0 && controller <= kLastEffectController) {
      unit->EffectIndex[kind] = static_cast<uint8_t>(controller);
    } else if (controller < 0 && FindUnitDef(value)) {
      unit->EffectIndex[kind] = kEffectIsUnitType;
    } else {
      // The unit still loads; its index for this kind keeps the value it had.
      EngineLog("Warning Unit %s Effect %s %s not found in PCD.\n", unit->Name.Text() ? unit->Name.Text() : "",
                kindName, value);
    }
  }
}

// Needs the unit's Element and its finished part tree, because the picture bounds are taken from
// an animation among its children. The early returns near the end skip only the bounds: classes,
// attack mask and spheres are set by then.
void Definitions::LoadUnitClasses(Unit* unit, FrameContext* frameContext) {
  if (!unit || !unit->Element) return;
  TiXmlElement* element = unit->Element;
  // Classes: each name sets its bit in the first flag word that has it.
  if (TiXmlElement* classes = element->FirstChildElement("classes")) {
    for (TiXmlElement* entry = classes->FirstChildElement("class"); entry; entry = entry->NextSiblingElement("class")) {
      const char* name = entry->Attribute("Name");
      if (uint32_t bit = FlagMaskFromName(name, 1)) {
        unit->ClassFlags |= bit;
      } else if ((bit = FlagMaskFromName(name, 2)) != 0) {
        unit->ClassFlags2 |= bit;
      } else if ((bit = FlagMaskFromName(name, 3)) != 0) {
        unit->ClassFlags3 |= bit;
      }
    }
  }
  // A unit that names none of the four domains counts as a ground unit, so that attack masks made
  // of domains can match it.
  const uint32_t domains = ClassFlag::Ground | ClassFlag::Surface | ClassFlag::Airborne | ClassFlag::Sub;
  if ((unit->ClassFlags & domains) == 0) unit->ClassFlags |= ClassFlag::Ground;
  // Attack classes replace the default only when at least one is listed.
  if (TiXmlElement* attack = element->FirstChildElement("attack")) {
    if (attack->FirstChildElement("class")) {
      // Cleared before the names are gathered, so the listed classes replace the mask instead of
      // adding to it. Names are looked up in the first flag word only.
      unit->AttackMask = 0;
      for (TiXmlElement* entry = attack->FirstChildElement("class"); entry; entry = entry->NextSiblingElement("class"))
        unit->AttackMask |= FlagMaskFromName(entry->Attribute("Name"), 1);
    }
  }
  // Collision spheres.
  if (TiXmlElement* bounds = element->FirstChildElement("bounds")) {
    for (TiXmlElement* entry = bounds->FirstChildElement("sphere"); entry;
         entry = entry->NextSiblingElement("sphere")) {
      Vector2D pos(0, 0);
      float radius = 0;
      ObjBase::GetPointProperty(entry, "Pos", pos);
      ObjBase::GetFloatProperty(entry, "Radius", radius);
      if (frameContext && frameContext->ScaleOn) {
        frameContext->ScalePointRoundUp(pos);
        // Rounded up before the cast, so the cut to a whole number cannot shrink the sphere: a
        // radius of 7.2 is scaled as 8, not as 7.
        radius = static_cast<float>(frameContext->ScaleLength(static_cast<int32_t>(std::ceil(radius))));
      }
      Sphere sphere;
      sphere.radius = radius;
      sphere.x = pos.x;
      sphere.y = pos.y;
      unit->Spheres.Add(sphere);
    }
  }
  // Picture bounds: the idle picture's opaque box, 4 pixels wider on every side, around the centre.
  Obj* picture = unit->FindStateAnimation(StateIdle);
  // Infantry without an idle picture of its own may carry it deeper down, so each child's subtree
  // is searched until one yields an animation.
  if (!picture && unit->HasClassFlags(ClassFlag::Infantry)) {
    for (Obj* child : unit->Children) {
      if ((picture = FindBarrelAnimation(child)) != nullptr) break;
    }
  }
  if (!picture && unit->HasClassFlags(ClassFlag::Barrel) && unit->Children.Count() > 0 && unit->Children[0] &&
      unit->Children[0]->HasClassFlags(ClassFlag::Animation))
    picture = unit->Children[0];
  // The cast relies on an object with the Animation flag being an AniInst; CloneUnitDefinition
  // relies on the same rule.
  const AniInst* instance = static_cast<const AniInst*>(picture);
  const Bitmap* frame = instance && instance->Ani ? instance->Ani->GetFrame(instance->Frame) : nullptr;
  if (!frame) return;
  int left = 0, top = 0, right = 0, bottom = 0;
  frame->GetOpaqueBounds(left, top, right, bottom);
  // An empty box would turn into a small false one once widened by 4 pixels a side, so the bounds
  // are left as they were.
  if (left >= right || top >= bottom) return;
  const int halfWidth = frame->width / 2, halfHeight = frame->height / 2;
  // Moves the box from the picture's corner to its centre. In a frame 64 wide with opaque columns
  // from 10 to 50, the sides become 10 - 4 - 32 = -26 and 50 + 4 - 32 = 22.
  unit->Bounds[0] = float(left - 4 - halfWidth);
  unit->Bounds[1] = float(top - 4 - halfHeight);
  unit->Bounds[2] = float(right + 4 - halfWidth);
  unit->Bounds[3] = float(bottom + 4 - halfHeight);
}

// Builds the parts below an element and calls itself for each part's own children; the parent's
// own properties are the caller's business. On failure the parts already added stay with the
// parent, and LoadUnits removes the whole tree.
int32_t Definitions::LoadUnit(FrameContext* frameContext, TiXmlElement* element, Obj* parent) {
  if (!element || !parent) return E_INVALIDARG;
  for (TiXmlElement* child = element->FirstChildElement(); child; child = child->NextSiblingElement()) {
    if (IsNamed(child, "animation")) {
      AniInst* instance = new AniInst();
      if (!instance) return E_OUTOFMEMORY;
      Ani* definition = GetAni(frameContext, child);
      if (!definition) {
        delete instance;
        // Kept for LoadUnits, which puts the unit's name in front of it; without it the message
        // says only that the unit cannot be loaded.
        loadFailure = DescribeAnimationFailure(frameContext, child);
        return E_FAIL;
      }
      instance->Bind(definition);
      // Until the parent has taken the instance it belongs to this function, which must delete it
      // when the list cannot grow.
      if (!parent->Children.Add(instance)) {
        delete instance;
        return E_OUTOFMEMORY;
      }
      continue;
    }
    const bool unitPart = IsNamed(child, "unit") || IsNamed(child, "stat");
    const bool objectPart = IsNamed(child, "object") || IsNamed(child, "params");
    // Other tags are no parts; classes, attack and bounds, for example, are read later by
    // LoadUnitClasses.
    if (!unitPart && !objectPart) continue;
    Obj* part = unitPart ? static_cast<Obj*>(new Unit()) : new Obj();
    if (!part) return E_OUTOFMEMORY;
    if (IsNamed(child, "params")) part->ClassFlags2 |= ClassFlag2::Params;
    int32_t result = part->LoadXml(frameContext, child);
    part->Element = child;
    // The part joins its parent before the load result is looked at, so a part that failed to load
    // is removed together with the tree instead of being lost.
    if (!parent->Children.Add(part)) {
      delete part;
      return E_OUTOFMEMORY;
    }
    if (result < 0) return result;
    result = LoadUnit(frameContext, child, part);
    if (result < 0) return result;
  }
  return 0;
}

// Answers 0 when all elements are done, 1 after one type in single steps, and a negative code on
// failure. unitLoadIndex carries the position from call to call: the step that loads the last type
// still answers 1 and the next call answers 0. A failure leaves the index on the failed element,
// so a later call tries it again.
int32_t Definitions::LoadUnits(TiXmlNode* schemaDocument, FrameContext* frameContext, bool oneStep) {
  TiXmlElement* schema = schemaDocument ? schemaDocument->FirstChildElement("schema") : nullptr;
  if (!schema) return E_FAIL;
  ObjBase::GetChildElements(schema, scratchElements);
  const DefinitionIdScope definitionIds(ids);
  const int32_t count = scratchElements.Count();
  if (unitLoadIndex >= count) {
    scratchElements.Clear();
    return 0;
  }
  if (!oneStep && world.host) world.host->ShowUnitLoadProgress(0.1f);
  for (; unitLoadIndex < count; ++unitLoadIndex) {
    TiXmlElement* child = scratchElements[unitLoadIndex];
    // Not a unit type. Passing over it does not count as a step, so a single step goes on to the
    // next real type.
    if (ObjBase::GetProperty(child, "CacheType")) continue;
    Unit* unit = new Unit();
    if (!unit) {
      scratchElements.Clear();
      return E_OUTOFMEMORY;
    }
    // Emptied for each unit, so the message never carries a reason left by an earlier one.
    loadFailure = String();
    int32_t result = unit->LoadXml(frameContext, child);
    if (result >= 0) result = LoadUnit(frameContext, child, unit);
    if (result < 0) {
      const char* name = ObjBase::GetProperty(child, "Name");
      loadFailure = String("schema.xml: the unit \"") + String(name ? name : "") + String("\": ") +
                    (loadFailure.IsEmpty() ? String("it cannot be loaded") : loadFailure);
      EngineLog("FAILED to load %s\n", loadFailure.Text());
      // A failed type takes its parts with it, so a retry starts from clean pools.
      world.UnlinkObject(unit);
      scratchElements.Clear();
      return result;
    }
    // Set before the calls below, since CheckUnitEffects and LoadUnitClasses return at once
    // without it.
    unit->Element = child;
    unit->ClassFlags |= ClassFlag::Transform;
    // Equals the unit's place in unitTypes only because it is read just before the Add; nothing
    // may be added in between.
    unit->TypeIndex = unitTypes.Count();
    CapFootprint(unit);
    CheckUnitEffects(unit);
    LoadUnitClasses(unit, frameContext);
    if (!unitTypes.Add(unit)) {
      world.UnlinkObject(unit);
      scratchElements.Clear();
      return E_OUTOFMEMORY;
    }
    if (oneStep) {
      // The return skips the loop's own increment; without this line every step would load the
      // same type again.
      ++unitLoadIndex;
      scratchElements.Clear();
      return 1;
    }
    // Passed-over elements count as well: after the element at index 4 of 10 the bar shows 0.5.
    if (world.host) world.host->ShowUnitLoadProgress(float(unitLoadIndex + 1) / float(count));
  }
  scratchElements.Clear();
  return 0;
}

// Each side is held on its own, so 20 x 3 becomes 16 x 3. The log line comes before the change
// because it shows the size as given.
void Definitions::CapFootprint(Unit* unit) {
  if (unit->Width <= kMaxFootprint && unit->Height <= kMaxFootprint) return;
  EngineLog("Unit %s: a footprint of %d x %d tiles is held to %d x %d\n", unit->Name.Text() ? unit->Name.Text() : "",
            unit->Width, unit->Height, std::min(unit->Width, kMaxFootprint), std::min(unit->Height, kMaxFootprint));
  unit->Width = std::min(unit->Width, kMaxFootprint);
  unit->Height = std::min(unit->Height, kMaxFootprint);
}

// With a target, the definition is copied into that existing unit and the parent is not used;
// without one, a new object is made and added to the parent. The children are then cloned below
// it, always without a target. On failure the parts cloned so far stay attached, so the caller has
// a partly built tree to deal with.
int32_t Definitions::CloneUnitDefinition(Obj* parent, const Obj* definition, Unit* target) {
  if (!definition) return E_INVALIDARG;
  Obj* made = nullptr;
  if (definition->HasClassFlags(ClassFlag::Unit)) {
    const Unit& type = static_cast<const Unit&>(*definition);
    if (target) {
      target->CopyFrom(type);
      made = target;
    } else {
      // Asked before the object is made, so a refusal leaves the pool as it was.
      if (!HasTwoFree(CurrentObjectPools()->unit)) return E_OUTOFMEMORY;
      Unit* part = new Unit();
      if (!part) return E_OUTOFMEMORY;
      part->CopyFrom(type);
      made = part;
    }
  } else if (definition->HasClassFlags(ClassFlag::Animation)) {
    if (!HasTwoFree(CurrentObjectPools()->aniInst)) return E_OUTOFMEMORY;
    AniInst* part = new AniInst();
    if (!part) return E_OUTOFMEMORY;
    part->CopyFrom(static_cast<const AniInst&>(*definition));
    made = part;
  } else {
    if (!HasTwoFree(CurrentObjectPools()->obj)) return E_OUTOFMEMORY;
    Obj* part = new Obj();
    if (!part) return E_OUTOFMEMORY;
    part->Assign(*definition);
    made = part;
  }
  // The target already has its place in the world; only newly made objects need a parent, and one
  // that finds none is deleted again.
  if (made != target) {
    if (!parent || !parent->Children.Add(made)) {
      delete made;
      return E_OUTOFMEMORY;
    }
  }
  for (const Obj* child : definition->Children) {
    if (!child) continue;
    const int32_t result = CloneUnitDefinition(made, child, nullptr);
    if (result < 0) return result;
  }
  // New parts may play: the world's step looks at the unit's animations again.
  if (target) target->AnimationsAsleep = 0;
  return 0;
}

// Two names in the mission's lists act as switches: "Technologies" among the allowed names lets in
// every stat type, and "NoOrders" among the forbidden ones keeps out the types that have a
// UnitOrder other than 0.
void Definitions::BuildNameLists() {
  // Looked up before anything is appended, since the added names break the order the search
  // depends on until the sort at the end.
  if (SortedContains(missionAllowed, "Technologies")) {
    for (Unit* type : unitTypes) {
      if (type && type->HasClassFlags(ClassFlag::Stat)) missionAllowed.Add(type->Name);
    }
  }
  if (!SortedContains(missionNotAllowed, "NoOrders")) {
    for (Unit* type : unitTypes) {
      int32_t unitOrder = 0;
      if (type && type->Element && ObjBase::GetIntProperty(type->Element, "UnitOrder", unitOrder) == 0 &&
          unitOrder != 0)
        missionAllowed.Add(type->Name);
    }
  }
  // Restores the order that SortedContains needs after the names were appended at the end.
  SortNames(missionAllowed);
}

// Runs once until ReleaseUnitTypes resets the flag, so all unit types must be loaded first: one
// added later would be in no list. A type may stand in several lists, which hold plain pointers to
// the types in unitTypes.
void Definitions::BuildAiBaseLists() {
  if (aiListsBuilt) return;
  aiListsBuilt = 1;
  BuildNameLists();
  for (Unit* type : unitTypes) {
    if (!type || type->HasClassFlags(ClassFlag::Stat) || type->Name == "Base Stats" ||
        type->HasClass("AI_DontAutoBuild"))
      continue;
    const bool mega = type->HasClassFlags(ClassFlag::MegaUnit);
    const bool gun = type->HasClassFlags(ClassFlag::Gun);
    // A headquarters may also make power or store metal; it is kept out of both of those lists.
    const bool headquarters = type->HasClass("Headquarters");
    if (type->HasClassFlags(ClassFlag::Mobile) && gun && !mega && !type->HasClass("Transport") &&
        !type->HasClassFlags(ClassFlag::Repair))
      aiAttackTypes.Add(type);
    if (type->HasClassFlags(ClassFlag::Static) && gun && !mega && !type->HasClass("Recycler") &&
        !type->HasClass("MissileDefense"))
      aiDefenceTypes.Add(type);
    if (type->HasClass("Power Cell") && !headquarters) aiPowerTypes.Add(type);
    if (mega && (type->ClassFlags3 & ClassFlag3::NotPlayerControlled) == 0) aiMegaTypes.Add(type);
    if (type->MetalStorage > 0 && !headquarters) aiStorageTypes.Add(type);
    if (type->HasClass("AI_BuildOne") || type->HasClass("AI_BuildLimited")) aiLimitedTypes.Add(type);
  }
  // Ground power first, then by power made, largest first; the type index breaks ties so the order is fixed.
  std::sort(aiPowerTypes.begin(), aiPowerTypes.end(), [](const Unit* a, const Unit* b) {
    // With ground types of 50 and 100 and an airborne one of 200, the order is 100, 50, 200: the
    // domain decides before the power does.
    const bool aAir = a->HasClassFlags(ClassFlag::Airborne), bAir = b->HasClassFlags(ClassFlag::Airborne);
    if (aAir != bAir) return !aAir;
    if (a->PowerReserve != b->PowerReserve) return a->PowerReserve > b->PowerReserve;
    return a->TypeIndex < b->TypeIndex;
  });
}

// The computer players' lists point at the same types, so they are emptied together with
// unitTypes. Resetting the flag and the index lets the next load start at the first element and
// build the lists anew.
void Definitions::ReleaseUnitTypes() {
  for (Unit* type : unitTypes) world.UnlinkObject(type);
  unitTypes.Clear();
  aiAttackTypes.Clear();
  aiDefenceTypes.Clear();
  aiPowerTypes.Clear();
  aiMegaTypes.Clear();
  aiStorageTypes.Clear();
  aiLimitedTypes.Clear();
  aiListsBuilt = 0;
  unitLoadIndex = 0;
}

// Definitions are shared by schema element, not by name or picture: the same element gives the
// same definition again, while two elements showing one picture give two. The animations list owns
// the result; callers only borrow it.
Ani* Definitions::GetAni(FrameContext* frameContext, TiXmlElement* element) {
  if (!element) return nullptr;
  for (Ani* definition : animations) {
    if (definition && definition->Element == element) return definition;
  }
  const DefinitionIdScope definitionIds(ids);
  Ani* definition = new Ani();
  if (!definition) {
    EngineLog("FAILED: the Ani pool is full\n");
    return nullptr;
  }
  // A load draws from the definitions' own stream; in play the definition's random frames come from the
  // world's stream.
  FrameContext loadContext;
  // Works on a copy, so the caller's context keeps its own random stream.
  if (frameContext) loadContext = *frameContext;
  loadContext.Random = &loadRandom;
  // Frames a failed load got stay in the picture cache, which may share them with other definitions;
  // only the definition itself goes.
  if (definition->LoadXml(&loadContext, element) < 0) {
    delete definition;
    return nullptr;
  }
  definition->Random = &world.random;
  // The key by which later calls find this definition; without it each call would load the element
  // again.
  definition->Element = element;
  if (!animations.Add(definition)) {
    delete definition;
    return nullptr;
  }
  return definition;
}

// Searches the effect animations only, not those loaded for unit parts. The first match wins, and
// -1 means none.
int32_t Definitions::FindAnimation(const char* name) const {
  if (!name) return -1;
  for (int32_t i = 0; i < effectAnimations.Count(); ++i) {
    const Ani* animation = effectAnimations[i];
    if (animation && std::strcmp(TextOf(animation->Name), name) == 0) return i;
  }
  return -1;
}

// The controller borrows the animation and does not own it. An unknown name gives E_FAIL, which
// LoadParticleControllers remembers as a lasting fault of the schema, whereas a list that cannot
// grow may be tried again.
int32_t Definitions::AddControllerAnimation(ParticleController* controller, const char* name) {
  if (!controller) return E_POINTER;
  const int32_t index = FindAnimation(name);
  if (index < 0) {
    EngineLog("ERROR: Animation %s not found for particle controller %s\n", name ? name : "", TextOf(controller->Name));
    return E_FAIL;
  }
  if (!controller->Animations.Add(effectAnimations[index])) return E_OUTOFMEMORY;
  return S_OK;
}

// Answers null for an index of 0 or 255 and for one past the controllers now loaded. Of a
// controller with several animations only the first is given.
Ani* Definitions::GetEffectAnimation(const Unit* object, int32_t kind) const {
  if (!object || kind < 0 || kind >= kEffectKindCount) return nullptr;
  const uint8_t index = object->EffectIndex[kind];
  if (index == 0 || index == kEffectIsUnitType || index >= particleControllers.Count()) return nullptr;
  const ParticleController* controller = particleControllers[index];
  if (!controller || controller->Animations.Count() == 0) return nullptr;
  return controller->Animations[0];
}

// Controllers are deleted, but the two animation lists are only emptied, because their entries
// belong to the definitions' animations. Clearing the remembered failure allows a new attempt.
void Definitions::ReleaseParticleControllers() {
  for (ParticleController* controller : particleControllers) delete controller;
  particleControllers.Clear();
  effectAnimations.Clear();
  weldAnimations.Clear();
  effectLoadIndex = 0;
  effectsLoaded = 0;
  effectLoadFailure = 0;
}

// S_OK means all is loaded, S_FALSE that a single step was made and more remain, so the caller
// must repeat until it gets something else.
int32_t Definitions::LoadParticleControllers(TiXmlNode* schema, FrameContext* frameContext, bool oneStep,
                                             EffectLoadListener* listener) {
  if (effectsLoaded) return S_OK;
  // The schema does not change while the program runs: a fault in it is logged once and stands, so idle frames
  // do not repeat it. Running out of memory may pass with other pools, so that is tried again.
  if (effectLoadFailure == E_FAIL) return E_FAIL;
  const int32_t result = LoadEffects(schema, frameContext, oneStep, listener);
  if (result == E_FAIL) effectLoadFailure = E_FAIL;
  return result;
}

// First loads the animations, one a call in single steps, then makes all controllers in one last
// call. The controllers look up animations by name, so none can be made before the last animation
// is in.
int32_t Definitions::LoadEffects(TiXmlNode* schema, FrameContext* frameContext, bool oneStep,
                                 EffectLoadListener* listener) {
  particleControllers.SetGrowBy(32);
  effectAnimations.SetGrowBy(32);
  if (!oneStep && listener) listener->ShowEffectLoadProgress(0.0f);
  TiXmlElement* animationList = schema ? ObjBase::FindChild(schema, "animations") : nullptr;
  if (!animationList) {
    EngineLog("ERROR: the schema has no animations\n");
    return E_FAIL;
  }
  Array<TiXmlElement*> children;
  // Gathered anew on each call; effectLoadIndex stays meaningful because the schema's order does
  // not change between calls.
  ObjBase::GetChildElements(animationList, children);
  weldAnimations.SetGrowBy(8);
  while (effectLoadIndex < children.Count()) {
    TiXmlElement* element = children[effectLoadIndex];
    Ani* animation = GetAni(frameContext, element);
    if (!animation) {
      const char* name = element->Attribute("Name");
      EngineLog("Failed loading animation %s loaderstatus %d\n", ShownPath(name).Text(), E_FAIL);
      return E_FAIL;
    }
    // Effects draw their random start frames from the pictures' stream, never the world's.
    animation->Random = &SharedRandom();
    // If the list cannot grow the index has not moved, and the next attempt gets this same
    // definition back from GetAni instead of loading it twice.
    if (!effectAnimations.Add(animation)) return E_OUTOFMEMORY;
    const char* name = TextOf(animation->Name);
    // Matches the word anywhere in the name, with exactly this spelling.
    if (std::strstr(name, "Weld")) weldAnimations.Add(animation);
    if (listener) listener->OnEffectAnimationLoaded(*animation);
    // Moved on before the single-step return, so the next call takes the next element. The step
    // for the last animation still answers S_FALSE, and the controllers follow in the call after
    // it.
    ++effectLoadIndex;
    if (oneStep) return S_FALSE;
    if (listener) listener->ShowEffectLoadProgress(float(effectLoadIndex - 1) / float(children.Count()));
  }

  // Every named animation is an effect of its own name: one particle within 3 pixels of the origin.
  for (Ani* animation : effectAnimations) {
    if (animation->Name.IsEmpty()) continue;
    ParticleController* controller = new (std::nothrow) ParticleController();
    if (!controller) return E_OUTOFMEMORY;
    controller->Name = animation->Name;
    controller->AnimationName = animation->Name;
    controller->PosMin = {-3, -3, -3};
    controller->PosMax = {3, 3, 3};
    if (!particleControllers.Add(controller)) {
      delete controller;
      return E_OUTOFMEMORY;
    }
    const int32_t added = AddControllerAnimation(controller, TextOf(animation->Name));
    if (Failed(added)) return added;
  }

  TiXmlElement* controllerList = ObjBase::FindChild(schema, "particlecontrollers");
  if (!controllerList) {
    EngineLog("ERROR: the schema has no particlecontrollers\n");
    return E_FAIL;
  }
  for (TiXmlElement* element = controllerList->FirstChildElement(); element; element = element->NextSiblingElement()) {
    ParticleController* controller = new (std::nothrow) ParticleController();
    if (!controller) return E_OUTOFMEMORY;
    // Added before it is loaded, so from here on the list owns it and a failure below needs no
    // delete.
    if (!particleControllers.Add(controller)) {
      delete controller;
      return E_OUTOFMEMORY;
    }
    const int32_t loaded = controller->LoadXml(frameContext, element);
    if (Failed(loaded)) {
      const char* name = element->Attribute("Name");
      EngineLog("Failed loading particle controller data %s\n", ShownPath(name).Text());
      return loaded;
    }
    int32_t added = S_OK;
    // A controller names its one animation itself or lists several as children; the children are
    // read only when it names none. The first name not found ends the load.
    if (controller->AnimationName.IsEmpty()) {
      for (TiXmlElement* child = element->FirstChildElement("animation"); child && Succeeded(added);
           child = child->NextSiblingElement("animation")) {
        const char* name = child->Attribute("Name");
        added = AddControllerAnimation(controller, name ? name : "");
      }
    } else {
      added = AddControllerAnimation(controller, TextOf(controller->AnimationName));
    }
    if (Failed(added)) return added;
    if (listener) listener->OnParticleControllerLoaded(*controller);
  }

  // Speeds are lengths and spreads points of the display; spreads measured in the source's size stay factors.
  if (frameContext && frameContext->ScaleOn) {
    // Comes after both groups of controllers are complete and just before effectsLoaded is set, so
    // a finished load scales each value once; a second pass would scale the scaled values.
    for (ParticleController* controller : particleControllers) {
      // The cast drops the fraction before scaling, so a speed of 2.9 is scaled as 2.
      controller->SpeedMin = static_cast<float>(frameContext->ScaleLength(static_cast<int32_t>(controller->SpeedMin)));
      controller->SpeedMax = static_cast<float>(frameContext->ScaleLength(static_cast<int32_t>(controller->SpeedMax)));
      if (controller->PosBasedOnUnitSize || controller->PosBasedOnUnitRange) continue;
      for (ControllerPoint* point : {&controller->PosMin, &controller->PosMax}) {
        // Only x and y are scaled; z keeps its value, such as the -3 to 3 of the controllers made
        // from animations.
        Vector2D scaled(point->x, point->y);
        frameContext->ScalePoint(scaled);
        point->x = scaled.x;
        point->y = scaled.y;
      }
    }
  }
  effectsLoaded = 1;
  return S_OK;
}

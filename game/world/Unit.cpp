// Unit: construction in the "Unit" pool with its defaults, the type number, loading from the schema, copying
// from a definition, the saved unit record and the class-list test.
#include "game/world/Unit.h"

#include <tinyxml.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <initializer_list>
#include <utility>

#include "engine/core/EngineLog.h"
#include "engine/core/Random.h"
#include "engine/files/Archive.h"
#include "game/world/FrameContext.h"
#include "game/world/ObjectPools.h"
#include "game/world/Player.h"
#include "game/world/TileMaths.h"

namespace {

constexpr uint8_t kUnitVersion = 3;

// A schema size times the low-resolution factor, rounded up, when scaling is on.
float ScaledUp(const FrameContext* frameContext, float value, float factor) {
  if (!frameContext || !frameContext->ScaleOn) return value;
  return static_cast<float>(std::ceil(double(value) * double(factor)));
}

// The readers of the attribute table: each leaves its field alone when the attribute is missing or malformed
// and answers whether it read one.
bool ReadByte(TiXmlElement* element, const char* name, uint8_t& field) {
  return ObjBase::GetByteProperty(element, name, field) == 0;
}

bool ReadInt16(TiXmlElement* element, const char* name, int16_t& field) {
  int32_t value = 0;
  if (ObjBase::GetIntProperty(element, name, value) != 0) return false;
  field = static_cast<int16_t>(static_cast<uint16_t>(static_cast<uint32_t>(value) & 0xFFFFu));
  return true;
}

bool ReadFloat(TiXmlElement* element, const char* name, float& field) {
  return ObjBase::GetFloatProperty(element, name, field) == 0;
}

bool ReadScaled(const FrameContext* frameContext, TiXmlElement* element, const char* name, float& field) {
  float value = field;
  if (ObjBase::GetFloatProperty(element, name, value) != 0) return false;
  field = ScaledUp(frameContext, value, frameContext ? frameContext->ScaleX : 1.0f);
  return true;
}

// Distances beyond the largest map's diagonal reach nothing more, yet the passes that walk them pay for their whole
// length (a sight circle is laid row by row): each is held to that diagonal. A type's first load says so in the
// log; a state's params, read again at each change of state, are held quietly.
void HoldDistancesToMap(Unit& unit, const FrameContext* frameContext, bool report) {
  const int32_t tile = frameContext ? std::max(frameContext->TileWidth, frameContext->TileHeight) : 0;
  const float longest = std::ceil(float(kLargestMapSide) * 1.4142136f) * float(tile > 0 ? tile : 48);
  const struct {
    const char* name;
    float* distance;
  } distances[] = {
      {"ViewRad", &unit.ViewRad},     {"RadarRad", &unit.RadarRad},         {"DisruptorRad", &unit.DisruptorRad},
      {"ShieldRad", &unit.ShieldRad}, {"CollisionRad", &unit.CollisionRad}, {"TurnRadius", &unit.TurnRadius},
      {"Range", &unit.Range},         {"MinRange", &unit.MinRange},         {"ScavengeRange", &unit.ScavengeRange}};
  for (const auto& entry : distances) {
    const float distance = *entry.distance;
    if (distance <= longest) continue;
    // A distance that is no number reaches nothing.
    const float held = distance == distance ? longest : 0.0f;
    if (report)
      EngineLog("Unit %s: %s %g is beyond the largest map and is held to %g\n",
                unit.Name.Text() ? unit.Name.Text() : "", entry.name, double(distance), double(held));
    *entry.distance = held;
  }
}

// A point is taken only when both numbers parse.
bool ReadScaledPoint(const FrameContext* frameContext, TiXmlElement* element, const char* name, Vector2D& field) {
  Vector2D value = field;
  if (ObjBase::GetPointProperty(element, name, value) != 0) return false;
  if (frameContext) frameContext->ScalePointRoundUp(value);
  field = value;
  return true;
}

// Transfers the id of a referenced object: its ObjectId when saving, the stored id into saved when loading.
int32_t TransferReference(Archive& archive, const Obj* object, uint32_t& saved) {
  uint32_t id = object ? object->ObjectId : 0;
  const int32_t result = archive.TransferUInt32(id);
  if (result >= 0 && archive.IsLoading() && !archive.IsCounting()) saved = id;
  return result;
}

// Moves each field in turn: 0, or the first failed transfer's result, after which nothing more moves.
int32_t TransferFloats(Archive& archive, std::initializer_list<float*> fields) {
  for (float* field : fields) {
    const int32_t result = archive.TransferFloat(*field);
    if (result < 0) return result;
  }
  return 0;
}

int32_t TransferBytes(Archive& archive, std::initializer_list<uint8_t*> fields) {
  for (uint8_t* field : fields) {
    const int32_t result = archive.TransferByte(*field);
    if (result < 0) return result;
  }
  return 0;
}

// A loaded count is believed only when the bytes left could hold that many elements of at least minimumSize
// bytes, so a damaged record asks for no huge allocation: 0, or E_ARCHIVE_END with a log line.
int32_t CheckStoredCount(const Archive& archive, int32_t count, int32_t minimumSize, const char* what) {
  if (count >= 0 && size_t(count) <= archive.Remaining() / size_t(minimumSize)) return 0;
  EngineLog("Unit record: %d saved %s do not fit the %zu bytes left\n", count, what, archive.Remaining());
  return E_ARCHIVE_END;
}

// The Stat fields that start at 0 so that a stat part adds only what it names.
void ZeroStatFields(Unit& unit) {
  unit.ViewRad = 0;
  unit.Attack = 0;
  unit.LaserOn = 0;
  unit.FireTimer = 0;
  unit.LastHitTime = 0;
  unit.LastAlarmTime = 0;
  unit.ScavengeTime = 0;
  unit.ScavengeAmount = 0;
  unit.OreCarried = 0;
  unit.ScavengeLimit = 0;
  unit.ScavengeRange = 0;
  unit.RotVel = 0;
  unit.RetryCount = 0;
}

}  // namespace

Unit::Unit() : UnitId(TakeUnitId()) {
  ClassFlags |= ClassFlag::Unit;
  Orders.SetGrowBy(16);
}

Unit::~Unit() = default;

void* Unit::operator new(size_t size) noexcept {
  ObjectPools* pools = CurrentObjectPools();
  return pools ? pools->unit.Alloc(size) : nullptr;
}

void Unit::operator delete(void* object) noexcept { FreeObjectSlot(&ObjectPools::unit, "Unit", object); }

int32_t Unit::GetTypeId() const { return 220 + 24 * Orders.Count() + 4 * BuildQueue.Count(); }

int32_t Unit::LoadXml(FrameContext* frameContext, TiXmlElement* element) {
  const int32_t result = Obj::LoadXml(frameContext, element);
  if (result < 0) return result;
  const bool stat = HasClassFlags(ClassFlag::Stat);
  if (stat) ZeroStatFields(*this);
  const FrameContext* fc = frameContext;
  const float scaleX = fc ? fc->ScaleX : 1.0f;

  ReadByte(element, "Id", Id);
  ReadInt16(element, "Debris", Debris);
  ReadScaled(fc, element, "CollisionRad", CollisionRad);
  ReadFloat(element, "PowerUsage", PowerUsage);
  ReadFloat(element, "PowerStorage", PowerStorage);
  ReadFloat(element, "MetalStorage", MetalStorage);
  ReadFloat(element, "Cost", Cost);
  ReadByte(element, "Width", Width);
  ReadByte(element, "Height", Height);
  ReadByte(element, "Occupy", Occupy);
  ReadScaled(fc, element, "ViewRad", ViewRad);
  ReadScaled(fc, element, "RadarRad", RadarRad);
  ReadScaled(fc, element, "DisruptorRad", DisruptorRad);
  ReadByte(element, "BufferSize", BufferSize);
  BufferSizeAI = static_cast<uint8_t>(BufferSize + 1);
  ReadByte(element, "BufferSizeAI", BufferSizeAI);
  ReadFloat(element, "BuildTime", BuildTime);
  ReadInt16(element, "ScavengeAmount", ScavengeAmount);
  if (ReadInt16(element, "ScorchSize", ScorchSize))
    ScorchSize = static_cast<int16_t>(ScaledUp(fc, float(ScorchSize), scaleX));
  ReadByte(element, "Traversable", Traversable);
  ReadByte(element, "Level", Level);
  ReadByte(element, "Shootable", Shootable);
  ReadByte(element, "Influence", Influence);
  ReadByte(element, "CutCorner", CutCorner);
  if (CollisionRad == 0) {
    const float tileWidth = float(fc ? fc->TileWidth : 48);
    CollisionRad = Width == 0 ? tileWidth * 0.5f : float((Width + Height) / 2) * tileWidth * 0.5f;
  }
  if (ReadFloat(element, "MaxHealth", MaxHealth)) {
    Health = BuildTime == 0 ? MaxHealth : 0;
    ClassFlags |= ClassFlag::Attackable;
  }
  ReadFloat(element, "RegenRate", RegenRate);
  ReadFloat(element, "Health", Health);
  ReadFloat(element, "Armor", Armor);
  ReadScaled(fc, element, "ShieldRad", ShieldRad);
  if (ReadScaled(fc, element, "Speed", Speed)) {
    ClassFlags |= ClassFlag::Mobile;
  } else {
    ClassFlags |= ClassFlag::Static;
  }
  ReadScaledPoint(fc, element, "Velocity", Velocity);
  ReadFloat(element, "RotVel", RotVel);
  ReadScaled(fc, element, "TurnRadius", TurnRadius);
  if (ReadFloat(element, "Variance", Variance)) ClassFlags |= ClassFlag::Ammo;
  ReadScaled(fc, element, "Range", Range);
  ReadScaled(fc, element, "Recoil", Recoil);
  ReadScaled(fc, element, "MinRange", MinRange);
  ReadScaled(fc, element, "AmmoSpeed", AmmoSpeed);
  if (ReadFloat(element, "RepeatRate", RepeatRate)) ClassFlags |= ClassFlag::Gun;
  ReadScaledPoint(fc, element, "MuzzleCorrection", MuzzleCorrection);
  ReadFloat(element, "Attack", Attack);
  ReadFloat(element, "LaserOn", LaserOn);
  float beamWidth = 0;
  if (GetFloatProperty(element, "LaserBeamWidth", beamWidth) == 0 && !(beamWidth >= 1.0f))
    EngineLog("WARNING: unit %s has LaserBeamWidth %g; a beam narrower than 1 counts as 1\n", Name.Text(),
              static_cast<double>(beamWidth));
  ReadFloat(element, "CoolingPerSecond", CoolingPerSecond);
  ReadFloat(element, "PowerReserve", PowerReserve);
  ReadByte(element, "TechPoints", TechPoints);
  ReadScaledPoint(fc, element, "BuildOffset", BuildOffset);
  ReadScaledPoint(fc, element, "BuildRally", BuildRally);
  if (stat) ClassFlags &= ~(ClassFlag::Attackable | ClassFlag::Gun);
  // A type's first load has no element yet; its instances and their params parts have one.
  HoldDistancesToMap(*this, fc, Element == nullptr);
  return 0;
}

Unit* Unit::CopyFrom(const Unit& d) {
  if (this == &d) return this;
  // Obj part: the name and placement, not the parts or the saved identity.
  Assign(d);
  Spheres.Clear();
  Spheres.SetGrowBy(d.Spheres.GrowBy());
  for (const Sphere& sphere : d.Spheres) Spheres.Add(sphere);
  BuildQueue.Clear();
  BuildQueue.SetGrowBy(d.BuildQueue.GrowBy());
  for (const String& name : d.BuildQueue) BuildQueue.Add(name);
  AttackMask = d.AttackMask;
  Target = d.Target;
  ReturnPoint = d.ReturnPoint;
  State = d.State;
  Owner = d.Owner;
  StateTimer = d.StateTimer;
  CollisionRad = d.CollisionRad;
  PowerUsage = d.PowerUsage;
  PowerStorage = d.PowerStorage;
  MetalStorage = d.MetalStorage;
  Cost = d.Cost;
  ViewRad = d.ViewRad;
  RadarRad = d.RadarRad;
  DisruptorRad = d.DisruptorRad;
  SearchTimer = d.SearchTimer;
  RetargetTimer = d.RetargetTimer;
  DisabledTime = d.DisabledTime;
  Stance = d.Stance;
  DamageDealt = d.DamageDealt;
  ClassFlags3 = d.ClassFlags3;
  Debris = d.Debris;
  Kills = d.Kills;
  TilesMoved = d.TilesMoved;
  ScorchSize = d.ScorchSize;
  TechPoints = d.TechPoints;
  BufferSizeAI = d.BufferSizeAI;
  std::memcpy(SoundIds, d.SoundIds, sizeof SoundIds);
  BufferSize = d.BufferSize;
  RetryCount = d.RetryCount;
  Width = d.Width;
  Height = d.Height;
  Occupy = d.Occupy;
  PathState = d.PathState;
  TileX = d.TileX;
  TileY = d.TileY;
  TypeIndex = d.TypeIndex;
  Level = d.Level;
  Id = d.Id;
  std::memcpy(EffectIndex, d.EffectIndex, sizeof EffectIndex);
  Traversable = d.Traversable;
  Shootable = d.Shootable;
  Influence = d.Influence;
  CutCorner = d.CutCorner;
  ScavengeAmount = d.ScavengeAmount;
  ScavengeLimit = d.ScavengeLimit;
  OreCarried = d.OreCarried;
  ScavengeTime = d.ScavengeTime;
  ScavengeRange = d.ScavengeRange;
  Health = d.Health;
  MaxHealth = d.MaxHealth;
  RegenRate = d.RegenRate;
  Armor = d.Armor;
  ShieldRad = d.ShieldRad;
  Conversion = d.Conversion;
  Velocity = d.Velocity;
  LastTrackPos = d.LastTrackPos;
  LegStart = d.LegStart;
  std::memcpy(Bounds, d.Bounds, sizeof Bounds);
  MuzzleCorrection = d.MuzzleCorrection;
  AimPoint = d.AimPoint;
  Speed = d.Speed;
  SpeedLimit = d.SpeedLimit;
  RotVel = d.RotVel;
  Altitude = d.Altitude;
  TurnRadius = d.TurnRadius;
  Variance = d.Variance;
  FlightTime = d.FlightTime;
  Range = d.Range;
  Recoil = d.Recoil;
  MinRange = d.MinRange;
  AmmoSpeed = d.AmmoSpeed;
  RepeatRate = d.RepeatRate;
  Attack = d.Attack;
  FireTimer = d.FireTimer;
  LastHitTime = d.LastHitTime;
  LaserOn = d.LaserOn;
  CoolingPerSecond = d.CoolingPerSecond;
  PowerReserve = d.PowerReserve;
  BuildOffset = d.BuildOffset;
  BuildRally = d.BuildRally;
  ProductionTime = d.ProductionTime;
  ProducedType = d.ProducedType;
  BuildTime = d.BuildTime;
  AiTargetScore = d.AiTargetScore;
  return this;
}

bool Unit::HasClass(const char* name, TiXmlElement** found) const {
  if (found) *found = nullptr;
  if (!name || !Element) return false;
  TiXmlElement* classes = Element->FirstChildElement("classes");
  if (!classes) return false;
  for (TiXmlElement* entry = classes->FirstChildElement("class"); entry; entry = entry->NextSiblingElement("class")) {
    const char* entryName = entry->Attribute("Name");
    if (entryName && std::strcmp(entryName, name) == 0) {
      if (found) *found = entry;
      return true;
    }
  }
  return false;
}

int32_t Unit::Serialize(Archive& archive) {
  const size_t before = archive.Done();
  const bool loading = archive.IsLoading() && !archive.IsCounting();
  uint8_t version = kUnitVersion;
  int32_t result = archive.TransferByte(version);
  if (result < 0) return result;
  if (version > kUnitVersion) return -1;
  // The Obj part carries its own version, the identity, the link and the parts.
  if ((result = Obj::Serialize(archive)) < 0) return result;

  // Orders: a count, then 24-byte records with the target as its ObjectId. A loaded list replaces the queue only
  // once all of it is read, so a short record leaves the queue as it was.
  int32_t orderCount = Orders.Count();
  if ((result = archive.TransferInt32(orderCount)) < 0) return result;
  if (loading) {
    if ((result = CheckStoredCount(archive, orderCount, kOrderRecordBytes, "orders")) < 0) return result;
    Array<Order> orders;
    Array<uint32_t> orderTargets;
    orders.SetGrowBy(16);
    for (int32_t i = 0; i < orderCount; ++i) {
      Order order;
      uint32_t targetId = 0;
      if (!TransferOrder(archive, order, targetId)) return E_ARCHIVE_END;
      // A kind past the named ones would be carried out as nothing the game knows.
      if (order.Kind >= kOrderKindCount) {
        EngineLog("Unit %u: a saved order of kind %u is refused\n", UnitId, static_cast<unsigned>(order.Kind));
        continue;
      }
      if (!orders.Add(order) || !orderTargets.Add(targetId)) return E_OUTOFMEMORY;
    }
    Orders = std::move(orders);
    SavedOrderTargets = std::move(orderTargets);
  } else {
    for (Order& order : Orders) {
      uint32_t targetId = order.Target.LiveId();
      if (!TransferOrder(archive, order, targetId)) return E_ARCHIVE_END;
    }
  }

  if ((result = TransferReference(archive, Target.Get(), SavedTarget)) < 0) return result;
  if ((result = TransferFloats(archive, {&ReturnPoint.x, &ReturnPoint.y})) < 0) return result;
  if ((result = TransferReference(archive, HitRollTarget.Get(), SavedHitRollTarget)) < 0) return result;
  if ((result = archive.TransferUInt32(AttackMask)) < 0) return result;
  if ((result = archive.TransferInt32(State)) < 0) return result;
  uint32_t ownerNumber = Owner ? static_cast<uint32_t>(Owner->Number) : 0;
  if ((result = archive.TransferUInt32(ownerNumber)) < 0) return result;
  if (loading) SavedOwner = ownerNumber;
  if ((result = archive.TransferFloat(StateTimer)) < 0) return result;
  if ((result = archive.TransferInt16(Debris)) < 0) return result;
  if ((result = TransferFloats(archive, {&CollisionRad, &PowerUsage, &PowerStorage, &MetalStorage, &Cost})) < 0)
    return result;
  if ((result = TransferBytes(archive, {&Width, &Height, &Occupy})) < 0) return result;
  if ((result = TransferFloats(archive, {&ViewRad, &RadarRad, &DisruptorRad})) < 0) return result;
  if ((result = archive.TransferInt16(Kills)) < 0) return result;
  if ((result = archive.TransferUInt32(DamageDealt)) < 0) return result;
  if ((result = TransferFloats(archive, {&SearchTimer, &DisabledTime})) < 0) return result;
  if ((result = archive.TransferInt32(Stance)) < 0) return result;
  if ((result = archive.TransferInt16(TilesMoved)) < 0) return result;
  if ((result = TransferBytes(archive, {&Level, &Traversable, &Shootable, &Influence, &CutCorner})) < 0) return result;
  if ((result = TransferFloats(
           archive, {&Health, &MaxHealth, &RegenRate, &Armor, &ShieldRad, &Speed, &SpeedLimit, &Velocity.x, &Velocity.y,
                     &RotVel, &LastTrackPos.x, &LastTrackPos.y, &LegStart.x, &LegStart.y})) < 0)
    return result;
  if ((result = archive.TransferByte(RetryCount)) < 0) return result;
  if ((result = TransferFloats(archive,
                               {&Altitude, &Variance, &FlightTime, &Range, &MinRange, &AmmoSpeed, &RepeatRate})) < 0)
    return result;
  if (version >= 3) {
    // Three reals after LaserOn and Reserved are read by nothing; a save writes them as 0.
    float unused[3] = {};
    if ((result = TransferFloats(archive, {&LaserOn, &Reserved, &unused[0], &unused[1], &unused[2]})) < 0)
      return result;
  }
  if ((result = TransferFloats(archive, {&Attack, &FireTimer, &LastHitTime, &RetargetTimer})) < 0) return result;
  uint32_t flags3 = ClassFlags3;
  if ((result = archive.TransferUInt32(flags3)) < 0) return result;
  if (loading && version >= 2) ClassFlags3 = flags3;
  if ((result = archive.TransferFloat(Conversion)) < 0) return result;
  uint32_t unitId = UnitId;
  if ((result = archive.TransferUInt32(unitId)) < 0) return result;
  if (loading) {
    UnitId = unitId;
    // Units made after the load must not take an id a loaded unit already has.
    ObjectIds& ids = CurrentObjectIds();
    if (unitId >= ids.nextUnitId) ids.nextUnitId = unitId + 1;
  }
  uint32_t reserved = 0;
  if ((result = archive.TransferUInt32(reserved)) < 0) return result;
  if ((result = archive.TransferFloat(ScavengeTime)) < 0) return result;
  if ((result = archive.TransferInt16(ScavengeAmount)) < 0) return result;
  if ((result = archive.TransferInt32(OreCarried)) < 0) return result;
  if ((result = archive.TransferInt16(ScavengeLimit)) < 0) return result;
  if ((result = TransferFloats(archive, {&ScavengeRange, &CoolingPerSecond, &PowerReserve, &BuildOffset.x,
                                         &BuildOffset.y, &BuildRally.x, &BuildRally.y, &ProductionTime, &BuildTime})) <
      0)
    return result;
  // The type being produced is found again from the first queue entry when the game loads.
  uint32_t producedType = 0;
  if ((result = archive.TransferUInt32(producedType)) < 0) return result;

  // Queue names: a count, then each name up to its 0 byte; like the orders, a loaded queue replaces the old one
  // only once all of it is read.
  int32_t nameCount = BuildQueue.Count();
  if ((result = archive.TransferInt32(nameCount)) < 0) return result;
  if (loading) {
    if ((result = CheckStoredCount(archive, nameCount, 1, "queued names")) < 0) return result;
    Array<String> names;
    for (int32_t i = 0; i < nameCount; ++i) {
      String name;
      if ((result = archive.TransferString(name)) < 0) return result;
      if (!names.Add(name)) return E_OUTOFMEMORY;
    }
    BuildQueue = std::move(names);
  } else {
    for (String& name : BuildQueue) {
      if ((result = archive.TransferString(name)) < 0) return result;
    }
  }
  if ((result = TransferBytes(archive, {&BufferSize, &BufferSizeAI, &PathState, &TileX, &TileY})) < 0) return result;
  return static_cast<int32_t>(archive.Done() - before);
}

bool Unit::CanAttack(const Unit* other) const {
  if (!other) return false;
  if (HasClassFlags2(ClassFlag2::ShootsTorpedo) &&
      other->HasClassFlags(ClassFlag::Mobile | ClassFlag::Ground | ClassFlag::Surface) &&
      !other->HasClassFlags(ClassFlag::Infantry))
    return false;
  return (AttackMask & other->ClassFlags) != 0;
}

int32_t Unit::TestProjectileHit(Unit* victim, RandomStream& random) {
  if (!victim) return 1;
  if (Target.Id() != 0 && Target.Get() != victim && victim->HasClassFlags2(ClassFlag2::BulletsTravelOver)) return 1;
  const float reach = victim->CollisionRad + CollisionRad;
  // Touching is a hit.
  if (reach * reach < Pos.DistanceSquared(victim->Pos)) return 1;
  if (victim->Shootable < 100) {
    // One roll per projectile and victim: a miss stays a miss.
    if (HitRollTarget.Get() == victim) return 1;
    HitRollTarget = victim;
    const int32_t roll = random.Rand() % 100;
    if (victim->Shootable < roll) return 1;
  }
  if (victim->Spheres.Count() == 0) return 0;
  for (const Sphere& sphere : victim->Spheres) {
    const float sphereReach = sphere.radius + CollisionRad;
    if (sphereReach * sphereReach >= Pos.DistanceSquared(Vector2D(sphere.x, sphere.y))) return 0;
  }
  return 1;
}

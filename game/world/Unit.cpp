// Unit: construction in the "Unit" pool with its defaults, the type number, loading from the schema, copying
// from a definition, the saved unit record and the class-list test.
#include "game/world/Unit.h"

#include <tinyxml.h>

#include <cmath>
#include <cstring>

#include "engine/core/EngineLog.h"
#include "engine/files/Archive.h"
#include "game/world/FrameContext.h"
#include "game/world/ObjectPools.h"
#include "game/world/Player.h"

namespace {

constexpr uint8_t kUnitVersion = 3;
constexpr uint8_t kUnitObjVersion = 1;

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
  ReadFloat(element, "CoolingPerSecond", CoolingPerSecond);
  ReadFloat(element, "PowerReserve", PowerReserve);
  ReadByte(element, "TechPoints", TechPoints);
  ReadScaledPoint(fc, element, "BuildOffset", BuildOffset);
  ReadScaledPoint(fc, element, "BuildRally", BuildRally);
  if (stat) ClassFlags &= ~(ClassFlag::Attackable | ClassFlag::Gun);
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
  // The Obj part (items 2-11), whose own record carries its version, identity, link and parts.
  uint8_t objVersion = kUnitObjVersion;
  result = archive.TransferByte(objVersion);
  if (result < 0) return result;
  if (objVersion != kUnitObjVersion) return -1;
  if (!loading) SavedAddress = ObjectId;
  uint32_t linkId = Link.LiveId();
  uint8_t drawLayer = DrawLayer;
  archive.TransferUInt32(SavedAddress);
  archive.TransferUInt32(ClassFlags);
  archive.TransferUInt32(linkId);
  archive.TransferFloat(Pos.x);
  archive.TransferFloat(Pos.y);
  archive.TransferFloat(Rot);
  archive.TransferByte(drawLayer);
  archive.TransferByte(StateGroup);
  archive.TransferUInt32(ClassFlags2);
  if (loading) {
    DrawLayer = drawLayer;
    Link = nullptr;
    SavedLink = linkId;
  }
  for (Obj* child : Children) {
    if (!child) continue;
    result = child->Serialize(archive);
    if (result < 0) return result;
  }

  // Orders: a count bounded by the bytes that remain, then 24-byte records with the target as its ObjectId.
  int32_t orderCount = Orders.Count();
  if (archive.TransferInt32(orderCount) >= 0 && loading) {
    Orders.Clear();
    SavedOrderTargets.Clear();
    const size_t fits = archive.Remaining() / size_t(kOrderRecordBytes);
    if (orderCount < 0) orderCount = 0;
    if (size_t(orderCount) > fits) orderCount = static_cast<int32_t>(fits);
    Orders.SetGrowBy(16);
    for (int32_t i = 0; i < orderCount; ++i) {
      Order order;
      uint32_t targetId = 0;
      if (!TransferOrder(archive, order, targetId)) break;
      // A kind past the named ones would be carried out as nothing the game knows.
      if (order.Kind >= kOrderKindCount) {
        EngineLog("Unit %u: a saved order of kind %u is refused\n", UnitId, static_cast<unsigned>(order.Kind));
        continue;
      }
      if (!Orders.Add(order) || !SavedOrderTargets.Add(targetId)) break;
    }
  } else if (!loading) {
    for (Order& order : Orders) {
      uint32_t targetId = order.Target.LiveId();
      TransferOrder(archive, order, targetId);
    }
  }

  TransferReference(archive, Target.Get(), SavedTarget);
  archive.TransferFloat(ReturnPoint.x);
  archive.TransferFloat(ReturnPoint.y);
  TransferReference(archive, HitRollTarget.Get(), SavedHitRollTarget);
  archive.TransferUInt32(AttackMask);
  archive.TransferInt32(State);
  uint32_t ownerNumber = Owner ? static_cast<uint32_t>(Owner->Number) : 0;
  if (archive.TransferUInt32(ownerNumber) >= 0 && loading) SavedOwner = ownerNumber;
  archive.TransferFloat(StateTimer);
  archive.TransferInt16(Debris);
  for (float* field : {&CollisionRad, &PowerUsage, &PowerStorage, &MetalStorage, &Cost}) archive.TransferFloat(*field);
  for (uint8_t* field : {&Width, &Height, &Occupy}) archive.TransferByte(*field);
  for (float* field : {&ViewRad, &RadarRad, &DisruptorRad}) archive.TransferFloat(*field);
  archive.TransferInt16(Kills);
  archive.TransferUInt32(DamageDealt);
  archive.TransferFloat(SearchTimer);
  archive.TransferFloat(DisabledTime);
  archive.TransferInt32(Stance);
  archive.TransferInt16(TilesMoved);
  archive.TransferByte(Level);
  for (uint8_t* field : {&Traversable, &Shootable, &Influence, &CutCorner}) archive.TransferByte(*field);
  for (float* field : {&Health, &MaxHealth, &RegenRate, &Armor, &ShieldRad}) archive.TransferFloat(*field);
  archive.TransferFloat(Speed);
  archive.TransferFloat(SpeedLimit);
  archive.TransferFloat(Velocity.x);
  archive.TransferFloat(Velocity.y);
  archive.TransferFloat(RotVel);
  archive.TransferFloat(LastTrackPos.x);
  archive.TransferFloat(LastTrackPos.y);
  archive.TransferFloat(LegStart.x);
  archive.TransferFloat(LegStart.y);
  archive.TransferByte(RetryCount);
  archive.TransferFloat(Altitude);
  archive.TransferFloat(Variance);
  archive.TransferFloat(FlightTime);
  archive.TransferFloat(Range);
  for (float* field : {&MinRange, &AmmoSpeed, &RepeatRate}) archive.TransferFloat(*field);
  if (version >= 3) {
    archive.TransferFloat(LaserOn);
    archive.TransferFloat(Reserved);
    for (int32_t i = 0; i < 3; ++i) {
      float unused = 0;
      archive.TransferFloat(unused);
    }
  }
  for (float* field : {&Attack, &FireTimer, &LastHitTime}) archive.TransferFloat(*field);
  archive.TransferFloat(RetargetTimer);
  uint32_t flags3 = ClassFlags3;
  if (archive.TransferUInt32(flags3) >= 0 && loading && version >= 2) ClassFlags3 = flags3;
  archive.TransferFloat(Conversion);
  uint32_t unitId = UnitId;
  if (archive.TransferUInt32(unitId) >= 0 && loading) {
    UnitId = unitId;
    // Units made after the load must not take an id a loaded unit already has.
    ObjectIds& ids = CurrentObjectIds();
    if (unitId >= ids.nextUnitId) ids.nextUnitId = unitId + 1;
  }
  uint32_t reserved = 0;
  archive.TransferUInt32(reserved);
  archive.TransferFloat(ScavengeTime);
  archive.TransferInt16(ScavengeAmount);
  archive.TransferInt32(OreCarried);
  archive.TransferInt16(ScavengeLimit);
  archive.TransferFloat(ScavengeRange);
  archive.TransferFloat(CoolingPerSecond);
  archive.TransferFloat(PowerReserve);
  archive.TransferFloat(BuildOffset.x);
  archive.TransferFloat(BuildOffset.y);
  archive.TransferFloat(BuildRally.x);
  archive.TransferFloat(BuildRally.y);
  archive.TransferFloat(ProductionTime);
  archive.TransferFloat(BuildTime);
  // The type being produced is found again from the first queue entry when the game loads.
  uint32_t producedType = 0;
  archive.TransferUInt32(producedType);

  // Queue names: a count bounded by the bytes that remain (each name takes at least its 0 byte).
  int32_t nameCount = BuildQueue.Count();
  if (archive.TransferInt32(nameCount) >= 0 && loading) {
    BuildQueue.Clear();
    if (nameCount < 0) nameCount = 0;
    if (size_t(nameCount) > archive.Remaining()) nameCount = static_cast<int32_t>(archive.Remaining());
    for (int32_t i = 0; i < nameCount; ++i) {
      String name;
      if (archive.TransferString(name) < 0 || !BuildQueue.Add(name)) break;
    }
  } else if (!loading) {
    for (String& name : BuildQueue) archive.TransferString(name);
  }
  for (uint8_t* field : {&BufferSize, &BufferSizeAI, &PathState, &TileX, &TileY}) archive.TransferByte(*field);
  return static_cast<int32_t>(archive.Done() - before);
}

// Obj: construction from the pool, attribute loading, the saved-game record and state-group searches.
#include "game/world/Obj.h"

#include <tinyxml.h>

#include <cstring>

#include "engine/files/Archive.h"
#include "game/world/FrameContext.h"
#include "game/world/ObjectPools.h"

namespace {

constexpr uint8_t kObjVersion = 1;

}  // namespace

Obj::Obj() : ObjectId(TakeObjectId()) {
  Children.SetGrowBy(4);
  // An id a live object of these pools already holds (its counter came round, or the counters were started
  // again while it lived) is passed over, so no handle can name two objects.
  if (ObjectPools* pools = CurrentObjectPools()) {
    while (pools->registry.Add(this) == 1) ObjectId = TakeObjectId();
  }
}

Obj::~Obj() {
  if (ObjectPools* pools = CurrentObjectPools()) pools->registry.Remove(this);
}

void* Obj::operator new(size_t size) noexcept {
  ObjectPools* pools = CurrentObjectPools();
  return pools ? pools->obj.Alloc(size) : nullptr;
}

void Obj::operator delete(void* object) noexcept { FreeObjectSlot(&ObjectPools::obj, "Obj", object); }

void Obj::Assign(const Obj& other) {
  if (this == &other) return;
  Name = other.Name;
  AssignPlacement(other);
}

void Obj::AssignPlacement(const Obj& other) {
  ClassFlags = other.ClassFlags;
  ClassFlags2 = other.ClassFlags2;
  Link = other.Link;
  Pos = other.Pos;
  Rot = other.Rot;
  DrawLayer = other.DrawLayer;
  StateGroup = other.StateGroup;
  Element = other.Element;
}

int32_t Obj::GetTypeId() const { return 22; }

int32_t Obj::Update(FrameContext*) { return 0; }

int32_t Obj::Draw(FrameContext*) { return 0; }

void Obj::ReadObjAttributes(FrameContext* frameContext, TiXmlElement* element) {
  GetStringProperty(element, "Name", Name);
  Vector2D pos = Pos;
  if (GetPointProperty(element, "Pos", pos) == 0) {
    if (frameContext) frameContext->ScalePointRoundUp(pos);
    ClassFlags |= ClassFlag::Transform;
  }
  // A "Pos" with one number still sets x, unscaled, as the reader leaves it.
  Pos = pos;
  if (GetFloatProperty(element, "Rot", Rot) == 0) ClassFlags |= ClassFlag::Transform;
  if (const char* type = GetProperty(element, "Type")) {
    if (std::strcmp(type, "Muzzle") == 0) {
      ClassFlags |= ClassFlag::Muzzle;
    } else if (std::strcmp(type, "Barrel") == 0) {
      ClassFlags |= ClassFlag::Barrel | ClassFlag::Transform;
    } else if (std::strcmp(type, "Stat") == 0) {
      ClassFlags |= ClassFlag::Stat;
    }
  }
  GetByteProperty(element, "Draw", DrawLayer);
  if (const char* group = GetProperty(element, "StateGroup")) {
    const uint8_t number = FindStateGroup(group);
    if (number != 0) StateGroup = number;
  }
}

int32_t Obj::LoadXml(FrameContext* frameContext, TiXmlElement* element) {
  ReadObjAttributes(frameContext, element);
  return 0;
}

int32_t Obj::Serialize(Archive& archive) {
  const size_t before = archive.Done();
  uint8_t version = kObjVersion;
  int32_t result = archive.TransferByte(version);
  if (result < 0) return result;
  if (version != kObjVersion) return -1;
  const bool loading = archive.IsLoading() && !archive.IsCounting();
  if (!loading) SavedAddress = ObjectId;
  // References are saved as the identity of the object they point at, never as its address.
  uint32_t linkId = Link.LiveId();
  uint8_t drawLayer = DrawLayer;
  if ((result = archive.TransferUInt32(SavedAddress)) < 0) return result;
  if ((result = archive.TransferUInt32(ClassFlags)) < 0) return result;
  if ((result = archive.TransferUInt32(linkId)) < 0) return result;
  if ((result = archive.TransferFloat(Pos.x)) < 0) return result;
  if ((result = archive.TransferFloat(Pos.y)) < 0) return result;
  if ((result = archive.TransferFloat(Rot)) < 0) return result;
  if ((result = archive.TransferByte(drawLayer)) < 0) return result;
  if ((result = archive.TransferByte(StateGroup)) < 0) return result;
  if ((result = archive.TransferUInt32(ClassFlags2)) < 0) return result;
  if (loading) {
    DrawLayer = drawLayer;
    // The loader relinks through SavedLink; until then the old pointer would name an unrelated object.
    Link = nullptr;
    SavedLink = linkId;
  }
  for (Obj* child : Children) {
    if (!child) continue;
    result = child->Serialize(archive);
    if (result < 0) return result;
  }
  return static_cast<int32_t>(archive.Done() - before);
}

Obj* Obj::FindStateAnimation(int32_t state) const {
  for (const Obj* group : Children) {
    if (!group || group->StateGroup != state) continue;
    for (Obj* part : group->Children) {
      if (part && part->HasClassFlags(ClassFlag::Animation)) return part;
    }
  }
  return nullptr;
}

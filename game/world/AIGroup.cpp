// AIGroup: its pool slot and its saved record.
#include "game/world/AIGroup.h"

#include "game/world/ObjectPools.h"
#include "game/world/Unit.h"

namespace {

constexpr uint8_t kAIGroupVersion = 1;

}  // namespace

AIGroup::AIGroup() {
  Members.SetGrowBy(8);
  SavedMembers.SetGrowBy(8);
}

AIGroup::~AIGroup() = default;

void* AIGroup::operator new(size_t size) noexcept {
  ObjectPools* pools = CurrentObjectPools();
  return pools ? pools->part.Alloc(size) : nullptr;
}

void AIGroup::operator delete(void* group) noexcept { FreeObjectSlot(&ObjectPools::part, "AIGroup", group); }

int32_t AIGroup::Serialize(Archive& archive) {
  const size_t before = archive.Done();
  const bool loading = archive.IsLoading() && !archive.IsCounting();
  uint8_t version = kAIGroupVersion;
  int32_t result = archive.TransferByte(version);
  if (result < 0) return result;
  if (version != kAIGroupVersion) return -1;
  // References are saved as the ObjectId of the object they name, 0 for none.
  uint32_t leader = Leader.LiveId();
  int32_t count = Members.Count();
  if ((result = archive.TransferInt32(State)) < 0) return result;
  if ((result = archive.TransferUInt32(leader)) < 0) return result;
  if ((result = archive.TransferFloat(GatherPt.x)) < 0) return result;
  if ((result = archive.TransferFloat(GatherPt.y)) < 0) return result;
  if ((result = archive.TransferFloat(Gather)) < 0) return result;
  if ((result = archive.TransferInt32(Domain)) < 0) return result;
  if ((result = archive.TransferInt32(count)) < 0) return result;
  if (!loading) {
    for (int32_t i = 0; i < count; ++i) {
      uint32_t member = Members[i] ? Members[i]->ObjectId : 0;
      if ((result = archive.TransferUInt32(member)) < 0) return result;
    }
    return static_cast<int32_t>(archive.Done() - before);
  }

  Leader = nullptr;
  SavedLeader = leader;
  Members.Clear();
  SavedMembers.Clear();
  // A count is believed only as far as the bytes left can hold it, so a damaged record cannot ask for a
  // huge list.
  if (count < 0 || static_cast<size_t>(count) > archive.Remaining() / kMemberBytes) return E_ARCHIVE_END;
  if (count > 0 && !SavedMembers.Resize(count, false)) return E_OUTOFMEMORY;
  for (int32_t i = 0; i < count; ++i) {
    uint32_t member = 0;
    if ((result = archive.TransferUInt32(member)) < 0) return result;
    SavedMembers.Add(member);
  }
  return static_cast<int32_t>(archive.Done() - before);
}

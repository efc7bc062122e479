// Player: defaults, the player-type names and the saved player record.
#include "game/world/Player.h"

#include <type_traits>

#include "engine/core/EngineLog.h"
#include "game/world/Unit.h"

namespace {

// Carries a player through an archive with one routine that saves, loads or measures, and holds
// the lookups that turn player numbers into names and totals. The Visit functions list the fields
// of each block once; at compile time they feed a byte counter, and at run time FieldTransfer,
// which moves the values. Player::Serialize joins the blocks with reserved words, variable-length
// lists, the selection and the groups, in a fixed order that is itself the file format. Pointers
// to other players and objects travel as numbers, and a load parks these in Saved fields until the
// world relinks them.
constexpr const char* kPlayerTypeNames[kPlayerTypeCount] = {
    "Human", "Adaptive", "1 Newbie", "2 Easy", "3 Normal", "4 Hard", "5 Robotic", "Idle",
};

// Each block is listed once, field by field in file order; the transfer and the size checks below walk the
// same lists, so a field added in one place cannot be forgotten in the other.
template <typename State, typename Visitor>
constexpr void VisitAIState(State& s, Visitor&& visit) {
  // The order of the calls is the byte order in the file. Counting 4 bytes a word, Defeated is at
  // 0, NextUnitType at 4 and Work24 at 24; Work48 and Work128 likewise start at the bytes in their
  // names. Moving a line changes how existing saved games are read.
  visit(s.Defeated);
  visit(s.NextUnitType);
  visit(s.UnderConstruction);
  visit(s.ResearchType);
  visit(s.AttackMode);
  visit(s.AttackFormation);
  visit(s.Work24);
  visit(s.WantedScavengers);
  visit(s.RadarCount);
  visit(s.FullViewCount);
  visit(s.TransportCount);
  visit(s.BuildFirstCount);
  visit(s.Work48);
  visit(s.EnemyAccessible);
  visit(s.Work60);
  visit(s.AgentsCount);
  visit(s.IntelCount);
  visit(s.DetailedRadarCount);
  visit(s.LastSwitchedAttack);
  visit(s.LastBuiltWalls);
  visit(s.LastBuiltLab);
  visit(s.LastBuiltRadar);
  visit(s.LastBuiltSpecial);
  visit(s.LastBuiltMine);
  visit(s.LastEnemyDetectedTime);
  visit(s.EnemyNearBaseTime);
  visit(s.LastBuiltBldg);
  visit(s.LastBuiltUnit);
  visit(s.LastSentMassAttack);
  visit(s.AccelerateCharge);
  visit(s.Work128);
  visit(s.ProtectAlertTime);
  visit(s.Offense);
  visit(s.Defense);
  visit(s.Economy);
  visit(s.Work156);
  visit(s.PercSupportUnits);
  visit(s.NumReserveUnits);
  visit(s.GroupSize);
  visit(s.NumMinAttack);
  visit(s.NumAttackGroups);
  visit(s.CreditsSave);
  visit(s.CreditsSaveFor);
  visit(s.CreditsSaveRate);
  visit(s.MaxBuildQueueSize);
  visit(s.MaxTilesToRefinery);
  visit(s.NumConstructSimul);
  visit(s.FortifyMine);
  visit(s.FortifyMega);
  visit(s.MaxDefences);
  visit(s.RefineryProximity);
  visit(s.ResourceProximity);
  visit(s.ResourcePowerReq);
  visit(s.PopCapScavsPerc);
  visit(s.SwitchAttacks);
  visit(s.EnemyNearDist);
  visit(s.PowerReserve);
  visit(s.GatherClearRad);
  visit(s.BuildDelayBldg);
  visit(s.BuildDelayUnit);
  visit(s.MassAttack);
  visit(s.WallUnderConstruction);
  visit(s.Work296);
  visit(s.OffensiveStrength);
  visit(s.DefensiveStrength);
  visit(s.MassAttackCount);
  visit(s.Work344);
}

// Serves both the live counts and each History sample, so a change here alters two places in the
// record. SampledCounter numbers its values in this same order.
template <typename Counts, typename Visitor>
constexpr void VisitCounts(Counts& c, Visitor&& visit) {
  visit(c.Credits);
  visit(c.NumUnits);
  visit(c.Population);
  visit(c.Scavengers);
  visit(c.Offensive);
  visit(c.Defensive);
  visit(c.Buildings);
  visit(c.Queued);
  visit(c.AirUnits);
  visit(c.GroundUnits);
  visit(c.SurfaceUnits);
  visit(c.SubUnits);
  visit(c.MegaUnits);
  // Thirteen words come before this one, which puts it at byte 52 of the block.
  visit(c.Word52);
  visit(c.PowerUsage);
  visit(c.PowerOutput);
}

template <typename Statistics, typename Visitor>
constexpr void VisitStatistics(Statistics& s, Visitor&& visit) {
  visit(s.DamageDone);
  visit(s.DamageTaken);
  visit(s.CreditsSpent);
  visit(s.BuildingsCreated);
  visit(s.BuildingsDestroyed);
  visit(s.BuildingsLost);
  visit(s.ShotsFired);
  visit(s.ShotsHit);
  visit(s.NumTechs);
  visit(s.NumKilled);
  visit(s.NumDeaths);
  visit(s.NumCreated);
  visit(s.CreditsGathered);
  visit(s.CreditsExtracted);
  visit(s.MegaUnitsBuilt);
  visit(s.MissilesBuilt);
  visit(s.RequirementsBuilt);
  visit(s.MegaUnitsKilled);
}

template <typename Visitor>
constexpr void VisitBaseSite(PlayerBaseSite& site, Visitor&& visit) {
  visit(site.x);
  visit(site.y);
}

template <typename Visitor>
constexpr void VisitDangerousLocation(DangerousLocation& location, Visitor&& visit) {
  visit(location.x);
  visit(location.y);
  visit(location.time);
}

// Bytes a field takes in the saved record: every number and every reference is 4 bytes.
struct SavedBytes {
  int32_t total = 0;
  template <typename Field>
  constexpr void operator()(Field&) {
    // An array counts 4 bytes for each element, with no stored length: Work48 with two elements
    // adds 8. Its extent is therefore part of the file format.
    if constexpr (std::is_array_v<Field>) {
      total += 4 * static_cast<int32_t>(std::extent_v<Field>);
    } else {
      // A field of another size, such as a uint8_t or a double, stops the build here. The object
      // handle passes through this branch too, so it must itself be 4 bytes.
      static_assert(sizeof(Field) == 4);
      total += 4;
    }
  }
};

// Runs a Visit function over a default record at compile time and returns the bytes it touched;
// PlayerBaseSite has two floats and gives 8.
template <typename Record, typename Visit>
constexpr int32_t RecordBytes(Visit visitRecord) {
  Record record{};
  SavedBytes bytes;
  visitRecord(record, bytes);
  return bytes.total;
}

// These compare the sum of the visited fields with the size the format promises. They see neither
// the order of the fields nor sizeof the struct, so swapping two visits still compiles while
// changing the meaning of saved bytes.
static_assert(RecordBytes<PlayerAIState>([](auto& r, auto& v) { VisitAIState(r, v); }) == kPlayerAIStateBytes);
static_assert(RecordBytes<PlayerCounts>([](auto& r, auto& v) { VisitCounts(r, v); }) == kPlayerCountsBytes);
static_assert(RecordBytes<PlayerStatistics>([](auto& r, auto& v) { VisitStatistics(r, v); }) == kPlayerStatisticsBytes);
static_assert(RecordBytes<PlayerBaseSite>([](auto& r, auto& v) { VisitBaseSite(r, v); }) == kPlayerBaseSiteBytes);
static_assert(RecordBytes<DangerousLocation>([](auto& r, auto& v) { VisitDangerousLocation(r, v); }) ==
              kDangerousLocationBytes);

// Moves each visited field through the archive, stopping at the first failure. The one object reference of
// the blocks (the wall under construction) goes as its ObjectId.
struct FieldTransfer {
  Archive& archive;
  uint32_t* savedObject;  // where a loaded reference waits for the relink
  int32_t result = 0;

  void operator()(int32_t& value) { Step(archive.TransferInt32(value)); }
  void operator()(float& value) { Step(archive.TransferFloat(value)); }
  template <typename Item, size_t N>
  void operator()(Item (&values)[N]) {
    for (Item& value : values) (*this)(value);
  }
  // On saving, the id of the live object is written. On loading, that id cannot be resolved yet,
  // so the handle is emptied and the id parked for the relink. A counting pass leaves the handle
  // alone, since it has read nothing to replace it.
  void operator()(ObjectHandle<Unit>& object) {
    uint32_t id = object.LiveId();
    Step(archive.TransferUInt32(id));
    if (result >= 0 && archive.IsLoading() && !archive.IsCounting()) {
      object = nullptr;
      *savedObject = id;
    }
  }
  // Keeps the first negative code. Later fields still call the archive, but their results cannot
  // hide the original failure, so a caller may visit a whole block and test result once
  // afterwards.
  void Step(int32_t moved) {
    if (result >= 0 && moved < 0) result = moved;
  }
};

// Reserved zero words of the record, written 0 and ignored on loading.
int32_t TransferZeros(Archive& archive, int32_t words) {
  for (int32_t i = 0; i < words; ++i) {
    // Declared anew for each word, so a value picked up while loading is dropped and never written
    // back.
    uint32_t zero = 0;
    const int32_t result = archive.TransferUInt32(zero);
    if (result < 0) return result;
  }
  return 0;
}

// An int32 count, then that many records. A load trusts the count only as far as the bytes left could hold
// the records, keeps the records read when they run out, and then fails.
template <typename Record, typename Visit>
int32_t TransferRecordList(Archive& archive, Array<Record>& list, int32_t recordBytes, Visit visitRecord) {
  int32_t count = list.Count();
  int32_t result = archive.TransferInt32(count);
  if (result < 0) return result;
  // A null savedObject is enough because the records passed through here hold only numbers; a
  // record type with an object handle would need a place to park its id.
  FieldTransfer transfer{archive, nullptr};
  // Saving and counting both walk the list as it stands. Only a real load goes on to empty and
  // refill it.
  if (!archive.IsLoading() || archive.IsCounting()) {
    for (Record& record : list) visitRecord(record, transfer);
    return transfer.result;
  }
  list.Clear();
  // Limits a damaged count before it can cause a huge allocation. With 20 bytes left, 8-byte
  // records and a count of 5, fits is 2, so two records are read and the function ends with
  // E_ARCHIVE_END. The comparison is made in 64 bits, and the smaller value then fits an int32.
  const int64_t fits = static_cast<int64_t>(archive.Remaining() / static_cast<size_t>(recordBytes));
  // A zero or negative count reads nothing and succeeds with an empty list, because 0 is then not
  // below count at the end.
  const int32_t readable = count <= 0 ? 0 : static_cast<int32_t>(count < fits ? count : fits);
  if (readable > list.Capacity() && !list.Resize(readable, false)) return E_OUTOFMEMORY;
  for (int32_t i = 0; i < readable; ++i) {
    Record record{};
    visitRecord(record, transfer);
    // Tested before the Add, so a record that was only partly read never enters the list.
    if (transfer.result < 0) return transfer.result;
    list.Add(record);
  }
  if (readable < count) {
    EngineLog("Player: a list of %d records holds only %d in the bytes left\n", count, readable);
    return E_ARCHIVE_END;
  }
  return 0;
}

}  // namespace

const char* DefeatReasonName(int32_t reason) {
  struct Entry {
    int32_t reason;
    const char* name;
  };
  // The reasons have gaps (3, 4 and 7 are not used), so the name is searched by value and not
  // taken by index. A gap such as 7 falls through to "Unknown".
  static constexpr Entry kNames[] = {
      {DefeatedPlaying, "Playing"},
      {DefeatedNoUnits, "NoUnits"},
      {DefeatedSurrendered, "Surrendered"},
      {DefeatedResigned, "Resigned"},
      {DefeatedGaveUp, "GaveUp"},
      {DefeatedLeaderLost, "LeaderLost"},
      {DefeatedMissileLanded, "MissileLanded"},
      {DefeatedHeadquartersLost, "HeadquartersLost"},
      {DefeatedMegaUnitBuilt, "MegaUnitBuilt"},
      {DefeatedTechRaceLost, "TechRaceLost"},
  };
  for (const Entry& entry : kNames)
    if (entry.reason == reason) return entry.name;
  return "Unknown";
}

const char* PlayerTypeName(int32_t type) {
  // The type is the index into the table, so the names must stay in PlayerType order. The digit in
  // a label is not the type: PlayerHard is 5 and gives "4 Hard".
  if (type < 0 || type >= kPlayerTypeCount) return "Unknown";
  return kPlayerTypeNames[type];
}

Player::Player() {
  BuildList.SetGrowBy(32);
  Groups.SetGrowBy(32);
  History.SetGrowBy(32);
  BaseSites.SetGrowBy(32);
  DangerousLocations.SetGrowBy(32);
}

// BuildList and Groups hold raw pointers that the player owns, so their elements are deleted here.
// Enemy, Ally and the object handles point to things owned elsewhere and are left alone.
Player::~Player() {
  DeleteGroups();
  for (BuildListEntry* entry : BuildList) delete entry;
}

// Selection is a member by value and is only emptied, while the groups are heap objects and are
// deleted. Clearing Groups afterwards leaves no stale pointers, so the destructor can run this
// again after an earlier call.
void Player::DeleteGroups() {
  Selection.Members.Clear();
  for (AIGroup* group : Groups) delete group;
  Groups.Clear();
}

int32_t Player::Serialize(Archive& archive) {
  const size_t before = archive.Done();
  // A counting pass over a loading archive is not a load: nothing is read, so the player's links
  // must not be replaced.
  const bool loading = archive.IsLoading() && !archive.IsCounting();
  uint8_t version = kVersion;
  int32_t result = archive.TransferByte(version);
  if (result < 0) return result;
  if (version > kVersion) return -1;
  // Players are named by their number (index + 1) wherever a record refers to them.
  if (!loading) SourceLink = static_cast<uint32_t>(Number);
  // Numbers start at 1, which leaves 0 free to mean no ally. A load overwrites this local with the
  // saved number.
  uint32_t ally = Ally ? static_cast<uint32_t>(Ally->Number) : 0;

  FieldTransfer transfer{archive, &SavedWallUnderConstruction};
  if ((result = archive.TransferString(Name)) < 0) return result;
  transfer(Number);
  transfer(Type);
  transfer(Reserved);
  transfer(StartScore);
  transfer.Step(archive.TransferUInt32(VisibilityBit));
  transfer.Step(archive.TransferUInt32(SourceLink));
  transfer.Step(archive.TransferUInt32(Color));
  transfer(StartArea.left);
  transfer(StartArea.top);
  transfer(StartArea.right);
  transfer(StartArea.bottom);
  transfer(BasePoint.x);
  transfer(BasePoint.y);
  transfer(BaseTime);
  transfer(BasePair);
  transfer(ResearchPoints);
  transfer(PowerStorageTotal);
  transfer(MetalStorageTotal);
  transfer.Step(archive.TransferUInt32(VisionMask));
  transfer.Step(archive.TransferUInt32(ally));
  // TransferZeros reports its own result and knows nothing of the one gathered in transfer, so
  // that one is tested before each run of reserved words.
  if (transfer.result < 0) return transfer.result;
  if ((result = TransferZeros(archive, 1)) < 0) return result;
  if (loading) {
    Ally = nullptr;
    SavedAlly = ally;
    // The word is read for older versions too, which keeps the following fields in place, but its
    // value is replaced by the player's own bit.
    if (version < 2) VisionMask = VisibilityBit;
  }

  // Each fixed block is followed by reserved words: the counts with TechLevel by 3, the statistics
  // by 4 and the AI state by 4. These numbers are part of the layout, so changing one shifts
  // everything after it.
  VisitCounts(counts, transfer);
  transfer(TechLevel);
  if (transfer.result < 0) return transfer.result;
  if ((result = TransferZeros(archive, 3)) < 0) return result;
  VisitStatistics(stats, transfer);
  if (transfer.result < 0) return transfer.result;
  if ((result = TransferZeros(archive, 4)) < 0) return result;
  VisitAIState(ai, transfer);
  if (transfer.result < 0) return transfer.result;
  if ((result = TransferZeros(archive, 4)) < 0) return result;

  // From here on the sizes vary. Ten history samples, for example, take 4 + 10 * 64 = 644 bytes. A
  // failure returns at once and leaves what was already read in the player, without rolling back.
  result = TransferRecordList(archive, History, kPlayerCountsBytes,
                              [](PlayerCounts& c, FieldTransfer& t) { VisitCounts(c, t); });
  if (result < 0) return result;
  result = TransferRecordList(archive, BaseSites, kPlayerBaseSiteBytes,
                              [](PlayerBaseSite& s, FieldTransfer& t) { VisitBaseSite(s, t); });
  if (result < 0) return result;
  result = TransferRecordList(archive, DangerousLocations, kDangerousLocationBytes,
                              [](DangerousLocation& l, FieldTransfer& t) { VisitDangerousLocation(l, t); });
  if (result < 0) return result;
  if ((result = archive.TransferStringArray(PointClasses)) < 0) return result;
  if ((result = Selection.Serialize(archive)) < 0) return result;
  // The callback supplies new groups for the archive to fill; the player owns them, and
  // DeleteGroups frees them.
  result = archive.TransferObjectArray(Groups, true, [] { return new AIGroup(); });
  if (result < 0) return result;
  return static_cast<int32_t>(archive.Done() - before);
}

// A position in this table is the index callers see, so entries must not be reordered.
// RequirementsBuilt and MegaUnitsKilled are not among the totals. The casts drop the fraction, so
// 99.9 damage becomes 99.
void GetStatisticsTotals(const PlayerStatistics& stats, int32_t totals[kStatisticsTotalCount]) {
  const int32_t values[kStatisticsTotalCount] = {int32_t(stats.DamageDone),
                                                 int32_t(stats.DamageTaken),
                                                 stats.CreditsSpent,
                                                 stats.BuildingsCreated,
                                                 stats.BuildingsDestroyed,
                                                 stats.BuildingsLost,
                                                 stats.ShotsFired,
                                                 stats.ShotsHit,
                                                 stats.NumTechs,
                                                 stats.NumKilled,
                                                 stats.NumDeaths,
                                                 stats.NumCreated,
                                                 stats.CreditsGathered,
                                                 stats.CreditsExtracted,
                                                 stats.MegaUnitsBuilt,
                                                 stats.MissilesBuilt};
  for (int32_t i = 0; i < kStatisticsTotalCount; ++i) totals[i] = values[i];
}

int32_t SampledCounter(const PlayerCounts& counts, int32_t index) {
  const int32_t values[] = {
      counts.Credits,   counts.NumUnits,    counts.Population,          counts.Scavengers,
      counts.Offensive, counts.Defensive,   counts.Buildings,           counts.Queued,
      counts.AirUnits,  counts.GroundUnits, counts.SurfaceUnits,        counts.SubUnits,
      counts.MegaUnits, counts.Word52,      int32_t(counts.PowerUsage), int32_t(counts.PowerOutput)};
  // The bound comes from the table itself: 0 to 15 are valid and any other index yields 0. Index
  // 14 with a power usage of 12.7 gives 12.
  return index >= 0 && index < int32_t(sizeof(values) / sizeof(values[0])) ? values[index] : 0;
}

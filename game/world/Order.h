// Order: one entry of a unit's order queue, and the order kinds.
#pragma once

#include <cstdint>

#include "game/world/ObjectHandle.h"

class Obj;

// What an order makes a unit do; the names are FlagNameTable entries kFlagNamesOrderKinds + kind.
enum OrderKind : uint8_t {
  OrderNone = 0,
  OrderWait = 1,
  OrderFire = 2,
  OrderAim = 3,
  OrderScavenge = 4,
  OrderExplode = 5,
  OrderHitObsticle = 6,
  OrderBeingAttacked = 7,
  OrderMoveOutOfWay = 8,
  OrderMovedOutOfWay = 9,
  OrderDumpDebris = 10,
  OrderFindPath = 11,
  OrderStill = 12,
  OrderStandGround = 13,
  OrderFollow = 14,
  OrderMove = 15,
  OrderAttack = 16,
  OrderAttackGround = 17,
  OrderDie = 18,
  OrderPatrol = 19,
  OrderRepair = 20,
  OrderResource = 21,
  OrderReturnGoods = 22,
  OrderPostDestroyWall = 23,
  OrderFindPathFailed = 24,
  OrderTakeoff = 25,
  OrderLaunchMissile = 26,
  OrderManualFire = 27,
  OrderTarget = 28,
  OrderDestroyLaserPath = 29,
  OrderFutureTarget = 30,
};
inline constexpr int32_t kOrderKindCount = 31;

// Bytes of an order in a saved unit record: tag, flags, kind, point, target id, elapsed time and limit.
inline constexpr int32_t kOrderRecordBytes = 2 + 1 + 1 + 4 + 4 + 4 + 4 + 4;
static_assert(kOrderRecordBytes == 24, "a saved order is 24 bytes");

// One queued order. The point (0, 0) means "no point"; Limit's meaning depends on the kind (seconds to wait,
// the retry factor of a path search, the squared distance of a Move leg). Copied by value; every field 0 when new.
struct Order {
  uint16_t Tag = 0;   // the issuing site's own constant, shown by the debug overlay
  uint8_t Flags = 0;  // options of the issuing site (a FindPath's free-goal and margin bits)
  uint8_t Kind = 0;   // an OrderKind
  float X = 0;        // world pixels
  float Y = 0;
  ObjectHandle<Obj> Target;  // reads as none once the object is gone
  float Elapsed = 0;         // seconds at the front of the queue
  float Limit = 0;
};

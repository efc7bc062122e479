// The angle rule of the movement code and the tags of the orders that movement, blocking and the order
// execution queue.
#pragma once

#include <cstdint>

// Brings an angle in degrees into 0..360 in place: fmod by 360, plus 360 when it was negative, so -90 gives 270,
// 720 gives 0 and -360 gives 360.
void NormalizeAngle(float& angle);

// The issuing sites' own tags, shown by the debug overlay beside each queued order.
namespace OrderTag {
inline constexpr uint16_t FollowWait = 16563;        // blocked by a moving unit
inline constexpr uint16_t GateTarget = 16576;        // a foreign gate in the way is attacked first
inline constexpr uint16_t LargeUnitWait = 16596;     // a unit wider than one tile pauses
inline constexpr uint16_t BlockedWait = 16600;       // waits a second per earlier block
inline constexpr uint16_t BlockedMark = 16601;       // the sign of the block, kept for 5 s
inline constexpr uint16_t DetourPath = 16613;        // the twelfth block: a random point nearby
inline constexpr uint16_t DetourTarget = 16614;      // and the old goal remembered behind it
inline constexpr uint16_t BlockedRetryPath = 16618;  // the goal asked for again
inline constexpr uint16_t FutureTargetPath = 16631;
inline constexpr uint16_t PathRetryWait = 16640;
inline constexpr uint16_t PathGiveUpWait = 16641;
inline constexpr uint16_t RepairPath = 16650;
inline constexpr uint16_t MissileExplode = 16660;
}  // namespace OrderTag

// The comparisons that order the world's lists, and the sort that applies a comparison to an Array.
#pragma once

#include <algorithm>
#include <cstdint>

#include "engine/core/Array.h"
#include "engine/core/String.h"
#include "engine/core/Vector3D.h"

class Unit;

// The keys every sort order is built from, shared by the world's and the computer players' comparisons.
namespace sortkeys {

// The unit a comparison's element address holds.
inline const Unit* Element(const void* address) { return *static_cast<Unit* const*>(address); }

// A flag key: the element that has the flag goes first when only one of the two has it.
inline int32_t HasFirst(bool firstHas, bool secondHas) {
  if (firstHas == secondHas) return 0;
  return firstHas ? -1 : 1;
}

// Ascending; values that are neither less nor greater count as equal.
template <typename Value>
int32_t Ascending(Value a, Value b) {
  if (a < b) return -1;
  if (b < a) return 1;
  return 0;
}

}  // namespace sortkeys

// A three-way comparison of two array elements, each passed by its address: negative puts the first element
// first, positive the second, 0 means equal.
using ThreeWayCompare = int32_t (*)(const void* first, const void* second);

// Sorts the items by a three-way comparison. The world's comparisons end with the units' serial numbers, so no
// two distinct objects compare equal and a sort gives one order whatever order the items came in.
template <typename T>
void SortArray(Array<T>& items, ThreeWayCompare compare) {
  std::sort(items.begin(), items.end(), [compare](const T& a, const T& b) { return compare(&a, &b) < 0; });
}

// Draw lists (Unit* elements): draw layer ascending, then y ascending, then x descending, then UnitId.
int32_t CompareDrawItems(const void* first, const void* second);
// The object list (Unit* elements): between two units an unowned one first, then the living before the dead,
// then draw layer ascending, then UnitId.
int32_t CompareObjectDrawOrder(const void* first, const void* second);
// Factories (Unit* elements): the shortest build queue first, then UnitId.
int32_t CompareBuildQueueLength(const void* first, const void* second);
// Scored candidates (Vector3D elements): the highest z first.
int32_t CompareByValueDescending(const void* first, const void* second);
// Names (String elements): ascending by unsigned bytes, the empty text first.
int32_t CompareStrings(const void* first, const void* second);

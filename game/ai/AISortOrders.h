// The computer players' sort orders of unit types and units.
#pragma once

#include <cstdint>

// Each compares two Unit* elements passed by address and ends with the serial number, so no two distinct
// units compare equal.

// Level ascending (as a signed byte), then PowerReserve ascending, then Cost ascending.
int32_t CompareAIUnitTypes(const void* first, const void* second);
// Not Airborne first, then PowerReserve descending.
int32_t CompareAIBaseTypes(const void* first, const void* second);
// For a base on water: not Ground first, then not Airborne first, then PowerReserve descending.
int32_t CompareAITypesNaval(const void* first, const void* second);
// For a base on land: Ground first, then not Airborne first, then Sub first, then PowerReserve descending.
int32_t CompareAITypesGround(const void* first, const void* second);

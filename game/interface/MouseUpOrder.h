// The order in which repeated clicks select the objects under the mouse.
#pragma once

#include <cstdint>

// Two Unit* elements passed by address: Mobile first, then Gun first, then Attackable first, then the serial
// number, so no two distinct objects compare equal.
int32_t CompareForMouseUp(const void* first, const void* second);

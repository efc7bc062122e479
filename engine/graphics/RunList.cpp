// Building run lists from keyed pictures and drawing them: copies, blends, textures through shapes, raster operations.
#include "engine/graphics/RunList.h"

#include "engine/graphics/Bitmap.h"

int32_t* Bitmap::FindRunRow(int row) const {
    if (!runs)
        return nullptr;
    int32_t* entry = runs;
    while (IsWalkableRunCount(entry[0], width) && entry[2] < row)
        entry += RunHeaderEntries + entry[0];
    return entry;
}

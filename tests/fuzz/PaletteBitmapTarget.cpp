// The palette bitmap decoder on any bytes: a picture, when there is one, has exactly the pixels its
// size says.
#include "FuzzTarget.h"
#include "PaletteBitmap.h"

TARN_FUZZ_TARGET(palette_bitmap)
{
    std::optional<PaletteBitmap> bitmap = DecodePaletteBitmap(data, size);
    if (bitmap && (bitmap->width <= 0 || bitmap->height <= 0 ||
                   bitmap->rgb.size() != size_t(bitmap->width) * 3 * size_t(bitmap->height)))
        __builtin_trap();
}

// Inside the stand-in host: the bitmap that Graphics objects draw on and Pictures keep their pixels
// in. A Picture and the Graphics it hands out share one Surface, so either may outlive the other.
#pragma once

#include "HostInternal.h"

#include <memory>

namespace tarnhost::detail {

// A 32-bit top-down device-independent bitmap selected into a memory device context.
struct Surface {
    HDC dc = nullptr;
    HBITMAP bitmap = nullptr;
    HGDIOBJ previous = nullptr;
    uint32_t* bits = nullptr;  // width × height pixels 0x00RRGGBB, top row first
    int32_t width = 0;
    int32_t height = 0;
    PicturePixels snapshot;  // what the last Snapshot() call read

    Surface() = default;
    Surface(const Surface&) = delete;
    Surface& operator=(const Surface&) = delete;
    ~Surface();

    // The pixels as they are now; valid until the next call or the surface's end.
    const PicturePixels* Snapshot();
};

// A black surface of that size; null when the size is not positive or Windows cannot make it.
std::shared_ptr<Surface> MakeSurface(int32_t width, int32_t height);

// A new Graphics object (owned by the caller) drawing on surface, which may be null.
TULEobject MakeGraphics(std::shared_ptr<Surface> surface);
// The surface of a Graphics object or of a Picture; null for other objects and empty ones.
Surface* SurfaceOfGraphics(TULEobject graphics);
Surface* SurfaceOfPicture(TULEobject picture);

// A built-in getter of "Width" or "Height" of the object whose surface Of finds; 0 without one.
template <Surface* (*Of)(TULEobject), int32_t Surface::*Field>
bool GetSurfaceSize(TULEobject self, Value& out)
{
    Surface* surface = Of(self);
    out = IntegerValue(surface ? surface->*Field : 0);
    return true;
}

// A host colour (0xRRGGBB) as a Windows COLORREF.
inline COLORREF ColorRef(uint32_t color)
{
    return RGB((color >> 16) & 0xFF, (color >> 8) & 0xFF, color & 0xFF);
}

}  // namespace tarnhost::detail

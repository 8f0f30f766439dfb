// Pictures in the stand-in host: the built-in class "Picture" and the service
// "TULEBuildPictureFromBuffer", which makes one from 24-bit rows.
//
// A picture keeps its pixels as width × height × 3 bytes, red, green, blue, top row first, rows
// not padded. "TULEBuildPictureFromBuffer"(width, height, depth, rows, bytesPerRow) copies height
// rows of width pixels, each row bytesPerRow bytes after the one before; it gives null unless the
// depth argument is 1, width and height are positive, rows is not null and bytesPerRow holds a
// whole row. The new picture is owned by the caller. Properties "Width" and "Height" (Integer,
// read-only).
#pragma once

#include <cstdint>
#include <vector>

#include "TarnHost.h"

namespace tarnhost {

struct PicturePixels {
    int32_t width = 0;
    int32_t height = 0;
    std::vector<uint8_t> rgb;
};

// The pixels of a host picture; null when object is not a Picture. Valid while the picture lives.
const PicturePixels* PictureContents(TULEobject picture);

}  // namespace tarnhost

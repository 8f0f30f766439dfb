// Palette bitmap decoding: turns the bytes of an uncompressed Windows bitmap file (the palette icons
// and masks that packages carry) into the rows a host picture is built from.
//
// Accepted: a 12-byte (core) or 40-byte information header; 1, 4, 8, 24 or 32 bits per pixel;
// positive width and height (bottom-up files); no compression (bit-field masks are taken as the
// plain layout). 1-bit pixels are black when set and white when clear, whatever the colour table
// says; 4- and 8-bit pixels index the colour table (an index past the table's end gives black).
// Everything else — other header sizes or depths, top-down or run-length files, a header, colour
// table or pixel rows that do not fit inside the given bytes, a side longer than
// kLongestPaletteBitmapSide (so at most 16 M pixels, far beyond any palette icon) — gives no
// result, with the reason. The decoder never reads outside the given bytes and never throws; it
// costs one output buffer, of at most 48 MiB.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

struct PaletteBitmap {
    int32_t width = 0;
    int32_t height = 0;
    // width × height × 3 bytes: red, green, blue per pixel, top row first, rows not padded. This is
    // the buffer TULEBuildPictureFromBuffer takes with a row length of width × 3.
    std::vector<uint8_t> rgb;
};

constexpr int32_t kLongestPaletteBitmapSide = 4096;

// Why a file gives no bitmap.
enum class BitmapRejection : uint8_t {
    kNone,
    kNoBytes,            // no file bytes at all
    kTruncatedHeader,    // the file ends inside its headers
    kUnknownHeaderSize,  // an information header of neither 12 nor 40 bytes
    kNotPositiveSize,    // width or height 0 or negative (top-down)
    kCompressed,         // run-length or embedded-image compression
    kUnsupportedDepth,   // bits per pixel not 1, 4, 8, 24 or 32
    kTooLarge,           // a side longer than kLongestPaletteBitmapSide
    kPixelsOutside,      // the pixel rows do not lie inside the file
    kOutOfMemory,
};

// A short English description of a rejection, for diagnostics.
const char* BitmapRejectionText(BitmapRejection rejection);

// The bitmap of a file's bytes; none when the file cannot be decoded, and then *rejection (when
// given) says why.
std::optional<PaletteBitmap> DecodePaletteBitmap(const uint8_t* file, size_t length,
                                                 BitmapRejection* rejection = nullptr);

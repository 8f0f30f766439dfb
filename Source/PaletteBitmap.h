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

// Why a file gives no bitmap, each reason with a short English description for diagnostics: one
// list that makes both the enumeration and BitmapRejectionText.
#define TARN_BITMAP_REJECTIONS(X)                                                                            \
    X(kNone, "decoded")                                                                                      \
    /* no file bytes at all */                                                                               \
    X(kNoBytes, "no bytes")                                                                                  \
    /* the file ends inside its headers */                                                                   \
    X(kTruncatedHeader, "truncated header")                                                                  \
    /* an information header of neither 12 nor 40 bytes */                                                   \
    X(kUnknownHeaderSize, "unknown header size")                                                             \
    /* width or height 0 or negative (top-down) */                                                           \
    X(kNotPositiveSize, "width or height not positive")                                                      \
    /* run-length or embedded-image compression */                                                           \
    X(kCompressed, "compressed")                                                                             \
    /* bits per pixel not 1, 4, 8, 24 or 32 */                                                               \
    X(kUnsupportedDepth, "unsupported bits per pixel")                                                       \
    /* a side longer than kLongestPaletteBitmapSide */                                                       \
    X(kTooLarge, "too large")                                                                                \
    /* the pixel rows do not lie inside the file */                                                          \
    X(kPixelsOutside, "pixels outside the file")                                                             \
    X(kOutOfMemory, "out of memory")

enum class BitmapRejection : uint8_t {
#define TARN_BITMAP_REJECTION_NAME(name, text) name,
    TARN_BITMAP_REJECTIONS(TARN_BITMAP_REJECTION_NAME)
#undef TARN_BITMAP_REJECTION_NAME
};

// The description of a rejection (see TARN_BITMAP_REJECTIONS).
const char* BitmapRejectionText(BitmapRejection rejection);

// The bitmap of a file's bytes; none when the file cannot be decoded, and then *rejection (when
// given) says why.
std::optional<PaletteBitmap> DecodePaletteBitmap(const uint8_t* file, size_t length,
                                                 BitmapRejection* rejection = nullptr);

// Palette bitmap decoding: turns the bytes of an uncompressed Windows bitmap file (the palette icons
// and masks that packages carry) into the rows a host picture is built from.
//
// Accepted: a 12-byte (core) or 40-byte information header; 1, 4, 8, 24 or 32 bits per pixel;
// positive width and height (bottom-up files); no compression (bit-field masks are taken as the
// plain layout). 1-bit pixels are black when set and white when clear, whatever the colour table
// says; 4- and 8-bit pixels index the colour table (an index past the table's end gives black).
// Everything else — other header sizes or depths, top-down or run-length files, a header, colour
// table or pixel rows that do not fit inside the given bytes — gives no result. The decoder never
// reads outside the given bytes and never throws; it costs one output buffer.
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

std::optional<PaletteBitmap> DecodePaletteBitmap(const uint8_t* file, size_t length);

// PNG files of 24-bit pictures, written with zlib: one IHDR (8 bits per channel, colour type 2),
// IDAT chunks holding every row with filter 0, deflated as the rows are read, and IEND; written to
// a file or kept as the file's bytes.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// rgb holds width × height × 3 bytes, red, green, blue, top row first. False when the file
// cannot be written or the sizes do not match.
bool WritePng(const std::wstring& path, int32_t width, int32_t height, const std::vector<uint8_t>& rgb);
// pixels holds width × height pixels 0x00RRGGBB, top row first (a host picture's bitmap), read a
// row at a time and never copied whole. False when the file cannot be written or there are none.
bool WritePng(const std::wstring& path, int32_t width, int32_t height, const uint32_t* pixels);
// The same files' bytes; empty when the sizes do not match or there are no pixels.
std::string PngOf(int32_t width, int32_t height, const std::vector<uint8_t>& rgb);
std::string PngOf(int32_t width, int32_t height, const uint32_t* pixels);

// Encoding tags: 32-bit values laid out as base encoding (bits 0-15), variant (bits 16-25) and
// format (bits 26-31). Host strings carry these tags across the plug-in boundary, and the support
// library tags its own strings with the same values so that text crosses without translation;
// that is why the table sits here, in a folder of its own that the support library can include
// without seeing anything else of the boundary. Two forms never reach the host as a string's own
// tag: kEncodingUnknown, and kEncodingCodePageBase + code page for a Windows code page that has no
// tag of its own.
#pragma once
#include <cstdint>

constexpr uint32_t kEncodingUTF16 = 0x00000100;  // UTF-16, machine (little-endian) order
constexpr uint32_t kEncodingUTF16LE = 0x14000100;
constexpr uint32_t kEncodingUTF16BE = 0x10000100;
constexpr uint32_t kEncodingUTF32 = 0x0C000100;  // order from a byte-order mark, default machine
constexpr uint32_t kEncodingUTF32BE = 0x18000100;
constexpr uint32_t kEncodingUTF32LE = 0x1C000100;
constexpr uint32_t kEncodingUTF8 = 0x08000100;
constexpr uint32_t kEncodingASCII = 0x00000600;
constexpr uint32_t kEncodingWindowsLatin1 = 0x00000500;
constexpr uint32_t kEncodingShiftJIS = 0x00000A01;
constexpr uint32_t kEncodingEUCJP = 0x00000920;
constexpr uint32_t kEncodingISO2022JP = 0x00000820;
constexpr uint32_t kEncodingUnknown = 0x0000FFFF;       // system ANSI encoding, or not known
constexpr uint32_t kEncodingCodePageBase = 0xFFFF0000;  // + code page (low 16 bits)

// Tag predicates. Each name says which tags it takes; no other test of these tags is written.

// The UTF-16 family: every tag from 0x100 to 0x1FF (the Unicode bases with no format bits).
// kEncodingUTF16LE and kEncodingUTF16BE are not in it.
constexpr bool IsUtf16FamilyTag(uint32_t tag) { return tag >= 0x100 && tag <= 0x1FF; }
// UTF-16 in machine (little-endian) order, whose units can be read as wchar_t: kEncodingUTF16 and
// kEncodingUTF16LE.
constexpr bool IsUtf16NativeTag(uint32_t tag) { return tag == kEncodingUTF16 || tag == kEncodingUTF16LE; }
// UTF-16 in either order: kEncodingUTF16, kEncodingUTF16LE and kEncodingUTF16BE.
constexpr bool IsUtf16AnyOrderTag(uint32_t tag) { return IsUtf16NativeTag(tag) || tag == kEncodingUTF16BE; }
// UTF-32 in either order: kEncodingUTF32 (order from a byte-order mark), kEncodingUTF32LE and
// kEncodingUTF32BE.
constexpr bool IsUtf32AnyOrderTag(uint32_t tag)
{
    return tag == kEncodingUTF32 || tag == kEncodingUTF32BE || tag == kEncodingUTF32LE;
}

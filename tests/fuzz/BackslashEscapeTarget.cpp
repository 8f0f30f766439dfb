// The escape codec both ways: any text decodes or is refused, and any bytes encode into printable
// ASCII that decodes back into the same bytes.
#include <string>

#include "BackslashEscape.h"
#include "FuzzTarget.h"

namespace {
void IgnoreReport(const char*, int, const char*) {}
}  // namespace

TARN_FUZZ_TARGET(backslash_escape)
{
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    DecodeBackslashEscapes(bytes, IgnoreReport);

    const std::string encoded = EncodeBackslashEscapes(bytes);
    for (unsigned char c : encoded)
        if (c < 0x20 || c >= 0x7F)
            __builtin_trap();
    const BackslashDecodeResult decoded = DecodeBackslashEscapes(encoded, IgnoreReport);
    if (decoded.status != BackslashDecodeStatus::kDecoded || decoded.bytes != bytes)
        __builtin_trap();
}

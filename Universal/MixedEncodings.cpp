// The operations of EncodedString that take two strings whose tags may differ: Concat, Compare,
// CompareNoCase and Append of a string. Differently tagged strings are first brought to a common
// encoding with MakeSameEncoding, so these sit above the converter, which in turn builds on the
// string object; the string object itself (TULEstring.cpp) converts nothing.
#include "TULEstring.h"
#include <algorithm>
#include <cstring>
#include "AsciiCase.h"
#include "TextEncodingUtil.h"

namespace {
// ASCII letters and the Mac OS Roman small letters to their capitals.
unsigned char FoldByte(unsigned char byte)
{
    static const unsigned char kUpperHalf[128] = {
        // 0x80-0x8F
        0x80,
        0x81,
        0x82,
        0x83,
        0x84,
        0x85,
        0x86,
        0xE7,
        0xCB,
        0xE5,
        0x80,
        0xCC,
        0x81,
        0x82,
        0x83,
        0xE9,
        // 0x90-0x9F
        0xE6,
        0xE8,
        0xEA,
        0xED,
        0xEB,
        0xEC,
        0x84,
        0xEE,
        0xF1,
        0xEF,
        0x85,
        0xCD,
        0xF2,
        0xF4,
        0xF3,
        0x86,
        // 0xA0-0xAF
        0xA0,
        0xA1,
        0xA2,
        0xA3,
        0xA4,
        0xA5,
        0xA6,
        0xA7,
        0xA8,
        0xA9,
        0xAA,
        0xAB,
        0xAC,
        0xAD,
        0xAE,
        0xAF,
        // 0xB0-0xBF
        0xB0,
        0xB1,
        0xB2,
        0xB3,
        0xB4,
        0xB5,
        0xB6,
        0xB7,
        0xB8,
        0xB9,
        0xBA,
        0xBB,
        0xBC,
        0xBD,
        0xAE,
        0xAF,
        // 0xC0-0xCF
        0xC0,
        0xC1,
        0xC2,
        0xC3,
        0xC4,
        0xC5,
        0xC6,
        0xC7,
        0xC8,
        0xC9,
        0xCA,
        0xCB,
        0xCC,
        0xCD,
        0xCE,
        0xCE,
        // 0xD0-0xDF
        0xD0,
        0xD1,
        0xD2,
        0xD3,
        0xD4,
        0xD5,
        0xD6,
        0xD7,
        0xD9,
        0xD9,
        0xDA,
        0xDB,
        0xDC,
        0xDD,
        0xDE,
        0xDF,
        // 0xE0-0xEF
        0xE0,
        0xE1,
        0xE2,
        0xE3,
        0xE4,
        0xE5,
        0xE6,
        0xE7,
        0xE8,
        0xE9,
        0xEA,
        0xEB,
        0xEC,
        0xED,
        0xEE,
        0xEF,
        // 0xF0-0xFF
        0xF0,
        0xF1,
        0xF2,
        0xF3,
        0xF4,
        0x49,
        0xF6,
        0xF7,
        0xF8,
        0xF9,
        0xFA,
        0xFB,
        0xFC,
        0xFD,
        0xFE,
        0xFF,
    };
    return byte < 0x80 ? AsciiUpper(byte) : kUpperHalf[byte - 0x80];
}

// Equal lengths: C-string order over that many bytes, unsigned, stopping at a common zero byte.
// Different lengths: signed bytes up to the shorter length, then the shorter is less.
int CompareBytes(const EncodedString& a, const EncodedString& b, bool foldCase)
{
    const uint32_t m = a.Length(), n = b.Length();
    if (m == n)
        return foldCase ? _strnicmp(a.Data(), b.Data(), m) : std::strncmp(a.Data(), b.Data(), m);
    const uint32_t shorter = std::min(m, n);
    for (uint32_t i = 0; i < shorter; ++i) {
        auto x = static_cast<unsigned char>(a.Data()[i]);
        auto y = static_cast<unsigned char>(b.Data()[i]);
        if (foldCase) {
            x = FoldByte(x);
            y = FoldByte(y);
        }
        const auto sx = static_cast<signed char>(x), sy = static_cast<signed char>(y);
        if (sx != sy)
            return sx < sy ? -1 : 1;
    }
    return m < n ? -1 : 1;
}

int CompareTexts(const EncodedString& a, const EncodedString& b, bool foldCase)
{
    if (a.Block() == b.Block())
        return 0;
    if (a.Encoding() == b.Encoding() || a.Encoding() == kEncodingUnknown || b.Encoding() == kEncodingUnknown)
        return CompareBytes(a, b, foldCase);
    EncodedString x = a, y = b;
    MakeSameEncoding(&x, &y);
    return CompareBytes(x, y, foldCase);
}
}  // namespace

void EncodedString::Append(const EncodedString& addition)
{
    if (addition.IsEmpty())
        return;
    if (!mBlock)
        *this = Create(addition.Data(), addition.Encoding(), static_cast<int32_t>(addition.Length()));
    else if (Encoding() == addition.Encoding())
        *this = JoinBytes(*this, addition, Encoding());
    else
        *this = Concat(*this, addition);
}

EncodedString Concat(const EncodedString& a, const EncodedString& b)
{
    if (a.IsEmpty())
        return b;
    if (b.IsEmpty())
        return a;
    if (a.Encoding() == b.Encoding())
        return EncodedString::JoinBytes(a, b, a.Encoding());
    EncodedString x = a, y = b;
    const uint32_t common = MakeSameEncoding(&x, &y);
    return EncodedString::JoinBytes(x, y, common);
}

int Compare(const EncodedString& a, const EncodedString& b) { return CompareTexts(a, b, false); }

int CompareNoCase(const EncodedString& a, const EncodedString& b) { return CompareTexts(a, b, true); }

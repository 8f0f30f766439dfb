// Code pages for builds without Windows: UTF-8 (malformed sequences become U+FFFD, as Windows
// does), ASCII and Latin-1 (for 1252 as well). Any other page is not valid. Enough for the parsers
// the fuzz targets drive, which convert little or nothing.
#include <string>

#include "CodePages.h"

namespace {

constexpr uint32_t kUTF8 = 65001;
constexpr uint32_t kASCII = 20127;
constexpr uint32_t kLatin1 = 28591;
constexpr uint32_t kWindowsLatin1 = 1252;
constexpr wchar_t kReplacement = 0xFFFD;

bool IsByteCodePage(uint32_t codePage)
{
    return codePage == kASCII || codePage == kLatin1 || codePage == kWindowsLatin1;
}

std::u16string DecodeUTF8(const unsigned char* s, size_t length)
{
    std::u16string out;
    for (size_t i = 0; i < length;) {
        const unsigned char lead = s[i];
        size_t need = lead < 0x80                    ? 0
                      : lead >= 0xC2 && lead <= 0xDF ? 1
                      : lead >= 0xE0 && lead <= 0xEF ? 2
                      : lead >= 0xF0 && lead <= 0xF4 ? 3
                                                     : SIZE_MAX;
        if (need == SIZE_MAX) {
            out.push_back(kReplacement);
            ++i;
            continue;
        }
        uint32_t code = need == 0 ? lead : lead & (0x3F >> need);
        size_t k = 1;
        for (; k <= need && i + k < length; ++k) {
            const unsigned char c = s[i + k];
            const unsigned char low = k == 1 && lead == 0xE0 ? 0xA0 : k == 1 && lead == 0xF0 ? 0x90 : 0x80;
            const unsigned char high = k == 1 && lead == 0xED ? 0x9F : k == 1 && lead == 0xF4 ? 0x8F : 0xBF;
            if (c < low || c > high)
                break;
            code = code << 6 | (c & 0x3F);
        }
        if (k <= need) {
            out.push_back(kReplacement);
            i += k;
            continue;
        }
        i += k;
        if (code >= 0x10000) {
            out.push_back(char16_t(0xD800 + ((code - 0x10000) >> 10)));
            out.push_back(char16_t(0xDC00 + (code & 0x3FF)));
        } else {
            out.push_back(char16_t(code));
        }
    }
    return out;
}

std::string EncodeUTF8(const wchar_t* text, int units)
{
    std::string out;
    for (int i = 0; i < units; ++i) {
        uint32_t code = uint16_t(text[i]);
        if (code >= 0xD800 && code <= 0xDBFF && i + 1 < units && uint16_t(text[i + 1]) >= 0xDC00 &&
            uint16_t(text[i + 1]) <= 0xDFFF) {
            code = 0x10000 + ((code - 0xD800) << 10) + (uint16_t(text[i + 1]) - 0xDC00);
            ++i;
        } else if (code >= 0xD800 && code <= 0xDFFF) {
            code = kReplacement;
        }
        if (code < 0x80) {
            out.push_back(char(code));
        } else if (code < 0x800) {
            out.push_back(char(0xC0 | code >> 6));
            out.push_back(char(0x80 | (code & 0x3F)));
        } else if (code < 0x10000) {
            out.push_back(char(0xE0 | code >> 12));
            out.push_back(char(0x80 | (code >> 6 & 0x3F)));
            out.push_back(char(0x80 | (code & 0x3F)));
        } else {
            out.push_back(char(0xF0 | code >> 18));
            out.push_back(char(0x80 | (code >> 12 & 0x3F)));
            out.push_back(char(0x80 | (code >> 6 & 0x3F)));
            out.push_back(char(0x80 | (code & 0x3F)));
        }
    }
    return out;
}

template <typename Unit, typename Text>
int Deliver(const Text& text, Unit* out, int capacity)
{
    if (text.empty() || (capacity != 0 && capacity < int(text.size())))
        return 0;
    if (capacity != 0)
        for (size_t i = 0; i < text.size(); ++i)
            out[i] = Unit(text[i]);
    return int(text.size());
}

}  // namespace

int CodePageToUTF16(uint32_t codePage, const char* bytes, int length, wchar_t* out, int capacity)
{
    if (length <= 0)
        return 0;
    const auto* s = reinterpret_cast<const unsigned char*>(bytes);
    if (codePage == kUTF8)
        return Deliver(DecodeUTF8(s, size_t(length)), out, capacity);
    if (!IsByteCodePage(codePage))
        return 0;
    std::u16string wide;
    for (int i = 0; i < length; ++i)
        wide.push_back(codePage == kASCII && s[i] >= 0x80 ? u'?' : char16_t(s[i]));
    return Deliver(wide, out, capacity);
}

int UTF16ToCodePage(uint32_t codePage, const wchar_t* text, int units, char* out, int capacity)
{
    if (units <= 0)
        return 0;
    if (codePage == kUTF8)
        return Deliver(EncodeUTF8(text, units), out, capacity);
    if (!IsByteCodePage(codePage))
        return 0;
    const uint16_t highest = codePage == kASCII ? 0x7F : 0xFF;
    std::string bytes;
    for (int i = 0; i < units; ++i)
        bytes.push_back(uint16_t(text[i]) <= highest ? char(text[i]) : '?');
    return Deliver(bytes, out, capacity);
}

bool IsCodePageValid(uint32_t codePage) { return codePage == kUTF8 || IsByteCodePage(codePage); }

uint32_t AnsiCodePage() { return kWindowsLatin1; }

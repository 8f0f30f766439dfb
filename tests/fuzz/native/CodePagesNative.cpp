// Code pages for builds without Windows: UTF-8 (malformed sequences become U+FFFD, as Windows
// does), ASCII, Latin-1 (for 1252 as well) and a stand-in for Shift-JIS (932) with its real lead
// and trail bytes and half-width katakana, whose double-byte characters map one to one onto a
// made-up run of CJK ideographs. Any other page is not valid. Enough for the parsers and the
// string operations the fuzz targets drive, which need the shape of the text, not its letters. The
// locale services follow the C locale over Latin-1.
#include <string>

#include "CodePages.h"

namespace {

// Converts text between code-page bytes and UTF-16 held in wchar_t units, and answers questions
// about single bytes: lead, case, space and order. CodePageToUTF16 and UTF16ToCodePage pick a
// codec by page number, build the whole result in a string, then pass it to Deliver, which
// measures or copies it. UTF-8 and Shift-JIS each have a decoder and an encoder that mirror each
// other, so a change to the mapping on one side must be matched on the other. Nothing is kept
// between calls.
constexpr uint32_t kUTF8 = 65001;
constexpr uint32_t kASCII = 20127;
constexpr uint32_t kLatin1 = 28591;
constexpr uint32_t kWindowsLatin1 = 1252;
constexpr uint32_t kShiftJIS = 932;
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
        // SIZE_MAX marks a byte that cannot start a character: a stray continuation byte, 0xC0 or
        // 0xC1 (overlong forms), or 0xF5 and up (past U+10FFFF).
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
        // The mask keeps the lead's payload bits: 0x1F, 0x0F or 0x07 for one, two or three bytes
        // to follow.
        uint32_t code = need == 0 ? lead : lead & (0x3F >> need);
        size_t k = 1;
        for (; k <= need && i + k < length; ++k) {
            const unsigned char c = s[i + k];
            // The second byte has tighter limits after four leads: 0xE0 and 0xF0 would otherwise
            // allow overlong forms, 0xED surrogates, and 0xF4 codes past U+10FFFF.
            const unsigned char low = k == 1 && lead == 0xE0 ? 0xA0 : k == 1 && lead == 0xF0 ? 0x90 : 0x80;
            const unsigned char high = k == 1 && lead == 0xED ? 0x9F : k == 1 && lead == 0xF4 ? 0x8F : 0xBF;
            if (c < low || c > high)
                break;
            code = code << 6 | (c & 0x3F);
        }
        // A broken or cut-off sequence gives one U+FFFD for the bytes accepted so far. The byte
        // that broke it is not consumed but read again as a lead: E2 82 41 gives U+FFFD, then 'A'.
        if (k <= need) {
            out.push_back(kReplacement);
            i += k;
            continue;
        }
        i += k;
        if (code >= 0x10000) {
            out.push_back(char16_t(0xD800 + ((code - 0x10000) >> 10)));
            // The low ten bits need no subtraction, since 0x10000 has none of them set: U+1F600
            // becomes D83D DE00.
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
        // wchar_t may be wider than 16 bits here, so the cast takes the low 16 as the unit.
        uint32_t code = uint16_t(text[i]);
        if (code >= 0xD800 && code <= 0xDBFF && i + 1 < units && uint16_t(text[i + 1]) >= 0xDC00 &&
            uint16_t(text[i + 1]) <= 0xDFFF) {
            code = 0x10000 + ((code - 0xD800) << 10) + (uint16_t(text[i + 1]) - 0xDC00);
            ++i;
        } else if (code >= 0xD800 && code <= 0xDFFF) {
            // A surrogate without its partner, including a high one at the very end, is written as
            // EF BF BD.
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

bool IsShiftJISLead(unsigned char b) { return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC); }

// Trail bytes overlap both ASCII and the lead range, so a byte's role depends on what precedes it.
bool IsShiftJISTrail(unsigned char b) { return b >= 0x40 && b <= 0xFC && b != 0x7F; }

constexpr char16_t kFirstIdeograph = 0x4E00;
constexpr char16_t kFirstKatakana = 0xFF61;  // half-width katakana, bytes 0xA1 to 0xDF
constexpr int kTrails = 0xFC - 0x40;          // 0x40 to 0xFC without 0x7F

// The two lead ranges close up to 0 to 30 and 31 to 59, and TrailIndex skips 0x7F to give 0 to
// 187. The 60 * 188 pairs thus fill U+4E00 to U+7A0F without gaps. Bytes 82 A0 have indexes 1 and
// 95, so they become 0x4E00 + 283, U+4F1B.
int LeadIndex(unsigned char b) { return b <= 0x9F ? b - 0x81 : b - 0xE0 + 0x1F; }
int TrailIndex(unsigned char b) { return b < 0x7F ? b - 0x40 : b - 0x41; }

// A lead without a valid trail gives U+FFFD and consumes one byte, so the next byte is decoded on
// its own.
std::u16string DecodeShiftJIS(const unsigned char* s, size_t length)
{
    std::u16string out;
    for (size_t i = 0; i < length; ++i) {
        const unsigned char b = s[i];
        if (b < 0x80)
            out.push_back(b);
        else if (b >= 0xA1 && b <= 0xDF)
            out.push_back(char16_t(kFirstKatakana + (b - 0xA1)));
        else if (IsShiftJISLead(b) && i + 1 < length && IsShiftJISTrail(s[i + 1]))
            out.push_back(char16_t(kFirstIdeograph + LeadIndex(b) * kTrails + TrailIndex(s[++i])));
        else
            out.push_back(kReplacement);
    }
    return out;
}

std::string EncodeShiftJIS(const wchar_t* text, int units)
{
    std::string out;
    for (int i = 0; i < units; ++i) {
        const int unit = uint16_t(text[i]);
        const int pair = unit - kFirstIdeograph;
        if (unit < 0x80) {
            out.push_back(char(unit));
        } else if (unit >= kFirstKatakana && unit <= kFirstKatakana + (0xDF - 0xA1)) {
            out.push_back(char(0xA1 + (unit - kFirstKatakana)));
        } else if (pair >= 0 && pair < 60 * kTrails) {
            // Undoes LeadIndex and TrailIndex: 283 splits into 1 and 95, giving back 82 A0.
            const int lead = pair / kTrails, trail = pair % kTrails;
            out.push_back(char(lead < 0x1F ? 0x81 + lead : 0xE0 + lead - 0x1F));
            out.push_back(char(trail < 0x3F ? 0x40 + trail : 0x41 + trail));
        } else {
            out.push_back('?');
        }
    }
    return out;
}

// Capacity 0 asks for the size: out is not touched and the needed count is returned. If a nonzero
// capacity is too small, nothing is written and the result is 0, the same as for empty text. No
// terminator is added or counted.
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
    // A negative length is not taken as a request to measure up to a terminator; it gives 0.
    if (length <= 0)
        return 0;
    const auto* s = reinterpret_cast<const unsigned char*>(bytes);
    if (codePage == kUTF8)
        return Deliver(DecodeUTF8(s, size_t(length)), out, capacity);
    if (codePage == kShiftJIS)
        return Deliver(DecodeShiftJIS(s, size_t(length)), out, capacity);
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
    if (codePage == kShiftJIS)
        return Deliver(EncodeShiftJIS(text, units), out, capacity);
    if (!IsByteCodePage(codePage))
        return 0;
    const uint16_t highest = codePage == kASCII ? 0x7F : 0xFF;
    std::string bytes;
    // Works unit by unit, so a surrogate pair becomes two question marks.
    for (int i = 0; i < units; ++i)
        bytes.push_back(uint16_t(text[i]) <= highest ? char(text[i]) : '?');
    return Deliver(bytes, out, capacity);
}

bool IsCodePageValid(uint32_t codePage)
{
    // Must list the same pages the two converters handle.
    return codePage == kUTF8 || codePage == kShiftJIS || IsByteCodePage(codePage);
}

uint32_t AnsiCodePage() { return kWindowsLatin1; }

// Judges the byte by value alone; a trail byte such as 0x82 also answers true, so callers have to
// step from a character's start.
bool IsCodePageLeadByte(uint32_t codePage, uint8_t byte) { return codePage == kShiftJIS && IsShiftJISLead(byte); }

// Latin-1's letters: A-Z and 0xC0 to 0xDE (but 0xD7) are the capitals of a-z and 0xE0 to 0xFE.
uint8_t CodePageCasedByte(uint32_t codePage, uint8_t byte, bool upper)
{
    // Shift-JIS and UTF-8 bytes come back unchanged, even ASCII letters.
    if (!IsByteCodePage(codePage))
        return byte;
    const bool latin1 = codePage != kASCII;
    // 0xDF and 0xFF lie outside both ranges because their capitals are not in Latin-1; 0xF7 and
    // 0xD7 are the division and multiplication signs.
    const bool small = (byte >= 'a' && byte <= 'z') || (latin1 && byte >= 0xE0 && byte <= 0xFE && byte != 0xF7);
    const bool capital = (byte >= 'A' && byte <= 'Z') || (latin1 && byte >= 0xC0 && byte <= 0xDE && byte != 0xD7);
    if (upper && small)
        return uint8_t(byte - 0x20);
    if (!upper && capital)
        return uint8_t(byte + 0x20);
    return byte;
}

bool IsLocaleSpaceByte(uint8_t byte) { return (byte >= 9 && byte <= 13) || byte == ' ' || byte == 0xA0; }

bool LocaleSortsBefore(uint8_t a, uint8_t b) { return a < b; }

// Orders by unit value, and a text that is a prefix of the other comes first. Ignoring case folds
// just a-z to capitals, so accented letters still differ by case, and 'a' sorts before '_' instead
// of after it.
int LocaleCompareUTF16(const wchar_t* a, int aUnits, const wchar_t* b, int bUnits, bool ignoreCase)
{
    auto fold = [&](wchar_t c) {
        const auto unit = uint16_t(c);
        return ignoreCase && unit >= 'a' && unit <= 'z' ? uint16_t(unit - 0x20) : unit;
    };
    for (int i = 0; i < aUnits && i < bUnits; ++i) {
        if (fold(a[i]) != fold(b[i]))
            return fold(a[i]) < fold(b[i]) ? -1 : 1;
    }
    return aUnits < bUnits ? -1 : aUnits > bUnits ? 1 : 0;
}

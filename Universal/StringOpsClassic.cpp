#include "StringOpsClassic.h"
#include <algorithm>
#include <climits>
#include <cstring>
#include <string>
#include "AsciiCase.h"
#include "CodePages.h"
#include "EncodingByteTables.h"
#include "PluginRuntimeError.h"
#include "TextEncodingUtil.h"
#include "UnicodeCase.h"
#include "UniversalReportSources.h"

namespace {
constexpr const char* kSource = kStringOpsClassicSource;

enum class Units { Byte, DoubleByte, UTF8, UTF16, UTF32 };

// How a string of tag is divided into characters, with the byte tables a double-byte tag needs.
struct CharModel {
    Units units = Units::Byte;
    const EncodingByteTables* tables = nullptr;
};

CharModel ModelOf(uint32_t tag)
{
    if (IsUtf16AnyOrderTag(tag))
        return {Units::UTF16};
    if (IsUtf32AnyOrderTag(tag))
        return {Units::UTF32};
    if (tag == kEncodingUTF8)
        return {Units::UTF8};
    if (tag == kEncodingASCII)
        return {Units::Byte};
    // Text tagged kEncodingUnknown is one byte per character whatever the system's page is; it and
    // text of a tag without a code page are cased by the system page's tables, where they hold
    // cases (a double-byte page's hold none). Without tables only ASCII letters have case.
    const EncodingByteTables* system = TablesForEncoding(kEncodingUnknown);
    if (system && system->doubleByte)
        system = nullptr;
    if (tag == kEncodingUnknown)
        return {Units::Byte, system};
    const EncodingByteTables* tables = TablesForEncoding(tag);
    if (tables && tables->doubleByte)
        return {Units::DoubleByte, tables};
    return {Units::Byte, tables ? tables : system};
}

bool IsContinuation(uint8_t byte) { return byte >= 0x80 && byte <= 0xBF; }

const uint8_t* Bytes(const EncodedString& s) { return reinterpret_cast<const uint8_t*>(s.Data()); }

// The byte length of the character at offset (at least 1, never past length).
uint32_t CharLength(const CharModel& model, const uint8_t* text, uint32_t offset, uint32_t length)
{
    uint32_t size = 1;
    switch (model.units) {
    case Units::Byte:
        break;
    case Units::UTF16:
        size = 2;
        break;
    case Units::UTF32:
        size = 4;
        break;
    case Units::DoubleByte:
        size = model.tables->leadByte[text[offset]] ? 2 : 1;
        break;
    case Units::UTF8:
        while (offset + size < length && IsContinuation(text[offset + size]))
            ++size;
        break;
    }
    return std::min(size, length - offset);
}

// The byte offset reached by stepping count characters from offset (stopping at length).
uint32_t Advance(const CharModel& model, const uint8_t* text, uint32_t offset, uint32_t length, int64_t count)
{
    switch (model.units) {
    case Units::Byte:
        return static_cast<uint32_t>(std::min<int64_t>(offset + count, length));
    case Units::UTF16:
        return static_cast<uint32_t>(std::min<int64_t>(offset + 2 * count, length));
    case Units::UTF32:
        return static_cast<uint32_t>(std::min<int64_t>(offset + 4 * count, length));
    default:
        for (; count > 0 && offset < length; --count)
            offset += CharLength(model, text, offset, length);
        return offset;
    }
}

// Characters in the bytes [0, end).
int32_t CountChars(const CharModel& model, const uint8_t* text, uint32_t end)
{
    switch (model.units) {
    case Units::Byte:
        return static_cast<int32_t>(end);
    case Units::UTF16:
        return static_cast<int32_t>((end + 1) / 2);
    case Units::UTF32:
        return static_cast<int32_t>((end + 3) / 4);
    default: {
        int32_t count = 0;
        for (uint32_t offset = 0; offset < end; ++count)
            offset += CharLength(model, text, offset, end);
        return count;
    }
    }
}

// The sequence length a UTF-8 lead byte announces.
uint32_t AnnouncedLength(uint8_t lead)
{
    if (lead < 0x80)
        return 1;
    if ((lead & 0xE0) == 0xC0)
        return 2;
    if ((lead & 0xF0) == 0xE0)
        return 3;
    return 4;
}

// The code point of the UTF-8 sequence of size bytes at text: the lead byte's value bits and the
// low 6 bits of each byte after it.
uint32_t DecodeUTF8(const uint8_t* text, uint32_t size)
{
    static const uint8_t kLeadMask[5] = {0, 0x7F, 0x1F, 0x0F, 0x07};
    uint32_t c = text[0] & kLeadMask[std::min<uint32_t>(AnnouncedLength(text[0]), 4)];
    for (uint32_t i = 1; i < size; ++i)
        c = (c << 6) | (text[i] & 0x3F);
    return c;
}

// One UTF-8 character at offset: its code point and its length by the continuation-byte rule.
// wellFormed is false when the lead byte announces another length, whose code point means nothing.
struct UTF8Char {
    uint32_t codePoint;
    uint32_t size;
    bool wellFormed;
};

UTF8Char ReadUTF8(const uint8_t* text, uint32_t offset, uint32_t length)
{
    const CharModel utf8{Units::UTF8};
    const uint32_t size = CharLength(utf8, text, offset, length);
    return {DecodeUTF8(text + offset, size), size, AnnouncedLength(text[offset]) == size};
}

// Up to 4 bytes for code points up to 0x1FFFFF; nothing for larger values.
uint32_t EncodeUTF8(uint32_t c, uint8_t* out)
{
    if (c < 0x80) {
        out[0] = static_cast<uint8_t>(c);
        return 1;
    }
    if (c < 0x800) {
        out[0] = static_cast<uint8_t>(0xC0 | (c >> 6));
        out[1] = static_cast<uint8_t>(0x80 | (c & 0x3F));
        return 2;
    }
    if (c < 0x10000) {
        out[0] = static_cast<uint8_t>(0xE0 | (c >> 12));
        out[1] = static_cast<uint8_t>(0x80 | ((c >> 6) & 0x3F));
        out[2] = static_cast<uint8_t>(0x80 | (c & 0x3F));
        return 3;
    }
    if (c <= 0x1FFFFF) {
        out[0] = static_cast<uint8_t>(0xF0 | (c >> 18));
        out[1] = static_cast<uint8_t>(0x80 | ((c >> 12) & 0x3F));
        out[2] = static_cast<uint8_t>(0x80 | ((c >> 6) & 0x3F));
        out[3] = static_cast<uint8_t>(0x80 | (c & 0x3F));
        return 4;
    }
    return 0;
}

uint32_t ReadUnit16(const uint8_t* p) { return p[0] | (p[1] << 8); }

uint32_t ReadUnit32(const uint8_t* p)
{
    return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<uint32_t>(p[3]) << 24);
}

// The size-byte unit at p in the given byte order.
uint32_t UnitAt(const uint8_t* p, uint32_t size, bool bigEndian)
{
    uint32_t unit = 0;
    for (uint32_t i = 0; i < size; ++i)
        unit |= static_cast<uint32_t>(p[bigEndian ? size - 1 - i : i]) << (8 * i);
    return unit;
}

bool IsBigEndianTag(uint32_t tag) { return tag == kEncodingUTF16BE || tag == kEncodingUTF32BE; }

// The code point of the character at offset, by the tag's character model.
uint32_t CodePointAt(const CharModel& model, const uint8_t* text, uint32_t offset, uint32_t length)
{
    const uint32_t size = CharLength(model, text, offset, length);
    switch (model.units) {
    case Units::UTF8:
        return DecodeUTF8(text + offset, std::min(AnnouncedLength(text[offset]), size));
    case Units::UTF16:
        return size == 2 ? ReadUnit16(text + offset) : text[offset];
    case Units::UTF32:
        return size == 4 ? ReadUnit32(text + offset) : text[offset];
    case Units::DoubleByte:
        return size == 2 ? text[offset] * 256u + text[offset + 1] : text[offset];
    case Units::Byte:
        break;
    }
    return text[offset];
}

EncodedString FromBytes(const void* bytes, uint32_t length, uint32_t tag)
{
    return EncodedString::Create(bytes, tag, static_cast<int32_t>(length));
}

// The length of the well-formed UTF-8 character at offset (the shortest form of a scalar value:
// no overlong form, surrogate or value above U+10FFFF); 0 for a byte that starts none.
uint32_t WellFormedUTF8Length(const uint8_t* text, uint32_t offset, uint32_t length)
{
    const uint8_t lead = text[offset];
    if (lead < 0x80)
        return 1;
    if (lead < 0xC2 || lead > 0xF4)
        return 0;
    const uint32_t size = AnnouncedLength(lead);
    if (length - offset < size)
        return 0;
    // The second byte's range narrows after the leads that begin overlong or out-of-range forms.
    const uint8_t second = text[offset + 1];
    const uint8_t low = lead == 0xE0 ? 0xA0 : lead == 0xF0 ? 0x90 : 0x80;
    const uint8_t high = lead == 0xED ? 0x9F : lead == 0xF4 ? 0x8F : 0xBF;
    if (second < low || second > high)
        return 0;
    for (uint32_t i = 2; i < size; ++i)
        if (!IsContinuation(text[offset + i]))
            return 0;
    return size;
}

// Unicode text cased character by character: map gives each character's form, or the first one
// and every one after white space when title-casing (titleMap then gives the others). A character
// the map leaves, and every byte that starts no well-formed character, is copied as it is. UTF-8
// output stops once it would grow past the input by more than one character.
EncodedString CaseUTF8(const EncodedString& s, uint32_t (*map)(uint32_t), uint32_t (*titleMap)(uint32_t))
{
    const uint8_t* text = Bytes(s);
    const uint32_t length = s.Length();
    std::string out;
    out.reserve(length + 5);
    bool afterSpace = true;
    for (uint32_t offset = 0; offset < length && out.size() <= length;) {
        const uint32_t size = WellFormedUTF8Length(text, offset, length);
        if (size == 0) {
            out.push_back(static_cast<char>(text[offset]));
            afterSpace = false;
            ++offset;
            continue;
        }
        const uint32_t c = DecodeUTF8(text + offset, size);
        const uint32_t mapped = (!titleMap || afterSpace) ? map(c) : titleMap(c);
        uint8_t encoded[4];
        if (mapped == c)
            out.append(reinterpret_cast<const char*>(text + offset), size);
        else
            out.append(reinterpret_cast<char*>(encoded), EncodeUTF8(mapped, encoded));
        afterSpace = IsUnicodeWhiteSpace(c);
        offset += size;
    }
    return FromBytes(out.data(), static_cast<uint32_t>(out.size()), s.Encoding());
}

// UTF-16 or UTF-32 text cased unit by unit (see CaseUTF8), in the byte order of its tag; a
// trailing partial unit is kept.
EncodedString CaseUnits(const EncodedString& s, uint32_t unitSize, bool bigEndian, uint32_t (*map)(uint32_t),
                        uint32_t (*titleMap)(uint32_t))
{
    EncodedString out = FromBytes(s.Data(), s.Length(), s.Encoding());
    auto* text = reinterpret_cast<uint8_t*>(out.MutableByteAt(0));
    bool afterSpace = true;
    for (uint32_t offset = 0; offset + unitSize <= out.Length(); offset += unitSize) {
        const uint32_t unit = UnitAt(text + offset, unitSize, bigEndian);
        const uint32_t mapped = (!titleMap || afterSpace) ? map(unit) : titleMap(unit);
        if (mapped != unit) {
            for (uint32_t i = 0; i < unitSize; ++i)
                text[offset + (bigEndian ? unitSize - 1 - i : i)] = static_cast<uint8_t>(mapped >> (8 * i));
        }
        afterSpace = IsUnicodeWhiteSpace(unit);
    }
    return out;
}

// Unicode text of any tag cased by CaseUTF8 or CaseUnits; false for another tag.
bool CaseUnicode(const EncodedString& s, uint32_t (*map)(uint32_t), uint32_t (*titleMap)(uint32_t),
                 EncodedString& cased)
{
    const uint32_t tag = s.Encoding();
    const bool bigEndian = IsBigEndianTag(tag);
    if (tag == kEncodingUTF8)
        cased = CaseUTF8(s, map, titleMap);
    else if (IsUtf16AnyOrderTag(tag))
        cased = CaseUnits(s, 2, bigEndian, map, titleMap);
    else if (IsUtf32AnyOrderTag(tag))
        cased = CaseUnits(s, 4, bigEndian, map, titleMap);
    else
        return false;
    return true;
}

// Text of another encoding cased through its byte tables. A double-byte encoding's tables hold no
// cases, so only its one-byte ASCII letters change; its two-byte characters are kept whole.
EncodedString CaseBytes(const EncodedString& s, bool toUpper)
{
    const CharModel model = ModelOf(s.Encoding());
    EncodedString out = FromBytes(s.Data(), s.Length(), s.Encoding());
    auto* text = reinterpret_cast<uint8_t*>(out.MutableByteAt(0));
    const uint32_t length = out.Length();
    for (uint32_t offset = 0; offset < length;) {
        const uint32_t size = CharLength(model, text, offset, length);
        if (size == 1) {
            uint8_t& byte = text[offset];
            if (model.tables && model.units == Units::Byte)
                byte = toUpper ? model.tables->upper[byte] : model.tables->lower[byte];
            else
                byte = toUpper ? AsciiUpper(byte) : AsciiLower(byte);
        }
        offset += size;
    }
    return out;
}

EncodedString ChangeCase(const EncodedString& s, bool toUpper)
{
    if (s.IsEmpty())
        return s;
    EncodedString cased;
    if (CaseUnicode(s, toUpper ? UnicodeUpper : UnicodeLower, nullptr, cased))
        return cased;
    return CaseBytes(s, toUpper);
}

// Where find occurs in s: the byte offset and the byte length of the matching text in s (never 0
// for a match). Eight bytes, so that the list of every match stays small.
struct Match {
    uint32_t at = 0;
    uint32_t length = 0;
    bool found() const { return length > 0; }
};

// find brought to the encoding s is searched in; false when it cannot be expressed there.
bool PrepareFind(const EncodedString& s, const EncodedString& find, EncodedString& prepared)
{
    const uint32_t tag = s.Encoding(), findTag = find.Encoding();
    if (tag == kEncodingUTF8 || tag == kEncodingASCII) {
        prepared = (findTag == kEncodingUTF8 || findTag == kEncodingASCII)
                       ? find
                       : ConvertEncoding(find, kEncodingUTF8);
        return !prepared.IsEmpty();
    }
    if (IsUtf16AnyOrderTag(tag)) {
        const bool sameOrder = IsUtf16NativeTag(tag) ? IsUtf16NativeTag(findTag) : findTag == tag;
        prepared = sameOrder ? find : ConvertEncoding(find, IsUtf16NativeTag(tag) ? kEncodingUTF16 : tag);
        return !prepared.IsEmpty();
    }
    prepared = find;
    if (findTag == tag || tag == kEncodingUnknown || findTag == kEncodingUnknown)
        return true;
    prepared = ConvertEncoding(find, tag);
    return prepared.Encoding() == tag && !prepared.IsEmpty();
}

bool IsLoneASCII(const uint8_t* text, uint32_t offset, uint32_t length)
{
    return text[offset] < 0x80 && (offset + 1 >= length || !IsContinuation(text[offset + 1]));
}

bool IsAsciiText(const uint8_t* text, uint32_t length)
{
    return std::all_of(text, text + length, [](uint8_t b) { return b < 0x80; });
}

// A find of ASCII characters only, searched in UTF-8 or ASCII text ignoring case. Only ASCII bytes
// match them (no other character upper-cases to an ASCII one), and a match may not end just
// before a continuation byte, which would make its last byte the start of an ill-formed
// character. The find's capitals are made once, for any number of searches.
class AsciiFind {
public:
    AsciiFind(const uint8_t* pattern, uint32_t length) : mUpper(length, '\0')
    {
        for (uint32_t i = 0; i < length; ++i)
            mUpper[i] = static_cast<char>(AsciiUpper(pattern[i]));
    }

    // The offset of the first match in text[from, length), or -1.
    int64_t Next(const uint8_t* text, uint32_t length, uint32_t from) const
    {
        const auto* upper = reinterpret_cast<const uint8_t*>(mUpper.data());
        const auto m = static_cast<uint32_t>(mUpper.size());
        if (m > length)
            return -1;
        const uint32_t last = length - m;
        // Setting bit 5 joins a letter's two forms: text whose first two bytes differ from the
        // find's there cannot match, which two bytes read at once tell.
        const uint16_t folded = m > 1 ? static_cast<uint16_t>((upper[0] | upper[1] << 8) | 0x2020) : 0;
        for (uint32_t at = from; at <= last; ++at) {
            uint16_t two;
            if (m > 1 && (std::memcpy(&two, text + at, 2), (two | 0x2020) != folded))
                continue;
            uint32_t i = 0;
            while (i < m && AsciiUpper(text[at + i]) == upper[i])
                ++i;
            if (i == m && (at == last || !IsContinuation(text[at + m])))
                return at;
        }
        return -1;
    }

private:
    std::string mUpper;
};

// Compares s from offset with find, character by character through Upper; the bytes of s
// matched, or 0.
uint32_t MatchUTF8NoCase(const uint8_t* text, uint32_t offset, uint32_t length, const EncodedString& find)
{
    const uint8_t* pattern = Bytes(find);
    const uint32_t patternLength = find.Length();
    uint32_t at = offset;
    for (uint32_t p = 0; p < patternLength;) {
        if (at >= length)
            return 0;
        // A lone ASCII byte on both sides is its own character; Upper of it is the ASCII capital.
        if (IsLoneASCII(text, at, length) && IsLoneASCII(pattern, p, patternLength)) {
            if (AsciiUpper(text[at]) != AsciiUpper(pattern[p]))
                return 0;
            ++at;
            ++p;
            continue;
        }
        const UTF8Char a = ReadUTF8(text, at, length);
        const UTF8Char b = ReadUTF8(pattern, p, patternLength);
        const bool same = (a.wellFormed && b.wellFormed)
                              ? UnicodeUpper(a.codePoint) == UnicodeUpper(b.codePoint)
                              : a.size == b.size && std::memcmp(text + at, pattern + p, a.size) == 0;
        if (!same)
            return 0;
        at += a.size;
        p += b.size;
    }
    return at - offset;
}

bool SameUnitsNoCase(uint32_t a, uint32_t b) { return a == b || UnicodeUpper(a) == UnicodeUpper(b); }

// Compares text with the pattern unit by unit through Upper (units of unitSize bytes in the given
// order), a partial unit at the pattern's end exactly; the pattern's length, or 0.
uint32_t MatchUnitsNoCase(const uint8_t* text, uint32_t available, const uint8_t* pattern, uint32_t patternLength,
                          uint32_t unitSize, bool bigEndian)
{
    if (available < patternLength)
        return 0;
    uint32_t i = 0;
    for (; i + unitSize <= patternLength; i += unitSize) {
        if (!SameUnitsNoCase(UnitAt(text + i, unitSize, bigEndian), UnitAt(pattern + i, unitSize, bigEndian)))
            return 0;
    }
    return std::memcmp(text + i, pattern + i, patternLength - i) == 0 ? patternLength : 0;
}

// The first match of the prepared find in s at a character boundary at or after fromByte.
Match Find(const EncodedString& s, const EncodedString& find, uint32_t fromByte, bool ignoreCase)
{
    Match match;
    const uint32_t length = s.Length(), findLength = find.Length();
    if (findLength == 0 || fromByte >= length)
        return match;
    const uint32_t tag = s.Encoding();
    const uint8_t* text = Bytes(s);
    const uint8_t* pattern = Bytes(find);
    CharModel model = ModelOf(tag);
    if (tag == kEncodingASCII)
        model.units = Units::UTF8;
    EncodedString upperFind;
    if (ignoreCase && model.units == Units::DoubleByte) {
        upperFind = CaseBytes(find, true);
        pattern = Bytes(upperFind);
    }
    if (ignoreCase && model.units == Units::UTF8 && IsAsciiText(pattern, findLength)) {
        const AsciiFind ascii(pattern, findLength);
        const int64_t at = ascii.Next(text, length, fromByte);
        if (at >= 0) {
            match.at = static_cast<uint32_t>(at);
            match.length = findLength;
        }
        return match;
    }
    if (ignoreCase && model.units == Units::UTF8 && IsLoneASCII(pattern, 0, findLength)) {
        // Only an ASCII byte, which always starts a character, matches an ASCII first character:
        // no other character upper-cases to an ASCII one. The scan skips to those bytes.
        const uint8_t first = AsciiUpper(pattern[0]);
        for (uint32_t at = fromByte; at < length; ++at) {
            if (AsciiUpper(text[at]) != first)
                continue;
            if (const uint32_t matched = MatchUTF8NoCase(text, at, length, find)) {
                match.at = at;
                match.length = matched;
                return match;
            }
        }
        return match;
    }
    auto upper = [&](uint8_t byte) { return model.tables ? model.tables->upper[byte] : AsciiUpper(byte); };
    for (uint32_t at = fromByte; at < length; at += CharLength(model, text, at, length)) {
        uint32_t matched = 0;
        if (!ignoreCase) {
            if (length - at >= findLength && std::memcmp(text + at, pattern, findLength) == 0)
                matched = findLength;
        } else if (model.units == Units::UTF8) {
            matched = MatchUTF8NoCase(text, at, length, find);
        } else if (model.units == Units::UTF16 || model.units == Units::UTF32) {
            matched = MatchUnitsNoCase(text + at, length - at, pattern, findLength,
                                       model.units == Units::UTF16 ? 2 : 4, IsBigEndianTag(tag));
        } else if (model.units == Units::DoubleByte) {
            const EncodedString window =
                CaseBytes(s.MidBytes(static_cast<int32_t>(at), static_cast<int32_t>(findLength)), true);
            if (window.Length() == findLength && std::memcmp(window.Data(), pattern, findLength) == 0)
                matched = findLength;
        } else if (length - at >= findLength) {
            matched = findLength;
            for (uint32_t i = 0; i < findLength; ++i) {
                if (upper(text[at + i]) != upper(pattern[i])) {
                    matched = 0;
                    break;
                }
            }
        }
        if (matched) {
            match.at = at;
            match.length = matched;
            return match;
        }
    }
    return match;
}

// True when some character of the prepared text has a capital or small form of its own.
bool HasCase(const EncodedString& text, uint32_t tag)
{
    const uint8_t* bytes = Bytes(text);
    const uint32_t length = text.Length();
    if (tag == kEncodingUTF8 || tag == kEncodingASCII) {
        for (uint32_t offset = 0; offset < length;) {
            const UTF8Char c = ReadUTF8(bytes, offset, length);
            if (c.wellFormed &&
                (UnicodeUpper(c.codePoint) != c.codePoint || UnicodeLower(c.codePoint) != c.codePoint))
                return true;
            offset += c.size;
        }
        return false;
    }
    const CharModel model = ModelOf(tag);
    if (model.units == Units::UTF16 || model.units == Units::UTF32) {
        const uint32_t unitSize = model.units == Units::UTF16 ? 2 : 4;
        for (uint32_t offset = 0; offset + unitSize <= length; offset += unitSize) {
            const uint32_t unit = UnitAt(bytes + offset, unitSize, IsBigEndianTag(tag));
            if (UnicodeUpper(unit) != unit || UnicodeLower(unit) != unit)
                return true;
        }
        return false;
    }
    if (model.units == Units::DoubleByte) {
        for (uint32_t offset = 0; offset < length; offset += CharLength(model, bytes, offset, length)) {
            if (CharLength(model, bytes, offset, length) == 1 && IsAsciiLetter(bytes[offset]))
                return true;
        }
        return false;
    }
    return std::any_of(bytes, bytes + length, [&](uint8_t b) {
        return model.tables ? ByteHasCase(*model.tables, b) : IsAsciiLetter(b);
    });
}

// Every match of the prepared find in s, each search continuing after the previous match.
void FindAll(const EncodedString& s, const EncodedString& find, bool ignoreCase, SimpleVector<Match>& matches)
{
    const uint32_t tag = s.Encoding();
    if (ignoreCase && (tag == kEncodingUTF8 || tag == kEncodingASCII) && !find.IsEmpty() &&
        IsAsciiText(Bytes(find), find.Length())) {
        const AsciiFind ascii(Bytes(find), find.Length());
        const uint8_t* const text = Bytes(s);
        const uint32_t length = s.Length(), m = find.Length();
        for (int64_t at = ascii.Next(text, length, 0); at >= 0;
             at = ascii.Next(text, length, static_cast<uint32_t>(at + m)))
            matches.Append(Match{static_cast<uint32_t>(at), m});
        return;
    }
    for (Match m = Find(s, find, 0, ignoreCase); m.found();
         m = Find(s, find, m.at + m.length, ignoreCase))
        matches.Append(m);
}

// The tag Join starts from: the separator's, so that a separator outside the items' encoding
// survives.
uint32_t JoinStartTag(const EncodedString& separator)
{
    return separator.IsEmpty() ? kEncodingASCII : separator.Encoding();
}

// Join's tag once a piece that is not empty is joined in: without a separator the first such piece
// gives its own.
uint32_t JoinTagWith(uint32_t common, uint32_t pieceTag, bool firstWithoutSeparator)
{
    return firstWithoutSeparator ? pieceTag : CommonEncoding(common, pieceTag, true);
}

// s with every listed match replaced by replacement, allocated once and tagged tag.
EncodedString Substitute(const EncodedString& s, const SimpleVector<Match>& matches,
                         const EncodedString& replacement, uint32_t tag)
{
    if (matches.Count() == 0)
        return s;
    const char* const text = s.Data();
    const char* const insert = replacement.Data();
    const uint32_t length = s.Length(), insertLength = replacement.Length();
    int64_t total = length;
    for (const Match& m : matches)
        total += static_cast<int64_t>(insertLength) - m.length;
    if (total > INT32_MAX)
        return EncodedString();
    EncodedString result = EncodedString::Create(nullptr, tag, static_cast<int32_t>(total));
    if (result.IsEmpty())
        return result;
    char* out = result.MutableByteAt(0);
    uint32_t from = 0;
    for (const Match& m : matches) {
        const uint32_t at = m.at;
        std::memcpy(out, text + from, at - from);
        out += at - from;
        std::memcpy(out, insert, insertLength);
        out += insertLength;
        from = at + m.length;
    }
    std::memcpy(out, text + from, length - from);
    return result;
}

// The replacement text in the string's encoding (as it is when either is unknown).
EncodedString InEncodingOf(const EncodedString& text, const EncodedString& s)
{
    return s.Encoding() == kEncodingUnknown ? text : ConvertEncoding(text, s.Encoding());
}

// Exact search for one pattern, made once for many searches: Boyer-Moore-Horspool for a pattern
// longer than 4 bytes with more than 80 bytes of text to spare, a plain scan otherwise. The window
// moves by the shift of the text byte under its last position, which never passes a match.
class ByteSearch {
public:
    explicit ByteSearch(const EncodedString& find) : mPattern(Bytes(find)), mLength(find.Length())
    {
        if (mLength <= 4)
            return;
        std::fill(mShift, mShift + 256, mLength);
        for (uint32_t i = 0; i + 1 < mLength; ++i)
            mShift[mPattern[i]] = mLength - 1 - i;
    }

    // The offset of the first occurrence in text[from, length), or -1.
    int64_t Find(const uint8_t* text, int64_t length, int64_t from) const
    {
        const int64_t m = mLength;
        if (m == 0 || from >= length || length - from < m)
            return -1;
        if (m > 4 && length - from - m > 80) {
            const uint8_t last = mPattern[m - 1];
            for (int64_t at = from; at + m <= length; at += mShift[text[at + m - 1]]) {
                if (text[at + m - 1] == last && std::memcmp(text + at, mPattern, m - 1) == 0)
                    return at;
            }
            return -1;
        }
        for (int64_t at = from; at + m <= length; ++at) {
            if (text[at] == mPattern[0] && std::memcmp(text + at, mPattern, m) == 0)
                return at;
        }
        return -1;
    }

private:
    const uint8_t* mPattern;
    uint32_t mLength;
    uint32_t mShift[256];
};

class ClassicCharIterator : public CharIterator {
public:
    ClassicCharIterator(const EncodedString& s, int32_t skip, int32_t limit)
        : mString(s), mModel(ModelOf(s.Encoding())), mRemaining(limit < 0 ? INT64_MAX : limit)
    {
        mCursor = Advance(mModel, Bytes(mString), 0, mString.Length(), std::max(skip, 0));
    }
    bool Next(uint32_t& codePoint) override
    {
        if (!Peek(codePoint))
            return false;
        mCursor += CharLength(mModel, Bytes(mString), mCursor, mString.Length());
        --mRemaining;
        return true;
    }
    bool Peek(uint32_t& codePoint) const override
    {
        if (mRemaining <= 0 || mCursor >= mString.Length())
            return false;
        codePoint = CodePointAt(mModel, Bytes(mString), mCursor, mString.Length());
        return true;
    }

private:
    EncodedString mString;
    CharModel mModel;
    uint32_t mCursor = 0;
    int64_t mRemaining;
};

int32_t Sign(int64_t value) { return value < 0 ? -1 : (value > 0 ? 1 : 0); }

}  // namespace

StringOps& TheStringOps()
{
    static StringOps* ops = new StringOpsClassic;
    return *ops;
}

void SplitToVector(const EncodedString& s, uint32_t codePoint, SimpleVector<EncodedString>& vector)
{
    StringOps& ops = TheStringOps();
    vector.SetAllocSize(0);
    const EncodedString delimiter = ops.Chr(static_cast<int32_t>(codePoint), kEncodingUTF8);
    ops.Split(
        ToUTF8(s), delimiter,
        [](void* context, const EncodedString& piece) {
            static_cast<SimpleVector<EncodedString>*>(context)->Append(piece);
        },
        &vector);
}

EncodedString StringOpsClassic::Create(const void* bytes, uint32_t encoding, int32_t length)
{
    return EncodedString::Create(bytes, encoding, length);
}

void StringOpsClassic::Retain(EncodedStringBlock* string) { EncodedString::Retain(string); }

void StringOpsClassic::Release(EncodedStringBlock* string) { EncodedString::Release(string); }

int32_t StringOpsClassic::Len(const EncodedString& s)
{
    return CountChars(ModelOf(s.Encoding()), Bytes(s), s.Length());
}

int32_t StringOpsClassic::LenB(const EncodedString& s) { return static_cast<int32_t>(s.Length()); }

const char* StringOpsClassic::Data(const EncodedString& s) { return s.Data(); }

EncodedString StringOpsClassic::Mid(const EncodedString& s, int32_t start, int32_t count)
{
    int64_t first = start, wanted = count;
    if (first < 1) {
        wanted += first - 1;
        first = 1;
    }
    if (wanted < 1 || s.IsEmpty())
        return EncodedString();
    const CharModel model = ModelOf(s.Encoding());
    const uint32_t from = Advance(model, Bytes(s), 0, s.Length(), first - 1);
    const uint32_t to = Advance(model, Bytes(s), from, s.Length(), wanted);
    if (from >= s.Length())
        return EncodedString();
    return MidB(s, static_cast<int32_t>(from + 1), static_cast<int32_t>(to - from));
}

EncodedString StringOpsClassic::MidB(const EncodedString& s, int32_t start, int32_t count)
{
    int64_t first = start, wanted = count;
    if (first < 1) {
        wanted += first - 1;
        first = 1;
    }
    return s.MidBytes(static_cast<int32_t>(first - 1), static_cast<int32_t>(std::max<int64_t>(wanted, 0)));
}

EncodedString StringOpsClassic::Lowercase(const EncodedString& s) { return ChangeCase(s, false); }

EncodedString StringOpsClassic::Uppercase(const EncodedString& s) { return ChangeCase(s, true); }

EncodedString StringOpsClassic::Titlecase(const EncodedString& s)
{
    if (s.IsEmpty())
        return s;
    EncodedString cased;
    if (CaseUnicode(s, UnicodeUpper, UnicodeLower, cased))
        return cased;
    // Other text goes through UTF-8 and back; text tagged kEncodingUnknown is in the system's page.
    const uint32_t tag = s.Encoding();
    const EncodedString utf8 = Convert(s, tag, kEncodingUTF8);
    if (utf8.Encoding() != kEncodingUTF8)
        return s;
    const EncodedString back = Convert(CaseUTF8(utf8, UnicodeUpper, UnicodeLower), kEncodingUTF8, tag);
    return back.IsEmpty() ? s : back;
}

int32_t StringOpsClassic::InStrB(const EncodedString& s, const EncodedString& find, int32_t start)
{
    if (s.IsEmpty())
        return 0;
    if (find.IsEmpty())
        return start;
    const int64_t at = ByteSearch(find).Find(Bytes(s), s.Length(), std::max(start, 1) - 1);
    return at < 0 ? 0 : static_cast<int32_t>(at + 1);
}

int32_t StringOpsClassic::InStr(const EncodedString& s, const EncodedString& find, int32_t start)
{
    if (s.IsEmpty())
        return 0;
    if (find.IsEmpty())
        return start;
    const uint32_t tag = s.Encoding();
    if (tag == kEncodingUTF16BE)
        PluginRuntimeError(kSource, __LINE__, "kEncodingUTF16 == base->mEncoding");
    EncodedString prepared;
    if (!PrepareFind(s, find, prepared))
        return 0;
    const int64_t skipped = std::max(start, 1) - 1;
    CharModel model = ModelOf(tag);
    if (tag == kEncodingASCII)
        model.units = Units::UTF8;
    // start counts characters in every encoding; only the result of a double-byte one is a byte.
    const uint32_t from = Advance(model, Bytes(s), 0, s.Length(), skipped);
    if (from >= s.Length())
        return 0;
    const Match m = Find(s, prepared, from, true);
    if (!m.found())
        return 0;
    if (model.units == Units::DoubleByte || model.units == Units::Byte)
        return static_cast<int32_t>(m.at + 1);
    return CountChars(model, Bytes(s), m.at) + 1;
}

EncodedString StringOpsClassic::Join(JoinItemSource item, void* context, int32_t lastIndex,
                                     const EncodedString& separator)
{
    if (!context || lastIndex < 0)
        return EncodedString();
    if (lastIndex == 0)
        return item(context, 0);
    uint32_t common = JoinStartTag(separator);
    bool first = true;
    for (int32_t i = 0; i <= lastIndex; ++i) {
        const EncodedString piece = item(context, i);
        if (piece.IsEmpty())
            continue;
        common = JoinTagWith(common, piece.Encoding(), first && separator.IsEmpty());
        first = false;
    }
    SimpleVector<EncodedString> pieces;
    int64_t total = 0;
    for (int32_t i = 0; i <= lastIndex; ++i) {
        EncodedString piece = item(context, i);
        if (!piece.IsEmpty() && piece.Encoding() != common)
            piece = ConvertEncoding(piece, common);
        total += piece.Length();
        pieces.Append(std::move(piece));
    }
    const EncodedString joiner = ConvertEncoding(separator, common);
    total += int64_t{lastIndex} * joiner.Length();
    if (total == 0 || total > INT32_MAX)
        return EncodedString();
    EncodedString result = EncodedString::Create(nullptr, common, static_cast<int32_t>(total));
    char* const buffer = result.MutableByteAt(0);
    char* ptr = buffer;
    for (uint32_t i = 0; i < pieces.Count(); ++i) {
        if (i > 0) {
            std::memcpy(ptr, joiner.Data(), joiner.Length());
            ptr += joiner.Length();
        }
        std::memcpy(ptr, pieces[i].Data(), pieces[i].Length());
        ptr += pieces[i].Length();
    }
    if (ptr - buffer != total)
        PluginRuntimeError(kSource, __LINE__, "ptr - buffer == totalLen");
    return result;
}

EncodedString StringOpsClassic::Trim(const EncodedString& s, bool leading, bool trailing)
{
    if (s.IsEmpty())
        return s;
    const uint32_t tag = s.Encoding();
    const bool unicode = tag == kEncodingUTF8 || IsUtf16NativeTag(tag);
    if (!unicode && tag != kEncodingASCII && tag != kEncodingUnknown) {
        const EncodedString wide = ToUTF16(s);
        if (!IsUtf16NativeTag(wide.Encoding())) {
            PluginRuntimeError(kSource, __LINE__,
                               "theStr.Encoding() == kEncodingUTF8 or theStr.Encoding() == kEncodingUTF16 or "
                               "theStr.Encoding() == kEncodingASCII");
            return s;
        }
        const EncodedString trimmed = Trim(wide, leading, trailing);
        return trimmed.Block() == wide.Block() ? s : ConvertEncoding(trimmed, tag);
    }
    const uint8_t* text = Bytes(s);
    const uint32_t length = s.Length();
    const CharModel model =
        ModelOf(tag == kEncodingUTF8 ? kEncodingUTF8 : (unicode ? kEncodingUTF16 : kEncodingASCII));
    auto isSpace = [&](uint32_t offset) {
        const uint32_t c = CodePointAt(model, text, offset, length);
        return unicode ? IsUnicodeWhiteSpace(c) : (c >= 9 && c <= 13) || c == 32;
    };
    uint32_t begin = 0, end = length;
    if (leading) {
        while (begin < end && isSpace(begin))
            begin += CharLength(model, text, begin, length);
    }
    if (trailing) {
        while (end > begin) {
            uint32_t last = end - 1;
            if (model.units == Units::UTF16)
                last = end - std::min<uint32_t>(2, end - begin);
            while (model.units == Units::UTF8 && last > begin && IsContinuation(text[last]))
                --last;
            if (!isSpace(last))
                break;
            end = last;
        }
    }
    return s.MidBytes(static_cast<int32_t>(begin), static_cast<int32_t>(end - begin));
}

EncodedString StringOpsClassic::Chr(int32_t codePoint, uint32_t tag)
{
    if (codePoint < 0)
        return EncodedString();
    uint8_t bytes[4];
    const uint32_t size = EncodeUTF8(static_cast<uint32_t>(codePoint), bytes);
    const EncodedString c = FromBytes(bytes, size, codePoint < 128 ? kEncodingASCII : kEncodingUTF8);
    return tag == kEncodingUnknown ? c : ConvertEncoding(c, tag);
}

EncodedString StringOpsClassic::ChrB(uint8_t byte) { return FromBytes(&byte, 1, kEncodingUnknown); }

uint32_t StringOpsClassic::AscAt(const EncodedString& s, int32_t position)
{
    if (s.IsEmpty() || position < 1)
        return 0;
    const CharModel model = ModelOf(s.Encoding());
    const uint32_t offset = Advance(model, Bytes(s), 0, s.Length(), position - 1);
    return offset < s.Length() ? CodePointAt(model, Bytes(s), offset, s.Length()) : 0;
}

uint32_t StringOpsClassic::AscB(const EncodedString& s) { return s.IsEmpty() ? 0 : Bytes(s)[0]; }

int32_t StringOpsClassic::StrComp(const EncodedString& a, const EncodedString& b, bool caseInsensitive)
{
    if (a.Block() == b.Block())
        return 0;
    if (a.IsEmpty())
        return -1;
    if (b.IsEmpty())
        return 1;
    EncodedString x = a, y = b;
    const uint32_t tag = MakeSameEncoding(&x, &y);
    auto fold = [&](uint32_t c) { return caseInsensitive ? UnicodeUpper(c) : c; };
    if (IsUtf16AnyOrderTag(tag) || tag == kEncodingUTF8) {
        const CharModel model = ModelOf(tag);
        uint32_t i = 0, j = 0;
        for (; i < x.Length() && j < y.Length();) {
            const uint32_t c = fold(CodePointAt(model, Bytes(x), i, x.Length()));
            const uint32_t d = fold(CodePointAt(model, Bytes(y), j, y.Length()));
            if (c != d)
                return c < d ? -1 : 1;
            i += CharLength(model, Bytes(x), i, x.Length());
            j += CharLength(model, Bytes(y), j, y.Length());
        }
        return Sign(int64_t{i < x.Length()} - int64_t{j < y.Length()});
    }
    const EncodedString wideX = ToUTF16(x), wideY = ToUTF16(y);
    const int unitsX = static_cast<int>(wideX.Length() / 2), unitsY = static_cast<int>(wideY.Length() / 2);
    const int order = LocaleCompareUTF16(wideX.WideData(), unitsX, wideY.WideData(), unitsY, caseInsensitive);
    return order != 0 ? order : Sign(int64_t{unitsX} - unitsY);
}

int32_t StringOpsClassic::StrCompB(const EncodedString& a, const EncodedString& b)
{
    if (a.Block() == b.Block())
        return 0;
    if (a.IsEmpty())
        return -1;
    if (b.IsEmpty())
        return 1;
    const uint32_t shorter = std::min(a.Length(), b.Length());
    const int order = std::memcmp(a.Data(), b.Data(), shorter);
    if (order != 0)
        return order < 0 ? -1 : 1;
    return Sign(int64_t{a.Length()} - b.Length());
}

int32_t StringOpsClassic::CharBoundary(const EncodedString& s, int32_t byteOffset)
{
    const int32_t length = static_cast<int32_t>(s.Length());
    const int32_t offset = std::clamp(byteOffset, 0, length);
    const CharModel model = ModelOf(s.Encoding());
    const uint8_t* text = Bytes(s);
    switch (model.units) {
    case Units::Byte:
        return offset;
    case Units::UTF16:
        return offset & ~1;
    case Units::UTF32:
        return offset & ~3;
    case Units::UTF8: {
        int32_t at = offset;
        while (at > 0 && at < length && IsContinuation(text[at]))
            --at;
        return at;
    }
    case Units::DoubleByte: {
        uint32_t at = 0;
        while (true) {
            const uint32_t next = at + CharLength(model, text, at, static_cast<uint32_t>(length));
            if (at >= static_cast<uint32_t>(length) || next > static_cast<uint32_t>(offset))
                return static_cast<int32_t>(at);
            at = next;
        }
    }
    }
    return offset;
}

uint32_t StringOpsClassic::CopyToBuffer(const EncodedString& s, void* buffer, uint32_t size, uint32_t tag)
{
    if (!buffer)
        return 0;
    const EncodedString converted = tag == kEncodingUnknown ? s : ConvertEncoding(s, tag);
    const uint32_t copied = std::min(size, converted.Length());
    std::memcpy(buffer, converted.Data(), copied);
    std::memset(static_cast<char*>(buffer) + copied, 0, size - copied);
    return copied;
}

std::unique_ptr<CharIterator> StringOpsClassic::NewCharIterator(const EncodedString& s, int32_t skip,
                                                                int32_t limit)
{
    return std::make_unique<ClassicCharIterator>(s, skip, limit);
}

int32_t StringOpsClassic::Unassigned() { return 0; }

bool StringOpsClassic::IsEmpty(const EncodedString& s) { return s.IsEmpty() || s.Length() == 0; }

int32_t StringOpsClassic::CountFields(const EncodedString& s, const EncodedString& delimiter)
{
    if (s.IsEmpty())
        return 0;
    EncodedString prepared;
    if (delimiter.IsEmpty() || !PrepareFind(s, delimiter, prepared))
        return 1;
    SimpleVector<Match> matches;
    FindAll(s, prepared, true, matches);
    return static_cast<int32_t>(matches.Count()) + 1;
}

EncodedString StringOpsClassic::NthField(const EncodedString& s, const EncodedString& delimiter, int32_t n)
{
    if (n < 1 || s.IsEmpty())
        return EncodedString();
    EncodedString prepared;
    if (delimiter.IsEmpty() || !PrepareFind(s, delimiter, prepared))
        return n == 1 ? s : EncodedString();
    const bool ignoreCase = HasCase(prepared, s.Encoding());
    uint32_t start = 0;
    for (int32_t field = 1; field < n; ++field) {
        const Match m = Find(s, prepared, start, ignoreCase);
        if (!m.found())
            return EncodedString();
        start = m.at + m.length;
    }
    const Match end = Find(s, prepared, start, ignoreCase);
    const int64_t stop = end.found() ? end.at : s.Length();
    return s.MidBytes(static_cast<int32_t>(start), static_cast<int32_t>(stop - start));
}

EncodedString StringOpsClassic::Replace(const EncodedString& s, const EncodedString& find,
                                        const EncodedString& replacement)
{
    EncodedString prepared;
    if (s.IsEmpty() || find.IsEmpty() || !PrepareFind(s, find, prepared))
        return s;
    SimpleVector<Match> matches;
    const Match m = Find(s, prepared, 0, true);
    if (m.found())
        matches.Append(m);
    return Substitute(s, matches, InEncodingOf(replacement, s), s.Encoding());
}

EncodedString StringOpsClassic::ReplaceAll(const EncodedString& s, const EncodedString& find,
                                           const EncodedString& replacement)
{
    EncodedString prepared;
    if (s.IsEmpty() || find.IsEmpty() || !PrepareFind(s, find, prepared))
        return s;
    SimpleVector<Match> matches;
    FindAll(s, prepared, true, matches);
    return Substitute(s, matches, InEncodingOf(replacement, s), s.Encoding());
}

// The base ReplaceAllB joins the pieces between the occurrences with Join. Where Join keeps every
// piece's bytes (the common tag is the string's own, or kEncodingUnknown, into which nothing is
// converted) the same result is made here in one pass; otherwise the base one is made.
EncodedString StringOpsClassic::ReplaceAllB(const EncodedString& s, const EncodedString& find,
                                            const EncodedString& replacement)
{
    if (s.IsEmpty() || find.IsEmpty())
        return s;
    SimpleVector<Match> matches;
    const ByteSearch search(find);
    for (int64_t at = search.Find(Bytes(s), s.Length(), 0); at >= 0;
         at = search.Find(Bytes(s), s.Length(), at + find.Length()))
        matches.Append(Match{static_cast<uint32_t>(at), find.Length()});
    if (matches.Count() == 0)
        return s;
    // Join's common tag, the pieces' (all of the string's tag) joined in when some piece is not empty.
    const bool somePiece = s.Length() > int64_t{matches.Count()} * find.Length();
    uint32_t common = JoinStartTag(replacement);
    if (somePiece)
        common = JoinTagWith(common, s.Encoding(), replacement.IsEmpty());
    if (common != s.Encoding() && common != kEncodingUnknown)
        return StringOps::ReplaceAllB(s, find, replacement);
    return Substitute(s, matches, ConvertEncoding(replacement, common), common);
}

void StringOpsClassic::Split(const EncodedString& s, const EncodedString& delimiter, SplitReceiver receiver,
                             void* context)
{
    if (s.IsEmpty())
        return;
    const uint32_t tag = s.Encoding();
    if (delimiter.IsEmpty()) {
        const CharModel model = ModelOf(tag);
        for (uint32_t at = 0; at < s.Length();) {
            const uint32_t size = CharLength(model, Bytes(s), at, s.Length());
            receiver(context, s.MidBytes(static_cast<int32_t>(at), static_cast<int32_t>(size)));
            at += size;
        }
        return;
    }
    EncodedString prepared;
    if (!PrepareFind(s, delimiter, prepared)) {
        receiver(context, s);
        return;
    }
    const bool ignoreCase = ModelOf(tag).units == Units::DoubleByte || HasCase(prepared, tag);
    SimpleVector<Match> matches;
    FindAll(s, prepared, ignoreCase, matches);
    uint32_t start = 0;
    for (const Match& m : matches) {
        receiver(context, s.MidBytes(static_cast<int32_t>(start), static_cast<int32_t>(m.at - start)));
        start = m.at + m.length;
    }
    receiver(context, s.MidBytes(static_cast<int32_t>(start), static_cast<int32_t>(s.Length() - start)));
}

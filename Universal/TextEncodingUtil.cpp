/*
 * Converts strings between encodings by turning each tag into a code page and using UTF-16 as the
 * common middle form. ConvertEncoding goes through a one-entry cache to Convert, which first
 * resolves the Japanese pseudo pages, byte order and UTF-32 and leaves the rest to the system's
 * code page calls. ToUTF8, ToUTF16 and MakeSameEncoding build on these, with CommonEncoding
 * choosing a target for two differing tags. Besides the cache, the system tag and its code page
 * are static and worked out at first use.
 */
#include "TextEncodingUtil.h"
#include <cstring>
#include <string>
#include <vector>
#include "AsciiCase.h"
#include "CodePages.h"
#include "JapaneseEncodings.h"
#include "PluginRuntimeError.h"
#include "UniversalReportSources.h"

namespace {
constexpr const char* kSource = kTextEncodingUtilSource;
// Both pseudo pages lie above 0xFFFF, so a page number taken from the low 16 bits of a tag can
// never equal one of them.
constexpr uint32_t kEUCJPCodePage = 900000;
constexpr uint32_t kISO2022JPCodePage = 900001;

struct TagCodePage {
    uint16_t base;  // low 16 bits of the tag
    uint32_t codePage;
};

// Base encodings with a code page of their own. Where several share a page, the first listed is
// the one CodePageToTag gives.
constexpr TagCodePage kCodePages[] = {
    {0x0000, 10000}, {0x0001, 10001}, {0x0002, 10002}, {0x0003, 10003}, {0x0004, 10004}, {0x0005, 10005},
    {0x0006, 10006}, {0x0007, 10007}, {0x0015, 10021}, {0x0019, 10008}, {0x001D, 10029}, {0x0023, 10081},
    {0x0024, 10082}, {0x0025, 10079}, {0x0026, 10010}, {0x0201, 28591}, {0x0202, 28592}, {0x0203, 28593},
    {0x0204, 28594}, {0x0205, 28595}, {0x0206, 708},   {0x0207, 28597}, {0x0208, 28598}, {0x0209, 28599},
    {0x020F, 28605}, {0x0400, 437},   {0x0405, 737},   {0x0406, 775},   {0x0410, 850},   {0x0411, 851},
    {0x0412, 852},   {0x0413, 855},   {0x0414, 857},   {0x0415, 860},   {0x0416, 861},   {0x0417, 862},
    {0x0418, 863},   {0x0419, 864},   {0x041A, 865},   {0x041B, 866},   {0x041C, 869},   {0x041D, 874},
    {0x0A01, 932},   {0x0420, 932},   {0x0421, 936},   {0x0631, 936},   {0x0422, 949},   {0x0423, 950},
    {0x0500, 1252},  {0x0501, 1250},  {0x0502, 1251},  {0x0503, 1253},  {0x0504, 1254},  {0x0505, 1255},
    {0x0506, 1256},  {0x0507, 1257},  {0x0508, 1258},  {0x0510, 1361},  {0x0A02, 20866}, {0x0C01, 37},
    {0x0C02, 37},
};

// Holds the whole 32-bit tag, because the Unicode forms cannot be told apart by the low 16 bits
// that TagCodePage keeps.
struct UnicodeTagCodePage {
    uint32_t tag;
    uint32_t codePage;
};

// The tags CodePageToTag gives for the Unicode pages, US-ASCII and the two pseudo pages.
constexpr UnicodeTagCodePage kPreferredTags[] = {
    {kEncodingUTF32, 12002},  {kEncodingUTF32BE, 12001},        {kEncodingUTF32LE, 12000},
    {kEncodingUTF16LE, 1200}, {kEncodingUTF16BE, 1201},         {kEncodingUTF8, 65001},
    {kEncodingASCII, 20127},  {kEncodingEUCJP, kEUCJPCodePage}, {kEncodingISO2022JP, kISO2022JPCodePage},
};

// A value with all bits set is above the base but is kept out, so TagToCodePage goes on to judge
// it by its low 16 bits.
bool IsCodePageForm(uint32_t tag) { return tag >= kEncodingCodePageBase && tag != 0xFFFFFFFF; }

uint32_t SystemCodePage()
{
    static const uint32_t codePage = [] {
        const uint32_t system = SystemEncoding();
        // Without this test an unknown system tag would send TagToCodePage back into this function
        // while its static is still being initialised.
        if ((system & 0xFFFF) == kEncodingUnknown)
            return 1252u;
        const CodePageLookup lookup = TagToCodePage(system);
        return lookup.valid ? lookup.codePage : 1252u;
    }();
    return codePage;
}

EncodedString WideToString(const wchar_t* units, int count)
{
    return EncodedString::CreateUTF16(units, static_cast<uint32_t>(count));
}

// Conversion to UTF-16 with a size query first; empty when the system gives nothing.
EncodedString MultiByteToUTF16(const EncodedString& s, uint32_t codePage)
{
    const int length = static_cast<int>(s.Length());
    const int units = CodePageToUTF16(codePage, s.Data(), length, nullptr, 0);
    if (units <= 0)
        return EncodedString();
    // Lengths count bytes and a UTF-16 unit takes two, hence the doubling. The string is created
    // without data and filled in place by the second call.
    EncodedString wide = EncodedString::Create(nullptr, kEncodingUTF16, units * 2);
    auto* out = reinterpret_cast<wchar_t*>(wide.MutableByteAt(0));
    CodePageToUTF16(codePage, s.Data(), length, out, units);
    return wide;
}

// The code page decides the bytes and the tag merely labels them, so the caller must pass a
// matching pair. An odd trailing byte of the input is ignored by the division.
EncodedString UTF16ToMultiByte(const EncodedString& wide, uint32_t codePage, uint32_t tag)
{
    const int units = static_cast<int>(wide.Length() / 2);
    const auto* in = reinterpret_cast<const wchar_t*>(wide.Data());
    const int size = UTF16ToCodePage(codePage, in, units, nullptr, 0);
    if (size <= 0)
        return EncodedString();
    EncodedString bytes = EncodedString::Create(nullptr, tag, size);
    UTF16ToCodePage(codePage, in, units, bytes.MutableByteAt(0), size);
    return bytes;
}

// The bytes are not converted: this is right when they already mean the same text under the new
// tag.
EncodedString Retagged(const EncodedString& s, uint32_t tag)
{
    if (s.Encoding() == tag)
        return s;
    return EncodedString::Create(s.Data(), tag, static_cast<int32_t>(s.Length()));
}

// Reads from s while writing to a separate copy, so no byte is overwritten before it is used. With
// group 2, the bytes 41 00 42 become 00 41 42; the last one has no partner and keeps its copied
// value.
EncodedString SwapGroups(const EncodedString& s, uint32_t group, uint32_t tag)
{
    EncodedString swapped = EncodedString::Create(s.Data(), tag, static_cast<int32_t>(s.Length()));
    if (swapped.IsEmpty())
        return swapped;
    char* text = swapped.MutableByteAt(0);
    for (uint32_t i = 0; i + group <= s.Length(); i += group)
        for (uint32_t k = 0; k < group; ++k)
            text[i + k] = s.Data()[i + group - 1 - k];
    return swapped;
}

uint32_t ReadUnit32(const char* p)
{
    // Copied rather than read through a cast pointer, since the text need not lie on a 4-byte
    // boundary.
    uint32_t unit;
    std::memcpy(&unit, p, 4);
    return unit;
}

// Keeping the source string here also keeps its block alive, so a later string cannot be given the
// same address and be mistaken for it.
struct ConversionCache {
    EncodedString source;
    EncodedString result;
};

ConversionCache& Cache()
{
    static ConversionCache cache;
    return cache;
}

// ConvertEncoding reading s as if it were tagged sourceTag.
EncodedString ConvertEncodingAs(const EncodedString& s, uint32_t sourceTag, uint32_t target)
{
    if (target == kEncodingUnknown || s.IsEmpty())
        return s;
    if (sourceTag == kEncodingUnknown || sourceTag == target)
        return s;
    ConversionCache& cache = Cache();
    // Identity of the block is compared, not the text: equal text in another block is converted
    // again and replaces the entry.
    if (cache.source.Block() == s.Block() && cache.result.Encoding() == target)
        return cache.result;
    cache.source = s;
    // With an ASCII source, target 0x0500 gives false and the bytes are just retagged, while
    // 0x0100 needs 16-bit units and 0xFFFF035A is above 0xFFFF, so both convert. Any other source
    // converts.
    const bool mustConvert =
        (target != kEncodingUTF8 && ((target >= 0x100 && target <= 0x200) || target > 0xFFFF)) ||
        sourceTag != kEncodingASCII;
    cache.result = mustConvert ? Convert(s, sourceTag, target) : Retagged(s, target);
    return cache.result;
}
}  // namespace

// Tests run from the most specific to the least: whole UTF-32 tags, then tags that carry a page
// number, then the low 16 bits. Moving the last switch up would let it catch tags that the earlier
// tests must decide.
CodePageLookup TagToCodePage(uint32_t tag)
{
    switch (tag) {
    case kEncodingUTF32:
        return {12002, true};
    case kEncodingUTF32BE:
        return {12001, true};
    case kEncodingUTF32LE:
        return {12000, true};
    default:
        break;
    }
    if (IsCodePageForm(tag)) {
        const uint32_t codePage = tag & 0xFFFF;
        return {codePage, IsCodePageValid(codePage)};
    }
    switch (tag & 0xFFFF) {
    case 0x0100:
    case 0x0101:
    case 0x0103:
        // The low 16 bits do not tell these forms apart, so the whole tag is compared; whatever is
        // neither UTF-8 nor big-endian UTF-16 is taken as 1200.
        return {tag == kEncodingUTF8 ? 65001u : tag == kEncodingUTF16BE ? 1201u : 1200u, true};
    case 0x0820:
        return {kISO2022JPCodePage, true};
    case 0x0920:
        return {kEUCJPCodePage, true};
    // Where the system lacks page 20127, the ANSI page stands in for US-ASCII.
    case 0x0600:
        return {IsCodePageValid(20127) ? 20127u : AnsiCodePage(), true};
    // Unknown text is read as the system encoding, so an unknown tag still gives Convert a page to
    // work with.
    case kEncodingUnknown:
        return {SystemCodePage(), true};
    default:
        break;
    }
    for (const TagCodePage& entry : kCodePages) {
        if (entry.base == (tag & 0xFFFF))
            return {entry.codePage, IsCodePageValid(entry.codePage)};
    }
    return {0, false};
}

uint32_t CodePageToTag(uint32_t codePage)
{
    for (const UnicodeTagCodePage& entry : kPreferredTags) {
        if (entry.codePage == codePage)
            return entry.tag;
    }
    // For 932 this gives 0x0A01 and not 0x0420, and for 936 it gives 0x0421 and not 0x0631.
    for (const TagCodePage& entry : kCodePages) {
        if (entry.codePage == codePage)
            return entry.base;
    }
    // The unsigned subtraction wraps around on purpose: page 858 becomes 0xFFFF035A, whose low 16
    // bits are 858 again when TagToCodePage reads it.
    return codePage - 0x10000;
}

uint32_t SystemEncoding()
{
    static const uint32_t encoding = CodePageToTag(AnsiCodePage());
    return encoding;
}

EncodedString SwapBytes16(const EncodedString& s, uint32_t tag) { return SwapGroups(s, 2, tag); }

EncodedString SwapBytes32(const EncodedString& s, uint32_t tag) { return SwapGroups(s, 4, tag); }

EncodedString UTF32ToUTF16(const EncodedString& s)
{
    if (s.IsEmpty())
        return s;
    // One to three bytes left over at the end do not make a unit and are ignored.
    const uint32_t count = s.Length() / 4;
    uint32_t first = 0;
    bool swap = false;
    if (count > 0 && ReadUnit32(s.Data()) == 0x0000FEFF) {
        first = 1;
    } else if (count > 0 && ReadUnit32(s.Data()) == 0xFFFE0000) {
        first = 1;
        swap = true;
    }
    std::vector<wchar_t> units;
    // A first estimate: characters above 0xFFFF take two units, so the vector may still grow.
    units.reserve(count);
    for (uint32_t i = first; i < count; ++i) {
        uint32_t u = ReadUnit32(s.Data() + 4 * i);
        // Reverses the four bytes, so 0x41000000 becomes 0x00000041. It must come before the range
        // test, which would otherwise drop the unit.
        if (swap)
            u = (u >> 24) | ((u >> 8) & 0xFF00) | ((u << 8) & 0xFF0000) | (u << 24);
        if ((u >= 0xD800 && u <= 0xDFFF) || u > 0x10FFFF)
            continue;
        if (u < 0x10000) {
            units.push_back(static_cast<wchar_t>(u));
        } else {
            // U+1F600 less 0x10000 is 0xF600; its upper ten bits give D83D and its lower ten give
            // DE00. The low unit needs no subtraction because 0x10000 has none of those ten bits
            // set.
            units.push_back(static_cast<wchar_t>(((u - 0x10000) >> 10) + 0xD800));
            units.push_back(static_cast<wchar_t>((u & 0x3FF) + 0xDC00));
        }
    }
    return WideToString(units.data(), static_cast<int>(units.size()));
}

// A leading byte order mark gets no special treatment here and is carried over as the character
// U+FEFF.
EncodedString UTF16ToUTF32(const EncodedString& s)
{
    if (s.IsEmpty())
        return s;
    const uint32_t count = s.Length() / 2;
    auto unitAt = [&](uint32_t i) {
        uint16_t unit;
        std::memcpy(&unit, s.Data() + 2 * i, 2);
        return unit;
    };
    std::vector<uint32_t> points;
    points.reserve(count);
    for (uint32_t i = 0; i < count; ++i) {
        const uint16_t unit = unitAt(i);
        if (unit >= 0xD800 && unit <= 0xDBFF) {
            if (i + 1 < count && unitAt(i + 1) >= 0xDC00 && unitAt(i + 1) <= 0xDFFF) {
                // The reverse of the split in UTF32ToUTF16: D83D DE00 gives 0xF400 | 0x200 =
                // 0xF600, plus 0x10000 is U+1F600.
                points.push_back((((unit & 0x3FFu) << 10) | (unitAt(i + 1) & 0x3FFu)) + 0x10000);
                ++i;
            } else {
                // The index stays where it is, so the unit after a lone high surrogate is still
                // examined on its own.
                points.push_back(0xFFFD);
            }
        } else if (unit >= 0xDC00 && unit <= 0xDFFF) {
            points.push_back(0xFFFD);
        } else {
            points.push_back(unit);
        }
    }
    return EncodedString::Create(points.data(), kEncodingUTF32LE, static_cast<int32_t>(points.size() * 4));
}

// Brings the source step by step to machine-order UTF-16 and then writes the target form from
// there. At each step text, textTag and, where later tests read it, source.codePage must change
// together, since the following branches depend on them.
EncodedString Convert(const EncodedString& s, uint32_t from, uint32_t to)
{
    CodePageLookup source = TagToCodePage(from);
    const CodePageLookup target = TagToCodePage(to);
    if (!source.valid || !target.valid)
        return EncodedString();

    EncodedString text = s;
    uint32_t textTag = from;
    // The system calls know nothing of the pseudo pages, so these texts become Shift-JIS first and
    // are treated as page 932 from here on.
    if (source.codePage == kEUCJPCodePage || source.codePage == kISO2022JPCodePage) {
        text = source.codePage == kEUCJPCodePage ? EUCJPToShiftJIS(text) : ISO2022JPToShiftJIS(text);
        textTag = kEncodingShiftJIS;
        source.codePage = 932;
    }
    // The converters tag their output by its bytes; the result is tagged with what was asked for.
    if (source.codePage == 932 && target.codePage == kEUCJPCodePage)
        return Retagged(ShiftJISToEUCJP(text), to);
    if (source.codePage == 932 && target.codePage == kISO2022JPCodePage)
        return Retagged(ShiftJISToISO2022JP(text), to);

    // A change of byte order alone needs no decoding, so malformed units pass through as they are
    // instead of being replaced or dropped.
    if ((source.codePage == 1201 && target.codePage == 1200) ||
        (source.codePage == 1200 && target.codePage == 1201))
        return SwapBytes16(text, to);
    if ((source.codePage == 12001 && target.codePage == 12000) ||
        (source.codePage == 12000 && target.codePage == 12001))
        return SwapBytes32(text, to);

    // Later steps expect machine order, so big-endian input is swapped first. The UTF-32 branch
    // leaves source.codePage alone because the next step makes the text UTF-16, after which the
    // page is no longer read.
    if (source.codePage == 1201) {
        text = SwapBytes16(text, kEncodingUTF16);
        textTag = kEncodingUTF16;
        source.codePage = 1200;
    } else if (source.codePage == 12001) {
        text = SwapBytes32(text, kEncodingUTF32LE);
        textTag = kEncodingUTF32LE;
    }
    if (IsUtf32AnyOrderTag(textTag)) {
        text = UTF32ToUTF16(text);
        textTag = kEncodingUTF16;
    }

    // Text that is UTF-16 by now skips the system call; all else is decoded by its code page.
    EncodedString wide = IsUtf16NativeTag(textTag) ? text : MultiByteToUTF16(text, source.codePage);
    if (wide.IsEmpty())
        return wide;
    switch (target.codePage) {
    case 1200:
        return wide;
    case 1201:
        return SwapBytes16(wide, to);
    case 12000:
        return UTF16ToUTF32(wide);
    case 12001:
        return SwapBytes32(UTF16ToUTF32(wide), to);
    case 12002:
        // Plain UTF-32 gets the same bytes as page 12000 and differs in the tag alone.
        return Retagged(UTF16ToUTF32(wide), to);
    default:
        return UTF16ToMultiByte(wide, target.codePage, to);
    }
}

EncodedString ConvertEncoding(const EncodedString& s, uint32_t target)
{
    return ConvertEncodingAs(s, s.Encoding(), target);
}

EncodedString ToUTF8(const EncodedString& s)
{
    if (s.IsEmpty() || s.Encoding() == kEncodingUTF8)
        return s;
    return ConvertEncoding(s, kEncodingUTF8);
}

EncodedString ToUTF16(const EncodedString& s)
{
    if (s.IsEmpty() || s.Encoding() == kEncodingUTF16)
        return s;
    // UTF-8 is decoded directly and neither uses nor replaces the cache entry.
    if (s.Encoding() == kEncodingUTF8)
        return MultiByteToUTF16(s, 65001);
    // ConvertEncoding would hand an unknown-tagged string back as it is, so the system encoding is
    // named as the source instead.
    if (s.Encoding() == kEncodingUnknown)
        return ConvertEncodingAs(s, SystemEncoding(), kEncodingUTF16);
    return ConvertEncoding(s, kEncodingUTF16);
}

// Tries the cheapest answer first. ASCII with 0x0500 gives 0x0500; 0x0500 with 0x0501 gives
// unknown, or UTF-8 with widen; 0x0500 with UTF-16 gives UTF-16 with widen, but UTF-8 with UTF-16
// gives UTF-8.
uint32_t CommonEncoding(uint32_t a, uint32_t b, bool widen)
{
    auto isASCIIOrUTF8 = [](uint32_t tag) { return tag == kEncodingASCII || tag == kEncodingUTF8; };
    if (a == b)
        return a;
    if (isASCIIOrUTF8(a) && isASCIIOrUTF8(b))
        return kEncodingUTF8;
    // ASCII bytes are already valid in the other encoding unless that one uses 16-bit units, where
    // they would have to be converted.
    if (a == kEncodingASCII && !IsUtf16FamilyTag(b))
        return b;
    if (b == kEncodingASCII && !IsUtf16FamilyTag(a))
        return a;
    if (!widen)
        return kEncodingUnknown;
    if ((a == kEncodingUTF16 || b == kEncodingUTF16) && a != kEncodingUTF8 && b != kEncodingUTF8)
        return kEncodingUTF16;
    return kEncodingUTF8;
}

uint32_t MakeSameEncoding(EncodedString* s1, EncodedString* s2)
{
    // Local empty strings stand in for missing arguments, so the checks below need no null tests.
    EncodedString missing1, missing2;
    if (!s1 || !s2) {
        PluginRuntimeError(kSource, __LINE__, "s1 and s2");
        if (!s1)
            s1 = &missing1;
        if (!s2)
            s2 = &missing2;
    }
    // An empty string fits any encoding, so the other side's tag is the answer.
    if (s1->IsEmpty())
        return s2->Encoding();
    if (s2->IsEmpty())
        return s1->Encoding();
    const uint32_t tag1 = s1->Encoding(), tag2 = s2->Encoding();
    if (tag1 == tag2)
        return tag1;
    if (tag1 == kEncodingUnknown || tag2 == kEncodingUnknown)
        return kEncodingUnknown;
    // Asked without widening first: a tag found this way fits both byte sequences, so neither
    // string is converted and each keeps the tag it came with.
    const uint32_t common = CommonEncoding(tag1, tag2, false);
    if (common != kEncodingUnknown)
        return common;
    const uint32_t target = CommonEncoding(tag1, tag2, true);
    // s1 is handled first, so it may already have been replaced when the conversion of s2 comes
    // back empty.
    for (EncodedString* s : {s1, s2}) {
        if (s->Encoding() == target)
            continue;
        *s = ConvertEncoding(*s, target);
        if (s->IsEmpty())
            return kEncodingUnknown;
    }
    return target;
}

// Works on bytes and not on characters, so the result depends on the encoding s is in. A space
// becomes %20 and the byte E9 becomes %E9, high half first.
EncodedString PercentEncode(const EncodedString& s)
{
    static const char kHex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(s.Length());
    for (uint32_t i = 0; i < s.Length(); ++i) {
        const auto b = static_cast<unsigned char>(s.Data()[i]);
        if (IsAsciiLetter(b) || IsAsciiDigit(b) || b == '-' || b == '.' || b == '_') {
            out += static_cast<char>(b);
        } else {
            out += '%';
            out += kHex[b >> 4];
            out += kHex[b & 0xF];
        }
    }
    return EncodedString::Create(out.data(), kEncodingASCII, static_cast<int32_t>(out.size()));
}

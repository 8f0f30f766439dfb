/*
 * Checks text conversion by feeding tagged byte strings through the converters and comparing the
 * resulting bytes, tags and block identity. A parameterized suite runs rows of vectors in one or
 * both directions, and the plain tests after it fix the rules by small tables: tag and code page
 * mapping, surrogates, byte order, Japanese escape sequences, choice of a common encoding and
 * percent escapes. Comparing Block() pointers tells a result that is the very same object from one
 * that merely has equal text. Some checks depend on the conversion cache, so the order of calls in
 * those tests matters.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <windows.h>
#include <string>
#include "AssertionRecorder.h"
#include "JapaneseEncodings.h"
#include "TextEncodingUtil.h"

using ::testing::ElementsAre;

namespace {
// The length comes from the std::string rather than from a terminator, so inputs with embedded
// zero bytes, such as UTF-16BE and UTF-32 text, arrive whole.
EncodedString Text(const std::string& bytes, uint32_t tag)
{
    return EncodedString::Create(bytes.data(), tag, static_cast<int32_t>(bytes.size()));
}

// Length() counts bytes in wide encodings too, so zero bytes inside the text take part in the
// comparison.
std::string Bytes(const EncodedString& s) { return std::string(s.Data(), s.Length()); }

// Keeps bytes readable in failure messages: "\xC3\xA9" becomes "C3 A9 ".
std::string Hex(const std::string& bytes)
{
    std::string out;
    // Exactly two digits, a space and the terminator; a longer format needs a larger buffer.
    char digits[4];
    // The unsigned type matters: a signed 0xE9 would widen to a negative int and print as
    // FFFFFFE9, cut off by the buffer.
    for (unsigned char b : bytes) {
        snprintf(digits, sizeof digits, "%02X ", b);
        out += digits;
    }
    return out;
}

// FromShiftJIS rows hold Python's cp932 bytes in place of the UTF-8 text.
enum class Direction { Decode, Encode, Both, FromShiftJIS };

// One row of the table: encoded holds the text in the encoding named by tag, and source holds the
// same text in UTF-8, or in Shift-JIS for FromShiftJIS rows. The rows are aggregate initializers,
// so the member order here is the column order they must follow.
struct Vector {
    const char* label;
    uint32_t tag;
    std::string encoded;
    std::string source;
    Direction direction;
};

const Vector kVectors[] = {
#include "vectors/ConversionVectors.inc"
};

class ConversionVectors : public ::testing::TestWithParam<Vector> {};
}  // namespace

TEST_P(ConversionVectors, MatchTheIndependentConverter)
{
    const Vector& v = GetParam();
    const CodePageLookup page = TagToCodePage(v.tag);
    // A code page may be absent on the machine running the tests, so its rows are skipped instead
    // of failing.
    if (!page.valid)
        GTEST_SKIP() << "code page " << page.codePage << " is not installed";
    if (v.direction == Direction::Decode || v.direction == Direction::Both) {
        const EncodedString decoded = ToUTF8(Text(v.encoded, v.tag));
        EXPECT_EQ(decoded.Encoding(), kEncodingUTF8);
        EXPECT_EQ(Hex(Bytes(decoded)), Hex(v.source)) << "decoding";
    }
    // Takes in Encode, Both and FromShiftJIS; a Both row therefore checks the two directions
    // against the same pair of byte strings.
    if (v.direction != Direction::Decode) {
        const uint32_t from = v.direction == Direction::FromShiftJIS ? kEncodingShiftJIS : kEncodingUTF8;
        const EncodedString encoded = ConvertEncoding(Text(v.source, from), v.tag);
        EXPECT_EQ(encoded.Encoding(), v.tag);
        EXPECT_EQ(Hex(Bytes(encoded)), Hex(v.encoded)) << "encoding";
    }
}

INSTANTIATE_TEST_SUITE_P(Python, ConversionVectors, ::testing::ValuesIn(kVectors),
                         [](const ::testing::TestParamInfo<Vector>& info) {
                             std::string name;
                             // GoogleTest accepts only letters, digits and underscores in a name
                             // and requires names to be unique within the suite. Labels that
                             // differ only in punctuation would collide: "a-b" and "a b" both
                             // become "a_b".
                             for (const char* p = info.param.label; *p; ++p)
                                 name += isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
                             return name;
                         });

TEST(TextEncoding, TagToCodePage)
{
    // Several tags may share a page: 0x0A01 and 0x0420 both give 932. With 0xFFFF in the upper
    // half, the lower half is the page number itself, as in 0xFFFF0000 + 1252. The tag 0x0700 has
    // no page and gives 0 with valid false, which later tests use as a target that cannot be
    // converted.
    struct Case {
        uint32_t tag;
        uint32_t codePage;
        bool valid;
    } cases[] = {
        {0x0500, 1252, true},      {0x00010500, 1252, true},
        {0x0000, 10000, true},     {0x0A01, 932, true},
        {0x0420, 932, true},       {0x0631, 936, true},
        {0x0C02, 37, true},        {0x0C000100, 12002, true},
        {0x18000100, 12001, true}, {0x1C000100, 12000, true},
        {0x08000100, 65001, true}, {0x10000100, 1201, true},
        {0x14000100, 1200, true},  {0x0100, 1200, true},
        {0x0103, 1200, true},      {0x0820, 900001, true},
        {0x0920, 900000, true},    {0x0600, 20127, true},
        {0xFFFF, 1252, true},      {0xFFFF0000 + 1252, 1252, true},
        {0x0700, 0, false},        {0x0101FFFF, 1252, true},
    };
    for (const Case& c : cases) {
        const CodePageLookup lookup = TagToCodePage(c.tag);
        EXPECT_EQ(lookup.codePage, c.codePage) << std::hex << c.tag;
        EXPECT_EQ(lookup.valid, c.valid) << std::hex << c.tag;
    }
    // 0xDEAA is 57002. Only the number is checked here, not whether the page is valid on this
    // machine.
    EXPECT_EQ(TagToCodePage(0xFFFFDEAA).codePage, 57002u);
}

// The mapping is not a strict inverse of TagToCodePage: tag 0x0631 leads to page 936, but 936
// leads back to 0x0421, and 0x0C02 returns from page 37 as 0x0C01.
TEST(TextEncoding, CodePageToTag)
{
    struct Case {
        uint32_t codePage;
        uint32_t tag;
    } cases[] = {
        {1252, 0x0500},   {10000, 0x0000},     {932, 0x0A01},       {936, 0x0421},
        {37, 0x0C01},     {1200, 0x14000100},  {1201, 0x10000100},  {65001, 0x08000100},
        {20127, 0x0600},  {12000, 0x1C000100}, {12001, 0x18000100}, {12002, 0x0C000100},
        {900000, 0x0920}, {900001, 0x0820},    {57002, 0xFFFFDEAA}, {866, 0x041B},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CodePageToTag(c.codePage), c.tag) << c.codePage;
    // Compared with the live ANSI code page, so the check holds under any system locale.
    EXPECT_EQ(SystemEncoding(), CodePageToTag(GetACP()));
}

TEST(TextEncoding, ConvertEncodingReturnsTheSourceWhenNothingIsToBeDone)
{
    // Equal blocks show that the source itself came back, not a copy with the same bytes. This
    // happens when either side is unknown or when the tag already matches.
    const EncodedString utf8 = Text("\xC3\xA9", kEncodingUTF8);
    const EncodedString unknown = Text("\xE9", kEncodingUnknown);
    EXPECT_EQ(ConvertEncoding(utf8, kEncodingUnknown).Block(), utf8.Block());
    EXPECT_EQ(ConvertEncoding(utf8, kEncodingUTF8).Block(), utf8.Block());
    EXPECT_EQ(ConvertEncoding(unknown, kEncodingUTF8).Block(), unknown.Block());
    EXPECT_EQ(ToUTF8(unknown).Block(), unknown.Block());
    EXPECT_TRUE(ConvertEncoding(EncodedString(), kEncodingUTF16).IsEmpty());
}

TEST(TextEncoding, ASCIIIsRetaggedForByteTargetsAndConvertedForUTF16)
{
    const EncodedString ascii = Text("abc", kEncodingASCII);
    for (uint32_t target : {kEncodingWindowsLatin1, kEncodingUTF8, kEncodingEUCJP}) {
        const EncodedString copy = ConvertEncoding(ascii, target);
        // A separate block is required, so that the source does not get the new tag.
        EXPECT_NE(copy.Block(), ascii.Block());
        EXPECT_EQ(copy.Encoding(), target);
        EXPECT_EQ(Bytes(copy), "abc");
    }
    const EncodedString wide = ConvertEncoding(ascii, kEncodingUTF16);
    EXPECT_EQ(wide.Encoding(), kEncodingUTF16);
    EXPECT_EQ(std::wstring(wide.WideData()), L"abc");
}

TEST(TextEncoding, TheCacheAnswersTheSameObjectAndTarget)
{
    const EncodedString latin1 = Text("caf\xE9", kEncodingWindowsLatin1);
    const EncodedString first = ConvertEncoding(latin1, kEncodingUTF16);
    // Must directly follow the call above: the cache holds one conversion, and another in between
    // would replace it.
    const EncodedString second = ConvertEncoding(latin1, kEncodingUTF16);
    EXPECT_EQ(first.Block(), second.Block());
    EXPECT_EQ(std::wstring(second.WideData()), L"caf\u00e9");

    const EncodedString utf8 = ConvertEncoding(latin1, kEncodingUTF8);
    EXPECT_EQ(Bytes(utf8), "caf\xC3\xA9");
    // Same bytes and tag but another object, so the cache must not answer. Holding utf8 keeps its
    // block alive, so the new result cannot land at the same address and blur the comparison.
    const EncodedString equalText = Text("caf\xE9", kEncodingWindowsLatin1);
    EXPECT_NE(ConvertEncoding(equalText, kEncodingUTF8).Block(), utf8.Block());
}

TEST(TextEncoding, ToUTF16)
{
    const EncodedString wide = EncodedString::CreateUTF16(L"x", 1);
    EXPECT_EQ(ToUTF16(wide).Block(), wide.Block());

    const EncodedString fromUTF8 = ToUTF16(Text("\xE2\x82\xAC", kEncodingUTF8));
    EXPECT_EQ(fromUTF8.Encoding(), kEncodingUTF16);
    EXPECT_EQ(std::wstring(fromUTF8.WideData()), L"\u20ac");

    // An unknown-tagged text is read in the system code page and keeps its tag.
    const EncodedString unknown = Text("a\xE9", kEncodingUnknown);
    // Zero-filled with room for four, while the call may write at most three, so a terminator
    // remains. The expected text comes from the system code page, as the tested conversion does.
    wchar_t expected[4] = {};
    MultiByteToWideChar(GetACP(), 0, "a\xE9", 2, expected, 3);
    const EncodedString fromUnknown = ToUTF16(unknown);
    EXPECT_EQ(std::wstring(fromUnknown.WideData()), expected);
    EXPECT_EQ(unknown.Encoding(), kEncodingUnknown);
    // The cache also serves a source with an unknown tag.
    EXPECT_EQ(ToUTF16(unknown).Block(), fromUnknown.Block());
}

TEST(TextEncoding, FailedConversionsAreEmpty)
{
    const EncodedString s = Text("abc", kEncodingWindowsLatin1);
    EXPECT_TRUE(ConvertEncoding(s, 0x0700).IsEmpty());
    EXPECT_TRUE(Convert(s, 0x0700, kEncodingUTF8).IsEmpty());
    // The pseudo pages convert only from Shift-JIS.
    EXPECT_TRUE(Convert(s, kEncodingWindowsLatin1, kEncodingEUCJP).IsEmpty());
    // U+65E5 exists in Shift-JIS, yet UTF-8 is not routed through it on its own; the result is
    // empty.
    EXPECT_TRUE(ConvertEncoding(Text("\xE6\x97\xA5", kEncodingUTF8), kEncodingISO2022JP).IsEmpty());
}

TEST(TextEncoding, UTF32WithASwappedMarkDecidesPairsOnTheSwappedValue)
{
    // Read as little-endian units, the mark is 0xFFFE0000 and the last unit 0x00F60100, which lies
    // beyond Unicode. Only after swapping is it 0x1F600, which needs the pair D83D DE00. The mark
    // does not appear in the output. The explicit length of 12 is needed because the bytes contain
    // zeros.
    const std::string bytes("\x00\x00\xFE\xFF"
                            "\x00\x00\x00\x41"
                            "\x00\x01\xF6\x00",
                            12);
    const EncodedString wide = UTF32ToUTF16(Text(bytes, kEncodingUTF32));
    EXPECT_EQ(wide.Encoding(), kEncodingUTF16);
    EXPECT_EQ(std::wstring(wide.WideData()), L"A\U0001F600");
}

TEST(TextEncoding, UTF32DropsSurrogatesAndValuesBeyondUnicode)
{
    // Only 0x41 and 0x10FFFF survive, the latter as a surrogate pair. The length passed below is
    // in bytes, 20 here, not in units.
    const uint32_t units[] = {0x41, 0xD800, 0x110000, 0xDFFF, 0x10FFFF};
    const EncodedString wide = UTF32ToUTF16(EncodedString::Create(units, kEncodingUTF32LE, sizeof units));
    EXPECT_EQ(std::wstring(wide.WideData()), L"A\U0010FFFF");
}

TEST(TextEncoding, UTF16ToUTF32ReplacesUnpairedSurrogates)
{
    // Unlike the opposite direction, which drops bad values, this one puts U+FFFD in their place.
    // A replacement consumes only the unpaired unit, so the 0x41 after a lone D800 is kept.
    struct Case {
        std::wstring units;
        std::vector<uint32_t> points;
    } cases[] = {
        {std::wstring(L"\xD800\x0041"), {0xFFFD, 0x41}},
        {std::wstring(L"\xDC00\x0041"), {0xFFFD, 0x41}},
        {std::wstring(L"a\xD800"), {0x61, 0xFFFD}},
        {std::wstring(L"\xD83D\xDE00"), {0x1F600}},
    };
    for (const Case& c : cases) {
        const EncodedString wide =
            EncodedString::CreateUTF16(c.units.data(), static_cast<uint32_t>(c.units.size()));
        const EncodedString utf32 = UTF16ToUTF32(wide);
        EXPECT_EQ(utf32.Encoding(), kEncodingUTF32LE);
        const auto* points = reinterpret_cast<const uint32_t*>(utf32.Data());
        // Length() is in bytes and each code point takes four.
        EXPECT_EQ(std::vector<uint32_t>(points, points + utf32.Length() / 4), c.points);
    }
}

TEST(TextEncoding, ByteSwapsCopyATrailingPartialGroup)
{
    // The pairs ab and cd are swapped and the odd e is copied, so the length stays five; in the
    // next line abcd is reversed and ef is copied.
    EXPECT_EQ(Bytes(SwapBytes16(Text("abcde", kEncodingUTF16), kEncodingUTF16BE)), "badce");
    EXPECT_EQ(Bytes(SwapBytes32(Text("abcdef", kEncodingUTF32), kEncodingUTF32BE)), "dcbaef");
    EXPECT_TRUE(SwapBytes16(EncodedString(), kEncodingUTF16BE).IsEmpty());
}

TEST(TextEncoding, UTF16ByteOrderShortcuts)
{
    const EncodedString big = Text(std::string("\x00\x41\x00\x42", 4), kEncodingUTF16BE);
    const EncodedString little = ConvertEncoding(big, kEncodingUTF16LE);
    EXPECT_EQ(little.Encoding(), kEncodingUTF16LE);
    EXPECT_EQ(std::wstring(little.WideData()), L"AB");
    const EncodedString back = ConvertEncoding(little, kEncodingUTF16BE);
    EXPECT_EQ(Bytes(back), Bytes(big));
}

TEST(TextEncoding, JapaneseByteRules)
{
    struct Case {
        const char* label;
        EncodedString (*convert)(const EncodedString&);
        std::string input, expected;
    } cases[] = {
        {"SJIS a to ISO", ShiftJISToISO2022JP, "\x82\xA0", "\x1B$B\x24\x22\x1B(J"},
        {"SJIS mixed to ISO", ShiftJISToISO2022JP, "a\xB1\x82\xA0\r", "a\x1B(I\x31\x1B$B\x24\x22\x1B(J\r"},
        {"SJIS bad trail to ISO", ShiftJISToISO2022JP, "\x82\x20", "\x82\x20"},
        {"SJIS lone lead to ISO", ShiftJISToISO2022JP, "a\x82", "a\x82"},
        {"SJIS bad trail to EUC", ShiftJISToEUCJP, "\x82\x20z", "\x82\x20z"},
        {"SJIS kana to EUC", ShiftJISToEUCJP, "\xDF", "\x8E\xDF"},
        {"EUC bad second", EUCJPToShiftJIS, "\xA4\x41z", "\xA4\x41z"},
        {"EUC 8E not kana", EUCJPToShiftJIS, "\x8E\xE0z", "\x8E\xE0z"},
        {"EUC lone lead", EUCJPToShiftJIS, "z\xA4", "z\xA4"},
        {"ISO ESC $ @", ISO2022JPToShiftJIS, "\x1B$@\x24\x22\x1B(Bz", "\x82\xA0z"},
        {"ISO ESC K", ISO2022JPToShiftJIS,
         "\x1BK\x24\x22\x1B"
         "Az",
         "\x82\xA0z"},
        {"ISO ESC ( I", ISO2022JPToShiftJIS, "\x1B(I\x31\x5F\x1B(Jz", "\xB1\xDFz"},
        {"ISO LF resets", ISO2022JPToShiftJIS, "\x1B$B\x24\x22\n\x24\x22", "\x82\xA0\n\x24\x22"},
        {"ISO ESC at end", ISO2022JPToShiftJIS, "a\x1B", "a"},
        {"ISO lone byte in two-byte mode", ISO2022JPToShiftJIS, "\x1B$B\x24", "\x24"},
    };
    // All inputs carry the Shift-JIS tag, even EUC and ISO ones: these converters are judged by
    // the bytes alone.
    for (const Case& c : cases)
        EXPECT_EQ(Hex(Bytes(c.convert(Text(c.input, kEncodingShiftJIS)))), Hex(c.expected)) << c.label;
}

TEST(TextEncoding, JapaneseConvertersTagByTheirBytes)
{
    // ISO-2022-JP output uses only 7-bit bytes and is tagged ASCII, while EUC output has high
    // bytes and is tagged unknown.
    EXPECT_EQ(ShiftJISToISO2022JP(Text("\x82\xA0", kEncodingShiftJIS)).Encoding(), kEncodingASCII);
    EXPECT_EQ(ShiftJISToEUCJP(Text("\x82\xA0", kEncodingShiftJIS)).Encoding(), kEncodingUnknown);
    // Asked for through Convert, the result carries the tag asked for.
    EXPECT_EQ(ConvertEncoding(Text("\x82\xA0", kEncodingShiftJIS), kEncodingEUCJP).Encoding(),
              kEncodingEUCJP);
    // Between the two pseudo pages the text passes through Shift-JIS.
    const EncodedString iso = ConvertEncoding(Text("a\xA4\xA2\x8E\xB1", kEncodingEUCJP), kEncodingISO2022JP);
    // From two-byte text to kana the output switches straight to ESC ( I, with no ESC ( J between;
    // that comes once, at the end.
    EXPECT_EQ(Hex(Bytes(iso)), Hex("a\x1B$B\x24\x22\x1B(I\x31\x1B(J"));
    EXPECT_EQ(iso.Encoding(), kEncodingISO2022JP);
}

TEST(TextEncoding, CommonEncoding)
{
    // Without widen, only equal tags or ASCII beside a byte encoding have a common encoding. With
    // it, differing byte encodings meet in UTF-8, a UTF-16 side draws the other to UTF-16, and
    // UTF-8 prevails over UTF-16.
    struct Case {
        uint32_t a, b;
        bool widen;
        uint32_t expected;
    } cases[] = {
        {0x0500, 0x0500, false, 0x0500},
        {kEncodingASCII, kEncodingUTF8, false, kEncodingUTF8},
        {kEncodingASCII, kEncodingASCII, false, kEncodingASCII},
        {kEncodingASCII, 0x0502, false, 0x0502},
        {0x0502, kEncodingASCII, false, 0x0502},
        {kEncodingASCII, kEncodingUTF16, false, kEncodingUnknown},
        {kEncodingASCII, kEncodingUTF16, true, kEncodingUTF16},
        {kEncodingUTF8, kEncodingUTF16, true, kEncodingUTF8},
        {0x0500, 0x0502, false, kEncodingUnknown},
        {0x0500, 0x0502, true, kEncodingUTF8},
        {kEncodingUTF16, 0x0502, true, kEncodingUTF16},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CommonEncoding(c.a, c.b, c.widen), c.expected)
            << std::hex << c.a << " " << c.b << " " << c.widen;
}

TEST(TextEncoding, MakeSameEncoding)
{
    EncodedString ascii = Text("ab", kEncodingASCII);
    EncodedString wide = EncodedString::CreateUTF16(L"cd", 2);
    // The strings are passed by pointer because the call replaces the one that has to be
    // converted.
    EXPECT_EQ(MakeSameEncoding(&ascii, &wide), kEncodingUTF16);
    EXPECT_EQ(ascii.Encoding(), kEncodingUTF16);
    EXPECT_EQ(std::wstring(ascii.WideData()), L"ab");

    // The same byte is a different letter in each encoding: U+00E9 here and U+0439 in the Cyrillic
    // one, so the UTF-8 results must differ.
    EncodedString latin1 = Text("\xE9", kEncodingWindowsLatin1);
    EncodedString cyrillic = Text("\xE9", 0x0502);
    EXPECT_EQ(MakeSameEncoding(&latin1, &cyrillic), kEncodingUTF8);
    EXPECT_EQ(Bytes(latin1), "\xC3\xA9");
    EXPECT_EQ(Bytes(cyrillic), "\xD0\xB9");

    EncodedString plain = Text("ab", kEncodingASCII);
    // ASCII bytes are already valid UTF-8, so plain must keep its block.
    EncodedStringBlock* before = plain.Block();
    EncodedString utf8 = Text("\xC3\xA9", kEncodingUTF8);
    EXPECT_EQ(MakeSameEncoding(&plain, &utf8), kEncodingUTF8);
    EXPECT_EQ(plain.Block(), before);

    // An unknown tag gives unknown whatever the other side is, whereas an empty string yields to
    // the other's encoding, and two empty ones give ASCII.
    EncodedString unknown = Text("x", kEncodingUnknown), empty;
    EXPECT_EQ(MakeSameEncoding(&unknown, &utf8), kEncodingUnknown);
    EXPECT_EQ(MakeSameEncoding(&empty, &utf8), kEncodingUTF8);
    EncodedString empty2;
    EXPECT_EQ(MakeSameEncoding(&empty, &empty2), kEncodingASCII);

    // UTF-8 would be the common choice, but 0x0700 cannot be converted to it, so the answer is
    // unknown.
    EncodedString unconvertible = Text("x", 0x0700);
    EXPECT_EQ(MakeSameEncoding(&unconvertible, &latin1), kEncodingUnknown);

    // Must exist before the call with a null pointer to catch its assertion; exactly one report is
    // expected. The null side then counts like an empty string.
    AssertionRecorder recorder;
    EXPECT_EQ(MakeSameEncoding(nullptr, &utf8), kEncodingUTF8);
    EXPECT_THAT(recorder.reports(), ElementsAre("Universal\\TextEncodingUtil: s1 and s2"));
}

TEST(TextEncoding, PercentEncode)
{
    // A space becomes %20 rather than a plus sign, and the tilde is escaped, while the dot, hyphen
    // and underscore pass. Multi-byte characters are escaped byte by byte, so C3 A9 gives %C3%A9,
    // and a zero byte gives %00 instead of ending the text.
    struct Case {
        std::string input, expected;
    } cases[] = {
        {"a b~", "a%20b%7E"},
        {"AZaz09-._", "AZaz09-._"},
        {"\xC3\xA9/", "%C3%A9%2F"},
        {std::string("\0", 1), "%00"},
        {"", ""},
    };
    for (const Case& c : cases) {
        const EncodedString encoded = PercentEncode(Text(c.input, kEncodingUTF8));
        EXPECT_EQ(Bytes(encoded), c.expected);
        // The tag is checked only for results with text; the empty input gives none.
        if (!encoded.IsEmpty()) {
            EXPECT_EQ(encoded.Encoding(), kEncodingASCII);
        }
    }
}

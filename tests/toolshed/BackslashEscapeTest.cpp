/*
 * Tests the encoder and decoder of backslash escapes. One table is run in both directions; a
 * second goes only through the decoder, as it holds spellings that the encoder does not produce.
 * Further tests cover every byte value, refused escapes and the report callback, which is null
 * wherever reports are not checked.
 */
#include "BackslashEscape.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

namespace {

struct CodecCase {
    const char* label;
    std::string bytes;
    std::string encoded;
};

// Each row must hold in both directions, so encoded is the exact spelling the encoder chooses. NUL
// is built with a count because a string made from a literal would end at the zero.
const CodecCase kCodecCases[] = {
    {"comma and equals", "a,b=c", "a\\x2Cb\\x3Dc"},
    {"tab", "\t", "\\t"},
    {"double quote", "\"", "\\\""},
    {"backslash", "\\", "\\\\"},
    {"single quote and question mark", "'?", "\\'\\?"},
    {"short control escapes", "\a\b\n\v\f\r", "\\a\\b\\n\\v\\f\\r"},
    {"escape byte", "\x1B", "\\x1B"},
    {"delete", "\x7F", "\\x7F"},
    {"NUL", std::string(1, '\0'), "\\x00"},
    {"UTF-8 e-acute", "\xC3\xA9", "\\xC3\\xA9"},
    {"printable ASCII unchanged", "Hello world ~!#$%&()*+-./:;<>@[]^_`{|}",
     "Hello world ~!#$%&()*+-./:;<>@[]^_`{|}"},
    {"empty", "", ""},
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// CodecCase. Failures then show the label instead of a dump of the struct.
void PrintTo(const CodecCase& c, std::ostream* os) { *os << c.label; }

class CodecTable : public testing::TestWithParam<CodecCase> {};

TEST_P(CodecTable, EncodesAndDecodesBothWays)
{
    const CodecCase& c = GetParam();
    EXPECT_EQ(EncodeBackslashEscapes(c.bytes), c.encoded);
    BackslashDecodeResult decoded = DecodeBackslashEscapes(c.encoded, nullptr);
    EXPECT_EQ(decoded.status, BackslashDecodeStatus::kDecoded);
    EXPECT_EQ(decoded.bytes, c.bytes);
}

INSTANTIATE_TEST_SUITE_P(Cases, CodecTable, testing::ValuesIn(kCodecCases));

TEST(BackslashEscape, EveryByteValueRoundTripsAsPrintableAscii)
{
    std::string all;
    // The counter is an int because an 8-bit one could never reach 256 and the loop would not end.
    for (int b = 0; b < 256; ++b)
        all += static_cast<char>(b);
    const std::string encoded = EncodeBackslashEscapes(all);
    for (unsigned char c : encoded) {
        EXPECT_GE(c, 0x20);
        EXPECT_LT(c, 0x7F);
        // Comma and equals lie within the printable range, so the bounds above do not rule them
        // out.
        EXPECT_NE(c, ',');
        EXPECT_NE(c, '=');
    }
    BackslashDecodeResult decoded = DecodeBackslashEscapes(encoded, nullptr);
    ASSERT_EQ(decoded.status, BackslashDecodeStatus::kDecoded);
    EXPECT_EQ(decoded.bytes, all);
}

struct LenientHexCase {
    const char* label;
    std::string encoded;
    std::string bytes;
};

// Letters go on counting past F, and the sum is cut to 8 bits: G0 is 16 * 16 + 0 = 256, which
// leaves 0, and 1Z is 16 + 35 = 51. A lone digit is the low one, so \x4 gives 4 and not 0x40.
const LenientHexCase kLenientHexCases[] = {
    {"lower-case digits", "\\x4a", "J"},
    {"G counts 16 and wraps to 8 bits", "\\xG0", std::string(1, '\0')},
    {"Z counts 35", "\\x1Z", std::string(1, static_cast<char>(16 + 35))},
    {"one digit at the end", "\\x4", "\x04"},
    {"no digits at the end", "\\x", std::string(1, '\0')},
    {"non-digit adds nothing", "\\x-4", "\x04"},
};

void PrintTo(const LenientHexCase& c, std::ostream* os) { *os << c.label; }

class LenientHex : public testing::TestWithParam<LenientHexCase> {};

TEST_P(LenientHex, Decodes)
{
    BackslashDecodeResult decoded = DecodeBackslashEscapes(GetParam().encoded, nullptr);
    EXPECT_EQ(decoded.status, BackslashDecodeStatus::kDecoded);
    EXPECT_EQ(decoded.bytes, GetParam().bytes);
}

INSTANTIATE_TEST_SUITE_P(Cases, LenientHex, testing::ValuesIn(kLenientHexCases));

// What was decoded before the bad escape is dropped too: "ab\q" gives no bytes, not "ab".
TEST(BackslashEscape, UndefinedEscapesFailWithNoOutput)
{
    for (const char* text : {"ab\\q", "abc\\", "\\"}) {
        BackslashDecodeResult decoded = DecodeBackslashEscapes(text, nullptr);
        EXPECT_EQ(decoded.status, BackslashDecodeStatus::kUndefinedEscape) << text;
        EXPECT_TRUE(decoded.bytes.empty()) << text;
    }
}

// Global because RecordReport is a plain function with no context argument. A test has to clear it
// before use.
std::vector<std::string> gReports;

void RecordReport(const char* source, int line, const char* condition)
{
    // The line number is left out so that expectations do not depend on where the check stands in
    // its source.
    gReports.push_back(std::string(source) + ": " + condition);
}

TEST(BackslashEscape, HighBytesAreReportedOncePerByteAndDecodedAsThemselves)
{
    gReports.clear();
    // The two bytes from 128 up give one report each, and the escape after them shows that
    // decoding goes on.
    BackslashDecodeResult decoded = DecodeBackslashEscapes("a\xC3\xA9\\n", RecordReport);
    EXPECT_EQ(decoded.status, BackslashDecodeStatus::kDecoded);
    EXPECT_EQ(decoded.bytes, "a\xC3\xA9\n");
    EXPECT_EQ(gReports, (std::vector<std::string>{"Toolshed: *src < 128", "Toolshed: *src < 128"}));
}

}  // namespace

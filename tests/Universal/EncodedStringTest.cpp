/*
 * Pins down the behaviour of the reference-counted, encoding-tagged byte string: how its block is
 * laid out, when handles share a block, and how the tag affects editing, joining, slicing and
 * comparing. Text builds a string from raw bytes and a tag, Bytes reads it back, and comparing
 * Block() pointers tells a shared block from a copy. Tests that provoke or rule out an assertion
 * create an AssertionRecorder first and then check its reports. Compare and CompareNoCase are
 * judged by sign alone, and they follow different rules for equal and unequal lengths.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>
#include "AssertionRecorder.h"
#include "TULEstring.h"

using ::testing::ElementsAre;

namespace {
// The size is passed explicitly, so zero bytes inside the text are kept. The tag is applied
// without checking the bytes, which lets the tests put bytes above 0x7F under an ASCII tag.
EncodedString Text(const std::string& bytes, uint32_t tag = kEncodingASCII)
{
    return EncodedString::Create(bytes.data(), tag, static_cast<int32_t>(bytes.size()));
}

std::string Bytes(const EncodedString& s) { return std::string(s.Data(), s.Length()); }

// Reads the count through the block pointer, so the string passed in must not be empty.
int32_t UsageCount(const EncodedString& s) { return s.Block()->usageCount; }

// Reduces a comparison result to -1, 0 or 1, so tests don't depend on its size: 7 gives 1 - 0 = 1.
int Sign(int value) { return (value > 0) - (value < 0); }
}  // namespace

TEST(EncodedString, TheEmptyStringIsTheNullHandle)
{
    EXPECT_TRUE(EncodedString::Create("abc", kEncodingUTF8, 0).IsEmpty());
    EXPECT_TRUE(EncodedString::CreateFromCString(nullptr).IsEmpty());
    EXPECT_TRUE(EncodedString::CreateFromCString("").IsEmpty());
    EXPECT_TRUE(EncodedString::CreateUTF16(L"x", 0).IsEmpty());
    const EncodedString empty;
    EXPECT_EQ(empty.Length(), 0u);
    EXPECT_EQ(empty.Encoding(), kEncodingASCII);
    // A comparison with "" fails for a null pointer, so this also shows that an empty string still
    // hands out readable, terminated text.
    EXPECT_STREQ(empty.Data(), "");
    EXPECT_STREQ(empty.WideData(), L"");
    EXPECT_TRUE(empty.IsASCII());
}

TEST(EncodedString, BlockLayoutHoldsClampedLengthEvenTextAndFourZeros)
{
    // Covers odd and even lengths and both sides of 255, the largest value the leading length byte
    // can hold.
    for (int32_t length : {1, 2, 3, 254, 255, 256, 300}) {
        const std::string source(length, 'x');
        const EncodedString s = EncodedString::Create(source.data(), kEncodingUTF8, length);
        const EncodedStringBlock* block = s.Block();
        const auto* base = reinterpret_cast<const unsigned char*>(block);
        SCOPED_TRACE(length);
        EXPECT_EQ(block->usageCount, 1);
        EXPECT_EQ(block->length, static_cast<uint32_t>(length));
        EXPECT_EQ(block->mEncoding, kEncodingUTF8);
        EXPECT_EQ(block->reserved1, 0u);
        EXPECT_EQ(block->reserved2, 0u);
        // The text follows the length byte at buffer + 1 and must start at an even address, so the
        // buffer shifts by one byte when needed. At the larger offset, 26 bytes before the text
        // plus 4 zeros after it account for the 30 extra bytes.
        EXPECT_TRUE(block->buffer == base + 24 || block->buffer == base + 25);
        // A 300-byte text stores 255 here; the full length is in the block's length field.
        EXPECT_EQ(block->buffer[0], std::min(length, 255));
        EXPECT_EQ(reinterpret_cast<const unsigned char*>(s.Data()), block->buffer + 1);
        EXPECT_EQ(reinterpret_cast<uintptr_t>(s.Data()) % 2, 0u);
        EXPECT_EQ(Bytes(s), source);
        // Four zero bytes end the text whether its units are one, two or four bytes wide.
        const uint32_t zeros[1] = {0};
        EXPECT_EQ(std::memcmp(s.Data() + length, zeros, 4), 0);
        // The text and its terminator end inside the length + 30 byte block.
        EXPECT_LE(s.Data() + length + 4, reinterpret_cast<const char*>(base) + length + 30);
    }
}

TEST(EncodedString, CreationForms)
{
    // A length of -1 measures up to the first zero byte, so "def" is left out.
    EXPECT_EQ(Bytes(EncodedString::Create("abc\0def", kEncodingUTF8, -1)), "abc");
    // CreateUTF16 takes its length in units while Length() counts bytes, so 2 units become 4.
    const EncodedString wide = EncodedString::CreateUTF16(L"hi", 2);
    EXPECT_EQ(wide.Length(), 4u);
    EXPECT_EQ(wide.Encoding(), kEncodingUTF16);
    EXPECT_STREQ(wide.WideData(), L"hi");
    // With no source pointer the block still gets its size; its contents are not checked.
    const EncodedString unfilled = EncodedString::Create(nullptr, kEncodingUTF8, 3);
    EXPECT_EQ(unfilled.Length(), 3u);
    EXPECT_EQ(EncodedString::CreateFromCString("ab").Encoding(), kEncodingASCII);
}

TEST(EncodedString, HandlesCountReferencesAndAssignKeepsTheSameObject)
{
    AssertionRecorder recorder;
    EncodedString a = Text("abc");
    {
        EncodedString b = a;
        EXPECT_EQ(UsageCount(a), 2);
        // Assigning the block already held, and then the handle to itself, must leave the count at
        // 2; a lost or extra reference would show at once.
        b = a;
        EXPECT_EQ(UsageCount(a), 2);
        b = b;
        EXPECT_EQ(UsageCount(a), 2);
        // A move hands over b's reference instead of adding one, so the count stays at 2. Giving c
        // another string then drops it to 1.
        EncodedString c = std::move(b);
        EXPECT_EQ(UsageCount(a), 2);
        c = Text("other");
        EXPECT_EQ(UsageCount(a), 1);
    }
    // The moved-from b must not release a second time when it goes out of scope, or the count
    // would fall below 1.
    EXPECT_EQ(UsageCount(a), 1);
    EXPECT_TRUE(recorder.reports().empty());
}

TEST(EncodedString, ReleaseOfAnUnownedBlockReportsAndFreesNothing)
{
    AssertionRecorder recorder;
    EncodedString s = Text("abc");
    EncodedStringBlock* block = s.Block();
    EncodedString::Retain(block);
    // The count goes from 1 to 2 with Retain, is forced to 0, and Release takes it to -1. Since
    // that is reported and nothing is freed, the block can still be read afterwards.
    block->usageCount = 0;
    EncodedString::Release(block);
    EXPECT_THAT(recorder.reports(), ElementsAre("Universal\\TULEstring: usageCount"));
    EXPECT_EQ(block->usageCount, -1);
    // s still owns the block, so the count is put back to 1 for its destructor to release
    // normally.
    block->usageCount = 1;
}

TEST(EncodedString, WideDataNeedsAUTF16Tag)
{
    AssertionRecorder recorder;
    // Narrow text gives an empty wide string and a report, rather than having its bytes read as
    // wide units.
    EXPECT_STREQ(Text("ab").WideData(), L"");
    EXPECT_THAT(recorder.reports(), ElementsAre("Universal\\TULEstring: 0"));
    const wchar_t units[] = L"ok";
    // Create takes its length in bytes, so the two units are passed as 4.
    EXPECT_STREQ(EncodedString::Create(units, kEncodingUTF16LE, 4).WideData(), L"ok");
}

TEST(EncodedString, IsASCII)
{
    EXPECT_TRUE(Text("plain").IsASCII());
    EXPECT_TRUE(Text("plain", kEncodingUTF8).IsASCII());
    EXPECT_FALSE(Text("caf\xC3\xA9", kEncodingUTF8).IsASCII());
    // Wide text is not ASCII even when its characters are: the tag counts as well as the bytes.
    EXPECT_FALSE(EncodedString::CreateUTF16(L"a", 1).IsASCII());
    // The bytes are the same in both checks, so only the tag value can change the answer.
    EXPECT_FALSE(Text("ab", 0x1FF).IsASCII());
    EXPECT_TRUE(Text("ab", 0x200).IsASCII());
}

TEST(EncodedString, MutableByteAtCopiesASharedStringAndRetagsTheCopy)
{
    EncodedString original = Text("abc", kEncodingUTF8);
    EncodedString other = original;
    *original.MutableByteAt(1) = 'X';
    EXPECT_EQ(Bytes(original), "aXc");
    EXPECT_EQ(original.Encoding(), kEncodingUnknown);
    EXPECT_EQ(Bytes(other), "abc");
    EXPECT_EQ(other.Encoding(), kEncodingUTF8);
    EXPECT_EQ(UsageCount(other), 1);

    // With a single owner the byte is changed in place and the tag stays.
    EncodedStringBlock* sole = other.Block();
    *other.MutableByteAt(0) = 'Z';
    EXPECT_EQ(other.Block(), sole);
    EXPECT_EQ(Bytes(other), "Zbc");
    EXPECT_EQ(other.Encoding(), kEncodingUTF8);
}

TEST(EncodedString, MutableByteAtOutsideTheTextReportsAndTouchesNothing)
{
    AssertionRecorder recorder;
    // On an empty string position 0 is accepted silently and position 3 reports "!pos". Both still
    // return a pointer that can be written through, and the string stays empty.
    EncodedString empty;
    *empty.MutableByteAt(0) = 'q';
    *empty.MutableByteAt(3) = 'q';
    EncodedString s = Text("abc");
    // Position 3 is the first terminator byte, so the zero check below would catch a write that
    // went through to the block. Each of the three positions adds one report.
    for (int32_t position : {-1, 3, 1000})
        *s.MutableByteAt(position) = 'q';
    EXPECT_TRUE(empty.IsEmpty());
    EXPECT_EQ(Bytes(s), "abc");
    EXPECT_EQ(std::memcmp(s.Data() + 3, "\0\0\0\0", 4), 0);
    EXPECT_THAT(recorder.reports(), ElementsAre("Universal\\TULEstring: !pos",
                                                "Universal\\TULEstring: not (pos < 0 || pos >= Length())",
                                                "Universal\\TULEstring: not (pos < 0 || pos >= Length())",
                                                "Universal\\TULEstring: not (pos < 0 || pos >= Length())"));
}

TEST(EncodedString, AppendTagging)
{
    // A plain C string carries no tag, so appending it to an empty string gives unknown, while
    // text already there keeps its own tag.
    EncodedString target;
    target.Append("ab");
    EXPECT_EQ(Bytes(target), "ab");
    EXPECT_EQ(target.Encoding(), kEncodingUnknown);

    EncodedString utf8 = Text("x", kEncodingUTF8);
    utf8.Append("\xC3\xA9");
    EXPECT_EQ(Bytes(utf8), "x\xC3\xA9");
    EXPECT_EQ(utf8.Encoding(), kEncodingUTF8);
    // Empty and null additions change nothing.
    utf8.Append("");
    utf8.Append(nullptr);
    EXPECT_EQ(Bytes(utf8), "x\xC3\xA9");

    const EncodedString addition = Text("cd", kEncodingUTF8);
    // Appending to an empty string takes over the tag but copies the bytes into a new block,
    // unlike Concat, which shares the block.
    EncodedString copy;
    copy.Append(addition);
    EXPECT_EQ(copy.Encoding(), kEncodingUTF8);
    EXPECT_NE(copy.Block(), addition.Block());

    EncodedString same = Text("ab", kEncodingUTF8);
    same.Append(addition);
    EXPECT_EQ(Bytes(same), "abcd");
    EXPECT_EQ(same.Encoding(), kEncodingUTF8);

    // ASCII text joined by UTF-8 becomes UTF-8, with its own bytes unchanged.
    EncodedString mixed = Text("ab", kEncodingASCII);
    mixed.Append(addition);
    EXPECT_EQ(Bytes(mixed), "abcd");
    EXPECT_EQ(mixed.Encoding(), kEncodingUTF8);

    // Source and target are the same object, so the old text must be read before its block is
    // given up.
    EncodedString self = Text("ab");
    self.Append(self);
    EXPECT_EQ(Bytes(self), "abab");
}

TEST(EncodedString, ConcatReturnsAnEmptySidesPartnerAndJoinsAcrossTags)
{
    const EncodedString a = Text("ab");
    // The result is the other side's own block. The extra reference lasts only until the end of
    // the statement, which is why the count is 1 again below.
    EXPECT_EQ(Concat(a, EncodedString()).Block(), a.Block());
    EXPECT_EQ(Concat(EncodedString(), a).Block(), a.Block());
    EXPECT_EQ(UsageCount(a), 1);

    const EncodedString joined = Concat(Text("ab", kEncodingUTF8), Text("cd", kEncodingUTF8));
    EXPECT_EQ(Bytes(joined), "abcd");
    EXPECT_EQ(joined.Encoding(), kEncodingUTF8);

    // An unknown side rules out conversion: the bytes are joined as they are and 0xE9 stays a
    // single byte.
    const EncodedString unknown = Concat(Text("\xE9", kEncodingUnknown), Text("cd", kEncodingUTF8));
    // The literal is split because a hex escape takes in all hex digits after it, and c and d are
    // hex digits.
    EXPECT_EQ(Bytes(unknown), "\xE9"
                              "cd");
    EXPECT_EQ(unknown.Encoding(), kEncodingUnknown);

    // Joining ASCII with UTF-16 widens the ASCII side, giving four units.
    const EncodedString widened = Concat(Text("ab"), EncodedString::CreateUTF16(L"cd", 2));
    EXPECT_EQ(widened.Encoding(), kEncodingUTF16);
    EXPECT_EQ(std::wstring(widened.WideData()), L"abcd");
}

TEST(EncodedString, AppendByteTagging)
{
    // A byte below 0x80 keeps an ASCII-compatible tag, and a higher one makes it unknown. One byte
    // added to UTF-16 leaves 2 + 1 = 3 bytes, no longer whole units, so that becomes unknown too.
    struct Case {
        EncodedString start;
        uint8_t byte;
        uint32_t expected;
    } cases[] = {
        {EncodedString(), 'a', kEncodingASCII},
        {EncodedString(), 0x80, kEncodingUnknown},
        {Text("a", kEncodingUTF8), 'b', kEncodingUTF8},
        {Text("a", kEncodingUTF8), 0xC3, kEncodingUnknown},
        {EncodedString::CreateUTF16(L"a", 1), 'b', kEncodingUnknown},
        {Text("a", kEncodingUnknown), 'b', kEncodingUnknown},
    };
    for (Case& c : cases) {
        // AppendByte changes the string in place, so the old bytes are saved first.
        const std::string before = Bytes(c.start);
        c.start.AppendByte(c.byte);
        EXPECT_EQ(Bytes(c.start), before + static_cast<char>(c.byte));
        EXPECT_EQ(c.start.Encoding(), c.expected) << before;
    }
}

TEST(EncodedString, ByteSlices)
{
    const EncodedString s = Text("abcdefg", kEncodingUTF8);
    // A range is cut to the text only after its end is worked out: start -2 with count 5 ends at 3
    // and gives "abc", while start -9 with count 5 ends at -4 and gives nothing. Counts past the
    // end stop at the end.
    struct Case {
        const char* label;
        EncodedString result;
        const char* expected;  // null: the same object as s
    } cases[] = {
        {"Left 0", s.LeftBytes(0), ""},         {"Left -3", s.LeftBytes(-3), ""},
        {"Left 3", s.LeftBytes(3), "abc"},      {"Left 7", s.LeftBytes(7), nullptr},
        {"Left 10", s.LeftBytes(10), nullptr},  {"Right 0", s.RightBytes(0), ""},
        {"Right 2", s.RightBytes(2), "fg"},     {"Right 9", s.RightBytes(9), nullptr},
        {"Mid -4", s.MidBytes(-4), nullptr},    {"Mid 0", s.MidBytes(0), nullptr},
        {"Mid 5", s.MidBytes(5), "fg"},         {"Mid 7", s.MidBytes(7), ""},
        {"Mid -2,5", s.MidBytes(-2, 5), "abc"}, {"Mid -9,5", s.MidBytes(-9, 5), ""},
        {"Mid 2,0", s.MidBytes(2, 0), ""},      {"Mid 2,3", s.MidBytes(2, 3), "cde"},
        {"Mid 5,10", s.MidBytes(5, 10), "fg"},  {"Mid 7,1", s.MidBytes(7, 1), ""},
        {"Mid 0,7", s.MidBytes(0, 7), nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // A slice covering the whole text must return the same block, not an equal copy.
        if (!c.expected) {
            EXPECT_EQ(c.result.Block(), s.Block());
            continue;
        }
        EXPECT_EQ(Bytes(c.result), c.expected);
        EXPECT_EQ(c.result.IsEmpty(), *c.expected == 0);
        // An empty result has no block to carry the tag and reads as ASCII, so the tag is checked
        // only on slices with text.
        if (!c.result.IsEmpty()) {
            EXPECT_EQ(c.result.Encoding(), kEncodingUTF8);
        }
    }
}

TEST(EncodedString, WholeSelectionRaisesTheUsageCount)
{
    // Asking for 10 of 4 bytes selects everything, and the shared block has to count the second
    // handle.
    const EncodedString s = Text("abcd");
    const EncodedString left = s.LeftBytes(10);
    EXPECT_EQ(left.Block(), s.Block());
    EXPECT_EQ(UsageCount(s), 2);
}

TEST(EncodedString, BlankTrimmingRemovesOnlySpacesAndTabs)
{
    // The newline is not a blank, so trimming from the end stops there and keeps it.
    const EncodedString s = Text(" \t a b\n \t");
    EXPECT_EQ(Bytes(s.TrimLeadingBlanks()), "a b\n \t");
    EXPECT_EQ(Bytes(s.TrimTrailingBlanks()), " \t a b\n");
    EXPECT_EQ(Bytes(s.TrimBlanks()), "a b\n");
    EXPECT_TRUE(Text(" \t ").TrimBlanks().IsEmpty());
    // With nothing to trim, the string comes back sharing its block.
    const EncodedString clean = Text("ab");
    EXPECT_EQ(clean.TrimBlanks().Block(), clean.Block());
}

TEST(EncodedString, CompareRules)
{
    // Bytes compare as signed when the lengths differ and as unsigned when they match. Against 'A'
    // (65), 0x80 is -128 and less in the first case, but 128 and greater in the second. Equal
    // lengths also stop at a zero both texts share, so whatever follows it is ignored.
    struct Case {
        const char* label;
        EncodedString a, b;
        int expected;
    } cases[] = {
        {"both empty", EncodedString(), EncodedString(), 0},
        {"ASCII vs UTF-8 same bytes", Text("ab", kEncodingASCII), Text("ab", kEncodingUTF8), 0},
        {"prefix is less", Text("a"), Text("ab"), -1},
        {"empty is less", EncodedString(), Text("a"), -1},
        {"unequal lengths compare signed", Text("\x80"), Text("AB"), -1},
        {"equal lengths compare unsigned", Text("\x80"), Text("A"), 1},
        {"equal lengths stop at a common zero", Text(std::string("a\0x", 3)), Text(std::string("a\0y", 3)),
         0},
        {"unknown compares bytes", Text("\xE9", kEncodingUnknown), Text("\xC3\xA9", kEncodingUTF8), 1},
        {"case matters", Text("a"), Text("A"), 1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Sign(Compare(c.a, c.b)), c.expected) << c.label;

    const EncodedString s = Text("same");
    EXPECT_EQ(Compare(s, s), 0);
}

TEST(EncodedString, CompareConvertsDifferentTagsToACommonEncoding)
{
    // The same word in two encodings, of 4 and 5 bytes, is equal only after conversion. The
    // conversion works on copies: the checks below show that the operand keeps its tag and bytes.
    const EncodedString latin1 = Text("caf\xE9", kEncodingWindowsLatin1);
    const EncodedString utf8 = Text("caf\xC3\xA9", kEncodingUTF8);
    EXPECT_EQ(Compare(latin1, utf8), 0);
    EXPECT_EQ(latin1.Encoding(), kEncodingWindowsLatin1);
    EXPECT_EQ(Bytes(latin1), "caf\xE9");
}

TEST(EncodedString, CompareNoCaseRules)
{
    // Equal lengths fold to lower case and unequal lengths to upper case, which moves the
    // characters between 'Z' and 'a'. '_' is 0x5F: below 'a' (0x61) in the first case, above 'A'
    // (0x41) in the second.
    struct Case {
        const char* label;
        EncodedString a, b;
        int expected;
    } cases[] = {
        {"ASCII letters fold", Text("HeLLo"), Text("hello"), 0},
        {"Mac Roman letters do not fold at equal lengths", Text("\x8E"), Text("\x83"), 1},
        {"Mac Roman letters fold at unequal lengths", Text("\x8E\x41"), Text("\x83"), 1},
        {"folded prefix is less", Text("\x83"), Text("\x8E\x41"), -1},
        {"unequal lengths fold ASCII", Text("ab"), Text("ABC"), -1},
        {"equal lengths order folded to lower case", Text("_"), Text("a"), -1},
        {"different lengths order folded to upper case", Text("_x"), Text("a"), 1},
        {"0xF5 folds to I", Text("\xF5z"), Text("i"), 1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Sign(CompareNoCase(c.a, c.b)), c.expected) << c.label;
}

// The suffix test reads the text in its own units and byte order; a suffix that only matches a
// byte-wise reading of wide text (or the text converted to another encoding) does not count.
TEST(EncodedString, EndsWithIgnoringAsciiCaseReadsTheTagsUnits)
{
    // Texts and suffixes with zero bytes are given counted lengths, or they would end at the first
    // zero. 10 bytes make five UTF-16 units and 12 bytes make three UTF-32 units.
    struct Case {
        const char* label;
        EncodedString text;
        std::string_view suffix;
        bool expected;
    } cases[] = {
        {"UTF-8, other case", Text("Plug.DLL", kEncodingUTF8), ".dll", true},
        {"UTF-8 before the suffix is not read", Text("\xC3\xA9.dll", kEncodingUTF8), ".DLL", true},
        {"a longer suffix", Text("dll", kEncodingUTF8), ".dll", false},
        {"the whole text", Text(".qzx"), ".QZX", true},
        {"only ASCII letters fold", Text("x.\xC4ll", kEncodingWindowsLatin1), ".\xE4ll", false},
        {"empty text", EncodedString(), ".dll", false},
        {"empty suffix", Text("a"), "", true},
        {"UTF-16", EncodedString::CreateUTF16(L"a.Dll", 5), ".dll", true},
        {"UTF-16 bytes are not units", EncodedString::CreateUTF16(L"a.Dll", 5), {"l\0l", 3}, false},
        {"UTF-16 big-endian", Text(std::string("\0a\0.\0d\0L\0L", 10), kEncodingUTF16BE), ".dll", true},
        {"UTF-32 little-endian", Text(std::string("D\0\0\0L\0\0\0L\0\0\0", 12), kEncodingUTF32LE), "dll",
         true},
        {"UTF-32 big-endian", Text(std::string("\0\0\0D\0\0\0L\0\0\0x", 12), kEncodingUTF32BE), "dlx", true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(EndsWithIgnoringAsciiCase(c.text, c.suffix), c.expected) << c.label;
}

// Every pair of first bytes, at unequal lengths: equal when both fold to the same letter (then
// the shorter text is less), otherwise ordered by the folded bytes read as signed.
TEST(EncodedString, CompareNoCaseFoldsEveryMacRomanSmallLetter)
{
    // Each pair holds a byte and the byte it folds to.
    static const unsigned char kSmallToCapital[][2] = {
        {0x87, 0xE7}, {0x88, 0xCB}, {0x89, 0xE5}, {0x8A, 0x80}, {0x8B, 0xCC}, {0x8C, 0x81},
        {0x8D, 0x82}, {0x8E, 0x83}, {0x8F, 0xE9}, {0x90, 0xE6}, {0x91, 0xE8}, {0x92, 0xEA},
        {0x93, 0xED}, {0x94, 0xEB}, {0x95, 0xEC}, {0x96, 0x84}, {0x97, 0xEE}, {0x98, 0xF1},
        {0x99, 0xEF}, {0x9A, 0x85}, {0x9B, 0xCD}, {0x9C, 0xF2}, {0x9D, 0xF4}, {0x9E, 0xF3},
        {0x9F, 0x86}, {0xBE, 0xAE}, {0xBF, 0xAF}, {0xCF, 0xCE}, {0xD8, 0xD9}, {0xF5, 0x49},
    };
    // The expected folding starts with the ASCII letters in upper case and other bytes unchanged;
    // the pairs then replace their own entries.
    unsigned char fold[256];
    for (int b = 0; b < 256; ++b)
        fold[b] = static_cast<unsigned char>(b >= 'a' && b <= 'z' ? b - 'a' + 'A' : b);
    for (const auto& pair : kSmallToCapital)
        fold[pair[0]] = pair[1];

    // Building the 512 strings once avoids making new ones for each of the 65536 comparisons.
    // Beyond the first byte there is only 'A', so the result depends on that byte and, if it ties,
    // on the length.
    std::vector<EncodedString> shorter, longer;
    for (int b = 0; b < 256; ++b) {
        shorter.push_back(Text(std::string{static_cast<char>(b), 'A'}));
        longer.push_back(Text(std::string{static_cast<char>(b), 'A', 'A'}));
    }
    int wrong = 0;
    for (int x = 0; x < 256; ++x) {
        for (int y = 0; y < 256; ++y) {
            // Folded bytes are compared as signed: 0x80 becomes -128 and sorts before 'A'.
            const int fx = static_cast<signed char>(fold[x]), fy = static_cast<signed char>(fold[y]);
            const int expected = fx == fy ? -1 : Sign(fx - fy);
            // The counter rises only on a mismatch, and only the first five are printed, so a
            // broken fold doesn't flood the output.
            if (Sign(CompareNoCase(shorter[x], longer[y])) != expected && ++wrong <= 5)
                ADD_FAILURE() << std::hex << "bytes 0x" << x << " and 0x" << y;
        }
    }
    EXPECT_EQ(wrong, 0);
}

TEST(EncodedString, NumberAndCodeForms)
{
    // A four-character code is written from its highest byte down, so 0x54455854 gives "TEXT"; a
    // short code starts with its lowest byte, so 0x4241 gives "AB". Zero bytes in a code stay in
    // the text, hence the counted expected strings. The smallest integer is written as a
    // subtraction because 2147483648 doesn't fit an int.
    struct Case {
        EncodedString s;
        std::string expected;
    } cases[] = {
        {EncodedString::FromInteger(0), "0"},
        {EncodedString::FromInteger(-2147483647 - 1), "-2147483648"},
        {EncodedString::FromInteger(42), "42"},
        {EncodedString::FromFourCharCode(0x54455854), "TEXT"},
        {EncodedString::FromFourCharCode(0x41004200), std::string("A\0B\0", 4)},
        {EncodedString::FromShortCode(0x4241), "AB"},
        {EncodedString::FromShortCode(0x0041), std::string("A\0", 2)},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Bytes(c.s), c.expected);
        EXPECT_EQ(c.s.Encoding(), kEncodingASCII);
    }
}

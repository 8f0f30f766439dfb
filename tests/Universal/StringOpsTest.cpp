/*
 * Runs the string operations over texts in many encodings and checks the results as UTF-8, as raw
 * bytes or by the identity of their block. In builds most inputs by converting a UTF-8 literal,
 * and AsUTF8 converts results back, so one table of expectations can serve all the listed
 * encodings. Operations whose names end in B work on bytes and match exact case, while their
 * counterparts work on characters and ignore case when searching. Split and Join exchange their
 * pieces through callbacks with a context pointer. The last tests cover the code page tables and
 * the report for an unexpected tag.
 */
#include <gtest/gtest.h>
#include <cstring>
#include <random>
#include <string>
#include <tuple>
#include <vector>
#include "AssertionRecorder.h"
#include "EncodingByteTables.h"
#include "StringOps.h"
#include "TextEncodingUtil.h"
#include "UnicodeCase.h"

namespace {

constexpr uint32_t kMacRoman = 0x0000;

struct Encoding {
    const char* name;
    uint32_t tag;
};

// One tag of every family; kEncodingUnknown texts are in the system's page (1252 under the tests).
const Encoding kEncodings[] = {
    {"UTF-8", kEncodingUTF8},         {"UTF-16", kEncodingUTF16},       {"UTF-32", kEncodingUTF32LE},
    {"Windows-1252", kEncodingWindowsLatin1}, {"Mac Roman", kMacRoman}, {"Shift-JIS", kEncodingShiftJIS},
    {"ASCII", kEncodingASCII},        {"unknown", kEncodingUnknown},
};

StringOps& Ops() { return TheStringOps(); }

// utf8 in tag, made by the library's converter (for kEncodingUnknown, in the system's page).
EncodedString In(const std::string& utf8, uint32_t tag)
{
    // A char pointer argument becomes a std::string that ends at its first zero byte, so texts
    // with embedded zeros have to call Create themselves.
    const EncodedString text =
        EncodedString::Create(utf8.data(), kEncodingUTF8, static_cast<int32_t>(utf8.size()));
    // UTF-8 skips the converter, which is how the ill-formed byte sequences in the case mapping
    // rows arrive unchanged.
    return tag == kEncodingUTF8 ? text : Convert(text, kEncodingUTF8, tag);
}

// Shift-JIS holds no accented Latin letters and ASCII none at all: in the rows shared by every
// encoding, their texts have katakana or the plain letters in their place.
std::string Localised(std::string text, uint32_t tag)
{
    if (tag != kEncodingShiftJIS && tag != kEncodingASCII)
        return text;
    const bool kana = tag == kEncodingShiftJIS;
    // Each replacement is one character for one character, so character counts and positions in
    // the shared rows still hold. Small and capital a-grave become the same katakana, so a find
    // text that differs only in that letter's case still matches. For example, U+00C0 followed by
    // a space becomes "A " in ASCII and U+30BD with a space in Shift-JIS.
    for (auto [accented, sjis, ascii] : {std::tuple{"\u00e9", "\u30a2", "e"},
                                         {"\u00e0", "\u30bd", "a"},
                                         {"\u00c0", "\u30bd", "A"}}) {
        // The loop ends because no replacement contains the letter being searched for. The length
        // is taken with strlen since the accented letter is two bytes in UTF-8.
        for (size_t at; (at = text.find(accented)) != std::string::npos;)
            text.replace(at, std::strlen(accented), kana ? sjis : ascii);
    }
    return text;
}

// Length() counts bytes in every encoding, so passing it along keeps the zero bytes of UTF-16 and
// UTF-32 texts in the comparison.
std::string Bytes(const EncodedString& s) { return std::string(s.Data(), s.Length()); }

// Undoes In: a text that the tag can hold comes back as the UTF-8 it was made from. The unknown
// tag is named to Convert explicitly, while the others go through ToUTF8.
std::string AsUTF8(const EncodedString& s)
{
    return s.Encoding() == kEncodingUnknown ? Bytes(Convert(s, kEncodingUnknown, kEncodingUTF8))
                                            : Bytes(ToUTF8(s));
}

// Texts every listed encoding can hold.
TEST(StringOps, LengthAndMidCountCharactersOfEachEncoding)
{
    struct Case {
        const char* text;
        int32_t len;
        int32_t start, count;
        const char* mid;
    };
    // Positions count from 1. In the first row, start 2 and count 2 take characters 2 and 3. Start
    // 0 with count 3 covers positions 0, 1 and 2, of which only two exist. A count past the end is
    // cut, and a start past the end gives an empty text.
    const Case cases[] = {
        {"h\u00e9llo", 5, 2, 2, "\u00e9l"},
        {"h\u00e9llo", 5, 0, 3, "h\u00e9"},  // a start before the text shortens the count
        {"h\u00e9llo", 5, 4, 99, "lo"},
        {"h\u00e9llo", 5, 6, 1, ""},
        {"h\u00e9llo", 5, 2, 0, ""},
        {"", 0, 1, 1, ""},
    };
    for (const Encoding& e : kEncodings) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(e.name) + " " + c.text + " " + std::to_string(c.start));
            // The expected length is the same for all encodings although the bytes differ: in
            // Shift-JIS the second letter becomes a two-byte katakana, giving five characters in
            // six bytes.
            const EncodedString s = In(Localised(c.text, e.tag), e.tag);
            EXPECT_EQ(Ops().Len(s), c.len);
            const EncodedString mid = Ops().Mid(s, c.start, c.count);
            EXPECT_EQ(AsUTF8(mid), Localised(c.mid, e.tag));
            // A non-empty slice must keep its source's tag; the tag of an empty one is left open.
            if (!mid.IsEmpty()) {
                EXPECT_EQ(mid.Encoding(), e.tag);
            }
        }
    }
    // U+00E9 takes two bytes in UTF-8, so five characters make 6 bytes; in UTF-16 they are five
    // units of two bytes, 10 in all.
    EXPECT_EQ(Ops().LenB(In("h\u00e9llo", kEncodingUTF8)), 6);
    EXPECT_EQ(Ops().LenB(In("h\u00e9llo", kEncodingUTF16)), 10);
}

TEST(StringOps, LengthAndMidOfMultiUnitCharacters)
{
    struct Case {
        const char* label;
        uint32_t tag;
        const char* text;
        int32_t len;
        int32_t start, count;
        const char* mid;
    };
    // What counts as one character depends on the encoding. U+1F600 is one in UTF-8 and UTF-32 but
    // two in UTF-16, so "b" after it is number 3 in the former and number 4 in the latter. The
    // Shift-JIS text has six characters in nine bytes, and the slice must not cut a two-byte one.
    const Case cases[] = {
        {"Shift-JIS", kEncodingShiftJIS, "\u65e5\u672c\u8a9eabc", 6, 2, 3, "\u672c\u8a9ea"},
        {"UTF-8 four bytes", kEncodingUTF8, "a\U0001F600b", 3, 2, 1, "\U0001F600"},
        {"UTF-16 surrogates count as two", kEncodingUTF16, "a\U0001F600b", 4, 4, 1, "b"},
        {"UTF-32", kEncodingUTF32LE, "a\U0001F600b", 3, 2, 2, "\U0001F600b"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        const EncodedString s = In(c.text, c.tag);
        EXPECT_EQ(Ops().Len(s), c.len);
        EXPECT_EQ(AsUTF8(Ops().Mid(s, c.start, c.count)), c.mid);
    }
}

TEST(StringOps, SlicesOfTheWholeStringAreTheSameObject)
{
    const EncodedString s = In("h\u00e9llo", kEncodingUTF8);
    // Comparing blocks proves that no copy was made. The text has 6 bytes and 5 characters, so
    // MidB needs count 6 and Left needs 5 to cover it.
    EXPECT_EQ(Ops().MidB(s, 1, 6).Block(), s.Block());
    // Positions -3 to 0 use up four of the 99 characters; the 95 left still reach past the end, so
    // the slice is the whole text.
    EXPECT_EQ(Ops().Mid(s, -3, 99).Block(), s.Block());
    EXPECT_EQ(Ops().Left(s, 5).Block(), s.Block());
    EXPECT_EQ(AsUTF8(Ops().Left(s, 2)), "h\u00e9");
    EXPECT_EQ(AsUTF8(Ops().Right(s, 4)), "\u00e9llo");
    EXPECT_EQ(AsUTF8(Ops().MidFrom(s, 3)), "llo");
    // The byte forms cut where they are told, even inside a character: two bytes of this text are
    // "h" and C3, the first half of U+00E9.
    EXPECT_EQ(Bytes(Ops().LeftB(s, 2)), "h\xc3");
    EXPECT_EQ(Bytes(Ops().RightB(s, 2)), "lo");
    EXPECT_EQ(Bytes(Ops().MidFromB(s, 4)), "llo");
    // A byte start of 0 is taken as the beginning of the text, just as a start of 1 would be.
    EXPECT_EQ(Ops().MidFromB(s, 0).Block(), s.Block());
    EXPECT_TRUE(Ops().Right(s, 0).IsEmpty());
    EXPECT_TRUE(Ops().IsEmpty(EncodedString()));
    EXPECT_FALSE(Ops().IsEmpty(s));
}

TEST(StringOps, InStrIgnoresCaseAndCountsCharacters)
{
    struct Case {
        const char* text;
        const char* find;
        int32_t start;
        int32_t expected;
    };
    // With start 6 the "o" at 5 is passed over and the one at 8 is found. An empty find text
    // matches at start itself, hence 3. A start beyond the text finds nothing, and a negative one
    // searches from the first character.
    const Case cases[] = {
        {"Hello World", "WORLD", 1, 7},  {"Hello World", "o", 6, 8},
        {"Hello World", "", 3, 3},       {"", "a", 1, 0},
        {"Hello World", "x", 1, 0},      {"Hello World", "d", 99, 0},
        {"Hello World", "HELLO", -5, 1},
    };
    for (const Encoding& e : kEncodings) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(e.name) + " " + c.text + " / " + c.find);
            EXPECT_EQ(Ops().InStr(In(c.text, e.tag), In(c.find, e.tag), c.start), c.expected);
        }
    }
    // The byte search respects case, so "WORLD" is not found where InStr would answer 7.
    EXPECT_EQ(Ops().InStrB(In("Hello World", kEncodingUTF8), In("WORLD", kEncodingUTF8), 1), 0);
    EXPECT_EQ(Ops().InStrB(In("Hello World", kEncodingUTF8), In("World", kEncodingUTF8), 1), 7);
}

TEST(StringOps, InStrPositionsOfNonAsciiTexts)
{
    struct Case {
        const char* label;
        uint32_t tag;
        const char* text;
        const char* find;
        uint32_t findTag;
        int32_t expected;
    };
    // Shift-JIS answers with a byte position: three two-byte characters fill bytes 1 to 6, so
    // "World" is at 7, where UTF-8 answers character 4. U+30A2 is 83 41 in Shift-JIS, and its
    // second byte must not match "A". In the UTF-32 row, U+5700 and U+7700 contain the bytes 57
    // and 77, "W" and "w", so a caseless byte comparison would wrongly match at 1.
    const Case cases[] = {
        {"UTF-8 character number", kEncodingUTF8, "\u65e5\u672c\u8a9eWorld", "world", kEncodingASCII, 4},
        {"UTF-16 find in UTF-8", kEncodingUTF8, "caf\u00c9 noir", "\u00e9", kEncodingUTF16, 4},
        {"UTF-16 units", kEncodingUTF16, "\U0001F600Stra\u00dfe", "STRA", kEncodingUTF8, 3},
        {"Shift-JIS byte position", kEncodingShiftJIS, "\u65e5\u672c\u8a9eWorld", "world", kEncodingShiftJIS,
         7},
        {"Shift-JIS trail byte is not a character", kEncodingShiftJIS, "\u30a2", "A", kEncodingShiftJIS, 0},
        {"Windows-1252 accented capitals", kEncodingWindowsLatin1, "d\u00e9j\u00e0", "\u00c9J\u00c0",
         kEncodingUTF8, 2},
        {"Mac Roman accented capitals", kMacRoman, "\u00f6l", "\u00d6", kEncodingUTF8, 1},
        {"Greek sigma", kEncodingUTF8, "\u03c3\u03bf\u03c6\u03af\u03b1", "\u03a3\u039f", kEncodingUTF8, 1},
        {"final sigma is no capital's fold", kEncodingUTF8, "\u03c2", "\u03a3", kEncodingUTF8, 0},
        {"Kelvin sign upper-cases to itself", kEncodingUTF8, "x\u212ay", "KY", kEncodingASCII, 0},
        {"Omega upper-cases small omega", kEncodingUTF8, "x\u03c9y", "\u03a9Y", kEncodingUTF8, 2},
        {"sharp s is not SS", kEncodingUTF16, "stra\u00dfe", "SS", kEncodingASCII, 0},
        {"UTF-32 compares units, not their bytes", kEncodingUTF32LE, "\u5700\u7700", "\u7700", kEncodingUTF8, 2},
        {"UTF-32 big-endian ignores case", kEncodingUTF32BE, "a\u00c9b", "\u00e9", kEncodingUTF8, 2},
        {"UTF-16 big-endian ignores case", kEncodingUTF16BE, "a\u00c9b", "\u00e9", kEncodingUTF8, 2},
    };
    // The matches follow Uppercase and not Lowercase. The Kelvin sign lower-cases to "k" but is
    // its own capital, so "KY" is not found; the final sigma likewise stays apart from the capital
    // sigma, although Lowercase joins them.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(Ops().InStr(In(c.text, c.tag), In(c.find, c.findTag), 1), c.expected);
    }
}

// start counts characters in every encoding: no match begins before it, and a search restarted
// after each match ends.
TEST(StringOps, InStrNeverMatchesBeforeStart)
{
    struct Case {
        const char* label;
        uint32_t tag;
        const char* text;
        const char* find;
        int32_t start;
        int32_t expected;
    };
    // In Shift-JIS start is a character number but the answer is a byte position. Starting at
    // character 3 of four two-byte characters, the match at character 4 is reported as 7, since
    // three characters fill six bytes. UTF-8 gives 4 for a match on the same character.
    const Case cases[] = {
        {"Shift-JIS first character skipped", kEncodingShiftJIS, "\u65e5\u672c\u8a9e", "\u65e5", 2, 0},
        {"Shift-JIS second character, byte position", kEncodingShiftJIS, "\u65e5\u672c\u8a9e", "\u672c", 2,
         3},
        {"Shift-JIS start 3 is the third character", kEncodingShiftJIS, "\u65e5\u672c\u8a9e\u65e5",
         "\u65e5", 3, 7},
        {"Shift-JIS start past the characters", kEncodingShiftJIS, "\u65e5\u672c", "\u672c", 3, 0},
        {"UTF-8", kEncodingUTF8, "\u65e5\u672c\u8a9e\u65e5", "\u65e5", 2, 4},
        {"UTF-16", kEncodingUTF16, "\u65e5\u672c\u65e5", "\u65e5", 2, 3},
        {"UTF-32", kEncodingUTF32LE, "\u65e5\u672c\u65e5", "\u65e5", 2, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(Ops().InStr(In(c.text, c.tag), In(c.find, c.tag), c.start), c.expected);
    }
    for (const Encoding& e : kEncodings) {
        SCOPED_TRACE(e.name);
        // The letter stands at characters 2, 4 and 7. In Shift-JIS the two accented letters become
        // two-byte katakana, which moves those places to bytes 3, 6 and 9.
        const EncodedString s = In(Localised("\u00e9a\u00e9Ax a", e.tag), e.tag), find = In("a", e.tag);
        std::vector<int32_t> found;
        // The limit of ten stops the loop if InStr keeps answering without moving on. In Shift-JIS
        // the byte position goes back in as a character number, and this text still loses no
        // match: 3 leads to start 4, the "A" at byte 6; 6 leads to start 7, the last "a" at byte
        // 9; 9 leads to start 10, past the end.
        for (int32_t at = Ops().InStr(s, find, 1); at != 0 && found.size() < 10;
             at = Ops().InStr(s, find, at + 1))
            found.push_back(at);
        // Double-byte text answers byte positions.
        const std::vector<int32_t> expected =
            e.tag == kEncodingShiftJIS ? std::vector<int32_t>{3, 6, 9} : std::vector<int32_t>{2, 4, 7};
        EXPECT_EQ(found, expected);
    }
}

// The long-pattern search against a plain scan: every position of the pattern in texts of two
// letters, so that partial matches and repeated bytes abound.
TEST(StringOps, InStrBLongPatternSearchFindsWhatAPlainScanFinds)
{
    // The fixed seed repeats the same texts on each run. The remainder is used rather than a
    // library distribution, whose results may differ between standard libraries.
    std::mt19937 random(12);
    for (size_t m : {5, 6, 7, 13, 32, 81, 200, 300}) {
        std::string pattern(m, 'a');
        for (char& c : pattern)
            c = "ab"[random() % 2];
        // This leaves 141 bytes beside the pattern, so it is planted at offsets 0 to 141, the last
        // of which ends exactly with the text.
        const size_t length = m + 81 + 60;
        for (size_t at = 0; at + m <= length; ++at) {
            std::string text(length, 'a');
            // Two of the three choices are "a", so the filler often matches part of the pattern
            // without being random enough to rule out a whole one.
            for (char& c : text)
                c = "aab"[random() % 3];
            text.replace(at, m, pattern);
            const EncodedString s =
                EncodedString::Create(text.data(), kEncodingUnknown, static_cast<int32_t>(length));
            const EncodedString find =
                EncodedString::Create(pattern.data(), kEncodingUnknown, static_cast<int32_t>(m));
            // The starts are the beginning, the planted offset itself and a point about halfway to
            // it. None lies beyond at + 1, so the planted copy is always in reach.
            for (size_t start : {size_t{1}, at + 1, at / 2 + 1}) {
                // The filler may hold an earlier copy, so the expected place comes from
                // std::string::find and not from at. That function counts from 0 and InStrB from
                // 1, hence the shift in both directions.
                const size_t expected = text.find(pattern, start - 1);
                ASSERT_EQ(Ops().InStrB(s, find, static_cast<int32_t>(start)),
                          expected == std::string::npos ? 0 : static_cast<int32_t>(expected + 1))
                    << "pattern " << m << " at " << at << " from " << start;
            }
        }
    }
    const std::string text = std::string(200, 'x') + "needle";
    const EncodedString s = EncodedString::Create(text.data(), kEncodingASCII, 206);
    // The 200 filler bytes put the match at 201. Starting at 202 misses it although the rest of
    // the needle is still ahead, and an empty find text answers its start.
    EXPECT_EQ(Ops().InStrB(s, EncodedString::CreateFromCString("needle"), 1), 201);
    EXPECT_EQ(Ops().InStrB(s, EncodedString::CreateFromCString("needle"), 202), 0);
    EXPECT_EQ(Ops().InStrB(s, EncodedString(), 9), 9);
}

TEST(StringOps, CaseMappingPerEncoding)
{
    struct Case {
        const char* label;
        uint32_t tag;
        const char* text;
        const char* upper;
        const char* lower;
    };
    // Mapping is one character to one character, so sharp s never becomes "SS". U+10428 stays as
    // it is in both directions, although it is a small letter. The bytes C1 A1 would decode to "a"
    // if overlong forms were accepted, and they must come through untouched, as must stray bytes
    // between good letters. The literals are split after \xc3 because a following "b" would be
    // read as part of the hex escape.
    const Case cases[] = {
        {"UTF-8 sharp s stays", kEncodingUTF8, "stra\u00dfe", "STRA\u00dfE", "stra\u00dfe"},
        {"UTF-16 sharp s stays", kEncodingUTF16, "Stra\u00dfe", "STRA\u00dfE", "stra\u00dfe"},
        {"sigma", kEncodingUTF8, "\u03c3\u03a3", "\u03a3\u03a3", "\u03c3\u03c3"},
        {"final sigma is left by Uppercase", kEncodingUTF8, "\u03c2", "\u03c2", "\u03c3"},
        {"small mu gives capital mu", kEncodingUTF8, "\u03bc", "\u039c", "\u03bc"},
        {"small iota gives capital iota", kEncodingUTF16, "\u03b9", "\u0399", "\u03b9"},
        {"micro sign folds to mu", kEncodingUTF8, "\u00b5", "\u00b5", "\u03bc"},
        {"Kelvin sign", kEncodingUTF8, "\u212a", "\u212a", "k"},
        {"above the BMP", kEncodingUTF8, "\U00010061\U00010428", "\U00010061\U00010428",
         "\U00010061\U00010428"},
        {"Windows-1252", kEncodingWindowsLatin1, "\u00e7a \u00e0 \u0153", "\u00c7A \u00c0 \u0152",
         "\u00e7a \u00e0 \u0153"},
        {"Mac Roman", kMacRoman, "\u00f6\u00e9\u00c5", "\u00d6\u00c9\u00c5", "\u00f6\u00e9\u00e5"},
        {"Shift-JIS keeps its characters", kEncodingShiftJIS, "a\u30a2\u30bdB", "A\u30a2\u30bdB",
         "a\u30a2\u30bdb"},
        {"UTF-32", kEncodingUTF32LE, "\u00e9a\U00010428", "\u00c9A\U00010428", "\u00e9a\U00010428"},
        {"ASCII", kEncodingASCII, "MiXed 1", "MIXED 1", "mixed 1"},
        {"unknown is the system's page", kEncodingUnknown, "\u00e0\u00e9\u0161x", "\u00c0\u00c9\u0160X",
         "\u00e0\u00e9\u0161x"},
        {"UTF-8 ill-formed tail", kEncodingUTF8, "ab\x80\x80", "AB\x80\x80", "ab\x80\x80"},
        {"UTF-8 ill-formed bytes inside", kEncodingUTF8, "A\x80\xc3" "b\xff\u00e9", "A\x80\xc3" "B\xff\u00c9",
         "a\x80\xc3" "b\xff\u00e9"},
        {"UTF-8 overlong form is kept", kEncodingUTF8, "\xc1\xa1", "\xc1\xa1", "\xc1\xa1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        const EncodedString s = In(c.text, c.tag);
        const EncodedString upper = Ops().Uppercase(s), lower = Ops().Lowercase(s);
        EXPECT_EQ(AsUTF8(upper), c.upper);
        EXPECT_EQ(AsUTF8(lower), c.lower);
        // The result has to come back in the source's encoding, not in the one the mapping worked
        // in.
        EXPECT_EQ(upper.Encoding(), c.tag);
    }
    // A tag without a code page is read in the system's page by the case mapping as by the search.
    const EncodedString noPage = EncodedString::Create("\xe9x", 0x7777, 2);
    // In page 1252 byte E9 is the small e-acute and C9 its capital, so the mapping changes the
    // first byte and the search below matches it at 1.
    EXPECT_EQ(Bytes(Ops().Uppercase(noPage)), "\xc9X");
    EXPECT_EQ(Ops().InStr(noPage, EncodedString::Create("\xc9", 0x7777, 1), 1), 1);
}

TEST(StringOps, TitlecaseCapitalisesAfterWhiteSpace)
{
    for (const Encoding& e : kEncodings) {
        SCOPED_TRACE(e.name);
        // The rest of each word is lower-cased, so "bIG" gives "Big", and the run of three spaces
        // is kept.
        const EncodedString title = Ops().Titlecase(In("hello   bIG wORLD", e.tag));
        EXPECT_EQ(AsUTF8(title), "Hello   Big World");
        EXPECT_EQ(title.Encoding(), e.tag);
    }
    // U+3000 counts as white space, so the letter after it gets a capital, while the capital
    // e-acute inside the first word becomes small.
    EXPECT_EQ(AsUTF8(Ops().Titlecase(In("\u00e9t\u00c9\u3000\u00e0", kEncodingUTF8))),
              "\u00c9t\u00e9\u3000\u00c0");
    // Ill-formed bytes are copied and do not end the word; the next capital comes only after the
    // space.
    EXPECT_EQ(AsUTF8(Ops().Titlecase(In("aB\x80\x80 cD", kEncodingUTF8))), "Ab\x80\x80 Cd");
    EXPECT_EQ(Bytes(Ops().Titlecase(EncodedString::Create("\xe9t\xe9 \xe0", kEncodingUnknown, 5))),
              "\xc9t\xe9 \xc0");
}

// Every character of the case table against UnicodeData.txt's simple mappings. The rows listed here
// differ by design: their characters are not the folded form of any pair, so Upper leaves them, and
// Lower gives the ordinary small letter where the Unicode data keeps the variant.
TEST(StringOps, CaseTableAgreesWithUnicodeData)
{
    struct Vector {
        uint32_t c, upper, lower;
    };
    // The included file supplies only initialiser rows, so its columns must follow the member
    // order: character, upper, lower.
    static const Vector kVectors[] = {
#include "vectors/CaseVectors.inc"
    };
    static const Vector kDeviations[] = {
        {0x00B5, 0x00B5, 0x03BC}, {0x017F, 0x017F, 0x0073}, {0x01C5, 0x01C5, 0x01C6},
        {0x01C8, 0x01C8, 0x01C9}, {0x01CB, 0x01CB, 0x01CC}, {0x01F2, 0x01F2, 0x01F3},
        {0x0345, 0x0345, 0x03B9}, {0x03C2, 0x03C2, 0x03C3}, {0x03D0, 0x03D0, 0x03B2},
        {0x03D1, 0x03D1, 0x03B8}, {0x03D5, 0x03D5, 0x03C6}, {0x03D6, 0x03D6, 0x03C0},
        {0x03F0, 0x03F0, 0x03BA}, {0x03F1, 0x03F1, 0x03C1}, {0x03F2, 0x03F2, 0x03C3},
        {0x03F5, 0x03F5, 0x03B5}, {0x1E9B, 0x1E9B, 0x1E61}, {0x1FBE, 0x1FBE, 0x03B9},
    };
    size_t deviationsSeen = 0;
    for (const Vector& v : kVectors) {
        Vector expected = v;
        for (const Vector& d : kDeviations) {
            if (d.c == v.c) {
                // A listed deviation must really differ from the Unicode data. If the two come to
                // agree, this fails, so a row that is no longer needed cannot linger.
                EXPECT_TRUE(d.upper != v.upper || d.lower != v.lower) << std::hex << v.c << " agrees now";
                expected = d;
                ++deviationsSeen;
            }
        }
        EXPECT_EQ(UnicodeUpper(v.c), expected.upper) << std::hex << v.c;
        EXPECT_EQ(UnicodeLower(v.c), expected.lower) << std::hex << v.c;
    }
    // Equal counts show that the deviation rows were met among the vectors; a row with a mistyped
    // character would otherwise be skipped in silence.
    EXPECT_EQ(deviationsSeen, std::size(kDeviations));
    EXPECT_EQ(kCaseTableSize, 724u);
    std::wstring characters, folded;
    // The whole table becomes one UTF-16 text, one unit for each character. The cast keeps 16 bits
    // on Windows, so a character above U+FFFF added to the table would be cut.
    for (const CaseFoldPair& pair : kCaseTable) {
        characters += static_cast<wchar_t>(pair.character);
        folded += static_cast<wchar_t>(pair.folded);
    }
    const EncodedString lower =
        Ops().Lowercase(EncodedString::CreateUTF16(characters.data(), characters.size()));
    // A single call must fold all the characters at once. Length() is in bytes, so half of it is
    // the number of units.
    EXPECT_EQ(std::wstring(lower.WideData(), lower.Length() / 2), folded);
}

TEST(StringOps, FieldsWithCaseInsensitiveDelimiters)
{
    struct Case {
        const char* text;
        const char* delimiter;
        int32_t count;
        std::vector<const char*> fields;  // fields 1, 2, ...; one more is empty
    };
    // The count is one more than the delimiters found, so a trailing delimiter adds an empty last
    // field: "one, two, " has 3. An empty delimiter leaves the text as one field, and an empty
    // text has none at all rather than one empty field.
    const Case cases[] = {
        {"a,b,,c", ",", 4, {"a", "b", "", "c"}},
        {"aXbxc", "x", 3, {"a", "b", "c"}},
        {"one, two, ", ", ", 3, {"one", "two", ""}},
        {"abc", "", 1, {"abc"}},
        {"", ",", 0, {}},
    };
    for (const Encoding& e : kEncodings) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(e.name) + " " + c.text + " / " + c.delimiter);
            const EncodedString s = In(c.text, e.tag), delimiter = In(c.delimiter, e.tag);
            EXPECT_EQ(Ops().CountFields(s, delimiter), c.count);
            for (size_t i = 0; i < c.fields.size(); ++i)
                EXPECT_EQ(AsUTF8(Ops().NthField(s, delimiter, static_cast<int32_t>(i + 1))), c.fields[i]);
            // A field number beyond the last, like 0, gives an empty text and not an error. That
            // looks the same as a field that is empty, so only CountFields tells them apart.
            EXPECT_TRUE(Ops().NthField(s, delimiter, static_cast<int32_t>(c.fields.size() + 1)).IsEmpty());
            EXPECT_TRUE(Ops().NthField(s, delimiter, 0).IsEmpty());
        }
    }
    // The bytes are 83 41 41 83 41. A byte search would take all three 41s for "A", but only the
    // middle one is a character, which leaves two fields.
    const EncodedString sjis = In("\u30a2A\u30a2", kEncodingShiftJIS);
    EXPECT_EQ(Ops().CountFields(sjis, In("a", kEncodingShiftJIS)), 2);
    EXPECT_EQ(AsUTF8(Ops().NthField(sjis, In("A", kEncodingShiftJIS), 2)), "\u30a2");
    const EncodedString bytes = EncodedString::CreateFromCString("aXbxc");
    // The byte form keeps exact case, so only the small "x" divides the text, into "aXb" and "c".
    EXPECT_EQ(Ops().CountFieldsB(bytes, EncodedString::CreateFromCString("x")), 2);
    EXPECT_EQ(Bytes(Ops().NthFieldB(bytes, EncodedString::CreateFromCString("x"), 2)), "c");
}

TEST(StringOps, ReplaceFirstAndEveryOccurrence)
{
    for (const Encoding& e : kEncodings) {
        SCOPED_TRACE(e.name);
        const EncodedString s = In("aAa", e.tag), find = In("a", e.tag), x = In("x", e.tag);
        // A find text tagged otherwise is converted, except into or out of kEncodingUnknown.
        const uint32_t findTag = e.tag == kEncodingUnknown ? e.tag : kEncodingUTF8;
        // The four calls separate the variants. Ignoring case, all three letters are replaced, or
        // the first one even when "A" is sought; with exact case, "a" leaves the middle letter and
        // "A" changes only that one.
        EXPECT_EQ(AsUTF8(Ops().ReplaceAll(s, find, x)), "xxx");
        EXPECT_EQ(AsUTF8(Ops().ReplaceAllB(s, find, x)), "xAx");
        EXPECT_EQ(AsUTF8(Ops().Replace(s, In("A", e.tag), x)), "xAa");
        EXPECT_EQ(AsUTF8(Ops().ReplaceB(s, In("A", e.tag), x)), "axa");
        // The find text differs from the text in case and, for most rows, in encoding as well. It
        // matches the accented letter with the space after it, so "-" takes the place of both.
        EXPECT_EQ(AsUTF8(Ops().ReplaceAll(In(Localised("d\u00e9j\u00e0 vu", e.tag), e.tag),
                                          In(Localised("\u00c0 ", e.tag), findTag), In("-", e.tag))),
                  Localised("d\u00e9j-vu", e.tag));
        // When there is nothing to replace, through a missing or an empty find text, the same
        // block comes back without a copy.
        EXPECT_EQ(Ops().ReplaceAll(s, In("q", e.tag), x).Block(), s.Block());
        EXPECT_EQ(Ops().ReplaceAll(s, EncodedString(), x).Block(), s.Block());
    }
    EXPECT_EQ(AsUTF8(Ops().ReplaceAll(In("\u03c3-\u03a3", kEncodingUTF16), In("\u03a3", kEncodingUTF8),
                                      In("xy", kEncodingUTF8))),
              "xy-xy");
    // An empty replacement deletes the match, here found across a difference in case.
    EXPECT_EQ(
        AsUTF8(Ops().Replace(In("a\u00e9", kEncodingUTF8), In("\u00c9", kEncodingUTF8), EncodedString())),
        "a");
}

// ReplaceAllB makes in one pass what the base operation makes with Join, tag included: for texts,
// finds and replacements of every family, overlapping and back-to-back occurrences among them.
TEST(StringOps, ReplaceAllBGivesWhatJoiningThePiecesGives)
{
    const char* const texts[] = {"aaaa", "xaaay", "a", "ab\u00e9ab", "needle Needle needle!"};
    const char* const finds[] = {"a", "aa", "needle", "b\u00e9"};
    const char* const replacements[] = {"", "-", "\u00e0\u00e0"};
    for (const Encoding& text : kEncodings) {
        for (const Encoding& other : kEncodings) {
            for (const char* t : texts) {
                for (const char* f : finds) {
                    for (const char* r : replacements) {
                        SCOPED_TRACE(std::string(text.name) + "/" + other.name + " " + t + " " + f + " " + r);
                        const EncodedString s = In(t, text.tag), find = In(f, text.tag), x = In(r, other.tag);
                        // Some of these texts cannot be held in ASCII or Shift-JIS. That does not
                        // matter here, since both calls get the same converted inputs and only
                        // their agreement is checked.
                        const EncodedString fast = Ops().ReplaceAllB(s, find, x);
                        // The qualified name switches off virtual dispatch, so this runs the base
                        // version even though Ops() may return an object that overrides it.
                        const EncodedString joined = Ops().StringOps::ReplaceAllB(s, find, x);
                        // A fatal check leaves the test at the first mismatch; the loops make 3840
                        // combinations, and each could otherwise add its own failure.
                        ASSERT_EQ(Bytes(fast), Bytes(joined));
                        ASSERT_EQ(fast.Encoding(), joined.Encoding());
                    }
                }
            }
        }
    }
}

std::vector<std::string> SplitPieces(const EncodedString& s, const EncodedString& delimiter, bool bytes,
                                     uint32_t expectedTag)
{
    // Holds what the callback gathers. The tag result is kept as a flag and checked once after the
    // split, so many wrong pieces give one failure.
    struct Collected {
        std::vector<std::string> pieces;
        uint32_t tag;
        bool tagsKept = true;
    } collected{{}, expectedTag};
    // The lambda captures nothing, so it converts to a plain function pointer, and the context
    // pointer has to carry its state.
    auto receive = [](void* context, const EncodedString& piece) {
        auto* c = static_cast<Collected*>(context);
        c->pieces.push_back(AsUTF8(piece));
        // Empty pieces are exempt, as the tag of an empty text is not laid down.
        if (!piece.IsEmpty() && piece.Encoding() != c->tag)
            c->tagsKept = false;
    };
    if (bytes)
        Ops().SplitB(s, delimiter, receive, &collected);
    else
        Ops().Split(s, delimiter, receive, &collected);
    EXPECT_TRUE(collected.tagsKept);
    return collected.pieces;
}

TEST(StringOps, SplitGivesEveryPiece)
{
    using Pieces = std::vector<std::string>;
    for (const Encoding& e : kEncodings) {
        SCOPED_TRACE(e.name);
        // Two delimiters in a row and one at the end both leave empty pieces, so four delimiters
        // give five pieces.
        EXPECT_EQ(SplitPieces(In("a,b,,c,", e.tag), In(",", e.tag), false, e.tag),
                  (Pieces{"a", "b", "", "c", ""}));
        EXPECT_EQ(SplitPieces(In("aXbxc", e.tag), In("x", e.tag), false, e.tag), (Pieces{"a", "b", "c"}));
        // An empty delimiter splits into characters, unlike in CountFields, where it leaves one
        // field. In Shift-JIS the two-byte characters have to stay whole.
        EXPECT_EQ(SplitPieces(In(Localised("h\u00e9\u00e0", e.tag), e.tag), EncodedString(), false, e.tag),
                  (Pieces{"h", Localised("\u00e9", e.tag), Localised("\u00e0", e.tag)}));
        // An empty text gives no piece at all, not a single empty one.
        EXPECT_TRUE(SplitPieces(EncodedString(), In(",", e.tag), false, e.tag).empty());
    }
    EXPECT_EQ(SplitPieces(In("\u65e5,\u672c", kEncodingShiftJIS), EncodedString(), false, kEncodingShiftJIS),
              (Pieces{"\u65e5", ",", "\u672c"}));
    const EncodedString bytes = EncodedString::CreateFromCString("aXbxc");
    EXPECT_EQ(SplitPieces(bytes, EncodedString::CreateFromCString("x"), true, kEncodingASCII),
              (Pieces{"aXb", "c"}));

    SimpleVector<EncodedString> vector;
    // An entry is put in beforehand to show that SplitToVector empties the vector: the count below
    // is 3, not 4.
    vector.Append(EncodedString::CreateFromCString("stale"));
    SplitToVector(In("int,\u00e9t\u00e9,", kEncodingUTF16), ',', vector);
    ASSERT_EQ(vector.Count(), 3u);
    EXPECT_EQ(Bytes(vector[0]), "int");
    EXPECT_EQ(Bytes(vector[1]), "\u00e9t\u00e9");
    // The pieces come back as UTF-8 although the text was UTF-16, so callers can compare their
    // bytes with plain literals.
    EXPECT_EQ(vector[1].Encoding(), kEncodingUTF8);
    EXPECT_TRUE(vector[2].IsEmpty());
}

// The source of items for Join: the context pointer leads back to this object, and Item answers
// with the entry at a zero-based index. The index is not checked, so Join must stay within the
// last index it was given.
struct Items {
    std::vector<EncodedString> items;
    int asked = 0;
    static EncodedString Item(void* context, int32_t index)
    {
        auto* self = static_cast<Items*>(context);
        ++self->asked;
        return self->items[static_cast<size_t>(index)];
    }
};

// Split then Join with the same delimiter gives the very bytes back, also for texts a conversion
// would change (an unpaired surrogate), big-endian units and a delimiter that is part of a unit.
TEST(StringOps, SplitThenJoinGivesTheTextBack)
{
    struct Case {
        const char* label;
        uint32_t tag;
        std::string text, delimiter;
        size_t pieces;
    };
    // The first text is 61 00, 00 DC, 2C 00, 62 00: a lone low surrogate before the comma, which a
    // trip through UTF-8 would damage. The half-unit delimiter is the single byte 62, so its
    // pieces are 61 00 and 00 63 00, the second with an odd length. In the UTF-32 row, U+5700
    // differs from the delimiter U+7700 only as "W" from "w" in one byte, so a caseless byte
    // search would give three pieces.
    const Case cases[] = {
        {"UTF-16 unpaired surrogate", kEncodingUTF16, std::string("a\0\0\xdc,\0b\0", 8), std::string(",\0", 2), 2},
        {"UTF-16 big-endian", kEncodingUTF16BE, std::string("\0a\0,\0B\0,", 8), std::string("\0,", 2), 3},
        {"UTF-16 half a unit", kEncodingUTF16, std::string("a\0b\0c\0", 6), "b", 2},
        {"UTF-32 units, not their bytes", kEncodingUTF32LE, std::string("\0W\0\0x\0\0\0\0w\0\0", 12),
         std::string("\0w\0\0", 4), 2},
        {"UTF-32 big-endian", kEncodingUTF32BE, std::string("\0\0\0a\0\0\0,\0\0\0b", 12),
         std::string("\0\0\0,", 4), 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // The texts go straight to Create with a length, since In would convert them and stop at
        // the first zero byte.
        const EncodedString s = EncodedString::Create(c.text.data(), c.tag, static_cast<int32_t>(c.text.size()));
        const EncodedString delimiter =
            EncodedString::Create(c.delimiter.data(), c.tag, static_cast<int32_t>(c.delimiter.size()));
        Items items;
        Ops().Split(
            s, delimiter,
            [](void* context, const EncodedString& piece) { static_cast<Items*>(context)->items.push_back(piece); },
            &items);
        EXPECT_EQ(items.items.size(), c.pieces);
        // Join takes the index of the last item, not the number of items, hence the minus one.
        const EncodedString joined =
            Ops().Join(Items::Item, &items, static_cast<int32_t>(items.items.size()) - 1, delimiter);
        EXPECT_EQ(Bytes(joined), c.text);
    }
}
TEST(StringOps, JoinFindsAnEncodingForMixedItems)
{
    struct Case {
        const char* label;
        std::vector<std::pair<const char*, uint32_t>> items;
        std::pair<const char*, uint32_t> separator;
        const char* expected;
        uint32_t tag;
    };
    // ASCII fits into the other encodings here, so the result takes the tag of the items that need
    // more, such as UTF-16 in the first row. Where no tag in the row can hold everything, or the
    // choice is open, only the text is checked. Empty items still have their separators: "", "x",
    // "" joined with "/" gives "/x/".
    const Case cases[] = {
        {"ASCII and UTF-16",
         {{"ab", kEncodingASCII}, {"\u00e9", kEncodingUTF16}},
         {"", kEncodingASCII},
         "ab\u00e9",
         kEncodingUTF16},
        {"Windows-1252 items, ASCII separator",
         {{"\u00e0", kEncodingWindowsLatin1}, {"b", kEncodingWindowsLatin1}},
         {", ", kEncodingASCII},
         "\u00e0, b",
         kEncodingWindowsLatin1},
        {"Shift-JIS and UTF-8",
         {{"\u65e5", kEncodingShiftJIS}, {"\u00e9", kEncodingUTF8}},
         {"-", kEncodingASCII},
         "\u65e5-\u00e9",
         0},
        {"separator the items cannot hold",
         {{"a", kEncodingASCII}, {"b", kEncodingASCII}},
         {"\u2013", kEncodingUTF8},
         "a\u2013b",
         0},
        {"empty items are skipped",
         {{"", kEncodingASCII}, {"x", kEncodingUTF8}, {"", kEncodingASCII}},
         {"/", kEncodingASCII},
         "/x/",
         0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        Items items;
        for (const auto& [text, tag] : c.items)
            items.items.push_back(In(text, tag));
        const EncodedString joined =
            Ops().Join(Items::Item, &items, static_cast<int32_t>(items.items.size() - 1),
                       In(c.separator.first, c.separator.second));
        EXPECT_EQ(AsUTF8(joined), c.expected);
        // A zero tag means that any encoding will do. Since kMacRoman is zero too, a row cannot
        // demand Mac Roman this way.
        if (c.tag) {
            EXPECT_EQ(joined.Encoding(), c.tag);
        }
    }
    Items one{{EncodedString::CreateFromCString("only")}};
    // A single item comes back as the same block, with the separator unused.
    EXPECT_EQ(Ops().Join(Items::Item, &one, 0, In(",", kEncodingASCII)).Block(), one.items[0].Block());
    // Item would dereference the null context, so Join has to answer without calling it. On the
    // next line a last index of -1 stands for no items.
    EXPECT_TRUE(Ops().Join(Items::Item, nullptr, 0, EncodedString()).IsEmpty());
    EXPECT_TRUE(Ops().Join(Items::Item, &one, -1, EncodedString()).IsEmpty());
}

TEST(StringOps, TrimRemovesWhiteSpaceOfTheEncoding)
{
    struct Case {
        const char* label;
        uint32_t tag;
        const char* text;
        bool leading, trailing;
        const char* expected;
    };
    // Only the ends are trimmed: the no-break space between "x" and "y" stays in the first row,
    // while in Windows-1252 one at the start goes. The ideographic space is two bytes in
    // Shift-JIS, so trimming there has to go by whole characters. A text of nothing but white
    // space becomes empty.
    const Case cases[] = {
        {"UTF-8 Unicode spaces", kEncodingUTF8, "\u3000\t x\u00a0y \u2029", true, true, "x\u00a0y"},
        {"UTF-16 leading only", kEncodingUTF16, "\u2003 x ", true, false, "x "},
        {"ASCII trailing only", kEncodingASCII, " x\r\n", false, true, " x"},
        {"Windows-1252 no-break space", kEncodingWindowsLatin1, "\u00a0\u00e9 ", true, true, "\u00e9"},
        {"Mac Roman", kMacRoman, " \u00f6 ", true, true, "\u00f6"},
        {"Shift-JIS ideographic space", kEncodingShiftJIS, "\u3000\u65e5\u3000", true, true, "\u65e5"},
        {"all white", kEncodingUTF8, " \u3000 ", true, true, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        const EncodedString trimmed = Ops().Trim(In(c.text, c.tag), c.leading, c.trailing);
        EXPECT_EQ(AsUTF8(trimmed), c.expected);
        if (!trimmed.IsEmpty()) {
            EXPECT_EQ(trimmed.Encoding(), c.tag);
        }
    }
    const EncodedString unknown = EncodedString::Create(" \xe9 ", kEncodingUnknown, 3);
    // E9 is a letter in the system's page, so only the spaces around it go, and the unknown tag is
    // kept.
    EXPECT_EQ(Bytes(Ops().Trim(unknown, true, true)), "\xe9");
    EXPECT_EQ(Ops().Trim(unknown, true, true).Encoding(), kEncodingUnknown);
    const EncodedString clean = In("x", kEncodingShiftJIS);
    // With nothing to trim, the same block is returned.
    EXPECT_EQ(Ops().Trim(clean, true, true).Block(), clean.Block());
}

TEST(StringOps, ChrAndAsc)
{
    // With no encoding asked for, Chr picks the tag by value: 41 hex fits ASCII, while E9 becomes
    // two bytes of UTF-8. With Windows-1252 named, E9 is that one byte.
    EXPECT_EQ(Bytes(Ops().Chr('A', kEncodingUnknown)), "A");
    EXPECT_EQ(Ops().Chr('A', kEncodingUnknown).Encoding(), kEncodingASCII);
    EXPECT_EQ(Bytes(Ops().Chr(0xE9, kEncodingUnknown)), "\u00e9");
    EXPECT_EQ(Ops().Chr(0xE9, kEncodingUnknown).Encoding(), kEncodingUTF8);
    EXPECT_EQ(Bytes(Ops().Chr(0xE9, kEncodingWindowsLatin1)), "\xe9");
    EXPECT_EQ(Bytes(Ops().Chr(0x1F600, kEncodingUTF8)), "\U0001F600");
    // Values that cannot be code points, below zero or above 10FFFF hex, give an empty text.
    EXPECT_TRUE(Ops().Chr(-1, kEncodingUnknown).IsEmpty());
    EXPECT_TRUE(Ops().Chr(0x200000, kEncodingUnknown).IsEmpty());
    // ChrB makes one raw byte and claims no encoding for it.
    EXPECT_EQ(Bytes(Ops().ChrB(0xE9)), "\xe9");
    EXPECT_EQ(Ops().ChrB(0xE9).Encoding(), kEncodingUnknown);

    struct Case {
        const char* label;
        uint32_t tag;
        const char* text;
        uint32_t asc, ascAt2, ascB;
    };
    // UTF-16 is read by units: U+1F600 is D83D DE00, so position 2 is the second half, and the
    // first byte is 3D as the low byte comes first. A two-byte Shift-JIS character gives lead and
    // trail as one number, 93 and FA making 93FA, not its Unicode value. An empty text gives 0
    // throughout, the same as a zero character.
    const Case cases[] = {
        {"UTF-8", kEncodingUTF8, "\u00e9\U0001F600", 0xE9, 0x1F600, 0xC3},
        {"UTF-16 unit", kEncodingUTF16, "\U0001F600a", 0xD83D, 0xDE00, 0x3D},
        {"UTF-32", kEncodingUTF32LE, "\U0001F600a", 0x1F600, 'a', 0x00},
        {"Shift-JIS lead and trail", kEncodingShiftJIS, "\u65e5a", 0x93FA, 'a', 0x93},
        {"Windows-1252 byte", kEncodingWindowsLatin1, "\u00e9a", 0xE9, 'a', 0xE9},
        {"empty", kEncodingUTF8, "", 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        const EncodedString s = In(c.text, c.tag);
        EXPECT_EQ(Ops().Asc(s), c.asc);
        EXPECT_EQ(Ops().AscAt(s, 2), c.ascAt2);
        EXPECT_EQ(Ops().AscB(s), c.ascB);
    }
}

TEST(StringOps, StrCompAcrossEncodings)
{
    struct Case {
        const char* a;
        uint32_t tagA;
        const char* b;
        uint32_t tagB;
        int32_t sensitive, insensitive;
    };
    // When case counts, "abc" comes after "ABC" because 61 is above 41 hex. The Windows-1252 row
    // is the other way round: small e-acute sorts before its capital although E9 is above C9, so
    // the order there does not follow byte values. A text that is the beginning of another sorts
    // first.
    const Case cases[] = {
        {"abc", kEncodingUTF8, "ABC", kEncodingUTF8, 1, 0},
        {"abc", kEncodingUTF16, "ABC", kEncodingASCII, 1, 0},
        {"\u00e9t\u00e9", kEncodingUTF8, "\u00c9T\u00c9", kEncodingUTF16, 1, 0},
        {"abc", kEncodingUTF8, "abcd", kEncodingUTF8, -1, -1},
        {"abd", kEncodingUTF16, "abc", kEncodingUTF16, 1, 1},
        {"\u00e9cole", kEncodingWindowsLatin1, "\u00c9COLE", kEncodingWindowsLatin1, -1, 0},
        {"abc", kEncodingWindowsLatin1, "abcd", kEncodingWindowsLatin1, -1, -1},
        {"\u00f6", kMacRoman, "\u00d6", kEncodingUTF8, 1, 0},
        {"", kEncodingUTF8, "a", kEncodingUTF8, -1, -1},
        {"a", kEncodingUTF8, "", kEncodingUTF8, 1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.a) + " / " + c.b);
        const EncodedString a = In(c.a, c.tagA), b = In(c.b, c.tagB);
        EXPECT_EQ(Ops().StrComp(a, b, false), c.sensitive);
        EXPECT_EQ(Ops().StrComp(a, b, true), c.insensitive);
        // Swapping the operands must reverse the sign, or sorting with StrComp would be
        // inconsistent.
        EXPECT_EQ(Ops().StrComp(b, a, true), -c.insensitive);
    }
    const EncodedString s = In("x", kEncodingUTF8);
    EXPECT_EQ(Ops().StrComp(s, s, false), 0);
    // Bytes compare as unsigned: E9 is 233 and comes after "a" at 97, whereas as a signed char it
    // would be -23 and come first.
    EXPECT_EQ(Ops().StrCompB(EncodedString::CreateFromCString("\xe9"), EncodedString::CreateFromCString("a")),
              1);
    EXPECT_EQ(Ops().StrCompB(EncodedString::CreateFromCString("ab"), EncodedString::CreateFromCString("abc")),
              -1);
    EXPECT_EQ(Ops().StrCompB(EncodedString(), EncodedString::CreateFromCString("a")), -1);
    EXPECT_EQ(Ops().StrCompB(EncodedString::CreateFromCString("ab"), EncodedString::CreateFromCString("ab")),
              0);
}

TEST(StringOps, CharBoundaryMovesBackToACharacterStart)
{
    struct Case {
        const char* label;
        uint32_t tag;
        const char* text;
        int32_t offset, expected;
    };
    // Offsets are bytes counted from 0, unlike the positions elsewhere. In the first row the
    // middle character fills bytes 1 to 3, so offset 3 moves back to 1, while offset 4 is already
    // a start. UTF-32 offset 7 lies in the second unit, which starts at 4. Offsets outside the
    // text are brought to its length or to 0.
    const Case cases[] = {
        {"UTF-8 continuation", kEncodingUTF8, "a\u65e5b", 3, 1},
        {"UTF-8 on a start", kEncodingUTF8, "a\u65e5b", 4, 4},
        {"UTF-16 odd", kEncodingUTF16, "abc", 3, 2},
        {"UTF-32", kEncodingUTF32LE, "abc", 7, 4},
        {"Shift-JIS trail", kEncodingShiftJIS, "a\u65e5b", 2, 1},
        {"Shift-JIS trail byte that looks like a lead", kEncodingShiftJIS, "\u30fc\u30fc", 3, 2},
        {"past the end", kEncodingUTF8, "ab", 9, 2},
        {"negative", kEncodingUTF8, "ab", -4, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(Ops().CharBoundary(In(c.text, c.tag), c.offset), c.expected);
    }
}

TEST(StringOps, CopyToBufferConvertsCopiesAndZeroFills)
{
    char buffer[8];
    std::memset(buffer, '#', sizeof buffer);
    // The result counts the text's bytes, not the zeros: two UTF-16 units make 4. The remaining
    // two of the 6 bytes allowed are cleared, and the two "#" after them show that nothing is
    // written past the limit.
    EXPECT_EQ(Ops().CopyToBuffer(In("\u00e9a", kEncodingUTF8), buffer, 6, kEncodingUTF16), 4u);
    EXPECT_EQ(std::string(buffer, 8), std::string("\xe9\0a\0\0\0##", 8));
    std::memset(buffer, '#', sizeof buffer);
    // A text that is too long is cut at the limit with no terminating zero, so the fourth byte
    // keeps its "#".
    EXPECT_EQ(Ops().CopyToBuffer(In("abcdef", kEncodingUTF8), buffer, 3, kEncodingUnknown), 3u);
    EXPECT_EQ(std::string(buffer, 4), "abc#");
}

TEST(StringOps, CharIteratorYieldsCodePoints)
{
    struct Case {
        const char* label;
        uint32_t tag;
        const char* text;
        int32_t skip, limit;
        std::vector<uint32_t> expected;
    };
    // The numbers are characters to skip and then the most to give: skipping one and taking three
    // from the first text starts at U+00E9. A limit of -1 means no limit. Shift-JIS gives its own
    // two-byte code, as Asc does. Skipping past the end gives nothing.
    const Case cases[] = {
        {"UTF-8", kEncodingUTF8, "h\u00e9llo", 1, 3, {0xE9, 'l', 'l'}},
        {"UTF-16 without limit", kEncodingUTF16, "a\u00e9", 0, -1, {'a', 0xE9}},
        {"Shift-JIS", kEncodingShiftJIS, "a\u65e5", 0, 9, {'a', 0x93FA}},
        {"skip past the end", kEncodingUTF8, "ab", 5, 9, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        auto iterator = Ops().NewCharIterator(In(c.text, c.tag), c.skip, c.limit);
        std::vector<uint32_t> seen;
        uint32_t peeked = 0, next = 0;
        // Peek must not move the iterator, so the Next that follows has to give the same value.
        while (iterator->Peek(peeked)) {
            ASSERT_TRUE(iterator->Next(next));
            EXPECT_EQ(peeked, next);
            seen.push_back(next);
        }
        // At the end Next must fail by itself, without relying on a Peek before it.
        EXPECT_FALSE(iterator->Next(next));
        EXPECT_EQ(seen, c.expected);
    }
}

TEST(StringOps, DataIfEncodingAndTheSpareSlot)
{
    const EncodedString s = In("ab", kEncodingUTF16);
    int32_t length = -1;
    // On a match the string's own data is returned without a copy, with its length in bytes.
    EXPECT_EQ(Ops().DataIfEncoding(s, kEncodingUTF16, length), s.Data());
    EXPECT_EQ(length, 4);
    // A different tag gives null and also resets length, so the 4 from the call before cannot be
    // mistaken for a result.
    EXPECT_EQ(Ops().DataIfEncoding(s, kEncodingUTF8, length), nullptr);
    EXPECT_EQ(length, 0);
    EXPECT_EQ(Ops().Unassigned(), 0);
    // Repeated calls must give the same object.
    EXPECT_EQ(&Ops(), &TheStringOps());
}

TEST(EncodingByteTables, BuiltFromEachCodePage)
{
    const EncodingByteTables* latin = TablesForEncoding(kEncodingWindowsLatin1);
    ASSERT_NE(latin, nullptr);
    EXPECT_EQ(latin->doubleByte, 0);
    EXPECT_EQ(latin->upper['a'], 'A');
    EXPECT_EQ(latin->upper[0xE9], 0xC9);
    EXPECT_EQ(latin->lower[0xC9], 0xE9);
    EXPECT_EQ(latin->upper['1'], '1');
    EXPECT_EQ(latin->charClass[' '] & 1, 1);
    EXPECT_EQ(latin->charClass['x'] & 1, 0);
    // Going from place to byte and back must return to each of the 256 places, which proves that
    // no byte stands at two places in the collation.
    for (int place = 0; place < 256; ++place)
        EXPECT_EQ(latin->inverseCollation[latin->collation[place]], place);
    EXPECT_LT(latin->inverseCollation['a'], latin->inverseCollation['b']);

    const EncodingByteTables* mac = TablesForEncoding(kMacRoman);
    ASSERT_NE(mac, nullptr);
    EXPECT_EQ(mac->upper[0x9A], 0x85);  // o with diaeresis
    EXPECT_EQ(mac->lower[0x85], 0x9A);

    const EncodingByteTables* sjis = TablesForEncoding(kEncodingShiftJIS);
    ASSERT_NE(sjis, nullptr);
    EXPECT_EQ(sjis->doubleByte, 1);
    EXPECT_EQ(sjis->leadByte[0x81], 1);
    EXPECT_EQ(sjis->leadByte['a'], 0);
    // For a double-byte page the case table holds 0 even for a plain letter, so callers have to
    // look at doubleByte before they use upper.
    EXPECT_EQ(sjis->upper['a'], 0);
    // Asking again gives the same pointer, so the tables are kept and not rebuilt for each call.
    EXPECT_EQ(TablesForEncoding(kEncodingShiftJIS), sjis);

    // A tag without a code page has no tables, so callers must be ready for null.
    EXPECT_EQ(TablesForEncoding(0x7777), nullptr);
}

TEST(StringOps, UnexpectedTagsAreReported)
{
    // The recorder has to exist before the call, since it gathers the reports made while it lives.
    AssertionRecorder recorder;
    const EncodedString bigEndian =
        EncodedString::Create(std::string("\0a\0b", 4).data(), kEncodingUTF16BE, 4);
    // The position found is ignored here; the big-endian rows of the InStr test cover it. Only the
    // report matters.
    Ops().InStr(bigEndian, In("b", kEncodingUTF8), 1);
    // The whole list is compared, so a second report, or one with different text, would fail as
    // well.
    EXPECT_EQ(recorder.reports(),
              std::vector<std::string>{"Universal\\StringOpsClassic: kEncodingUTF16 == base->mEncoding"});
}

}  // namespace

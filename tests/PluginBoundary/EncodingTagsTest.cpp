#include "EncodingTags.h"

#include <gtest/gtest.h>

// Which tags each predicate takes: the UTF-16 family is a range of base encodings that leaves out
// the ordered UTF-16 forms, and the machine-order test leaves out big-endian.
TEST(EncodingTags, EachPredicateTakesTheTagsItsNameSays)
{
    struct Case {
        uint32_t tag;
        bool family, native, utf16, utf32;
    };
    const Case cases[] = {
        {kEncodingUTF16, true, true, true, false},
        {0x000001FF, true, false, false, false},
        {0x00000200, false, false, false, false},
        {kEncodingUTF16LE, false, true, true, false},
        {kEncodingUTF16BE, false, false, true, false},
        {kEncodingUTF32, false, false, false, true},
        {kEncodingUTF32LE, false, false, false, true},
        {kEncodingUTF32BE, false, false, false, true},
        {kEncodingUTF8, false, false, false, false},
        {kEncodingASCII, false, false, false, false},
        {kEncodingUnknown, false, false, false, false},
        {kEncodingCodePageBase + 1200, false, false, false, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(IsUtf16FamilyTag(c.tag), c.family) << std::hex << c.tag;
        EXPECT_EQ(IsUtf16NativeTag(c.tag), c.native) << std::hex << c.tag;
        EXPECT_EQ(IsUtf16AnyOrderTag(c.tag), c.utf16) << std::hex << c.tag;
        EXPECT_EQ(IsUtf32AnyOrderTag(c.tag), c.utf32) << std::hex << c.tag;
    }
}

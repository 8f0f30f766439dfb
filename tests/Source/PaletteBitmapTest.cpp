#include <PaletteBitmap.h>

#include <gtest/gtest.h>
#include <windows.h>

#include <cctype>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "SystemCallOverride.h"

void PrintTo(BitmapRejection rejection, std::ostream* out) { *out << BitmapRejectionText(rejection); }

namespace {

std::vector<uint8_t> ReadFixture(const std::string& name)
{
    std::ifstream file(std::string(TARN_BITMAP_FIXTURES) + "/" + name, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

// Holds bytes so that the last one sits right before an inaccessible page: a decoder that reads
// one byte past the end faults instead of passing unnoticed.
class GuardedBytes {
public:
    explicit GuardedBytes(const std::vector<uint8_t>& bytes) : mLength(bytes.size())
    {
        SYSTEM_INFO info;
        GetSystemInfo(&info);
        const size_t page = info.dwPageSize;
        const size_t dataPages = (bytes.size() + page - 1) / page + 1;
        mBase = static_cast<uint8_t*>(
            VirtualAlloc(nullptr, (dataPages + 1) * page, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE));
        DWORD old;
        VirtualProtect(mBase + dataPages * page, page, PAGE_NOACCESS, &old);
        mData = mBase + dataPages * page - bytes.size();
        if (!bytes.empty())
            std::memcpy(mData, bytes.data(), bytes.size());
    }
    ~GuardedBytes() { VirtualFree(mBase, 0, MEM_RELEASE); }
    GuardedBytes(const GuardedBytes&) = delete;
    GuardedBytes& operator=(const GuardedBytes&) = delete;

    const uint8_t* data() const { return mData; }
    size_t size() const { return mLength; }

private:
    uint8_t* mBase = nullptr;
    uint8_t* mData = nullptr;
    size_t mLength = 0;
};

std::optional<PaletteBitmap> Decode(const std::vector<uint8_t>& bytes, BitmapRejection* rejection = nullptr)
{
    GuardedBytes guarded(bytes);
    return DecodePaletteBitmap(guarded.data(), guarded.size(), rejection);
}

// Why bytes give no bitmap; kNone when they give one.
BitmapRejection RejectionOf(const std::vector<uint8_t>& bytes)
{
    BitmapRejection rejection = BitmapRejection::kOutOfMemory;
    EXPECT_EQ(Decode(bytes, &rejection).has_value(), rejection == BitmapRejection::kNone);
    return rejection;
}

void Put32(std::vector<uint8_t>& bytes, size_t offset, uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        bytes[offset + i] = static_cast<uint8_t>(value >> (8 * i));
}

void Put16(std::vector<uint8_t>& bytes, size_t offset, uint16_t value)
{
    bytes[offset] = static_cast<uint8_t>(value);
    bytes[offset + 1] = static_cast<uint8_t>(value >> 8);
}

struct ToolCase {
    const char* name;
    int32_t width;
    int32_t height;
};

// Files written by ImageMagick (core and 40-byte headers) and PIL, each compared with the pixels
// the same tool decodes from it. Widths 5, 7, 9, 11 and 13 need row padding at every depth.
const ToolCase kToolCases[] = {
    {"core_1bit_9x5", 9, 5},     {"info_1bit_13x7", 13, 7},     {"core_4bit_5x3", 5, 3},
    {"info_4bit_16x16", 16, 16}, {"core_8bit_13x7", 13, 7},     {"info_8bit_7x3", 7, 3},
    {"core_24bit_5x3", 5, 3},    {"info_24bit_5x4", 5, 4},      {"pil_info_32bit_13x7", 13, 7},
    {"pil_info_8bit_6x5", 6, 5}, {"pil_info_1bit_11x3", 11, 3},
};

void PrintTo(const ToolCase& c, std::ostream* out) { *out << c.name; }

class ToolMadeBitmap : public testing::TestWithParam<ToolCase> {};

TEST_P(ToolMadeBitmap, DecodesToTheToolsOwnPixels)
{
    const ToolCase& c = GetParam();
    const std::vector<uint8_t> file = ReadFixture(std::string(c.name) + ".bmp");
    const std::vector<uint8_t> expected = ReadFixture(std::string(c.name) + ".rgb");
    ASSERT_FALSE(file.empty());
    ASSERT_EQ(expected.size(), size_t(c.width) * c.height * 3);

    const std::optional<PaletteBitmap> bitmap = Decode(file);
    ASSERT_TRUE(bitmap);
    EXPECT_EQ(bitmap->width, c.width);
    EXPECT_EQ(bitmap->height, c.height);
    ASSERT_EQ(bitmap->rgb.size(), expected.size());
    for (size_t i = 0; i < expected.size(); i += 3) {
        const size_t pixel = i / 3;
        ASSERT_TRUE(std::equal(expected.begin() + i, expected.begin() + i + 3, bitmap->rgb.begin() + i))
            << "pixel (" << pixel % c.width << ", " << pixel / c.width << ")";
    }
}

// Every file cut short anywhere lacks part of its headers or of its last stored row, so none of
// them decodes.
TEST_P(ToolMadeBitmap, EveryTruncationIsRefused)
{
    const std::vector<uint8_t> file = ReadFixture(std::string(GetParam().name) + ".bmp");
    const size_t headers = 14 + file[14];
    for (size_t length = 0; length < file.size(); ++length)
        EXPECT_EQ(RejectionOf({file.begin(), file.begin() + length}),
                  length < headers ? BitmapRejection::kTruncatedHeader : BitmapRejection::kPixelsOutside)
            << "length " << length;
}

INSTANTIATE_TEST_SUITE_P(Fixtures, ToolMadeBitmap, testing::ValuesIn(kToolCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(PaletteBitmap, OneBitIgnoresAColourTableThatSaysIndexOneIsWhite)
{
    std::vector<uint8_t> file = ReadFixture("core_1bit_9x5.bmp");
    ASSERT_EQ(file.size(), 26u + 6 + 5 * 4);
    // ImageMagick's table: black, then white.
    ASSERT_EQ(std::vector<uint8_t>(file.begin() + 26, file.begin() + 32),
              (std::vector<uint8_t>{0, 0, 0, 255, 255, 255}));
    // Stored rows are 4 bytes: two data bytes for 9 pixels, two of padding. Make the top row
    // (stored last) read set, clear, set... and fill the padding with set bits that must not show.
    const size_t topRow = file.size() - 4;
    file[topRow] = 0xAA;
    file[topRow + 1] = 0x80;
    file[topRow + 2] = file[topRow + 3] = 0xFF;

    const std::optional<PaletteBitmap> bitmap = Decode(file);
    ASSERT_TRUE(bitmap);
    for (int x = 0; x < 9; ++x)
        EXPECT_EQ(bitmap->rgb[x * 3], x % 2 == 0 ? 0 : 255) << "x " << x;
}

struct Lie {
    const char* label;
    void (*apply)(std::vector<uint8_t>&);
    BitmapRejection rejection;
};

// Edits of a 5 × 4, 24-bit file with a 40-byte header (pixel data at 54, stored rows of 16 bytes).
const Lie kLies[] = {
    {"pixel offset at the end of the file", [](auto& f) { Put32(f, 10, uint32_t(f.size())); },
     BitmapRejection::kPixelsOutside},
    {"pixel offset far past the end", [](auto& f) { Put32(f, 10, 0xFFFFFFF0u); },
     BitmapRejection::kPixelsOutside},
    {"pixel offset one row too far", [](auto& f) { Put32(f, 10, 54 + 1); }, BitmapRejection::kPixelsOutside},
    {"height larger than the rows stored", [](auto& f) { Put32(f, 22, 5); }, BitmapRejection::kPixelsOutside},
    {"huge height", [](auto& f) { Put32(f, 22, 0x7FFFFFFF); }, BitmapRejection::kTooLarge},
    {"huge width", [](auto& f) { Put32(f, 18, 0x7FFFFFFF); }, BitmapRejection::kTooLarge},
    {"width whose row length overflows 32 bits", [](auto& f) { Put32(f, 18, 0x60000000); },
     BitmapRejection::kTooLarge},
    {"zero width", [](auto& f) { Put32(f, 18, 0); }, BitmapRejection::kNotPositiveSize},
    {"negative height (top-down)", [](auto& f) { Put32(f, 22, uint32_t(-4)); },
     BitmapRejection::kNotPositiveSize},
    {"header size 108", [](auto& f) { Put32(f, 14, 108); }, BitmapRejection::kUnknownHeaderSize},
    {"header size past the end", [](auto& f) { Put32(f, 14, 0xFFFFFFFFu); },
     BitmapRejection::kUnknownHeaderSize},
    {"16 bits per pixel", [](auto& f) { Put16(f, 28, 16); }, BitmapRejection::kUnsupportedDepth},
    {"0 bits per pixel", [](auto& f) { Put16(f, 28, 0); }, BitmapRejection::kUnsupportedDepth},

    {"width one past the longest side", [](auto& f) { Put32(f, 18, kLongestPaletteBitmapSide + 1); },
     BitmapRejection::kTooLarge},
    {"height one past the longest side", [](auto& f) { Put32(f, 22, kLongestPaletteBitmapSide + 1); },
     BitmapRejection::kTooLarge},
    {"run-length compression", [](auto& f) { Put32(f, 30, 1); }, BitmapRejection::kCompressed},
};

void PrintTo(const Lie& lie, std::ostream* out) { *out << lie.label; }

class LyingBitmap : public testing::TestWithParam<Lie> {};

TEST_P(LyingBitmap, IsRefused)
{
    std::vector<uint8_t> file = ReadFixture("info_24bit_5x4.bmp");
    ASSERT_EQ(file.size(), 54u + 4 * 16);
    ASSERT_TRUE(Decode(file));
    GetParam().apply(file);
    EXPECT_EQ(RejectionOf(file), GetParam().rejection);
}

INSTANTIATE_TEST_SUITE_P(Edits, LyingBitmap, testing::ValuesIn(kLies), [](const auto& info) {
    std::string name;
    for (const char* p = info.param.label; *p; ++p)
        if (std::isalnum(static_cast<unsigned char>(*p)))
            name += *p;
    return name;
});

TEST(PaletteBitmap, CoreHeaderWidthAndHeightAreSigned16Bit)
{
    std::vector<uint8_t> file = ReadFixture("core_24bit_5x3.bmp");
    ASSERT_TRUE(Decode(file));
    Put16(file, 20, 0xFFFD);  // -3
    EXPECT_FALSE(Decode(file));
}

TEST(PaletteBitmap, IndexPastAShortColourTableIsBlack)
{
    // An 8-bit file whose pixel data starts right after the header has no colour table at all.
    std::vector<uint8_t> file = ReadFixture("pil_info_8bit_6x5.bmp");
    const uint32_t pixelOffset = 54 + 256 * 4;
    ASSERT_EQ(file.size(), pixelOffset + 5 * 8);
    file.erase(file.begin() + 54, file.begin() + pixelOffset);
    Put32(file, 10, 54);
    const std::optional<PaletteBitmap> bitmap = Decode(file);
    ASSERT_TRUE(bitmap);
    EXPECT_EQ(bitmap->rgb, std::vector<uint8_t>(6 * 5 * 3, 0));
}

TEST(PaletteBitmap, RunLengthFileIsRefused)
{
    const std::vector<uint8_t> file = ReadFixture("rle_info_8bit_7x3.bmp");
    ASSERT_EQ(file[30], 1);  // ImageMagick wrote RLE8
    EXPECT_FALSE(Decode(file));
}

TEST(PaletteBitmap, NullInputIsRefused)
{
    BitmapRejection rejection = BitmapRejection::kNone;
    EXPECT_FALSE(DecodePaletteBitmap(nullptr, 100, &rejection));
    EXPECT_EQ(rejection, BitmapRejection::kNoBytes);
}

// A 1-bit header with a 40-byte information header, a 2-entry table and all its rows.
std::vector<uint8_t> OneBitFile(int32_t width, int32_t height)
{
    const uint32_t rowLength = (uint32_t(width) + 31) / 32 * 4;
    std::vector<uint8_t> file(62 + size_t(rowLength) * uint32_t(height), 0);
    file[0] = 'B';
    file[1] = 'M';
    Put32(file, 10, 62);
    Put32(file, 14, 40);
    Put32(file, 18, uint32_t(width));
    Put32(file, 22, uint32_t(height));
    Put16(file, 26, 1);
    Put16(file, 28, 1);
    return file;
}

// A 1-bit file expands 24 times: 16384 × 8192 pixels come from 16 MB (16 KB deflated in a
// package) and would decode to 400 MB. The size bound refuses it before any row is looked at,
// so its header alone shows it; the largest bitmap the bound allows decodes.
TEST(PaletteBitmap, BitmapsBeyondAnyIconsSizeGiveNoPicture)
{
    std::vector<uint8_t> header = OneBitFile(1, 1);
    Put32(header, 18, 16384);
    Put32(header, 22, 8192);
    EXPECT_EQ(RejectionOf(header), BitmapRejection::kTooLarge);

    const std::optional<PaletteBitmap> largest =
        Decode(OneBitFile(kLongestPaletteBitmapSide, kLongestPaletteBitmapSide));
    ASSERT_TRUE(largest);
    EXPECT_EQ(largest->rgb.size(), size_t(kLongestPaletteBitmapSide) * kLongestPaletteBitmapSide * 3);
    EXPECT_EQ(largest->rgb.back(), 255);  // clear bits are white
}

// Out of memory for the pixels is a refusal like any other, and leaks nothing.
TEST(PaletteBitmap, AnAllocationFailureGivesNoPicture)
{
    const std::vector<uint8_t> file = ReadFixture("info_24bit_5x4.bmp");
    GuardedBytes guarded(file);
    BitmapRejection rejection = BitmapRejection::kNone;
    {
        AllocationFailure failure(0);
        EXPECT_FALSE(DecodePaletteBitmap(guarded.data(), guarded.size(), &rejection));
        EXPECT_EQ(AllocationFailure::Failures(), 1);
    }
    EXPECT_EQ(rejection, BitmapRejection::kOutOfMemory);
    EXPECT_TRUE(DecodePaletteBitmap(guarded.data(), guarded.size()));
}

}  // namespace

/*
 * Turns the bytes of a Windows bitmap file into tightly packed RGB rows, top row first.
 * DecodePaletteBitmap wraps Decode, which reads the header fields through ReadLayout, checks them,
 * and only then builds the colour table and converts row by row. ReadColourTable and DecodeRow do
 * no bounds checks of their own: they rely on Decode having refused unsupported depths, oversized
 * sides and pixel data outside the file. That order of checks must therefore stay ahead of them.
 */
#include "PaletteBitmap.h"

#include "LittleEndian.h"

#include <array>
#include <cstdint>
#include <new>
#include <utility>

namespace {

constexpr size_t kFileHeaderSize = 14;
constexpr uint32_t kCoreHeaderSize = 12;
constexpr uint32_t kInfoHeaderSize = 40;
constexpr size_t kMaxColourEntries = 256;
constexpr uint32_t kUncompressed = 0;
constexpr uint32_t kBitFields = 3;

struct Rgb {
    uint8_t red = 0, green = 0, blue = 0;
};

// The header fields as stored. ReadLayout checks only that the header is complete and of a known
// size; Decode judges the values.
struct BitmapLayout {
    uint32_t pixelOffset = 0;
    uint32_t headerSize = 0;
    int32_t width = 0;
    int32_t height = 0;
    uint16_t bitsPerPixel = 0;
    uint32_t compression = 0;  // 40-byte header only; the core header has no such field
};

std::optional<BitmapLayout> ReadLayout(const uint8_t* file, size_t length, BitmapRejection& why)
{
    // Set in advance so that both length checks can simply return. After a success the value means
    // nothing, and Decode does not look at it.
    why = BitmapRejection::kTruncatedHeader;
    // The extra 4 bytes are the header size field at offset 14, which decides how many more bytes
    // are needed.
    if (length < kFileHeaderSize + 4)
        return std::nullopt;
    BitmapLayout layout;
    layout.pixelOffset = ReadLittleEndian32(file + 10);
    layout.headerSize = ReadLittleEndian32(file + 14);
    if (layout.headerSize == kCoreHeaderSize) {
        if (length < kFileHeaderSize + kCoreHeaderSize)
            return std::nullopt;
        // Core header sides are 16 bits wide. Going through int16_t keeps the sign, so a stored
        // 0xFFFF becomes -1 and is refused as not positive instead of passing as 65535.
        layout.width = static_cast<int16_t>(ReadLittleEndian16(file + 18));
        layout.height = static_cast<int16_t>(ReadLittleEndian16(file + 20));
        layout.bitsPerPixel = ReadLittleEndian16(file + 24);
    } else if (layout.headerSize == kInfoHeaderSize) {
        if (length < kFileHeaderSize + kInfoHeaderSize)
            return std::nullopt;
        layout.width = static_cast<int32_t>(ReadLittleEndian32(file + 18));
        layout.height = static_cast<int32_t>(ReadLittleEndian32(file + 22));
        layout.bitsPerPixel = ReadLittleEndian16(file + 28);
        layout.compression = ReadLittleEndian32(file + 30);
    } else {
        why = BitmapRejection::kUnknownHeaderSize;
        return std::nullopt;
    }
    return layout;
}

// Table entries are blue, green, red (plus one reserved byte after a 40-byte header) and run from
// the end of the information header up to the pixel data.
std::array<Rgb, kMaxColourEntries> ReadColourTable(const uint8_t* file, const BitmapLayout& layout)
{
    // The value initialisation makes unfilled entries black, and 256 slots cover whatever index an
    // 8-bit pixel can hold.
    std::array<Rgb, kMaxColourEntries> table{};
    const size_t start = kFileHeaderSize + layout.headerSize;
    // Also keeps the unsigned subtraction below from wrapping when the pixel offset points into
    // the headers.
    if (layout.pixelOffset <= start)
        return table;
    const size_t entrySize = layout.headerSize == kCoreHeaderSize ? 3 : 4;
    // With a 40-byte header the table starts at 54, so a pixel offset of 118 gives (118 - 54) / 4
    // = 16 entries. Since Decode has checked that pixelOffset lies within the file, the entries
    // counted here do too.
    size_t count = (layout.pixelOffset - start) / entrySize;
    if (count > kMaxColourEntries)
        count = kMaxColourEntries;
    for (size_t k = 0; k < count; ++k) {
        const uint8_t* entry = file + start + k * entrySize;
        table[k] = {entry[2], entry[1], entry[0]};
    }
    return table;
}

// Writes exactly width × 3 bytes to out and skips the padding at the end of the stored row. The
// switch needs no default because Decode lets only these five depths through.
void DecodeRow(const uint8_t* row, const BitmapLayout& layout,
               const std::array<Rgb, kMaxColourEntries>& table, uint8_t* out)
{
    static constexpr Rgb kBlack{0, 0, 0};
    static constexpr Rgb kWhite{255, 255, 255};
    for (int32_t x = 0; x < layout.width; ++x) {
        Rgb pixel;
        switch (layout.bitsPerPixel) {
        case 1:
            // The leftmost pixel is the highest bit: x = 10 tests byte 1 with 0x80 >> 2 = 0x20.
            pixel = (row[x / 8] & (0x80 >> (x % 8))) ? kBlack : kWhite;
            break;
        case 4:
            // The high half of a byte is the left pixel, so 0x3A gives table entries 3 and then
            // 10.
            pixel = table[(x % 2 == 0) ? row[x / 2] >> 4 : row[x / 2] & 0x0F];
            break;
        case 8:
            pixel = table[row[x]];
            break;
        case 24:
            pixel = {row[x * 3 + 2], row[x * 3 + 1], row[x * 3]};
            break;
        case 32:
            pixel = {row[x * 4 + 2], row[x * 4 + 1], row[x * 4]};
            break;
        }
        *out++ = pixel.red;
        *out++ = pixel.green;
        *out++ = pixel.blue;
    }
}

}  // namespace

const char* BitmapRejectionText(BitmapRejection rejection)
{
    switch (rejection) {
#define TARN_BITMAP_REJECTION_TEXT(name, text)                                                               \
    case BitmapRejection::name:                                                                              \
        return text;
        // Expands to one case per listed reason, so a reason added to the list gets its text here
        // without further edits.
        TARN_BITMAP_REJECTIONS(TARN_BITMAP_REJECTION_TEXT)
#undef TARN_BITMAP_REJECTION_TEXT
    }
    return "unknown";
}

namespace {

BitmapRejection Decode(const uint8_t* file, size_t length, PaletteBitmap& bitmap)
{
    if (file == nullptr)
        return BitmapRejection::kNoBytes;
    BitmapRejection why = BitmapRejection::kNone;
    const std::optional<BitmapLayout> layout = ReadLayout(file, length, why);
    if (!layout)
        return why;
    if (layout->width <= 0 || layout->height <= 0)
        return BitmapRejection::kNotPositiveSize;
    // Run-length and embedded-image encodings would be read as raw pixels; bit-field masks keep the
    // uncompressed layout.
    if (layout->compression != kUncompressed && layout->compression != kBitFields)
        return BitmapRejection::kCompressed;
    switch (layout->bitsPerPixel) {
    case 1:
    case 4:
    case 8:
    case 24:
    case 32:
        break;
    default:
        return BitmapRejection::kUnsupportedDepth;
    }
    // A 1-bit file expands 24 times, so a small file could otherwise ask for hundreds of megabytes.
    if (layout->width > kLongestPaletteBitmapSide || layout->height > kLongestPaletteBitmapSide)
        return BitmapRejection::kTooLarge;

    // Stored rows are padded to whole 32-bit words; every one of them must lie inside the file.
    const uint64_t storedRowLength =
        (static_cast<uint64_t>(layout->width) * layout->bitsPerPixel + 31) / 32 * 4;
    // A 24-bit row 5 pixels wide has 120 bits, which rounds up to 4 words, 16 bytes for 15 bytes
    // of colour. With both sides limited to 4096, the 64-bit product cannot overflow.
    const uint64_t pixelBytes = storedRowLength * static_cast<uint64_t>(layout->height);
    // The offset is tested first because length - pixelOffset would wrap if the offset were
    // larger.
    if (layout->pixelOffset > length || pixelBytes > length - layout->pixelOffset)
        return BitmapRejection::kPixelsOutside;

    const std::array<Rgb, kMaxColourEntries> table = ReadColourTable(file, *layout);
    bitmap.width = layout->width;
    bitmap.height = layout->height;
    const size_t outputRowLength = static_cast<size_t>(layout->width) * 3;
    try {
        // DecodeRow writes through a bare pointer, so the buffer must have its full size before
        // the first row.
        bitmap.rgb.resize(outputRowLength * static_cast<size_t>(layout->height));
    } catch (const std::bad_alloc&) {
        return BitmapRejection::kOutOfMemory;
    }

    // The file's first stored row is the picture's bottom row.
    const uint8_t* stored = file + layout->pixelOffset;
    // The source advances while y counts down: in a picture 3 rows high, the first stored row
    // lands at y = 2.
    for (int32_t y = layout->height - 1; y >= 0; --y, stored += storedRowLength)
        DecodeRow(stored, *layout, table, bitmap.rgb.data() + static_cast<size_t>(y) * outputRowLength);
    return BitmapRejection::kNone;
}

}  // namespace

std::optional<PaletteBitmap> DecodePaletteBitmap(const uint8_t* file, size_t length,
                                                 BitmapRejection* rejection)
{
    PaletteBitmap bitmap;
    const BitmapRejection why = Decode(file, length, bitmap);
    // Written on success as well, as kNone, so a caller can reuse one variable across files.
    if (rejection)
        *rejection = why;
    // A bitmap that Decode filled in part, such as one with its sides set but no memory for
    // pixels, is dropped here.
    if (why != BitmapRejection::kNone)
        return std::nullopt;
    return std::optional<PaletteBitmap>(std::move(bitmap));
}

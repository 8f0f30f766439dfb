#include "PngFile.h"

#include <zlib.h>

#include <cstdio>
#include <functional>

namespace {

// Compressed image data is written out in IDAT chunks of at most this many bytes as it comes, and
// rows are deflated where they lie (24-bit rows) or one at a time (a 32-bit bitmap), so a picture
// is never copied whole.
constexpr uInt kChunkData = 65536;

void Put32(uint8_t* out, uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        out[i] = static_cast<uint8_t>(value >> (24 - 8 * i));
}

// Where the bytes of a PNG go: a file or a string.
using Sink = std::function<bool(const uint8_t* data, size_t length)>;

bool WriteChunk(const Sink& out, const char type[4], const uint8_t* data, size_t length)
{
    uint8_t header[8];
    Put32(header, static_cast<uint32_t>(length));
    for (int i = 0; i < 4; ++i)
        header[4 + i] = static_cast<uint8_t>(type[i]);
    uLong crc = crc32(0, header + 4, 4);
    if (length)
        crc = crc32(crc, data, static_cast<uInt>(length));
    uint8_t trailer[4];
    Put32(trailer, static_cast<uint32_t>(crc));
    return out(header, 8) && (length == 0 || out(data, length)) && out(trailer, 4);
}

// Deflates height rows, each after its filter byte 0, into IDAT chunks; row(y) gives the y-th
// row's width × 3 bytes of red, green, blue.
template <typename Row>
bool WriteImageData(const Sink& out, int32_t width, int32_t height, Row row)
{
    z_stream deflater = {};
    if (deflateInit(&deflater, 9) != Z_OK)
        return false;
    std::vector<uint8_t> chunk(kChunkData);
    deflater.next_out = chunk.data();
    deflater.avail_out = kChunkData;
    // Hands length bytes to zlib, writing out the chunk whenever it fills; with Z_FINISH, goes on
    // until the deflate stream has ended.
    auto feed = [&](const uint8_t* data, size_t length, int flush) {
        deflater.next_in = const_cast<Bytef*>(data);
        deflater.avail_in = static_cast<uInt>(length);
        for (;;) {
            const int result = deflate(&deflater, flush);
            if (result == Z_STREAM_ERROR)
                return false;
            if (deflater.avail_out == 0 || result == Z_STREAM_END) {
                const size_t produced = kChunkData - deflater.avail_out;
                if (produced && !WriteChunk(out, "IDAT", chunk.data(), produced))
                    return false;
                deflater.next_out = chunk.data();
                deflater.avail_out = kChunkData;
            }
            if (result == Z_STREAM_END)
                return true;
            if (flush != Z_FINISH && deflater.avail_in == 0 && deflater.avail_out != 0)
                return true;
        }
    };
    const size_t rowBytes = static_cast<size_t>(width) * 3;
    const uint8_t filter = 0;
    bool ok = true;
    for (int32_t y = 0; ok && y < height; ++y)
        ok = feed(&filter, 1, Z_NO_FLUSH) && feed(row(y), rowBytes, Z_NO_FLUSH);
    ok = ok && feed(nullptr, 0, Z_FINISH);
    deflateEnd(&deflater);
    return ok;
}

template <typename Row>
bool PutPng(const Sink& out, int32_t width, int32_t height, Row row)
{
    static const uint8_t kSignature[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    uint8_t header[13] = {};
    Put32(header, static_cast<uint32_t>(width));
    Put32(header + 4, static_cast<uint32_t>(height));
    header[8] = 8;  // bits per channel
    header[9] = 2;  // red, green, blue
    return out(kSignature, sizeof kSignature) && WriteChunk(out, "IHDR", header, sizeof header) &&
           WriteImageData(out, width, height, row) && WriteChunk(out, "IEND", nullptr, 0);
}

template <typename Row>
bool WriteRows(const std::wstring& path, int32_t width, int32_t height, Row row)
{
    FILE* out = _wfopen(path.c_str(), L"wb");
    if (!out)
        return false;
    const bool written = PutPng(
        [out](const uint8_t* data, size_t length) { return std::fwrite(data, 1, length, out) == length; },
        width, height, row);
    const bool closed = std::fclose(out) == 0;
    // A file cut short by a failed write is no picture; nothing is left in its place.
    if (!written || !closed)
        _wremove(path.c_str());
    return written && closed;
}

template <typename Row>
std::string PngText(int32_t width, int32_t height, Row row)
{
    std::string png;
    const bool made = PutPng(
        [&png](const uint8_t* data, size_t length) {
            png.append(reinterpret_cast<const char*>(data), length);
            return true;
        },
        width, height, row);
    return made ? png : std::string();
}

// The rows of a bitmap of 0x00RRGGBB pixels as red, green, blue bytes, one row at a time.
class PixelRows {
public:
    PixelRows(int32_t width, const uint32_t* pixels)
        : mWidth(width), mPixels(pixels), mRow(static_cast<size_t>(width) * 3)
    {}
    const uint8_t* operator()(int32_t y)
    {
        const uint32_t* pixel = mPixels + static_cast<size_t>(y) * static_cast<size_t>(mWidth);
        uint8_t* rgb = mRow.data();
        for (int32_t x = 0; x < mWidth; ++x, ++pixel) {
            *rgb++ = static_cast<uint8_t>(*pixel >> 16);
            *rgb++ = static_cast<uint8_t>(*pixel >> 8);
            *rgb++ = static_cast<uint8_t>(*pixel);
        }
        return mRow.data();
    }

private:
    int32_t mWidth;
    const uint32_t* mPixels;
    std::vector<uint8_t> mRow;
};

}  // namespace

bool WritePng(const std::wstring& path, int32_t width, int32_t height, const std::vector<uint8_t>& rgb)
{
    const size_t rowBytes = static_cast<size_t>(width) * 3;
    if (width <= 0 || height <= 0 || rgb.size() != rowBytes * static_cast<size_t>(height))
        return false;
    return WriteRows(path, width, height,
                     [&](int32_t y) { return rgb.data() + static_cast<size_t>(y) * rowBytes; });
}

bool WritePng(const std::wstring& path, int32_t width, int32_t height, const uint32_t* pixels)
{
    if (width <= 0 || height <= 0 || !pixels)
        return false;
    return WriteRows(path, width, height, PixelRows(width, pixels));
}

std::string PngOf(int32_t width, int32_t height, const std::vector<uint8_t>& rgb)
{
    const size_t rowBytes = static_cast<size_t>(width) * 3;
    if (width <= 0 || height <= 0 || rgb.size() != rowBytes * static_cast<size_t>(height))
        return "";
    return PngText(width, height, [&](int32_t y) { return rgb.data() + static_cast<size_t>(y) * rowBytes; });
}

std::string PngOf(int32_t width, int32_t height, const uint32_t* pixels)
{
    if (width <= 0 || height <= 0 || !pixels)
        return "";
    return PngText(width, height, PixelRows(width, pixels));
}

/*
 * Tests ReadLibraryImage on two library files that lie beside the test program, and on copies of
 * one of them with bytes changed or the end cut off. ReadBeside loads a file into memory, Word
 * picks offsets out of its headers, and Read runs the reader over a WatchedStream. The stream
 * remembers requests beyond its end, so a test can check both the returned image and where the
 * reader tried to go.
 */
#include "LibraryImage.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "MemoryStream.h"
#include "TarnHost.h"
#include "Utf8Text.h"

namespace {

using Bytes = std::vector<uint8_t>;

Bytes ReadBeside(const wchar_t* name)
{
    // Binary mode matters on Windows, where text mode would turn CR LF into LF and shift every
    // later offset.
    std::ifstream file(Utf8Of(tarnhost::BesideProgram(name)), std::ios::binary);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

// Reads a little-endian 32-bit value, lowest byte first. There is no bounds check here, so offset
// + 3 must lie inside bytes.
uint32_t Word(const Bytes& bytes, size_t offset)
{
    // The top byte is widened first, because a uint8_t is promoted to a signed int and 0x80 or
    // more shifted by 24 would reach its sign bit.
    return bytes[offset] | (bytes[offset + 1] << 8) | (bytes[offset + 2] << 16) |
           (static_cast<uint32_t>(bytes[offset + 3]) << 24);
}

// A stream over bytes that notes every request reaching past their end, so that a test sees a
// reader asking for bytes outside the file even when the stream would quietly give fewer.
class WatchedStream final : public ByteStream {
public:
    explicit WatchedStream(Bytes bytes) : mSize(bytes.size()), mInner(std::move(bytes)) {}

    bool Read(void* buffer, uint32_t count, uint32_t& actual) override
    {
        // The sum is made in 64 bits, so a huge count cannot wrap round. Ending exactly at the end
        // is allowed: in 100 bytes, 10 from position 90 is fine and 11 strays.
        if (static_cast<uint64_t>(mInner.Position()) + count > mSize)
            strayed = true;
        return mInner.Read(buffer, count, actual);
    }
    bool Write(const void*, uint32_t) override { return false; }
    bool Close() override { return true; }
    bool IsEOF() override { return mInner.IsEOF(); }
    bool Seek(int64_t position) override
    {
        if (position < 0 || static_cast<uint64_t>(position) > mSize)
            strayed = true;
        return mInner.Seek(position);
    }
    int64_t Length() override { return mInner.Length(); }
    bool SetLength(int64_t) override { return false; }
    int64_t Position() override { return mInner.Position(); }

    // Nothing clears this once it is set, so one stray request is still visible after the whole
    // read.
    bool strayed = false;

private:
    // Must stay declared before mInner: members are initialised in declaration order, and the size
    // has to be taken before the vector is moved from.
    uint64_t mSize;
    MemoryStream mInner;
};

LibraryImage Read(const Bytes& bytes, bool* strayed = nullptr)
{
    WatchedStream stream(bytes);
    LibraryImage image = ReadLibraryImage(stream);
    if (strayed)
        *strayed = stream.strayed;
    return image;
}

TEST(LibraryImage, ReadsThe32BitFixtureAndTheWrittenX64One)
{
    const LibraryImage plugin = Read(ReadBeside(L"EmptyPlugin.dll"));
    ASSERT_TRUE(plugin.valid) << plugin.problem;
    EXPECT_EQ(plugin.machine, kMachineI386);
    EXPECT_FALSE(plugin.pe32Plus);
    EXPECT_TRUE(plugin.isDll);
    EXPECT_EQ(plugin.exports, std::vector<std::string>{"TULEPluginMain"});
    // The extra parentheses keep the preprocessor from splitting the macro's arguments at the
    // comma inside the braces.
    EXPECT_EQ(plugin.imports, (std::vector<std::string>{"KERNEL32.dll", "msvcrt.dll"}));

    const LibraryImage wide = Read(ReadBeside(L"X64Plugin.dll"));
    ASSERT_TRUE(wide.valid) << wide.problem;
    EXPECT_EQ(wide.machine, 0x8664);
    EXPECT_TRUE(wide.pe32Plus);
    EXPECT_EQ(MachineName(wide.machine), "x64");
    EXPECT_EQ(wide.exports, std::vector<std::string>{"TULEPluginMain"});
    EXPECT_TRUE(wide.imports.empty());
}

TEST(LibraryImage, NamesWhatIsWrongWithSmallDamagedFiles)
{
    Bytes plugin = ReadBeside(L"EmptyPlugin.dll");
    const uint32_t peOffset = Word(plugin, 0x3C);
    Bytes pointingOutside = plugin;
    // 0x3F is the highest byte of the little-endian offset at 0x3C, so the offset becomes at least
    // 0x7F000000.
    pointingOutside[0x3F] = 0x7F;
    Bytes noSignature = plugin;
    noSignature[peOffset] = 'X';
    // In the cuts, 24 is the 4-byte PE signature plus the 20-byte file header, and 224 is the size
    // of a 32-bit optional header. Ten bytes more end inside the first 40-byte section entry.
    // Offset 60 of the optional header holds the size of all headers, so the last cut keeps them
    // whole but drops the section data.
    const struct {
        const char* label;
        Bytes bytes;
        const char* problem;
    } cases[] = {
        {"empty", {}, "the file is empty or cannot be read"},
        {"text", Bytes(100, 'a'), "it has no \"MZ\" header"},
        {"PE offset beyond the end", pointingOutside, "its PE header offset points outside the file"},
        {"no PE signature", noSignature,
         "it has no \"PE\" signature where its DOS header points (a DOS program?)"},
        {"cut inside the section table", Bytes(plugin.begin(), plugin.begin() + peOffset + 24 + 224 + 10),
         "its section table is cut short"},
        {"cut after the headers", Bytes(plugin.begin(), plugin.begin() + Word(plugin, peOffset + 24 + 60)),
         "its import table lies outside the file"},
    };
    for (const auto& c : cases) {
        const LibraryImage image = Read(c.bytes);
        EXPECT_FALSE(image.valid) << c.label;
        EXPECT_EQ(image.problem, c.problem) << c.label;
    }
}

// Every byte of the headers changed in turn (to three other values) and the file cut at every
// length within them: the reader stays inside the file, and what it cannot read is named.
TEST(LibraryImage, SurvivesEveryHeaderByteChangedAndEveryCut)
{
    const Bytes plugin = ReadBeside(L"EmptyPlugin.dll");
    const size_t headers = Word(plugin, Word(plugin, 0x3C) + 24 + 60);
    ASSERT_GT(headers, 0x100u);
    ASSERT_LE(headers, plugin.size());
    size_t valid = 0;
    for (size_t offset = 0; offset < headers; ++offset) {
        // None of the three masks is zero, so the byte does change: 0x4D becomes 0x4C, 0xCD and
        // 0xB2.
        for (uint8_t change : {0x01, 0x80, 0xFF}) {
            Bytes damaged = plugin;
            damaged[offset] ^= change;
            bool strayed = false;
            const LibraryImage image = Read(damaged, &strayed);
            ASSERT_FALSE(strayed) << "byte " << offset << " ^ " << int(change);
            ASSERT_TRUE(image.valid || !image.problem.empty()) << "byte " << offset << " ^ " << int(change);
            valid += image.valid;
        }
    }
    EXPECT_GT(valid, 0u);  // most of the DOS stub and padding do not matter
    // The full header length is included: even then the sections are missing, so the image must
    // still be invalid.
    for (size_t length = 0; length <= headers; ++length) {
        bool strayed = false;
        const LibraryImage image = Read(Bytes(plugin.begin(), plugin.begin() + length), &strayed);
        ASSERT_FALSE(strayed) << "cut at " << length;
        ASSERT_FALSE(image.valid) << "cut at " << length;
        ASSERT_FALSE(image.problem.empty()) << "cut at " << length;
    }
}

}  // namespace

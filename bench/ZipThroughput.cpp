// Prints, measured in this run: reading a large deflated member of an archive on disk through
// FolderItemImpZip (native file item, its DataFile, the member stream) against a plain zlib
// inflate loop that reads the same compressed bytes from the same file in 4096-byte chunks.
// The goal is within 1.15 times. Both write into a reused 64 KiB buffer; each side's best of
// several rounds is taken. The archive is built here with zlib; its bytes are checked once.
#include <windows.h>
#include <zlib.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "BenchClock.h"
#include "FolderItemImp/FolderItemImpWin32.h"
#include "FolderItemImp/FolderItemImpZip.h"

namespace {

// Small enough for the 32-bit size fields of the archive and for zlib's 32-bit counts.
constexpr uint32_t kMemberSize = 32u << 20;
// Both readers ask for this much at a time, so the buffer passed to them must hold at least this
// many bytes.
constexpr uint32_t kOutputChunk = 64u << 10;
constexpr char kMemberName[] = "large.bin";

// Words and numbers from a fixed generator: compresses about 3:1, like code and text do.
std::vector<uint8_t> MemberBytes()
{
    static const char* const kWords[] = {"alpha ", "bravo ",   "charlie ", "delta ",
                                         "echo ",  "foxtrot ", "golf ",    "hotel "};
    std::vector<uint8_t> bytes;
    // A word and its number add at most 14 bytes, so the 32 spare bytes cover the overshoot of the
    // last round without a reallocation.
    bytes.reserve(kMemberSize + 32);
    uint32_t state = 12345;
    while (bytes.size() < kMemberSize) {
        // The state wraps modulo 2^32. The first step gives 3554416254: bits 16 to 18 are 4, which
        // picks "echo ", and the value shifted right by 8 ends in 84438, so the text starts "echo
        // 84438 ".
        state = state * 1103515245u + 12345u;
        const char* word = kWords[(state >> 16) & 7];
        bytes.insert(bytes.end(), word, word + strlen(word));
        const std::string number = std::to_string((state >> 8) % 100000) + " ";
        bytes.insert(bytes.end(), number.begin(), number.end());
    }
    // Cuts off the overshoot, because the archive's size fields and the checks in main expect
    // exactly kMemberSize bytes.
    bytes.resize(kMemberSize);
    return bytes;
}

std::vector<uint8_t> RawDeflate(const std::vector<uint8_t>& input)
{
    z_stream z{};
    // Negative window bits ask for a bare deflate stream without the zlib header and trailer,
    // which is how a zip member is stored. ReadWithZlib must use the same -15.
    deflateInit2(&z, 6, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY);
    // The bound is taken after deflateInit2 because it depends on those settings. It leaves room
    // for the whole stream, so a single deflate call with Z_FINISH can complete it.
    std::vector<uint8_t> output(deflateBound(&z, input.size()));
    z.next_in = const_cast<uint8_t*>(input.data());
    z.avail_in = static_cast<uInt>(input.size());
    z.next_out = output.data();
    z.avail_out = static_cast<uInt>(output.size());
    deflate(&z, Z_FINISH);
    output.resize(z.total_out);
    deflateEnd(&z);
    return output;
}

// Low byte first, as zip fields are stored, whatever the machine's own byte order. Put32 builds on
// this: 0x04034B50 comes out as 50 4B 03 04.
void Put16(std::vector<uint8_t>& out, uint32_t value)
{
    out.push_back(uint8_t(value));
    out.push_back(uint8_t(value >> 8));
}

void Put32(std::vector<uint8_t>& out, uint32_t value)
{
    Put16(out, value & 0xFFFF);
    Put16(out, value >> 16);
}

// One deflated member: local header, data, central directory header, end record.
std::vector<uint8_t> Archive(const std::vector<uint8_t>& compressed, uint32_t size)
{
    // Leaves out the terminating zero, which is not part of a stored name: 9 for "large.bin".
    const uint32_t nameLength = sizeof kMemberName - 1;
    std::vector<uint8_t> zip;
    // The fixed part of the local header is 30 bytes, then come the name and the data. main
    // computes its dataOffset from this layout, so an added name byte or extra field must be
    // reflected there.
    Put32(zip, 0x04034B50);
    Put16(zip, 20);
    Put16(zip, 0);
    Put16(zip, 8);
    Put32(zip, 0);
    Put32(zip, crc32(0, nullptr, 0));
    Put32(zip, uint32_t(compressed.size()));
    Put32(zip, size);
    Put16(zip, nameLength);
    Put16(zip, 0);
    zip.insert(zip.end(), kMemberName, kMemberName + nameLength);
    zip.insert(zip.end(), compressed.begin(), compressed.end());
    // Taken before the directory is appended, since the end record must give the offset at which
    // it starts.
    const uint32_t directory = uint32_t(zip.size());
    Put32(zip, 0x02014B50);
    Put16(zip, 20);
    Put16(zip, 20);
    Put16(zip, 0);
    Put16(zip, 8);
    Put32(zip, 0);
    Put32(zip, 0);
    Put32(zip, uint32_t(compressed.size()));
    Put32(zip, size);
    Put16(zip, nameLength);
    Put16(zip, 0);
    Put16(zip, 0);
    Put16(zip, 0);
    Put16(zip, 0);
    Put32(zip, 0);
    // Offset of the local header: zero, as the only member starts the archive.
    Put32(zip, 0);
    zip.insert(zip.end(), kMemberName, kMemberName + nameLength);
    // Must be computed before the end record is added, or that record would be counted too. Here
    // it is 46 fixed bytes plus the 9-byte name, 55.
    const uint32_t directorySize = uint32_t(zip.size()) - directory;
    Put32(zip, 0x06054B50);
    Put16(zip, 0);
    Put16(zip, 0);
    Put16(zip, 1);
    Put16(zip, 1);
    Put32(zip, directorySize);
    Put32(zip, directory);
    Put16(zip, 0);
    return zip;
}

// Reads the member through the zip items; returns the bytes delivered and their CRC-32.
std::pair<uint64_t, uLong> ReadThroughZipItem(const std::wstring& path, std::vector<uint8_t>& buffer)
{
    // The declaration order matters for clean-up: the stream goes first, then the member, the root
    // and finally the file they were opened from.
    FolderItemImpWin32 file(EncodedString::CreateUTF16(path.c_str(), uint32_t(path.size())));
    std::unique_ptr<FolderItemImp> root(OpenZipArchive(&file));
    std::unique_ptr<FolderItemImp> member(
        root ? root->Child(EncodedString::CreateFromCString(kMemberName), kResolveAliases) : nullptr);
    // A failure at any step above leaves the stream null. The loop is then skipped and the total
    // stays 0, which main reports as wrong bytes.
    std::unique_ptr<ByteStream> stream(member ? member->OpenStream(1) : nullptr);
    uint64_t total = 0;
    uLong crc = crc32(0, nullptr, 0);
    while (stream && !stream->IsEOF()) {
        uint32_t actual = 0;
        if (!stream->Read(buffer.data(), kOutputChunk, actual))
            break;
        crc = crc32(crc, buffer.data(), actual);
        total += actual;
    }
    return {total, crc};
}

// The same member with zlib alone: the compressed bytes come from the file 4096 at a time.
std::pair<uint64_t, uLong> ReadWithZlib(const std::wstring& path, uint32_t dataOffset,
                                        uint32_t compressedSize, std::vector<uint8_t>& buffer)
{
    HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    LARGE_INTEGER offset;
    offset.QuadPart = dataOffset;
    SetFilePointerEx(file, offset, nullptr, FILE_BEGIN);
    z_stream z{};
    inflateInit2(&z, -15);
    uint8_t input[4096];
    // Counts down the compressed bytes still to be read, so the directory that follows them in the
    // file is never fed to inflate.
    uint32_t left = compressedSize;
    uint64_t total = 0;
    uLong crc = crc32(0, nullptr, 0);
    int result = Z_OK;
    while (result == Z_OK) {
        // Refills only once the input is used up; when inflate stops because the output is full,
        // the rest of the chunk must be kept for the next round.
        if (z.avail_in == 0 && left > 0) {
            DWORD got = 0;
            ReadFile(file, input, std::min<uint32_t>(left, sizeof input), &got, nullptr);
            left -= got;
            z.next_in = input;
            z.avail_in = got;
        }
        z.next_out = buffer.data();
        z.avail_out = kOutputChunk;
        // Z_OK means there is more to do. The end of the stream, an error, or a call that can make
        // no progress, such as when input has run out, ends the loop, but only after this round's
        // output is counted below.
        result = inflate(&z, Z_NO_FLUSH);
        const uint32_t produced = kOutputChunk - z.avail_out;
        crc = crc32(crc, buffer.data(), produced);
        total += produced;
    }
    inflateEnd(&z);
    CloseHandle(file);
    return {total, crc};
}

}  // namespace

int main()
{
    const std::vector<uint8_t> member = MemberBytes();
    const std::vector<uint8_t> compressed = RawDeflate(member);
    const std::vector<uint8_t> zip = Archive(compressed, kMemberSize);
    // 30 header bytes plus the 9-byte name put the compressed data at offset 39.
    const uint32_t dataOffset = 30 + sizeof kMemberName - 1;

    wchar_t folder[MAX_PATH], name[MAX_PATH];
    GetTempPathW(MAX_PATH, folder);
    // Passing 0 makes Windows pick a unique name and create an empty file under it, so the file is
    // then opened with CREATE_ALWAYS, which overwrites it.
    GetTempFileNameW(folder, L"zbn", 0, name);
    const std::wstring path = name;
    HANDLE out = CreateFileW(name, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    DWORD written = 0;
    WriteFile(out, zip.data(), DWORD(zip.size()), &written, nullptr);
    // The handle was opened without sharing, so it has to be closed before either reader can open
    // the file.
    CloseHandle(out);

    std::vector<uint8_t> buffer(kOutputChunk);
    // Computed from the uncompressed bytes in memory, so it checks both readers independently of
    // the archive.
    const uLong expectedCrc = crc32(crc32(0, nullptr, 0), member.data(), uInt(member.size()));
    const auto viaZip = ReadThroughZipItem(path, buffer);
    const auto viaZlib = ReadWithZlib(path, dataOffset, uint32_t(compressed.size()), buffer);
    int status = 0;
    if (viaZip.first != kMemberSize || viaZip.second != expectedCrc || viaZlib.first != kMemberSize ||
        viaZlib.second != expectedCrc) {
        std::printf("wrong bytes: zip item %llu, zlib %llu of %u\n", (unsigned long long)viaZip.first,
                    (unsigned long long)viaZlib.first, kMemberSize);
        status = 1;
    } else {
        const double zipSeconds = BestSeconds(5, 1, [&](int) { ReadThroughZipItem(path, buffer); });
        const double zlibSeconds = BestSeconds(
            5, 1, [&](int) { ReadWithZlib(path, dataOffset, uint32_t(compressed.size()), buffer); });
        const double megabytes = kMemberSize / 1048576.0;
        std::printf("deflated member of %.0f MiB (%.1f MiB compressed), 64 KiB reads\n", megabytes,
                    compressed.size() / 1048576.0);
        std::printf("  FolderItemImpZip: %8.1f MiB/s\n", megabytes / zipSeconds);
        std::printf("  zlib loop:        %8.1f MiB/s\n", megabytes / zlibSeconds);
        // Time over time, so a value above 1 means the zip items are slower than the bare loop.
        std::printf("  ratio (zip item time / zlib time): %.3f (goal <= 1.15)\n", zipSeconds / zlibSeconds);
    }
    // Reached after a mismatch as well as after the timings, so neither outcome leaves the
    // temporary archive behind.
    DeleteFileW(name);
    return status;
}

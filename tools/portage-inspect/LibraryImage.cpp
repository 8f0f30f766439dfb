/*
 * Parses a PE file by hand from a byte stream. Reader does the bounds-checked reads, and
 * ImageReader uses it to go through the headers, then the import table, then the export table. The
 * headers must come first: they fill the section list and directory addresses that FileOffset and
 * the two table readers depend on. Each step returns false through Fail, which records the reason,
 * and the first failure ends the reading. What was gathered until then, such as the machine, stays
 * in the result although valid is false.
 */
#include "LibraryImage.h"

#include <algorithm>
#include <cstdio>

#include "ByteStream.h"

namespace {

// The field at 0x3C is four bytes long and so ends exactly at 64, the end of this header.
constexpr uint32_t kDosHeaderSize = 64;
constexpr uint32_t kHeaderOffsetField = 0x3C;
constexpr uint32_t kFileHeaderSize = 20;
constexpr uint16_t kOptionalMagicPe32 = 0x10B;
constexpr uint16_t kOptionalMagicPe32Plus = 0x20B;
constexpr uint16_t kCharacteristicDll = 0x2000;
constexpr uint32_t kSectionHeaderSize = 40;
constexpr uint32_t kImportDescriptorSize = 20;
constexpr uint32_t kExportDirectorySize = 40;
// The terminating NUL must come within this many bytes, eight full blocks in Reader::Name, so the
// longest accepted name has 511 characters.
constexpr size_t kNameLimit = 512;

// One section table entry: where the section lies in memory and where its bytes lie in the file.
// The two sizes may differ: memory beyond rawSize has no bytes in the file.
struct Section {
    uint32_t virtualAddress;
    uint32_t virtualSize;
    uint32_t rawSize;
    uint32_t rawOffset;
};

// Reads at absolute offsets, each read checked against the stream's length first.
class Reader {
public:
    // A negative length becomes 0, which ReadHeaders reports as an empty or unreadable file.
    explicit Reader(ByteStream& stream)
        : mStream(stream), mLength(static_cast<uint64_t>(std::max<int64_t>(stream.Length(), 0)))
    {}

    uint64_t Length() const { return mLength; }

    bool Bytes(uint64_t offset, void* buffer, uint32_t size)
    {
        // Written as a subtraction so that a huge offset plus size cannot wrap around; the first
        // test keeps the subtraction from going below zero. With a length of 100, reading 4 bytes
        // at 98 fails because 4 is more than the 2 left.
        if (offset > mLength || size > mLength - offset)
            return false;
        if (!mStream.Seek(static_cast<int64_t>(offset)))
            return false;
        auto* out = static_cast<uint8_t*>(buffer);
        // Read may deliver fewer bytes than asked for, so it is repeated until the buffer is full.
        // A count of 0 would loop forever and one above size would run past the buffer, so both
        // are failures.
        while (size > 0) {
            uint32_t actual = 0;
            if (!mStream.Read(out, size, actual) || actual == 0 || actual > size)
                return false;
            out += actual;
            size -= actual;
        }
        return true;
    }

    bool U16(uint64_t offset, uint16_t& value)
    {
        uint8_t b[2];
        if (!Bytes(offset, b, 2))
            return false;
        // PE fields are little-endian; putting them together from bytes gives the same value on
        // any host.
        value = static_cast<uint16_t>(b[0] | (b[1] << 8));
        return true;
    }

    bool U32(uint64_t offset, uint32_t& value)
    {
        uint8_t b[4];
        if (!Bytes(offset, b, 4))
            return false;
        value = static_cast<uint32_t>(b[0]) | (static_cast<uint32_t>(b[1]) << 8) |
                (static_cast<uint32_t>(b[2]) << 16) | (static_cast<uint32_t>(b[3]) << 24);
        return true;
    }

    // A NUL-terminated name of at most kNameLimit bytes, read in small blocks up to the file's end.
    bool Name(uint64_t offset, std::string& name)
    {
        name.clear();
        char block[64];
        while (name.size() < kNameLimit) {
            if (offset >= mLength)
                return false;
            // The last block is cut to what the file still holds, since Bytes refuses a read that
            // crosses the end.
            uint32_t size = static_cast<uint32_t>(std::min<uint64_t>(sizeof block, mLength - offset));
            if (!Bytes(offset, block, size))
                return false;
            for (uint32_t i = 0; i < size; ++i) {
                if (block[i] == '\0')
                    return true;
                name += block[i];
            }
            offset += size;
        }
        return false;
    }

private:
    ByteStream& mStream;
    uint64_t mLength;
};

class ImageReader {
public:
    explicit ImageReader(ByteStream& stream) : mReader(stream) {}

    LibraryImage Read()
    {
        // Evaluation stops at the first false, so the tables are not read when the headers fail,
        // nor the exports when the imports do.
        if (!ReadHeaders() || !ReadImports() || !ReadExports()) {
            mImage.valid = false;
            return mImage;
        }
        mImage.valid = true;
        return mImage;
    }

private:
    // Returns false so that a check can record its reason and leave in one statement.
    bool Fail(const char* problem)
    {
        mImage.problem = problem;
        return false;
    }

    bool ReadHeaders()
    {
        if (mReader.Length() == 0)
            return Fail("the file is empty or cannot be read");
        uint8_t mz[2];
        if (mReader.Length() < kDosHeaderSize || !mReader.Bytes(0, mz, 2) || mz[0] != 'M' || mz[1] != 'Z')
            return Fail("it has no \"MZ\" header");
        uint32_t peOffset = 0;
        uint8_t signature[4];
        if (!mReader.U32(kHeaderOffsetField, peOffset) || !mReader.Bytes(peOffset, signature, 4))
            return Fail("its PE header offset points outside the file");
        if (signature[0] != 'P' || signature[1] != 'E' || signature[2] != 0 || signature[3] != 0)
            return Fail("it has no \"PE\" signature where its DOS header points (a DOS program?)");
        const uint64_t fileHeader = static_cast<uint64_t>(peOffset) + 4;
        uint16_t sectionCount = 0, optionalSize = 0, characteristics = 0;
        if (!mReader.U16(fileHeader, mImage.machine) || !mReader.U16(fileHeader + 2, sectionCount) ||
            !mReader.U16(fileHeader + 16, optionalSize) || !mReader.U16(fileHeader + 18, characteristics))
            return Fail("its PE file header is cut short");
        mImage.isDll = (characteristics & kCharacteristicDll) != 0;

        // The optional header's size is stated in the file header, and the section table begins
        // right after it, so that size also locates the sections below.
        const uint64_t optional = fileHeader + kFileHeaderSize;
        uint16_t magic = 0;
        if (optionalSize < 2 || !mReader.U16(optional, magic))
            return Fail("its optional header is missing or cut short");
        if (magic != kOptionalMagicPe32 && magic != kOptionalMagicPe32Plus)
            return Fail("its optional header has an unknown layout");
        mImage.pe32Plus = magic == kOptionalMagicPe32Plus;
        // The data directories follow the fixed part: 96 bytes in PE32, 112 in PE32+.
        const uint32_t fixedPart = mImage.pe32Plus ? 112 : 96;
        uint32_t directoryCount = 0;
        // The directory count is the last four bytes of the fixed part, at 92 in PE32 and 108 in
        // PE32+. The size of the headers is at 60 in both layouts.
        if (optionalSize < fixedPart || !mReader.U32(optional + fixedPart - 4, directoryCount) ||
            !mReader.U32(optional + 60, mHeadersSize))
            return Fail("its optional header is cut short");
        // The stated count is capped by the room the optional header really has: 224 bytes in PE32
        // leave (224 - 96) / 8 = 16 entries.
        directoryCount = std::min<uint32_t>(directoryCount, (optionalSize - fixedPart) / 8);
        // Only exports (0) and imports (1) are needed. An entry the file does not have keeps its
        // address of 0, which the table readers take as no table.
        for (uint32_t d = 0; d < 2 && d < directoryCount; ++d) {
            if (!mReader.U32(optional + fixedPart + d * 8, mDirectories[d][0]) ||
                !mReader.U32(optional + fixedPart + d * 8 + 4, mDirectories[d][1]))
                return Fail("its data directories are cut short");
        }

        const uint64_t sections = optional + optionalSize;
        if (sections + static_cast<uint64_t>(sectionCount) * kSectionHeaderSize > mReader.Length())
            return Fail("its section table is cut short");
        for (uint16_t i = 0; i < sectionCount; ++i) {
            const uint64_t at = sections + static_cast<uint64_t>(i) * kSectionHeaderSize;
            Section section{};
            if (!mReader.U32(at + 8, section.virtualSize) || !mReader.U32(at + 12, section.virtualAddress) ||
                !mReader.U32(at + 16, section.rawSize) || !mReader.U32(at + 20, section.rawOffset))
                return Fail("its section table is cut short");
            mSections.push_back(section);
        }
        return true;
    }

    // The file offset of an address in the loaded image, when the file holds bytes there.
    bool FileOffset(uint32_t rva, uint64_t& offset) const
    {
        for (const Section& section : mSections) {
            const uint64_t start = section.virtualAddress;
            // The larger size is the section's extent, so an address in the part without file
            // bytes is recognised as belonging here and refused, rather than tried elsewhere.
            const uint64_t span = std::max(section.virtualSize, section.rawSize);
            if (rva >= start && rva < start + span) {
                if (rva - start >= section.rawSize)
                    return false;
                // With a section at address 0x1000, raw offset 0x400 and raw size 0x200, address
                // 0x1010 gives offset 0x410, while 0x1300 has no bytes in the file.
                offset = static_cast<uint64_t>(section.rawOffset) + (rva - start);
                return offset < mReader.Length();
            }
        }
        // The headers are loaded at the start of the image unchanged, so there an address equals
        // its file offset.
        if (rva < mHeadersSize && rva < mReader.Length()) {
            offset = rva;
            return true;
        }
        return false;
    }

    bool NameAt(uint32_t rva, std::string& name)
    {
        uint64_t offset = 0;
        // An empty name is refused as well, and the callers report it with the same message as one
        // that lies outside.
        return FileOffset(rva, offset) && mReader.Name(offset, name) && !name.empty();
    }

    bool ReadImports()
    {
        const uint32_t rva = mDirectories[1][0];
        if (rva == 0)
            return true;
        uint64_t offset = 0;
        if (!FileOffset(rva, offset))
            return Fail("its import table lies outside the file");
        // Descriptors run to an all-zero one; the file's size bounds how many there can be.
        for (uint64_t at = offset;; at += kImportDescriptorSize) {
            uint8_t descriptor[kImportDescriptorSize];
            if (!mReader.Bytes(at, descriptor, kImportDescriptorSize))
                return Fail("its import table runs past the end of the file");
            if (std::all_of(std::begin(descriptor), std::end(descriptor), [](uint8_t b) { return b == 0; }))
                return true;
            // The DLL name's address is the little-endian field at byte 12 of the descriptor.
            const uint32_t nameRva = static_cast<uint32_t>(descriptor[12]) | (descriptor[13] << 8) |
                                     (descriptor[14] << 16) | (static_cast<uint32_t>(descriptor[15]) << 24);
            std::string name;
            if (!NameAt(nameRva, name))
                return Fail("an imported DLL's name lies outside the file");
            mImage.imports.push_back(name);
        }
    }

    bool ReadExports()
    {
        const uint32_t rva = mDirectories[0][0];
        if (rva == 0)
            return true;
        uint64_t offset = 0;
        uint32_t nameCount = 0, namesRva = 0;
        if (!FileOffset(rva, offset) || offset + kExportDirectorySize > mReader.Length() ||
            !mReader.U32(offset + 24, nameCount) || !mReader.U32(offset + 32, namesRva))
            return Fail("its export directory lies outside the file");
        // A library may export by ordinal alone. That is valid and leaves the list empty.
        if (nameCount == 0)
            return true;
        uint64_t names = 0;
        // The table holds a four-byte address per name. Checking its full size up front bounds the
        // loop by the file's size, however large nameCount claims to be.
        if (!FileOffset(namesRva, names) || names + static_cast<uint64_t>(nameCount) * 4 > mReader.Length())
            return Fail("its table of exported names lies outside the file");
        for (uint32_t i = 0; i < nameCount; ++i) {
            uint32_t nameRva = 0;
            std::string name;
            if (!mReader.U32(names + static_cast<uint64_t>(i) * 4, nameRva) || !NameAt(nameRva, name))
                return Fail("an exported name lies outside the file");
            mImage.exports.push_back(name);
        }
        return true;
    }

    Reader mReader;
    LibraryImage mImage;
    // Set by ReadHeaders and used by FileOffset for addresses that lie in no section.
    uint32_t mHeadersSize = 0;
    uint32_t mDirectories[2][2] = {};  // export and import: address, size
    std::vector<Section> mSections;
};

}  // namespace

LibraryImage ReadLibraryImage(ByteStream& stream) { return ImageReader(stream).Read(); }

std::string MachineName(uint16_t machine)
{
    switch (machine) {
    case kMachineI386:
        return "x86";
    case 0x8664:
        return "x64";
    case 0xAA64:
        return "ARM64";
    case 0x01C4:
        return "ARM";
    case 0x0200:
        return "Itanium";
    }
    char text[32];
    // Pads to four lower-case hex digits, so 0x1F0 becomes "machine 0x01f0".
    std::snprintf(text, sizeof text, "machine 0x%04x", machine);
    return text;
}

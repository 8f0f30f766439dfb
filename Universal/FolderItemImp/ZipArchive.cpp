#include "ZipArchive.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <new>
#include <string_view>
#include <utility>

#include "LittleEndian.h"

namespace {

constexpr uint32_t kEndRecordSignature = 0x06054B50;
constexpr uint32_t kDirectoryHeaderSignature = 0x02014B50;
constexpr uint32_t kEndRecordSize = 22;
constexpr uint32_t kDirectoryHeaderSize = 46;
constexpr uint32_t kLongestComment = 65534;
constexpr uint16_t kLongestName = 1023;
constexpr uint16_t kNewestVersionNeeded = 20;
constexpr uint16_t kEncryptedFlag = 0x0001;
constexpr uint32_t kDirectoryWindow = 65536;

struct EndRecord {
    uint64_t offset = 0;
    uint8_t bytes[kEndRecordSize] = {};
};

// The end record is the one, nearest the end of the file, whose comment length reaches exactly to
// the end of the file. The longest possible tail is read once and searched in memory.
bool FindEndRecord(ByteStream& stream, uint64_t length, EndRecord& record)
{
    if (length < kEndRecordSize)
        return false;
    const uint64_t tailLength = std::min<uint64_t>(length, kEndRecordSize + kLongestComment);
    const uint64_t tailStart = length - tailLength;
    std::vector<uint8_t> tail(static_cast<size_t>(tailLength));
    if (!stream.Seek(static_cast<int64_t>(tailStart)) ||
        !ReadFully(stream, tail.data(), static_cast<uint32_t>(tailLength)))
        return false;
    for (uint32_t commentLength = 0; commentLength <= kLongestComment; ++commentLength) {
        if (kEndRecordSize + uint64_t(commentLength) > tailLength)
            return false;
        const uint64_t offset = length - kEndRecordSize - commentLength;
        const uint8_t* bytes = tail.data() + (offset - tailStart);
        if (ReadLittleEndian32(bytes) == kEndRecordSignature &&
            ReadLittleEndian16(bytes + 20) == commentLength) {
            record.offset = offset;
            std::copy(bytes, bytes + kEndRecordSize, record.bytes);
            return true;
        }
    }
    return false;
}

// Reads the central directory front to back through one window of the stream, so that a
// directory of many small entries costs a few large reads instead of three calls per entry.
// Nothing beyond the end of the directory (the end record's position) is handed out.
class DirectoryReader {
public:
    DirectoryReader(ByteStream& stream, uint64_t start, uint64_t end)
        : mStream(stream), mNext(start), mEnd(end), mWindow(kDirectoryWindow)
    {}

    // The next count bytes (at most the window), valid until the next call; null when they run
    // past the end of the directory or cannot be read.
    const uint8_t* Take(uint32_t count)
    {
        if (mHeld - mOffset < count && !Refill(count))
            return nullptr;
        const uint8_t* bytes = mWindow.data() + mOffset;
        mOffset += count;
        return bytes;
    }

    // Moves past count bytes; false when that would pass the end of the directory.
    bool Skip(uint64_t count)
    {
        const uint32_t inWindow = mHeld - mOffset;
        if (count <= inWindow) {
            mOffset += static_cast<uint32_t>(count);
            return true;
        }
        if (count - inWindow > mEnd - mNext)
            return false;
        mNext += count - inWindow;
        mOffset = mHeld = 0;
        return true;
    }

private:
    // Keeps the bytes not yet taken and reads as many more as fit, up to the end of the directory.
    bool Refill(uint32_t count)
    {
        const uint32_t kept = mHeld - mOffset;
        std::memmove(mWindow.data(), mWindow.data() + mOffset, kept);
        mOffset = 0;
        mHeld = kept;
        const uint32_t wanted =
            static_cast<uint32_t>(std::min<uint64_t>(kDirectoryWindow - kept, mEnd - mNext));
        if (kept + wanted < count || !mStream.Seek(static_cast<int64_t>(mNext)) ||
            !ReadFully(mStream, mWindow.data() + kept, wanted))
            return false;
        mNext += wanted;
        mHeld += wanted;
        return true;
    }

    ByteStream& mStream;
    uint64_t mNext;  // stream position of the first byte after the window
    uint64_t mEnd;
    std::vector<uint8_t> mWindow;
    uint32_t mOffset = 0;  // first byte not yet taken
    uint32_t mHeld = 0;    // bytes in the window
};

uint32_t ComponentCount(std::string_view path)
{
    return static_cast<uint32_t>(std::count(path.begin(), path.end(), '/')) + 1;
}

}  // namespace

const char* ZipRejectionText(ZipRejection rejection)
{
    switch (rejection) {
#define TARN_ZIP_REJECTION_TEXT(name, text)                                                                  \
    case ZipRejection::name:                                                                                 \
        return text;
        TARN_ZIP_REJECTIONS(TARN_ZIP_REJECTION_TEXT)
#undef TARN_ZIP_REJECTION_TEXT
    }
    return "the zip archive was refused for a reason this reader does not name";
}

bool ReadFully(ByteStream& stream, uint8_t* buffer, uint32_t count)
{
    while (count > 0) {
        uint32_t actual = 0;
        if (!stream.Read(buffer, count, actual) || actual == 0 || actual > count)
            return false;
        buffer += actual;
        count -= actual;
    }
    return true;
}

Counted<ZipArchive> ZipArchive::Open(ByteStream* stream, ZipRejection* rejection)
{
    ZipRejection why = ZipRejection::kNoStream;
    Counted<ZipArchive> archive;
    // Memory can run out in any allocation here, the archive's own included; that archive is
    // rejected like any other that cannot be read.
    try {
        if (stream) {
            archive = Counted<ZipArchive>(new ZipArchive(stream));
            stream = nullptr;
            why = archive->ReadEndRecordAndDirectory();
        }
    } catch (const std::bad_alloc&) {
        why = ZipRejection::kOutOfMemory;
    }
    delete stream;
    if (rejection)
        *rejection = why;
    if (why == ZipRejection::kNone)
        return archive;
    return nullptr;
}

ZipRejection ZipArchive::ReadEndRecordAndDirectory()
{
    const int64_t length = mStream->Length();
    EndRecord end;
    if (length <= 0 || !FindEndRecord(*mStream, static_cast<uint64_t>(length), end))
        return ZipRejection::kNoEndRecord;
    const uint16_t disk = ReadLittleEndian16(end.bytes + 4);
    const uint16_t directoryDisk = ReadLittleEndian16(end.bytes + 6);
    const uint16_t entriesOnDisk = ReadLittleEndian16(end.bytes + 8);
    const uint16_t entryCount = ReadLittleEndian16(end.bytes + 10);
    const uint64_t directoryOffset = ReadLittleEndian32(end.bytes + 16);
    mEndRecordOffset = end.offset;
    if (disk != 0 || directoryDisk != 0)
        return ZipRejection::kSeveralDisks;
    if (entriesOnDisk != entryCount)
        return ZipRejection::kEntryCountsDiffer;
    // The directory must lie before the end record with room for every fixed-size header.
    if (directoryOffset >= uint64_t(length) || directoryOffset > end.offset ||
        end.offset - directoryOffset <= uint64_t(kDirectoryHeaderSize) * entryCount)
        return ZipRejection::kDirectoryOutside;
    return ReadCentralDirectory(directoryOffset, entryCount);
}

ZipArchive::~ZipArchive() { delete mStream; }

ZipRejection ZipArchive::ReadCentralDirectory(uint64_t directoryOffset, uint32_t entryCount)
{
    mRoot.isFolder = true;

    // First child of each node by name, so that each folder component is found without walking
    // the children; later nodes of the same name (an explicit "a/" after "a/x") are not found.
    std::map<std::pair<const ZipNode*, std::string_view>, ZipNode*> firstChildByName;
    auto appendChild = [&](ZipNode* parent, ZipNode* child) {
        child->parent = parent;
        parent->children.push_back(child);
        firstChildByName.emplace(std::make_pair(parent, std::string_view(child->name)), child);
    };

    DirectoryReader directory(*mStream, directoryOffset, mEndRecordOffset);
    uint32_t impliedFolders = 0;
    for (uint32_t entry = 1; entry <= entryCount; ++entry) {
        const uint8_t* header = directory.Take(kDirectoryHeaderSize);
        if (!header)
            return ZipRejection::kTruncatedDirectory;
        const uint16_t versionNeeded = ReadLittleEndian16(header + 6);
        const uint16_t flags = ReadLittleEndian16(header + 8);
        const uint16_t method = ReadLittleEndian16(header + 10);
        const uint32_t crc32 = ReadLittleEndian32(header + 16);
        const uint32_t compressedSize = ReadLittleEndian32(header + 20);
        const uint32_t uncompressedSize = ReadLittleEndian32(header + 24);
        const uint16_t nameLength = ReadLittleEndian16(header + 28);
        const uint16_t extraLength = ReadLittleEndian16(header + 30);
        const uint16_t commentLength = ReadLittleEndian16(header + 32);
        const uint32_t localHeaderOffset = ReadLittleEndian32(header + 42);
        if (ReadLittleEndian32(header) != kDirectoryHeaderSignature)
            return ZipRejection::kBadEntrySignature;
        if (flags & kEncryptedFlag)
            return ZipRejection::kEncrypted;
        if (method != kZipMethodStored && method != kZipMethodDeflated)
            return ZipRejection::kUnsupportedMethod;
        if (versionNeeded > kNewestVersionNeeded)
            return ZipRejection::kNeedsNewerVersion;
        if (uint64_t(localHeaderOffset) + compressedSize >= mEndRecordOffset)
            return ZipRejection::kMemberOutside;
        if (nameLength < 1 || nameLength > kLongestName)
            return ZipRejection::kBadNameLength;
        const uint8_t* nameBytes = directory.Take(nameLength);
        if (!nameBytes || !directory.Skip(uint64_t(extraLength) + commentLength))
            return ZipRejection::kTruncatedDirectory;
        std::string_view rest(reinterpret_cast<const char*>(nameBytes), nameLength);
        if (rest.front() == '/')
            return ZipRejection::kAbsoluteName;

        const bool isFolder = rest.back() == '/';
        if (isFolder)
            rest.remove_suffix(1);
        if (ComponentCount(rest) > kDeepestZipPath)
            return ZipRejection::kTooDeep;
        ZipNode* current = &mRoot;
        for (size_t slash = rest.find('/'); slash != std::string_view::npos; slash = rest.find('/')) {
            const std::string_view component = rest.substr(0, slash);
            if (component.empty())
                return ZipRejection::kEmptyFolderName;
            const auto found = firstChildByName.find({current, component});
            if (found != firstChildByName.end()) {
                current = found->second;
            } else {
                if (++impliedFolders > kImpliedFoldersPerEntry * entry + kSpareImpliedFolders)
                    return ZipRejection::kTooManyFolders;
                ZipNode& folder = mNodes.emplace_back();
                folder.name = component;
                folder.isFolder = true;
                appendChild(current, &folder);
                current = &folder;
            }
            rest.remove_prefix(slash + 1);
        }
        if (!rest.empty()) {
            ZipNode& node = mNodes.emplace_back();
            node.name = rest;
            node.isFolder = isFolder;
            node.method = method;
            node.localHeaderOffset = localHeaderOffset;
            node.compressedSize = compressedSize;
            node.uncompressedSize = uncompressedSize;
            node.crc32 = crc32;
            appendChild(current, &node);
        }
    }
    return ZipRejection::kNone;
}

#include "ZipArchive.h"

#include <algorithm>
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

}  // namespace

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

ZipArchive* ZipArchive::Open(ByteStream* stream)
{
    if (!stream)
        return nullptr;
    ZipArchive* archive = new ZipArchive(stream);
    // A directory of many deeply nested names can ask for more nodes than memory holds; that
    // archive is rejected like any other that cannot be read.
    try {
        if (archive->ReadEndRecordAndDirectory())
            return archive;
    } catch (const std::bad_alloc&) {
    }
    archive->Release();
    return nullptr;
}

bool ZipArchive::ReadEndRecordAndDirectory()
{
    const int64_t length = mStream->Length();
    EndRecord end;
    if (length <= 0 || !FindEndRecord(*mStream, static_cast<uint64_t>(length), end))
        return false;
    const uint16_t disk = ReadLittleEndian16(end.bytes + 4);
    const uint16_t directoryDisk = ReadLittleEndian16(end.bytes + 6);
    const uint16_t entriesOnDisk = ReadLittleEndian16(end.bytes + 8);
    const uint16_t entryCount = ReadLittleEndian16(end.bytes + 10);
    const uint64_t directoryOffset = ReadLittleEndian32(end.bytes + 16);
    // The directory must lie before the end record with room for every fixed-size header.
    const bool plausible = disk == 0 && directoryDisk == 0 && entriesOnDisk == entryCount &&
                           directoryOffset < uint64_t(length) && directoryOffset <= end.offset &&
                           end.offset - directoryOffset > uint64_t(kDirectoryHeaderSize) * entryCount;
    mEndRecordOffset = end.offset;
    return plausible && ReadCentralDirectory(directoryOffset, entryCount);
}

ZipArchive::~ZipArchive()
{
    delete mStream;
}

void ZipArchive::Release()
{
    if (--mReferences == 0)
        delete this;
}

bool ZipArchive::ReadCentralDirectory(uint64_t directoryOffset, uint32_t entryCount)
{
    mRoot.isFolder = true;
    mNodes.resize(entryCount);

    // First child of each node by name, so that each folder component is found without walking
    // the children; later nodes of the same name (an explicit "a/" after "a/x") are not found.
    std::map<std::pair<const ZipNode*, std::string_view>, ZipNode*> firstChildByName;
    auto appendChild = [&](ZipNode* parent, ZipNode* child) {
        child->parent = parent;
        parent->children.push_back(child);
        firstChildByName.emplace(std::make_pair(parent, std::string_view(child->name)), child);
    };

    uint64_t position = directoryOffset;
    if (!mStream->Seek(static_cast<int64_t>(position)))
        return false;
    std::string name;
    for (ZipNode& node : mNodes) {
        uint8_t header[kDirectoryHeaderSize];
        if (position + kDirectoryHeaderSize > mEndRecordOffset ||
            !ReadFully(*mStream, header, kDirectoryHeaderSize))
            return false;
        const uint16_t versionNeeded = ReadLittleEndian16(header + 6);
        const uint16_t flags = ReadLittleEndian16(header + 8);
        const uint16_t method = ReadLittleEndian16(header + 10);
        const uint32_t compressedSize = ReadLittleEndian32(header + 20);
        const uint32_t uncompressedSize = ReadLittleEndian32(header + 24);
        const uint16_t nameLength = ReadLittleEndian16(header + 28);
        const uint16_t extraLength = ReadLittleEndian16(header + 30);
        const uint16_t commentLength = ReadLittleEndian16(header + 32);
        const uint32_t localHeaderOffset = ReadLittleEndian32(header + 42);
        const uint64_t next =
            position + kDirectoryHeaderSize + nameLength + extraLength + commentLength;
        if (ReadLittleEndian32(header) != kDirectoryHeaderSignature || (flags & kEncryptedFlag) ||
            (method != kZipMethodStored && method != kZipMethodDeflated) ||
            uint64_t(localHeaderOffset) + compressedSize >= mEndRecordOffset ||
            nameLength < 1 || nameLength > kLongestName || versionNeeded > kNewestVersionNeeded ||
            next > mEndRecordOffset)
            return false;
        name.resize(nameLength);
        if (!ReadFully(*mStream, reinterpret_cast<uint8_t*>(name.data()), nameLength) ||
            !mStream->Seek(static_cast<int64_t>(next)))
            return false;
        position = next;
        if (name.front() == '/')
            return false;

        std::string_view rest(name);
        const bool isFolder = rest.back() == '/';
        if (isFolder)
            rest.remove_suffix(1);
        ZipNode* current = &mRoot;
        for (size_t slash = rest.find('/'); slash != std::string_view::npos; slash = rest.find('/')) {
            const std::string_view component = rest.substr(0, slash);
            if (component.empty())
                return false;
            const auto found = firstChildByName.find({current, component});
            if (found != firstChildByName.end()) {
                current = found->second;
            } else {
                auto folder = std::make_unique<ZipNode>();
                folder->name = component;
                folder->isFolder = true;
                appendChild(current, folder.get());
                current = folder.get();
                mImpliedFolders.push_back(std::move(folder));
            }
            rest.remove_prefix(slash + 1);
        }
        if (!rest.empty()) {
            node.name = rest;
            node.isFolder = isFolder;
            node.method = method;
            node.localHeaderOffset = localHeaderOffset;
            node.compressedSize = compressedSize;
            node.uncompressedSize = uncompressedSize;
            appendChild(current, &node);
        }
    }
    return true;
}

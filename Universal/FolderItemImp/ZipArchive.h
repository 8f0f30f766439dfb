// ZipArchive: a zip archive opened for reading. The whole folder tree is built once, from the
// central directory alone, when the archive is opened; it never changes afterwards. The archive
// owns the byte stream it was read from and is shared, through a reference count, by every zip
// item and member stream made from it; the last release destroys the tree and the stream.
//
// What is accepted: one disk, at most 65,535 entries, 32-bit sizes and offsets (no ZIP64), members
// stored (method 0) or deflated (method 8), no encryption, needing zip version 2.0 at most, names of
// 1 to 1023 bytes that neither start with "/" nor hold an empty folder component ("a//b"). Anything
// else, and any offset or length that points outside the archive, rejects the whole archive.
// CRC-32s, dates, attributes and the sizes in local headers are not read.
//
// Cost: one pass over the central directory; lookups afterwards walk children lists linearly.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "ByteStream.h"

constexpr uint16_t kZipMethodStored = 0;
constexpr uint16_t kZipMethodDeflated = 8;

struct ZipNode {
    std::string name;            // last component of the entry name, bytes as stored
    bool isFolder = false;       // the root, implied folders, entries whose name ended in "/"
    uint16_t method = kZipMethodStored;
    uint32_t localHeaderOffset = 0;
    uint32_t compressedSize = 0;
    uint32_t uncompressedSize = 0;
    ZipNode* parent = nullptr;   // null for the root
    std::vector<ZipNode*> children;  // in the order they were added
};

// Reads exactly count bytes at the stream's position, in as many reads as the stream needs; false
// when the stream ends or fails first.
bool ReadFully(ByteStream& stream, uint8_t* buffer, uint32_t count);

class ZipArchive {
public:
    // Reads the end record and the central directory through stream. On success the archive owns
    // the stream and the caller holds its one reference; on failure the stream is destroyed and
    // the result is null.
    static ZipArchive* Open(ByteStream* stream);

    void Retain() { ++mReferences; }
    void Release();

    const ZipNode& Root() const { return mRoot; }
    // The archive's stream; member streams position it before every read.
    ByteStream& Stream() { return *mStream; }
    // Position of the end-of-central-directory record: every member's data lies before it.
    uint64_t EndRecordOffset() const { return mEndRecordOffset; }

    ZipArchive(const ZipArchive&) = delete;
    ZipArchive& operator=(const ZipArchive&) = delete;

private:
    explicit ZipArchive(ByteStream* stream) : mStream(stream) {}
    ~ZipArchive();

    bool ReadEndRecordAndDirectory();
    bool ReadCentralDirectory(uint64_t directoryOffset, uint32_t entryCount);

    ByteStream* mStream;
    uint64_t mEndRecordOffset = 0;
    ZipNode mRoot;
    std::vector<ZipNode> mNodes;                      // one per directory entry, in order
    std::vector<std::unique_ptr<ZipNode>> mImpliedFolders;
    int32_t mReferences = 1;
};

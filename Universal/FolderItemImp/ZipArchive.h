// ZipArchive: a zip archive opened for reading. The whole folder tree is built once, from the
// central directory alone, when the archive is opened; it never changes afterwards. The archive
// owns the byte stream it was read from and is shared, through a reference count, by every zip
// item and member stream made from it; the last release destroys the tree and the stream.
//
// What is accepted: one disk, at most 65,535 entries, 32-bit sizes and offsets (no ZIP64), members
// stored (method 0) or deflated (method 8), no encryption, needing zip version 2.0 at most, names of
// 1 to 1023 bytes that neither start with "/" nor hold an empty folder component ("a//b"). Anything
// else, and any offset or length that points outside the archive, rejects the whole archive with
// the reason (ZipRejection) of the first check that failed.
// Each member's CRC-32 is kept for its stream to check; dates, attributes and the sizes in local
// headers are not read.
//
// Bounds, so that no archive can make opening it exhaust memory or stack:
// - a name has at most kDeepestZipPath components ("a/b/c" has 3);
// - the folders implied by names (created on the way, not listed themselves) number at most
//   kImpliedFoldersPerEntry for each entry read so far, plus kSpareImpliedFolders;
// - the directory is read front to back through one 64 KiB window, and nothing walks the tree
//   recursively, here or in the zip items.
// So the tree holds at most 3 nodes per entry plus a few hundred, and the memory of opening an
// archive stays within a small multiple of its central directory's size.
//
// Cost: one pass over the central directory, with a balanced index of folder names while it is
// read; lookups afterwards walk children lists linearly.
#pragma once

#include <cstdint>
#include <deque>
#include <string>
#include <vector>

#include "ByteStream.h"
#include "Counted.h"

constexpr uint16_t kZipMethodStored = 0;
constexpr uint16_t kZipMethodDeflated = 8;
constexpr uint32_t kDeepestZipPath = 64;
constexpr uint32_t kImpliedFoldersPerEntry = 2;
constexpr uint32_t kSpareImpliedFolders = 256;

struct ZipNode {
    std::string name;       // last component of the entry name, bytes as stored
    bool isFolder = false;  // the root, implied folders, entries whose name ended in "/"
    uint16_t method = kZipMethodStored;
    uint32_t localHeaderOffset = 0;
    uint32_t compressedSize = 0;
    uint32_t uncompressedSize = 0;
    uint32_t crc32 = 0;              // of the uncompressed bytes; 0 when the writer recorded none
    ZipNode* parent = nullptr;       // null for the root
    std::vector<ZipNode*> children;  // in the order they were added
};

// Why ZipArchive::Open refused an archive, each reason with its text for a person, a whole clause
// ("the zip archive is damaged: its central directory runs past the end of the file"): one list
// that makes both the enumeration and ZipRejectionText.
#define TARN_ZIP_REJECTIONS(X)                                                                               \
    X(kNone, "the zip archive was accepted")                                                                 \
    /* there was no stream to read */                                                                        \
    X(kNoStream, "the zip archive cannot be read")                                                           \
    /* no end record whose comment reaches exactly to the end of the file */                                 \
    X(kNoEndRecord, "the file is not a zip archive: it does not end in a zip end record")                    \
    /* the end record's disk numbers are not 0 */                                                            \
    X(kSeveralDisks, "the zip archive spans several disks, which this reader does not take")                 \
    /* the entries on this disk are not all the entries */                                                   \
    X(kEntryCountsDiffer,                                                                                    \
      "the zip archive is split: its end record counts fewer entries on this disk than in all")              \
    /* the directory does not start before the end record with room for every entry's fixed header */        \
    X(kDirectoryOutside, "the zip archive is damaged: its central directory runs past the end of the file")  \
    /* a header, name, extra field or comment runs past the end record or cannot be read */                  \
    X(kTruncatedDirectory, "the zip archive is damaged: an entry of its central directory is cut short")     \
    X(kBadEntrySignature,                                                                                    \
      "the zip archive is damaged: an entry of its central directory has no entry signature")                \
    X(kEncrypted, "the zip archive holds an encrypted member, which this reader does not take")              \
    /* neither stored nor deflated */                                                                        \
    X(kUnsupportedMethod,                                                                                    \
      "the zip archive holds a member compressed by a method other than stored or deflated")                 \
    /* needs a zip version above 2.0 */                                                                      \
    X(kNeedsNewerVersion, "the zip archive needs a zip version above 2.0 (ZIP64 or a newer feature)")        \
    /* the member's local header or data reaches the end record */                                           \
    X(kMemberOutside, "the zip archive is damaged: a member runs past the end of the archive's data")        \
    /* 0 or more than 1023 bytes */                                                                          \
    X(kBadNameLength, "the zip archive holds an entry whose name is empty or longer than 1023 bytes")        \
    /* starts with "/" */                                                                                    \
    X(kAbsoluteName, "the zip archive holds an entry whose name starts with \"/\"")                          \
    /* two slashes in a row */                                                                               \
    X(kEmptyFolderName, "the zip archive holds an entry whose name has two slashes in a row")                \
    /* more than kDeepestZipPath components */                                                               \
    X(kTooDeep, "the zip archive holds an entry nested more than 64 folders deep")                           \
    /* more implied folders than the bound allows */                                                         \
    X(kTooManyFolders, "the zip archive implies more folders than its entries allow")                        \
    X(kOutOfMemory, "the zip archive cannot be read: out of memory")

enum class ZipRejection : uint8_t {
#define TARN_ZIP_REJECTION_NAME(name, text) name,
    TARN_ZIP_REJECTIONS(TARN_ZIP_REJECTION_NAME)
#undef TARN_ZIP_REJECTION_NAME
};

// The text of a rejection (see TARN_ZIP_REJECTIONS).
const char* ZipRejectionText(ZipRejection rejection);

// Reads exactly count bytes at the stream's position, in as many reads as the stream needs; false
// when the stream ends or fails first.
bool ReadFully(ByteStream& stream, uint8_t* buffer, uint32_t count);

// Reference-counted, held through Counted<ZipArchive> (Counted.h): the last handle closes it.
class ZipArchive : public CountedObject {
public:
    // Reads the end record and the central directory through stream. On success the archive owns
    // the stream and the caller holds its one handle; on failure the stream is destroyed, the
    // result is null and *rejection (when given) says why.
    static Counted<ZipArchive> Open(ByteStream* stream, ZipRejection* rejection = nullptr);

    const ZipNode& Root() const { return mRoot; }
    // The archive's stream; member streams position it before every read.
    ByteStream& Stream() { return *mStream; }
    // Position of the end-of-central-directory record: every member's data lies before it.
    uint64_t EndRecordOffset() const { return mEndRecordOffset; }

private:
    friend struct CountTraits<ZipArchive>;
    explicit ZipArchive(ByteStream* stream) : mStream(stream) {}
    ~ZipArchive();

    ZipRejection ReadEndRecordAndDirectory();
    ZipRejection ReadCentralDirectory(uint64_t directoryOffset, uint32_t entryCount);

    ByteStream* mStream;
    uint64_t mEndRecordOffset = 0;
    ZipNode mRoot;
    // Every other node, entries and implied folders in the order they were made; a deque, so
    // the nodes never move while the tree points at them.
    std::deque<ZipNode> mNodes;
};

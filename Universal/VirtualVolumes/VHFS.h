// VHFS: the folder tree of a virtual volume, on top of the block store (VFSCore.h). Every entry,
// file or folder, is one internal file (a node) named by its file id:
//
//   0   data length (double)        16  creation date (double)      32  name: up to 223 bytes,
//   8   type ("fold" for folders)   24  modification date (double)      zero-filled to 224
//   12  parent folder's node id     256 data; for a folder: child count, then the child ids
//
// Values follow the volume's byte order (VFSCore's File* helpers). The root folder is node 2 and
// is never deleted. Records are plain copies of a node's id, name (UTF-8) and type taken when they
// were filled; a record of type 0 stands for "no such entry".
//
// Damage: a listing leaves out a child that is not a node (ids below 3, the root included), that
// cannot be opened, that the list names twice, or whose parent field names another folder, so a
// folder tree read from any file is a finite tree; a child count larger than the folder's data
// can hold is reported and the folder lists as empty. A node's name field without a zero byte
// gives its 224 bytes. Nothing is repaired on reading.
//
// Cost: every operation opens and closes the nodes it touches; a listing opens every child. The
// last few listings are kept until the next write to the volume, so that going through a
// folder's entries one by one does not read every child again for each of them. Single-threaded.
// The volume destroys its block store.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "TULEstring.h"
#include "VFSCore.h"

class VolumeForkStream;

constexpr uint32_t kFolderType = 0x666F6C64;     // "fold"
constexpr uint32_t kNewFolderType = 0x74656D70;  // "temp": a folder node while it is being made
constexpr int32_t kRootNodeId = 2;
constexpr int32_t kNodeNameField = 224;
constexpr int32_t kNodeNameLimit = 223;
constexpr double kNodeHeaderSize = 256;

struct CatalogRecord {
    int32_t nodeId = 0;
    EncodedString name;  // tagged UTF-8
    uint32_t type = 0;   // 0: no such entry
};

struct NodeInfo {
    CatalogRecord record;
    double creationDate = 0;
    double modificationDate = 0;
    double dataLength = 0;
};

// The time stamp new entries get: seconds since 1904 on the local clock.
using VolumeClock = double (*)();

class VHFS {
public:
    // Takes over core; clock dates new entries.
    VHFS(VFSCore* core, VolumeClock clock);
    ~VHFS();
    VHFS(const VHFS&) = delete;
    VHFS& operator=(const VHFS&) = delete;

    // The volume on stream (which it takes over; set to big-endian here).
    static VHFS* Open(ByteStream* stream, VolumeClock clock);
    // A new, empty version-3 volume written to stream (empty, taken over): file 1 and the root
    // folder named rootName. Null when a write fails; the stream is destroyed then.
    static VHFS* Create(ByteStream* stream, const EncodedString& rootName, VolumeClock clock);

    bool IsOpen() const { return mCore && mCore->IsOpen(); }
    // Saves the block map and closes the volume's stream (as destroying the volume does); false
    // when the volume was not open or its map could not be written. Nothing works afterwards.
    bool Close() { return mCore && mCore->CloseVolume(); }
    VFSCore& Core() { return *mCore; }

    CatalogRecord RootRecord();
    // Fills in the name and type of the node ioRef names; unchanged when it cannot be read.
    void FillRecord(CatalogRecord* ioRef);
    // The children of a folder in stored order; false when folder is no folder or cannot be read.
    bool ListFolder(const CatalogRecord& folder, std::vector<CatalogRecord>& children);
    // The record of the folder whose id the node's parent field holds (type 0 when none).
    CatalogRecord GetParentRecord(const CatalogRecord& record);
    bool GetNodeInfo(const CatalogRecord& record, NodeInfo& info);
    // Writes the data length and both dates.
    bool SetNodeInfo(const NodeInfo& info);
    // A new entry at the end of folder's list, dated now; type 0 on failure. No check is made for
    // an entry of the same name.
    CatalogRecord CreateFileEntry(const CatalogRecord& folder, const EncodedString& name, uint32_t type);
    CatalogRecord CreateFolderEntry(const CatalogRecord& folder, const EncodedString& name);
    bool AddChild(const CatalogRecord& child, const CatalogRecord& folder);
    // Takes the child out of the list, moving the last id into its place.
    bool RemoveChild(const CatalogRecord& child, const CatalogRecord& folder);
    // Deletes a file or an empty folder (never the root); refused while the node is open.
    bool DeleteEntry(const CatalogRecord& record);
    // Refused for a folder moved into itself or into a folder inside it.
    bool MoveEntry(const CatalogRecord& record, const CatalogRecord& folder);
    bool RenameEntry(CatalogRecord& record, const EncodedString& name);
    // Files only, and never to "fold".
    bool SetEntryType(CatalogRecord& record, uint32_t type);
    // The file's data as a stream that keeps the node open until closed; null for a folder or a
    // data length that is not a whole 32-bit count.
    VolumeForkStream* OpenFork(const CatalogRecord& record);

    enum class FolderData { kRead, kUnreadable, kInconsistent };
    // The child ids a folder node stores, unchecked; kInconsistent for a child count below 0 or
    // larger than the folder's data length (or the whole volume) can hold.
    FolderData ReadChildIds(int32_t folderId, std::vector<int32_t>& ids);
    // The node's type and parent fields and its name (up to the first zero byte of the field, or
    // all 224 bytes when there is none); false when any of them cannot be read.
    bool ReadNodeHead(int32_t nodeId, uint32_t& type, int32_t& parent, EncodedString& name);

private:
    struct Listing {
        int32_t folderId;
        std::vector<CatalogRecord> children;
    };
    static constexpr size_t kKeptListings = 8;

    bool ReadParentId(int32_t nodeId, int32_t& parent);
    bool WriteName(int16_t handle, const EncodedString& utf8Name);
    bool IsInside(int32_t nodeId, int32_t folderId);
    // The children kept from listing the folder since the volume last changed, or null.
    const std::vector<CatalogRecord>* KeptListing(int32_t folderId);
    void KeepListing(int32_t folderId, const std::vector<CatalogRecord>& children);

    std::unique_ptr<VFSCore> mCore;
    VolumeClock mClock;
    std::vector<Listing> mListings;  // oldest first, read at mListingsChanges
    uint64_t mListingsChanges = 0;
};

// VFSCore: the block store of a virtual volume. One ordinary file (any ByteStream that reads,
// writes, seeks and sets its length) holds numbered internal files, each a chain of fixed-length
// blocks linked by absolute positions; a block map in internal file 1 records which block belongs
// to which file.
//
//   volume:  "VFSv", version (int32, at most 3), then blocks back to back from offset 8
//   block:   "BlkS", owner, sequence, length (double), next (double), data, "BlkE"
//   file 1:  next free file id, map length S, S bytes of stored map ("BMap", n, n entries)
//
// The store's own 32-bit fields are big-endian; header doubles are big-endian except in version 1.
// Values read and written with the File* helpers are big-endian from version 3 on and
// little-endian before. The caller hands over a stream set to big-endian; the volume owns it from
// then on.
//
// Damage: opening walks every block header once from offset 8 and keeps them (the layout). The
// walk stops at the first header that is unreadable, unsigned, shorter than 36 bytes, not a whole
// number of bytes or running past the end of the file; blocks from there on are not part of the
// volume. A stored map that disagrees with the layout is replaced by one rebuilt from it. Every
// chain step must land on a block of the layout owned by the same file, and no chain is followed
// for more steps than the volume has blocks, so loops, misaligned or out-of-file positions and
// chains running into other files end the operation with a failure instead of a read elsewhere.
//
// Cost: opening reads every header; positioning backwards restarts from a file's first block,
// found by a linear search of the map. A read that goes on into further blocks reads the run of
// them that follow each other in the volume at once (a window kept until the next write), not
// block by block. Single-threaded.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "ByteStream.h"

constexpr int32_t kVolumeSignature = 0x56465376;  // "VFSv"
constexpr int32_t kVolumeCurrentVersion = 3;
constexpr int32_t kBlockSignature = 0x426C6B53;     // "BlkS"
constexpr int32_t kBlockTrailer = 0x426C6B45;       // "BlkE"
constexpr int32_t kBlockMapSignature = 0x424D6170;  // "BMap"
constexpr int64_t kFirstBlockPosition = 8;
constexpr int64_t kBlockHeaderSize = 28;
constexpr int64_t kBlockOverhead = 32;  // header and trailer
constexpr int64_t kSmallestBlock = 36;
constexpr int32_t kVolumeFileId = 1;
constexpr int32_t kMaxOpenFiles = 32767;

struct BlockHeader {
    int32_t signature = 0;
    int32_t owner = 0;     // 0: a free block
    int32_t sequence = 0;  // index of the block within its file
    double mBlockLength = 0;
    double next = 0;  // absolute position of the file's next block; 0 for the last
};

struct BlockMapEntry {
    uint32_t position;
    int32_t owner;  // 0: free
    int32_t sequence;
};

// The in-memory block map: entries in the order they were loaded or added.
struct BlockMap {
    std::vector<BlockMapEntry> entries;
    uint32_t freeCount = 0;
    uint32_t modifications = 0;  // grows with every change
};

// One block of the layout, as its header stands in the file.
struct LayoutBlock {
    uint32_t position;
    uint32_t length;
    int32_t owner;
    int32_t sequence;
    double next;
    uint32_t mapIndex;  // its entry in the block map
};

// One open internal file.
struct OpenFileInfo {
    BlockHeader mBlockHeader;  // the current block's header; owner is the file id, 0 once unusable
    int64_t position = 0;      // in the file's data, from 0
    int64_t mBlockStart = 0;   // absolute position of the current block
    int64_t mPosWithinBlock = kBlockHeaderSize;
    int64_t firstBlock = 0;
    uint32_t blockIndex = 0;  // the current block in the layout
    uint32_t chainIndex = 0;  // blocks walked from the first
};

class VFSCore {
public:
    // Opens the volume on diskFile (set to big-endian by the caller); see IsOpen. A stream without
    // the signature or with a version above 3 is destroyed at once; otherwise the volume owns it.
    explicit VFSCore(ByteStream* diskFile);
    // CloseVolume.
    ~VFSCore();
    VFSCore(const VFSCore&) = delete;
    VFSCore& operator=(const VFSCore&) = delete;

    // Writes an empty version-3 volume (file 1 only, next id 2) from position 0 of stream, which
    // must be empty and big-endian. True when every write succeeded.
    static bool FormatVolume(ByteStream& stream);

    bool IsOpen() const { return mOpen; }
    // Why opening failed, phrased for a person ("the file is too short to hold a volume header");
    // null when the volume opened. Closing it later does not set it.
    const char* OpenProblem() const { return mOpenProblem; }
    int32_t Version() const { return mVersion; }

    // Saves the block map, then closes and destroys the stream. Nothing works afterwards. False
    // when the volume was not open or its map could not be written.
    bool CloseVolume();

    // A new internal file of one block, or 0.
    int32_t NewFile();
    // Frees every block of the file, or none when a write fails; refused while the file is open
    // and for file 1.
    bool DeleteFile(int32_t fileId);
    // True while a handle on the file is open.
    bool FileIsOpen(int32_t fileId) const;
    // A handle (0 to 32766) on the file positioned at 0, or -1.
    int16_t OpenFile(int32_t fileId);
    void CloseFile(int16_t handle);
    // Any position up to the end of the file's last block.
    bool SetFilePosition(int16_t handle, double position);
    // Reads ioBytes bytes; ioBytes then holds the count read. False when fewer could be read.
    bool ReadBytes(int16_t handle, int32_t* ioBytes, void* outBuffer);
    // Writes count bytes, growing the file by new or reused blocks as needed.
    bool WriteBytes(int16_t handle, const void* bytes, int32_t count);
    bool ReadFileInt32(int16_t handle, int32_t& value);
    bool ReadFileDouble(int16_t handle, double& value);
    bool WriteFileInt32(int16_t handle, int32_t value);
    bool WriteFileDouble(int16_t handle, double value);
    // Writes the map into file 1 (again while writing it adds blocks), unless it is unchanged
    // since it was loaded or last saved. False when the volume is not open or a write failed.
    bool SaveBlockMap();
    // The volume stream's Flush.
    void FlushStream();

    // For checkers: what opening found.
    const std::vector<LayoutBlock>& Layout() const { return mLayout; }
    const BlockMap& Map() const { return mMap; }
    // True when the stored map was missing, damaged or disagreed with the blocks; MapProblem then
    // says what was wrong with it.
    bool MapWasRebuilt() const { return mMapProblem != nullptr; }
    const char* MapProblem() const { return mMapProblem; }
    // Where the walk of the block headers stopped, and the stream's length then.
    int64_t LayoutEnd() const { return mLayoutEnd; }
    int64_t StreamLength() const { return mStreamLength; }
    // The layout block at position, or -1 when position is not the start of one.
    int64_t BlockIndexAt(double position) const;
    // Grows with every write to the volume's stream (attempted or done): what was read from the
    // volume while it stays the same is still what the volume holds.
    uint64_t Changes() const { return mChanges; }

private:
    // Every write to the volume's stream goes through these two, which count it in Changes.
    bool WriteDisk(int64_t position, const void* bytes, uint32_t count);
    bool SetDiskLength(int64_t length);
    bool ReadBlockHeader(int64_t position, BlockHeader& outHeader);
    bool WriteBlockHeader(int64_t position, const BlockHeader& header);
    void ScanLayout();
    bool LoadStoredMap();
    bool RejectMap(const char* problem);
    void RebuildBlockMap();
    std::vector<uint8_t> SerialiseMap() const;
    bool FindFirstBlock(int32_t fileId, uint32_t& blockIndex);
    // Allocates a block; blockIndex receives it. The map records it as free.
    bool AllocateBlock(uint32_t& blockIndex);
    bool AppendBlock(uint32_t& blockIndex);
    OpenFileInfo* Record(int16_t handle);
    // Moves the record onto a layout block: its first block, or the next one of the chain.
    bool EnterBlock(OpenFileInfo& file, uint32_t blockIndex, uint32_t chainIndex);
    bool Rewind(OpenFileInfo& file);
    bool StepToNext(OpenFileInfo& file);
    // The bytes of the volume from the file's cursor to the end of its next wanted data bytes, as
    // far as the chain runs through blocks that follow each other in the volume (and about
    // kReadWindow at most).
    int64_t ReadSpan(const OpenFileInfo& file, int64_t wanted) const;
    // Reads count data bytes at the file's cursor, wanted of them still to come in this read: a
    // read that runs on into the next blocks fills the window with the whole span at once.
    bool ReadData(const OpenFileInfo& file, int64_t wanted, uint8_t* out, uint32_t count, uint32_t& actual);
    void CheckCursor(const OpenFileInfo& file, int line);
    bool FileIdInUse(int32_t fileId) const;
    void SetMapEntry(uint32_t mapIndex, int32_t owner, int32_t sequence);

    bool mOpen = false;
    ByteStream* diskFile = nullptr;
    bool mOwnsStream = false;
    int64_t mFileOneData = 0;
    double mMinBlockLength = 256;
    double mNewBlockLength = 1024;
    double mMaxBlockLength = 16384;
    std::vector<std::unique_ptr<OpenFileInfo>> mOpenFiles;
    BlockMap mMap;
    uint32_t mSavedModifications = 0;
    bool mZeroFill = true;
    int32_t mVersion = kVolumeCurrentVersion;
    std::vector<LayoutBlock> mLayout;
    int64_t mLayoutEnd = kFirstBlockPosition;
    int64_t mStreamLength = 0;
    const char* mMapProblem = nullptr;
    const char* mOpenProblem = nullptr;
    uint64_t mChanges = 0;
    // Bytes of the volume read ahead for a read crossing blocks, from mWindowStart (-1: none);
    // dropped at every write.
    std::vector<uint8_t> mWindow;
    int64_t mWindowStart = -1;
};

/*
 * Keeps numbered files inside one stream, as chains of blocks with a header in front and a trailer
 * behind. Opening scans the headers into mLayout, then loads the block map stored in file 1 or
 * rebuilds it from the scan. mMap finds a file's first block and free blocks; mLayout gives the
 * links that the cursor of each open file follows. Changes must keep disk, mLayout and mMap in
 * step, and SaveBlockMap has to run while the volume is still open, as CloseVolume does.
 */
#include "VFSCore.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>

#include "PluginRuntimeError.h"
#include "UniversalReportSources.h"

namespace {

constexpr const char* kSource = kVFSCoreSource;
constexpr int64_t kLargestVolume = 0xFFFFFFFFll;  // map entries hold 32-bit positions
// Marks a layout block that no map entry refers to yet; LoadStoredMap relies on it to notice a
// block listed twice.
constexpr uint32_t kNoMapEntry = 0xFFFFFFFFu;
constexpr int kMaxMapSavePasses = 100;
constexpr uint32_t kScanWindow = 65536;
constexpr int64_t kReadWindow = 256 * 1024;

// The stored map is big-endian whatever order the stream uses, so it has these fixed-order helpers
// beside the ones that take an order.
uint32_t BigEndian32(const uint8_t* bytes)
{
    return (static_cast<uint32_t>(bytes[0]) << 24) | (static_cast<uint32_t>(bytes[1]) << 16) |
           (static_cast<uint32_t>(bytes[2]) << 8) | bytes[3];
}

void PutBigEndian32(uint8_t* bytes, uint32_t value)
{
    bytes[0] = static_cast<uint8_t>(value >> 24);
    bytes[1] = static_cast<uint8_t>(value >> 16);
    bytes[2] = static_cast<uint8_t>(value >> 8);
    bytes[3] = static_cast<uint8_t>(value);
}

uint32_t LittleEndian32(const uint8_t* bytes)
{
    return bytes[0] | (static_cast<uint32_t>(bytes[1]) << 8) | (static_cast<uint32_t>(bytes[2]) << 16) |
           (static_cast<uint32_t>(bytes[3]) << 24);
}

// The shift grows with i, so in big-endian order byte 7 supplies the lowest eight bits and byte 0
// the highest.
uint64_t Ordered64(const uint8_t* bytes, bool bigEndian)
{
    uint64_t value = 0;
    for (int i = 0; i < 8; ++i)
        value |= static_cast<uint64_t>(bytes[bigEndian ? 7 - i : i]) << (8 * i);
    return value;
}

void PutOrdered64(uint8_t* bytes, uint64_t value, bool bigEndian)
{
    for (int i = 0; i < 8; ++i)
        bytes[bigEndian ? 7 - i : i] = static_cast<uint8_t>(value >> (8 * i));
}

void PutOrdered32(uint8_t* bytes, uint32_t value, bool bigEndian)
{
    for (int i = 0; i < 4; ++i)
        bytes[bigEndian ? 3 - i : i] = static_cast<uint8_t>(value >> (8 * i));
}

// The stream's byte order for 32-bit values and for doubles, as its typed helpers apply it.
struct StreamOrder {
    bool ints;
    bool doubles;
};

// Doubles are big-endian only when both flags are set: a version 1 volume has swapsDoubles off and
// keeps them little-endian even in a big-endian stream.
StreamOrder OrderOf(const ByteStream& stream)
{
    return {stream.bigEndian, stream.bigEndian && stream.swapsDoubles};
}

// The fields are packed without padding: three 32-bit values at 0, 4 and 8, then doubles at 12 and
// 20, ending at byte 28. DeleteFile writes the owner at offset 4 directly, so these offsets must
// agree with it.
BlockHeader DecodeHeader(const uint8_t* bytes, StreamOrder order)
{
    auto int32At = [&](int offset) {
        return static_cast<int32_t>(order.ints ? BigEndian32(bytes + offset)
                                               : LittleEndian32(bytes + offset));
    };
    BlockHeader header;
    header.signature = int32At(0);
    header.owner = int32At(4);
    header.sequence = int32At(8);
    header.mBlockLength = std::bit_cast<double>(Ordered64(bytes + 12, order.doubles));
    header.next = std::bit_cast<double>(Ordered64(bytes + 20, order.doubles));
    return header;
}

void EncodeHeader(uint8_t* bytes, const BlockHeader& header, StreamOrder order)
{
    PutOrdered32(bytes, static_cast<uint32_t>(header.signature), order.ints);
    PutOrdered32(bytes + 4, static_cast<uint32_t>(header.owner), order.ints);
    PutOrdered32(bytes + 8, static_cast<uint32_t>(header.sequence), order.ints);
    PutOrdered64(bytes + 12, std::bit_cast<uint64_t>(header.mBlockLength), order.doubles);
    PutOrdered64(bytes + 20, std::bit_cast<uint64_t>(header.next), order.doubles);
}

// A whole, non-negative byte position or length of a volume, or -1.
int64_t WholeBytes(double value)
{
    // Written as a negated comparison so that a NaN read from a damaged header is refused too.
    if (!(value >= 0) || value > static_cast<double>(kLargestVolume) || value != std::floor(value))
        return -1;
    return static_cast<int64_t>(value);
}

// A short read counts as failure, so callers never decode a half-filled buffer.
bool ReadExactly(ByteStream& stream, int64_t position, void* buffer, uint32_t count)
{
    uint32_t actual = 0;
    return stream.Seek(position) && stream.Read(buffer, count, actual) && actual == count;
}

bool WriteAt(ByteStream& stream, int64_t position, const void* buffer, uint32_t count)
{
    return stream.Seek(position) && stream.Write(buffer, count);
}

}  // namespace

// The volume takes the stream over: when the header is refused it is deleted here, otherwise
// CloseVolume deletes it. A failed opening leaves its reason in mOpenProblem.
VFSCore::VFSCore(ByteStream* stream)
{
    if (!stream) {
        PluginRuntimeError(kSource, __LINE__, "diskFile");
        mOpenProblem = "there is no file to read it from";
        return;
    }
    int32_t signature = 0;
    int32_t version = 0;
    // Shorter than its signature and version, it is no volume; nothing is read past its end.
    if (stream->Length() < kFirstBlockPosition)
        mOpenProblem = "the file is too short to hold a volume header";
    else if (!stream->Seek(0) || !stream->ReadInt32(signature) || !stream->ReadInt32(version))
        mOpenProblem = "its header cannot be read";
    else if (signature != kVolumeSignature)
        mOpenProblem = "the file does not start with the volume signature \"VFSv\"";
    else if (version > kVolumeCurrentVersion)
        mOpenProblem = "it was made by a newer version of the volume format than 3";
    if (mOpenProblem) {
        delete stream;
        return;
    }
    // Has to be set before the scan, because block lengths and links are doubles and would be
    // decoded in the wrong order.
    stream->swapsDoubles = version != 1;
    mVersion = version;
    diskFile = stream;
    mOwnsStream = true;
    mOpen = true;

    ScanLayout();
    // File 1 must own the first block, since the file id counter is read from that block at a
    // fixed place.
    if (mLayout.empty() || mLayout[0].owner != kVolumeFileId) {
        mOpenProblem = mLayout.empty() ? "its first block is damaged or cut short"
                                       : "its first block does not hold the volume's block map";
        mOpen = false;
        return;
    }
    mFileOneData = kFirstBlockPosition + kBlockHeaderSize;
    if (!LoadStoredMap()) {
        // The scan is taken as the truth when the stored map is unusable, and the rebuilt map is
        // written back at once.
        RebuildBlockMap();
        SaveBlockMap();
    }
    // Sets the baseline: SaveBlockMap writes nothing more until a later change moves the count.
    mSavedModifications = mMap.modifications;
}

VFSCore::~VFSCore() { CloseVolume(); }

bool VFSCore::CloseVolume()
{
    // The map is saved before mOpen is cleared, because SaveBlockMap opens file 1 and that needs
    // an open volume. The result is false for a volume that was not open.
    const bool saved = mOpen && SaveBlockMap();
    mOpen = false;
    mOpenFiles.clear();
    mMap = BlockMap();
    mLayout.clear();
    // After the first call the pointer is null, so the destructor may follow an explicit close
    // without closing the stream twice.
    if (diskFile) {
        diskFile->Close();
        if (mOwnsStream)
            delete diskFile;
        diskFile = nullptr;
    }
    return saved;
}

// Builds the whole image in memory and writes it in one go: the volume header and a single
// 1024-byte block for file 1.
bool VFSCore::FormatVolume(ByteStream& stream)
{
    stream.SetBigEndian();
    stream.swapsDoubles = true;
    const StreamOrder order = OrderOf(stream);
    constexpr uint32_t kLength = 1024;
    std::vector<uint8_t> bytes(kFirstBlockPosition + kLength, 0);
    PutOrdered32(bytes.data(), kVolumeSignature, order.ints);
    PutOrdered32(bytes.data() + 4, kVolumeCurrentVersion, order.ints);
    BlockHeader header{kBlockSignature, kVolumeFileId, 0, kLength, 0};
    EncodeHeader(bytes.data() + kFirstBlockPosition, header, order);
    // File 1's data starts with the next file id at 0, the map's byte length at 4 and the map
    // itself at 8. LoadStoredMap, SaveBlockMap and NewFile use these same places.
    uint8_t* data = bytes.data() + kFirstBlockPosition + kBlockHeaderSize;
    PutOrdered32(data, 2, order.ints);  // the root folder will be file 2
    // The length is 8 bytes of signature and count plus 12 for one entry, 20 in all. That entry
    // describes the very block it is stored in.
    PutBigEndian32(data + 4, 20);       // the stored map: signature, count, one entry
    PutBigEndian32(data + 8, kBlockMapSignature);
    PutBigEndian32(data + 12, 1);
    PutBigEndian32(data + 16, kFirstBlockPosition);
    PutBigEndian32(data + 20, kVolumeFileId);
    PutBigEndian32(data + 24, 0);
    PutOrdered32(bytes.data() + bytes.size() - 4, kBlockTrailer, order.ints);
    return stream.SetLength(static_cast<int64_t>(bytes.size())) &&
           WriteAt(stream, 0, bytes.data(), static_cast<uint32_t>(bytes.size()));
}

// Volume writes go through here so that the read window is dropped with them; a write past it
// could leave old bytes to be served by ReadData. The window goes even if the write fails, as part
// of it may have reached the disk.
bool VFSCore::WriteDisk(int64_t position, const void* bytes, uint32_t count)
{
    ++mChanges;
    mWindowStart = -1;
    return WriteAt(*diskFile, position, bytes, count);
}

// Cutting or extending the stream can also make buffered bytes wrong, so the window is dropped as
// in WriteDisk.
bool VFSCore::SetDiskLength(int64_t length)
{
    ++mChanges;
    mWindowStart = -1;
    return diskFile->SetLength(length);
}

bool VFSCore::ReadBlockHeader(int64_t position, BlockHeader& outHeader)
{
    uint8_t bytes[kBlockHeaderSize];
    if (!ReadExactly(*diskFile, position, bytes, sizeof bytes))
        return false;
    outHeader = DecodeHeader(bytes, OrderOf(*diskFile));
    return true;
}

// The layout is updated only after the write succeeded. The map entry is not touched, so a caller
// that changes owner or sequence must also call SetMapEntry.
bool VFSCore::WriteBlockHeader(int64_t position, const BlockHeader& header)
{
    uint8_t bytes[kBlockHeaderSize];
    EncodeHeader(bytes, header, OrderOf(*diskFile));
    if (!WriteDisk(position, bytes, sizeof bytes))
        return false;
    const int64_t index = BlockIndexAt(static_cast<double>(position));
    if (index >= 0) {
        // The length is left out: a block keeps the length it was created with.
        LayoutBlock& block = mLayout[index];
        block.owner = header.owner;
        block.sequence = header.sequence;
        block.next = header.next;
    }
    return true;
}

// Walks from header to header by their lengths and stops at the first one that is not sound, since
// without its length the start of the next block is unknown.
void VFSCore::ScanLayout()
{
    mLayout.clear();
    mStreamLength = std::max<int64_t>(diskFile->Length(), 0);
    const int64_t end = std::min(mStreamLength, kLargestVolume);
    const StreamOrder order = OrderOf(*diskFile);
    std::vector<uint8_t> window;
    int64_t windowStart = 0;
    int64_t position = kFirstBlockPosition;
    while (position + kBlockHeaderSize <= end) {
        // The buffer is refilled when the next header does not lie wholly inside it, starting at
        // that header. With 1024-byte blocks one 65536-byte read serves 64 headers.
        if (position < windowStart ||
            position + kBlockHeaderSize > windowStart + static_cast<int64_t>(window.size())) {
            const uint32_t count = static_cast<uint32_t>(std::min<int64_t>(kScanWindow, end - position));
            window.assign(count, 0);
            windowStart = position;
            uint32_t actual = 0;
            if (!diskFile->Seek(position) || !diskFile->Read(window.data(), count, actual) ||
                actual < kBlockHeaderSize)
                break;
            // A short read is accepted if it holds at least this header; the loop then refills for
            // the next one.
            window.resize(actual);
        }
        const BlockHeader header = DecodeHeader(window.data() + (position - windowStart), order);
        const int64_t length = WholeBytes(header.mBlockLength);
        // The minimum length also guarantees that position moves forward, so a zero length cannot
        // hold the loop in place.
        if (header.signature != kBlockSignature || length < kSmallestBlock || position + length > end)
            break;
        // Blocks are added in rising position, which the binary search in BlockIndexAt needs.
        mLayout.push_back({static_cast<uint32_t>(position), static_cast<uint32_t>(length), header.owner,
                           header.sequence, header.next, kNoMapEntry});
        position += length;
    }
    // In an undamaged volume this equals the stream's length; AppendBlock refuses to add a block
    // when it does not.
    mLayoutEnd = position;
}

// Gives -1 for a fraction, a negative number, a NaN or a position inside a block, so a link read
// from disk can be passed in unchecked.
int64_t VFSCore::BlockIndexAt(double position) const
{
    const int64_t at = WholeBytes(position);
    if (at < 0)
        return -1;
    auto it = std::lower_bound(mLayout.begin(), mLayout.end(), at,
                               [](const LayoutBlock& block, int64_t p) { return block.position < p; });
    if (it == mLayout.end() || it->position != at)
        return -1;
    return it - mLayout.begin();
}

// Accepts the stored map only if it agrees with the scanned layout block by block; otherwise the
// reason is kept and the caller rebuilds.
bool VFSCore::LoadStoredMap()
{
    // Works although mMap is not loaded yet, because FindFirstBlock looks file 1 up in the layout.
    const int16_t handle = OpenFile(kVolumeFileId);
    if (handle < 0)
        return RejectMap("file 1 cannot be opened");
    uint8_t lengthBytes[4];
    int32_t count = 4;
    std::vector<uint8_t> stored;
    bool read = SetFilePosition(handle, 4) && ReadBytes(handle, &count, lengthBytes);
    const uint32_t storedLength = read ? BigEndian32(lengthBytes) : 0;
    const char* problem = !read ? "its length cannot be read" : storedLength == 0 ? "it is empty" : nullptr;
    // A length the file could not hold is damage, not a reason to allocate.
    if (!problem && (storedLength < 8 || storedLength > static_cast<uint64_t>(mStreamLength)))
        problem = "its length does not fit the volume";
    if (!problem) {
        stored.resize(storedLength);
        count = static_cast<int32_t>(storedLength);
        if (!SetFilePosition(handle, 8) || !ReadBytes(handle, &count, stored.data()))
            problem = "it runs past the end of file 1";
    }
    CloseFile(handle);
    if (problem)
        return RejectMap(problem);
    if (BigEndian32(stored.data()) != static_cast<uint32_t>(kBlockMapSignature))
        return RejectMap("it has no signature");
    // Held in 64 bits so that 12 times a damaged count, up to 0xFFFFFFFF, cannot wrap round and
    // pass the next test.
    const uint64_t entries = BigEndian32(stored.data() + 4);
    if (8 + 12 * entries > storedLength)
        return RejectMap("its entries run past its length");
    // Together with the checks for unknown positions and duplicates below, equal counts prove that
    // each block is listed exactly once.
    if (entries != mLayout.size())
        return RejectMap("it does not list as many blocks as the volume holds");

    BlockMap map;
    map.entries.reserve(entries);
    for (uint32_t i = 0; i < entries && !problem; ++i) {
        const uint8_t* entry = stored.data() + 8 + 12 * i;
        const BlockMapEntry e{BigEndian32(entry), static_cast<int32_t>(BigEndian32(entry + 4)),
                              static_cast<int32_t>(BigEndian32(entry + 8))};
        // For a free entry the sequence is not compared, since a freed block's header keeps its
        // old one while the map holds 0.
        const int64_t index = BlockIndexAt(e.position);
        if (index < 0)
            problem = "it names a position where no block starts";
        else if (mLayout[index].mapIndex != kNoMapEntry)
            problem = "it lists a block twice";
        else if (mLayout[index].owner != e.owner || (e.owner != 0 && mLayout[index].sequence != e.sequence))
            problem = "it disagrees with a block header";
        if (problem)
            break;
        mLayout[index].mapIndex = i;
        map.entries.push_back(e);
        if (e.owner == 0)
            ++map.freeCount;
    }
    // Undoes the links made before the problem was found, so no block points into a map that is
    // thrown away.
    if (problem) {
        for (LayoutBlock& block : mLayout)
            block.mapIndex = kNoMapEntry;
        return RejectMap(problem);
    }
    // Installed as the last step, so a rejected map leaves mMap as it was.
    mMap = std::move(map);
    return true;
}

// Returns false so that a caller can record the reason and give up in one statement.
bool VFSCore::RejectMap(const char* problem)
{
    mMapProblem = problem;
    return false;
}

// Makes one entry per layout block in the same order, so afterwards entry i and block i belong
// together.
void VFSCore::RebuildBlockMap()
{
    BlockMap map;
    map.entries.reserve(mLayout.size());
    for (uint32_t i = 0; i < mLayout.size(); ++i) {
        LayoutBlock& block = mLayout[i];
        // A freed block keeps the sequence it had; as a map entry it is free like any other.
        map.entries.push_back({block.position, block.owner, block.owner == 0 ? 0 : block.sequence});
        block.mapIndex = i;
        if (block.owner == 0)
            ++map.freeCount;
    }
    // Continues the old count plus one, so the rebuild itself counts as a change to be saved.
    map.modifications = mMap.modifications + 1;
    mMap = std::move(map);
}

// Eight bytes of signature and count, then 12 per entry, so three entries take 44 bytes. The order
// of entries must stay as it is, because each layout block refers to its entry by index.
std::vector<uint8_t> VFSCore::SerialiseMap() const
{
    std::vector<uint8_t> bytes(8 + 12 * mMap.entries.size());
    PutBigEndian32(bytes.data(), kBlockMapSignature);
    PutBigEndian32(bytes.data() + 4, static_cast<uint32_t>(mMap.entries.size()));
    uint8_t* out = bytes.data() + 8;
    for (const BlockMapEntry& entry : mMap.entries) {
        PutBigEndian32(out, entry.position);
        PutBigEndian32(out + 4, static_cast<uint32_t>(entry.owner));
        PutBigEndian32(out + 8, static_cast<uint32_t>(entry.sequence));
        out += 12;
    }
    return bytes;
}

// The map is stored in a file of the volume it describes, so writing it can change it. It is
// written again until a pass leaves it unchanged, up to kMaxMapSavePasses times.
bool VFSCore::SaveBlockMap()
{
    if (!mOpen)
        return false;
    if (mMap.modifications == mSavedModifications)
        return true;
    for (int pass = 0; pass < kMaxMapSavePasses; ++pass) {
        const uint32_t before = mMap.modifications;
        const std::vector<uint8_t> bytes = SerialiseMap();
        const int16_t handle = OpenFile(kVolumeFileId);
        if (handle < 0)
            return false;
        uint8_t lengthBytes[4];
        PutBigEndian32(lengthBytes, static_cast<uint32_t>(bytes.size()));
        // Position 4 skips the file id counter, which NewFile keeps up to date by itself.
        const bool written = SetFilePosition(handle, 4) && WriteBytes(handle, lengthBytes, 4) &&
                             WriteBytes(handle, bytes.data(), static_cast<int32_t>(bytes.size()));
        CloseFile(handle);
        if (!written)
            return false;
        // A fresh volume's first block has 1024 - 28 - 4 = 992 data bytes, 16 of them used before
        // the entries, so 81 entries fit. The 82nd makes file 1 take another block, the count
        // moves, and the next pass writes the map that includes it.
        if (mMap.modifications == before) {
            mSavedModifications = before;
            return true;
        }
    }
    return false;
}

// Does not write the block map; for that to reach the disk too, SaveBlockMap has to be called
// first.
void VFSCore::FlushStream()
{
    if (diskFile)
        diskFile->Flush();
}

// Map entries of existing blocks are changed here so that freeCount and the modification count
// stay right; without the latter SaveBlockMap would take the map as already saved.
void VFSCore::SetMapEntry(uint32_t mapIndex, int32_t owner, int32_t sequence)
{
    BlockMapEntry& entry = mMap.entries[mapIndex];
    if (entry.owner == 0 && owner != 0)
        --mMap.freeCount;
    else if (entry.owner != 0 && owner == 0)
        ++mMap.freeCount;
    entry.owner = owner;
    entry.sequence = sequence;
    ++mMap.modifications;
}

bool VFSCore::FindFirstBlock(int32_t fileId, uint32_t& blockIndex)
{
    // Owner 0 marks a free block, so an id of 0 would otherwise match free space.
    if (fileId <= 0)
        return false;
    // File 1 holds the map, so it is found through the layout, which works before the map has been
    // loaded.
    if (fileId == kVolumeFileId) {
        for (uint32_t i = 0; i < mLayout.size(); ++i) {
            if (mLayout[i].owner == kVolumeFileId && mLayout[i].sequence == 0) {
                blockIndex = i;
                return true;
            }
        }
        return false;
    }
    for (const BlockMapEntry& entry : mMap.entries) {
        if (entry.owner == fileId && entry.sequence == 0) {
            const int64_t index = BlockIndexAt(entry.position);
            // The map's answer is checked against the layout, so an entry that disagrees with its
            // block makes the lookup fail.
            if (index < 0 || mLayout[index].owner != fileId)
                return false;
            blockIndex = static_cast<uint32_t>(index);
            return true;
        }
    }
    return false;
}

// Takes the first free block of suitable length, or appends one. The block comes back still marked
// free; the caller must write its header and then set its map entry, or the next call may return
// it again.
bool VFSCore::AllocateBlock(uint32_t& blockIndex)
{
    if (mMap.freeCount != 0) {
        for (const BlockMapEntry& entry : mMap.entries) {
            // Freeing sets both values to 0. An entry with owner 0 but another sequence is passed
            // over.
            if (entry.owner != 0 || entry.sequence != 0)
                continue;
            const int64_t index = BlockIndexAt(entry.position);
            if (index < 0)
                return false;
            const double length = mLayout[index].length;
            if (length >= mMinBlockLength && length <= mMaxBlockLength) {
                blockIndex = static_cast<uint32_t>(index);
                return true;
            }
        }
    }
    return AppendBlock(blockIndex);
}

bool VFSCore::AppendBlock(uint32_t& blockIndex)
{
    const int64_t end = diskFile->Length();
    const int64_t length = static_cast<int64_t>(mNewBlockLength);
    // Bytes after the last sound block are damage; a block put behind them could never be found.
    if (end != mLayoutEnd || end + length > kLargestVolume)
        return false;
    // Without zero filling only the header is written here, and the length change below supplies
    // the space up to the trailer.
    std::vector<uint8_t> bytes(mZeroFill ? length : kBlockHeaderSize, 0);
    const StreamOrder order = OrderOf(*diskFile);
    // Written with owner 0, so a block that is never claimed is found as free at the next scan.
    EncodeHeader(bytes.data(), {kBlockSignature, 0, 0, mNewBlockLength, 0}, order);
    uint8_t trailer[4];
    PutOrdered32(trailer, kBlockTrailer, order.ints);
    const bool written = WriteDisk(end, bytes.data(), static_cast<uint32_t>(bytes.size())) &&
                         SetDiskLength(end + length) && WriteDisk(end + length - 4, trailer, sizeof trailer);
    if (!written) {
        // Cuts the stream back to its old end; otherwise it would no longer equal mLayoutEnd and
        // later appends would be refused.
        SetDiskLength(end);
        return false;
    }
    blockIndex = static_cast<uint32_t>(mLayout.size());
    // The entry count is taken as the map index before the entry is added below, so the two lines
    // must keep this order. Adding to the vector may move it, so references into mLayout do not
    // outlive this call.
    mLayout.push_back({static_cast<uint32_t>(end), static_cast<uint32_t>(length), 0, 0, 0,
                       static_cast<uint32_t>(mMap.entries.size())});
    mMap.entries.push_back({static_cast<uint32_t>(end), 0, 0});
    ++mMap.freeCount;
    ++mMap.modifications;
    mLayoutEnd = mStreamLength = end + length;
    return true;
}

bool VFSCore::FileIdInUse(int32_t fileId) const
{
    return std::any_of(mMap.entries.begin(), mMap.entries.end(),
                       [fileId](const BlockMapEntry& entry) { return entry.owner == fileId; });
}

// Takes the id from the counter in file 1 and gives the new file one empty block. Returns 0 on
// failure, which is never a valid id.
int32_t VFSCore::NewFile()
{
    if (!mOpen)
        return 0;
    int32_t counter = 0;
    if (!diskFile->Seek(mFileOneData) || !diskFile->ReadInt32(counter))
        return 0;
    int32_t id = counter;
    // A damaged counter must not hand out an id whose blocks another file already holds.
    if (id <= kVolumeFileId || FileIdInUse(id)) {
        // Takes the highest owner in the map plus one instead: with owners 1, 2 and 5 the new id
        // is 6.
        id = kVolumeFileId;
        for (const BlockMapEntry& entry : mMap.entries)
            id = std::max(id, entry.owner);
        if (id == INT32_MAX)
            return 0;
        ++id;
    }
    // The counter stores id + 1, which would overflow for this value.
    if (id == INT32_MAX)
        return 0;
    uint8_t next[4];
    PutOrdered32(next, static_cast<uint32_t>(id) + 1, OrderOf(*diskFile).ints);
    // The counter moves on before a block is claimed, so a failure further down wastes an id but
    // does not hand it out twice.
    if (!WriteDisk(mFileOneData, next, sizeof next))
        return 0;
    uint32_t index = 0;
    if (!AllocateBlock(index))
        return 0;
    const LayoutBlock& block = mLayout[index];
    // The header goes to disk before the map entry is set, so the map does not name an owner that
    // the block lacks.
    if (!WriteBlockHeader(block.position, {kBlockSignature, id, 0, static_cast<double>(block.length), 0}))
        return 0;
    SetMapEntry(block.mapIndex, id, 0);
    return id;
}

bool VFSCore::FileIsOpen(int32_t fileId) const
{
    return std::any_of(mOpenFiles.begin(), mOpenFiles.end(),
                       [fileId](const auto& file) { return file && file->mBlockHeader.owner == fileId; });
}

// Blocks are not removed from the stream; they are marked free and can be used again by
// AllocateBlock. File 1 and files with an open handle are refused.
bool VFSCore::DeleteFile(int32_t fileId)
{
    if (!mOpen || fileId <= kVolumeFileId || FileIsOpen(fileId))
        return false;
    uint32_t index = 0;
    if (!FindFirstBlock(fileId, index))
        return false;
    // The chain is walked before anything is written, and a failing write gives the blocks freed
    // so far back to the file: a file goes whole or stays whole.
    std::vector<uint32_t> chain;
    // Remembers visited blocks so that links running in a circle end the walk instead of repeating
    // it.
    std::vector<bool> walked(mLayout.size(), false);
    while (mLayout[index].owner == fileId && !walked[index]) {
        walked[index] = true;
        chain.push_back(index);
        const int64_t next = mLayout[index].next == 0 ? -1 : BlockIndexAt(mLayout[index].next);
        if (next < 0)
            break;
        index = static_cast<uint32_t>(next);
    }
    // Zero is the same in both byte orders, so no conversion is needed.
    const uint8_t freeOwner[4] = {0, 0, 0, 0};
    for (size_t freed = 0; freed < chain.size(); ++freed) {
        LayoutBlock& block = mLayout[chain[freed]];
        // Only the four owner bytes are overwritten; sequence and link stay in the header and in
        // the layout, which is what makes the restoring below possible.
        if (!WriteDisk(block.position + 4, freeOwner, sizeof freeOwner)) {
            uint8_t owner[4];
            PutOrdered32(owner, static_cast<uint32_t>(fileId), OrderOf(*diskFile).ints);
            // Decrements before use, so the block whose write failed is skipped: a failure at 2
            // restores blocks 1 and 0.
            while (freed-- > 0) {
                LayoutBlock& back = mLayout[chain[freed]];
                WriteDisk(back.position + 4, owner, sizeof owner);
                back.owner = fileId;
                // The map's sequence was set to 0 when the block was freed, so the old value comes
                // from the layout.
                SetMapEntry(back.mapIndex, fileId, back.sequence);
            }
            return false;
        }
        block.owner = 0;
        SetMapEntry(block.mapIndex, 0, 0);
    }
    return true;
}

// Gives an index into mOpenFiles with a cursor at the start of the file, or -1. Each opening has
// its own cursor, even for the same file.
int16_t VFSCore::OpenFile(int32_t fileId)
{
    if (!mOpen || mOpenFiles.size() >= static_cast<size_t>(kMaxOpenFiles))
        return -1;
    uint32_t index = 0;
    if (!FindFirstBlock(fileId, index))
        return -1;
    auto file = std::make_unique<OpenFileInfo>();
    // Set before EnterBlock, which compares the block's owner with it.
    file->mBlockHeader.owner = fileId;
    file->firstBlock = mLayout[index].position;
    if (!EnterBlock(*file, index, 0))
        return -1;
    // An emptied slot is reused before the list grows, starting from the last one.
    for (size_t slot = mOpenFiles.size(); slot-- > 0;) {
        if (!mOpenFiles[slot]) {
            mOpenFiles[slot] = std::move(file);
            return static_cast<int16_t>(slot);
        }
    }
    mOpenFiles.push_back(std::move(file));
    return static_cast<int16_t>(mOpenFiles.size() - 1);
}

void VFSCore::CloseFile(int16_t handle)
{
    // The slot is emptied and not erased, so the other handles keep their numbers.
    if (Record(handle))
        mOpenFiles[handle].reset();
}

// Turns any handle that is out of range, closed or used after the volume was closed into null, so
// callers test one thing.
OpenFileInfo* VFSCore::Record(int16_t handle)
{
    if (!mOpen || handle < 0 || static_cast<size_t>(handle) >= mOpenFiles.size())
        return nullptr;
    return mOpenFiles[handle].get();
}

// Moves the cursor to the start of a block's data. The file position is left alone, so callers
// that jump rather than walk on must set it themselves.
bool VFSCore::EnterBlock(OpenFileInfo& file, uint32_t blockIndex, uint32_t chainIndex)
{
    const LayoutBlock& block = mLayout[blockIndex];
    if (block.owner != file.mBlockHeader.owner) {
        // Owner 0 in the record disables the handle: later reads, writes and seeks test for it and
        // fail, so they cannot touch another file's block.
        file.mBlockHeader.owner = 0;
        return false;
    }
    // A chain longer than the volume has blocks runs in a loop.
    if (chainIndex >= mLayout.size())
        return false;
    file.mBlockHeader = {kBlockSignature, block.owner, block.sequence, static_cast<double>(block.length),
                         block.next};
    file.mBlockStart = block.position;
    file.mPosWithinBlock = kBlockHeaderSize;
    file.blockIndex = blockIndex;
    file.chainIndex = chainIndex;
    return true;
}

bool VFSCore::Rewind(OpenFileInfo& file)
{
    const int64_t first = BlockIndexAt(static_cast<double>(file.firstBlock));
    if (first < 0 || !EnterBlock(file, static_cast<uint32_t>(first), 0))
        return false;
    file.position = 0;
    return true;
}

// Takes the link from the layout and not from the record's own header copy, which can be out of
// date when another handle has extended the file.
bool VFSCore::StepToNext(OpenFileInfo& file)
{
    const double next = mLayout[file.blockIndex].next;
    const int64_t index = next == 0 ? -1 : BlockIndexAt(next);
    return index >= 0 && EnterBlock(file, static_cast<uint32_t>(index), file.chainIndex + 1);
}

// The cursor may stand anywhere from the end of the header up to and including the start of the
// trailer; the last of these means the block is used up. A violation is reported but not
// corrected.
void VFSCore::CheckCursor(const OpenFileInfo& file, int line)
{
    const int64_t length = mLayout[file.blockIndex].length;
    if (file.mPosWithinBlock < kBlockHeaderSize || file.mPosWithinBlock > length - 4)
        PluginRuntimeError(kSource, line, "mPosWithinBlock");
}

// Moves within the current block if it can, otherwise along the chain. A position up to the end of
// the file is accepted, and beyond that the call fails, since files grow by writing and not by
// seeking.
bool VFSCore::SetFilePosition(int16_t handle, double position)
{
    OpenFileInfo* file = Record(handle);
    if (!file || file->mBlockHeader.owner == 0)
        return false;
    const int64_t target = WholeBytes(position);
    if (target < 0)
        return false;
    if (target == file->position)
        return true;
    // Works out which file positions the current block covers. With 1024-byte blocks and a
    // position of 1500, the cursor is 508 bytes into the second block's data, so it covers 992 up
    // to 1984.
    int64_t blockDataStart = file->position - (file->mPosWithinBlock - kBlockHeaderSize);
    int64_t blockEnd = blockDataStart + mLayout[file->blockIndex].length - kBlockOverhead;
    // Links lead forward only, so a target before this block means starting again at the first.
    if (target < blockDataStart) {
        if (!Rewind(*file))
            return false;
        blockDataStart = 0;
        blockEnd = mLayout[file->blockIndex].length - kBlockOverhead;
    }
    while (target >= blockEnd) {
        if (mLayout[file->blockIndex].next == 0) {
            // Exactly the end of the last block is allowed: there the next write extends the file.
            if (target != blockEnd)
                return false;
            break;
        }
        if (!StepToNext(*file))
            return false;
        // Position is updated with each block entered, so a failure further along leaves the
        // cursor consistent.
        file->position = blockDataStart = blockEnd;
        blockEnd += mLayout[file->blockIndex].length - kBlockOverhead;
    }
    file->mPosWithinBlock = kBlockHeaderSize + (target - blockDataStart);
    file->position = target;
    CheckCursor(*file, __LINE__);
    return true;
}

// Measures how many disk bytes to read at once to cover wanted data bytes, following blocks of the
// file that lie directly behind one another. From the start of a 1024-byte block, 2000 data bytes
// reach into the third block and need 2064, counting the 32 bytes of trailer and header at each of
// two borders.
int64_t VFSCore::ReadSpan(const OpenFileInfo& file, int64_t wanted) const
{
    const int64_t start = file.mBlockStart + file.mPosWithinBlock;
    uint32_t index = file.blockIndex;
    int64_t within = file.mPosWithinBlock;
    for (;;) {
        const LayoutBlock& block = mLayout[index];
        const int64_t room = std::max<int64_t>(block.length - 4 - within, 0);
        const int64_t dataEnd = block.position + within + std::min(wanted, room);
        // Stops when the request is covered, the window is large enough, or the next block on disk
        // is not the next in the chain.
        if (wanted <= room || dataEnd - start >= kReadWindow || index + 1 >= mLayout.size() ||
            block.next != static_cast<double>(mLayout[index + 1].position) ||
            mLayout[index + 1].owner != block.owner)
            return dataEnd - start;
        wanted -= room;
        ++index;
        within = kBlockHeaderSize;
    }
}

// Count must lie within the current block, while wanted is all that the caller still needs and
// serves to decide how far to read ahead.
bool VFSCore::ReadData(const OpenFileInfo& file, int64_t wanted, uint8_t* out, uint32_t count, uint32_t& actual)
{
    const int64_t at = file.mBlockStart + file.mPosWithinBlock;
    auto windowHolds = [&] {
        return mWindowStart >= 0 && at >= mWindowStart &&
               at + count <= mWindowStart + static_cast<int64_t>(mWindow.size());
    };
    if (!windowHolds()) {
        // Marked empty before the buffer is overwritten, so a failed read leaves nothing that
        // looks usable.
        mWindowStart = -1;
        const int64_t span = ReadSpan(file, wanted);
        // A longer span means that more data follows in adjacent blocks; for a single block,
        // buffering would just add a copy.
        if (span > count) {
            mWindow.resize(static_cast<size_t>(span));
            uint32_t got = 0;
            if (diskFile->Seek(at) && diskFile->Read(mWindow.data(), static_cast<uint32_t>(span), got)) {
                // Trimmed to what arrived, so the second check below does not accept bytes that
                // were never read.
                mWindow.resize(std::min<size_t>(got, mWindow.size()));
                mWindowStart = at;
            }
        }
    }
    if (windowHolds()) {
        std::memcpy(out, mWindow.data() + (at - mWindowStart), count);
        actual = count;
        return true;
    }
    // What the window cannot give (a single block's bytes, or a read that came up short) is read
    // as it stands on the disk.
    return diskFile->Seek(at) && diskFile->Read(out, count, actual);
}

// On entry ioBytes holds the number wanted, on return the number read, which also counts what was
// read before a failure. Running out of file is a failure too.
bool VFSCore::ReadBytes(int16_t handle, int32_t* ioBytes, void* outBuffer)
{
    if (!ioBytes || !outBuffer) {
        PluginRuntimeError(kSource, __LINE__, ioBytes ? "outBuffer" : "ioBytes");
        return false;
    }
    OpenFileInfo* file = Record(handle);
    if (!file || file->mBlockHeader.owner == 0)
        return false;
    if (*ioBytes <= 0)
        return true;
    int64_t wanted = *ioBytes;
    *ioBytes = 0;
    auto* out = static_cast<uint8_t*>(outBuffer);
    for (;;) {
        // The last four bytes of a block are its trailer and do not belong to the data. A used-up
        // block gives 0, and the loop goes straight on to the next one.
        const int64_t room = mLayout[file->blockIndex].length - 4 - file->mPosWithinBlock;
        const int64_t n = std::min(wanted, room);
        if (n > 0) {
            uint32_t actual = 0;
            const bool read = ReadData(*file, wanted, out, static_cast<uint32_t>(n), actual);
            actual = std::min<uint32_t>(actual, static_cast<uint32_t>(n));
            out += actual;
            *ioBytes += static_cast<int32_t>(actual);
            file->mPosWithinBlock += actual;
            file->position += actual;
            wanted -= actual;
            if (!read || actual < n)
                return false;
        }
        // Tested before stepping on, so a read that ends exactly with the last block succeeds.
        if (wanted == 0)
            return true;
        if (!StepToNext(*file))
            return false;
    }
}

// Overwrites from the cursor and extends the chain when its last block is full. On failure the
// part already written stays, and the cursor stands behind it.
bool VFSCore::WriteBytes(int16_t handle, const void* bytes, int32_t count)
{
    OpenFileInfo* file = Record(handle);
    if (!file || file->mBlockHeader.owner == 0 || count < 0)
        return false;
    if (count == 0)
        return true;
    if (!bytes) {
        PluginRuntimeError(kSource, __LINE__, "bytes");
        return false;
    }
    int64_t remaining = count;
    auto* in = static_cast<const uint8_t*>(bytes);
    for (;;) {
        const int64_t room = mLayout[file->blockIndex].length - 4 - file->mPosWithinBlock;
        const int64_t n = std::min(remaining, room);
        if (n > 0) {
            if (!WriteDisk(file->mBlockStart + file->mPosWithinBlock, in, static_cast<uint32_t>(n)))
                return false;
            in += n;
            remaining -= n;
            file->mPosWithinBlock += n;
            file->position += n;
        }
        if (remaining == 0)
            return true;
        // The layout is asked because another handle may have extended this file since the record
        // was filled.
        if (mLayout[file->blockIndex].next == 0) {
            const int32_t sequence = file->mBlockHeader.sequence;
            uint32_t grown = 0;
            if (sequence == INT32_MAX || !AllocateBlock(grown))
                return false;
            // Taken after AllocateBlock, which may have moved the vector.
            const LayoutBlock& block = mLayout[grown];
            const int32_t owner = file->mBlockHeader.owner;
            // The new block gets its header before the old one links to it, so a link is never
            // written to a block that is not ready.
            if (!WriteBlockHeader(block.position, {kBlockSignature, owner, sequence + 1,
                                                   static_cast<double>(block.length), 0}))
                return false;
            SetMapEntry(block.mapIndex, owner, sequence + 1);
            // A copy of the current header with just the link changed; writing it also updates the
            // layout, where StepToNext finds the new block.
            BlockHeader current = file->mBlockHeader;
            current.next = block.position;
            if (!WriteBlockHeader(file->mBlockStart, current)) {
                // Unlinked, the block must not name the file as its owner either.
                const LayoutBlock& unlinked = mLayout[grown];
                WriteBlockHeader(unlinked.position,
                                 {kBlockSignature, 0, 0, static_cast<double>(unlinked.length), 0});
                SetMapEntry(unlinked.mapIndex, 0, 0);
                // Set here as well, because WriteBlockHeader leaves the layout unchanged when its
                // write fails.
                mLayout[grown].owner = 0;
                return false;
            }
        }
        if (!StepToNext(*file))
            return false;
    }
}

// Values inside files follow the volume's version and not the stream's byte order: big-endian
// above version 2, little-endian before. On failure value is unchanged, though the cursor may have
// moved.
bool VFSCore::ReadFileInt32(int16_t handle, int32_t& value)
{
    uint8_t bytes[4];
    int32_t count = 4;
    if (!ReadBytes(handle, &count, bytes) || count != 4)
        return false;
    value = static_cast<int32_t>(mVersion > 2 ? BigEndian32(bytes) : LittleEndian32(bytes));
    return true;
}

bool VFSCore::ReadFileDouble(int16_t handle, double& value)
{
    uint8_t bytes[8];
    int32_t count = 8;
    if (!ReadBytes(handle, &count, bytes) || count != 8)
        return false;
    // The bits are put in order as an integer first and reinterpreted afterwards, so no double
    // with swapped bytes ever exists.
    value = std::bit_cast<double>(Ordered64(bytes, mVersion > 2));
    return true;
}

// Must choose the byte order by the same version test as ReadFileInt32, or values would not read
// back as written.
bool VFSCore::WriteFileInt32(int16_t handle, int32_t value)
{
    uint8_t bytes[4];
    PutOrdered32(bytes, static_cast<uint32_t>(value), mVersion > 2);
    return WriteBytes(handle, bytes, 4);
}

bool VFSCore::WriteFileDouble(int16_t handle, double value)
{
    uint8_t bytes[8];
    PutOrdered64(bytes, std::bit_cast<uint64_t>(value), mVersion > 2);
    return WriteBytes(handle, bytes, 8);
}

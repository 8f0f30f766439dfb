/*
 * Exercises virtual volumes held in memory, from raw file bytes up to folder items. Volumes come
 * from stored fixtures or from NewInMemory, and a VHFS exposes its block store through Core(), its
 * tree through catalog records and its items through FolderItemImpVirtual. The early tests check
 * opening, rebuilding and block handling in the store, the next group checks the catalog, and the
 * last group checks items that resolve names against it. Tests that look at the written bytes
 * destroy the volume first and only then read the Bytes it was given. Refused operations are
 * checked by return value and, where an assertion is raised, by the exact list an
 * AssertionRecorder collected.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <bit>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "AssertionRecorder.h"
#include "FolderItemImp/FolderItemImpVirtual.h"
#include "VirtualVolumes/VolumeForkStream.h"
#include "VolumeFixtures.h"

using ::testing::ElementsAre;

namespace {

// Assembles four bytes with the most significant first, so 00 00 04 08 gives 0x408, or 1032.
// Nothing checks the range: at + 3 must lie inside bytes.
uint32_t BigEndianAt(const Bytes& bytes, size_t at)
{
    // The casts come before the shifts because a uint8_t would otherwise be promoted to int, and a
    // top byte of 0x80 or more would be shifted into the sign bit.
    return (uint32_t(bytes[at]) << 24) | (uint32_t(bytes[at + 1]) << 16) | (uint32_t(bytes[at + 2]) << 8) |
           bytes[at + 3];
}

// Gathers eight bytes into an integer and then reinterprets its bits, so the result does not
// depend on the host's byte order. For example, 40 04 followed by six zero bytes gives 2.5.
double BigEndianDoubleAt(const Bytes& bytes, size_t at)
{
    uint64_t bits = 0;
    for (int i = 0; i < 8; ++i)
        bits = (bits << 8) | bytes[at + i];
    return std::bit_cast<double>(bits);
}

// Overwrites four bytes in place and never grows the vector. The shifts run 24, 16, 8, 0, so
// 0x7FFFFFF0 is stored as 7F FF FF F0.
void PutBigEndian(Bytes& bytes, size_t at, uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        bytes[at + i] = static_cast<uint8_t>(value >> (24 - 8 * i));
}

// The item is handed a plain pointer to the volume, so the volume must outlive it.
std::unique_ptr<FolderItemImpVirtual> RootItem(VHFS& volume)
{
    return std::make_unique<FolderItemImpVirtual>(&volume, volume.RootRecord());
}

std::vector<std::string> ChildNames(VHFS& volume, const CatalogRecord& folder)
{
    std::vector<CatalogRecord> children;
    // The non-fatal check is needed because gtest's ASSERT macros only work in functions returning
    // void. After a failure the caller gets the names of whatever children were listed.
    EXPECT_TRUE(volume.ListFolder(folder, children));
    std::vector<std::string> names;
    for (const CatalogRecord& child : children)
        names.push_back(Text(child.name));
    return names;
}

// ---- Reading volumes written by the independent writer ----

struct FixtureCase {
    const char* file;
    int32_t version;
    // True when opening cannot use the stored map and has to derive it again from the blocks. Of
    // the fixtures below, this holds only for v1.qzx.
    bool rebuilt;
};

class WrittenVolume : public testing::TestWithParam<FixtureCase> {};

TEST_P(WrittenVolume, ReadsTheTreeAndBytesAsWritten)
{
    const FixtureCase& c = GetParam();
    // Read-only, as packages are opened: a map that must be rebuilt is simply not written back.
    auto volume = OpenInMemory(FixtureBytes(c.file), nullptr, false);
    // This has to be fatal, since everything after it reads from a volume that must be open.
    ASSERT_TRUE(volume->IsOpen());
    EXPECT_EQ(volume->Core().Version(), c.version);
    EXPECT_EQ(volume->Core().MapWasRebuilt(), c.rebuilt);
    auto root = RootItem(*volume);
    EXPECT_EQ(Text(root->Name()), "Tree");
    // The manifest is the same for all the fixtures, so every format version has to yield an
    // identical tree with identical contents.
    EXPECT_EQ(WalkTree(*root), Manifest("tree.txt"));
}

// first36.qzx is the accepting side of a boundary: a first block of 36 bytes still opens, while
// first35.qzx is refused in the opening cases below.
INSTANTIATE_TEST_SUITE_P(Versions, WrittenVolume,
                         testing::Values(FixtureCase{"v3.qzx", 3, false}, FixtureCase{"v2.qzx", 2, false},
                                         FixtureCase{"v1.qzx", 1, true},
                                         FixtureCase{"first36.qzx", 3, false}),
                         [](const auto& info) {
                             // Test names given to gtest may hold only letters, digits and
                             // underscores, so the extension is cut off: "v3.qzx" becomes "v3".
                             const std::string file = info.param.file;
                             return file.substr(0, file.find('.'));
                         });

// Offsets in v3.qzx: file 1's block at 8, its data (next id, map length) at 36 and 40, the map at 44.
struct OpeningCase {
    const char* label;
    // Receives the whole file by reference, so it can patch a few bytes or replace the contents
    // altogether, as the 35-byte case does.
    std::function<void(Bytes&)> edit;
    bool opens;
    // Looked at only when opens is true, because the loop moves on as soon as a volume is refused.
    bool rebuilt;
};

TEST(VolumeOpening, RefusedOrRebuiltAsTheHeadersSay)
{
    // Damage to the header or the first block refuses the volume, while damage to the map only
    // causes a rebuild. Single-byte edits hit the low byte of a big-endian field: b[7] ends the
    // version at 4, and b[15] ends the owner at 12, which is 4 bytes into the block at 8. The map
    // has a signature at 44, a count at 48 and 12-byte entries from 52, so 44 + 8 + 12 = 64 is the
    // second entry's position and 68 its owner.
    const OpeningCase cases[] = {
        {"unchanged", [](Bytes&) {}, true, false},
        {"signature in the other byte order", [](Bytes& b) { std::memcpy(b.data(), "vSFV", 4); }, false,
         false},
        {"version 4", [](Bytes& b) { b[7] = 4; }, false, false},
        {"first block owned by file 2", [](Bytes& b) { b[15] = 2; }, false, false},
        {"first block shorter than 36 bytes", [](Bytes& b) { b = FixtureBytes("first35.qzx"); }, false,
         false},
        {"stored map length 0", [](Bytes& b) { PutBigEndian(b, 40, 0); }, true, true},
        {"map without its signature", [](Bytes& b) { b[44] = 'X'; }, true, true},
        {"map length beyond the file", [](Bytes& b) { PutBigEndian(b, 40, 0x7FFFFFF0); }, true, true},
        {"map entry naming another owner", [](Bytes& b) { PutBigEndian(b, 44 + 8 + 12 + 4, 9); }, true, true},
        {"map entry off a block boundary", [](Bytes& b) { PutBigEndian(b, 44 + 8 + 12, 0x409); }, true, true},
        {"map listing fewer blocks", [](Bytes& b) { PutBigEndian(b, 48, BigEndianAt(b, 48) - 1); }, true,
         true},
    };
    for (const OpeningCase& c : cases) {
        SCOPED_TRACE(c.label);
        // The fixture is loaded afresh for each case so that edits do not pile up.
        Bytes bytes = FixtureBytes("v3.qzx");
        c.edit(bytes);
        auto volume = OpenInMemory(bytes, nullptr, false);
        ASSERT_EQ(volume->IsOpen(), c.opens);
        if (!c.opens) {
            // A record with type 0 stands for no entry. Refused creations in the folder tests are
            // recognised the same way.
            EXPECT_EQ(volume->RootRecord().type, 0u);
            continue;
        }
        EXPECT_EQ(volume->Core().MapWasRebuilt(), c.rebuilt);
        // However the map was obtained, the tree must come out the same, which shows that a
        // rebuild loses nothing.
        EXPECT_EQ(WalkTree(*RootItem(*volume)), Manifest("tree.txt"));
    }
}

TEST(VolumeOpening, RebuiltMapIsSavedWhenTheStreamTakesWrites)
{
    Bytes bytes = FixtureBytes("v1.qzx");
    Bytes kept;
    // Opening and closing at once is the whole action: the v1 map is rebuilt on opening and must
    // have reached kept by the time the volume is destroyed.
    OpenInMemory(bytes, &kept).reset();
    auto reopened = OpenInMemory(kept, nullptr, false);
    ASSERT_TRUE(reopened->IsOpen());
    // The map in kept is now usable as stored, so this second opening does not have to rebuild it.
    EXPECT_FALSE(reopened->Core().MapWasRebuilt());
    EXPECT_EQ(WalkTree(*RootItem(*reopened)), Manifest("tree.txt"));
}

TEST(VolumeOpening, MissingStreamIsReported)
{
    AssertionRecorder recorder;
    VFSCore core(nullptr);
    EXPECT_FALSE(core.IsOpen());
    EXPECT_EQ(core.OpenFile(1), -1);
    EXPECT_EQ(core.NewFile(), 0);
    // ElementsAre demands exactly one report for the construction and the three calls together, so
    // the calls must fail quietly with their own values: false, -1 and 0.
    EXPECT_THAT(recorder.reports(), ElementsAre("Universal\\VirtualVolumes\\VFSCore: diskFile"));
}

// ---- The block store ----

class BlockStore : public testing::Test {
protected:
    void SetUp() override
    {
        mVolume = NewInMemory(&mKept);
        // A fatal failure in SetUp makes gtest skip the test body, so the tests can use mVolume
        // without checking it again.
        ASSERT_TRUE(mVolume && mVolume->IsOpen());
    }
    VFSCore& Core() { return mVolume->Core(); }
    // A new file of one 1024-byte block (992 data bytes), open.
    int16_t NewOpenFile(int32_t* id = nullptr)
    {
        const int32_t file = Core().NewFile();
        // Ids 1 and 2 must already be taken in a new volume; file 1 holds the next id and the
        // block map. The check is non-fatal because this function returns a value.
        EXPECT_GT(file, 2);
        if (id)
            *id = file;
        return Core().OpenFile(file);
    }
    // Finds a block by its owning file and its place in that file's chain, counted from 0. It
    // returns a reference, so copy out any field that is needed after the volume changes or
    // closes.
    const LayoutBlock& BlockOf(int32_t owner, int32_t sequence)
    {
        for (const LayoutBlock& block : Core().Layout())
            if (block.owner == owner && block.sequence == sequence)
                return block;
        // Gives callers something valid to refer to when no block matches. The failure is already
        // recorded, and the test can carry on comparing.
        static const LayoutBlock kNone{};
        ADD_FAILURE() << "no block " << sequence << " of file " << owner;
        return kNone;
    }

    // Declared before mVolume because members are destroyed in reverse order: the volume holds a
    // pointer to these bytes and has to go first.
    Bytes mKept;
    std::unique_ptr<VHFS> mVolume;
};

TEST_F(BlockStore, PositionsUpToTheEndOfTheLastBlockAndReadsWhatIsThere)
{
    const int16_t file = NewOpenFile();
    ASSERT_GE(file, 0);
    // The end itself is a legal position, so the range is 0 to 992 inclusive. Anything past it,
    // below zero or with a fractional part is refused.
    EXPECT_TRUE(Core().SetFilePosition(file, 992));
    EXPECT_FALSE(Core().SetFilePosition(file, 993));
    EXPECT_FALSE(Core().SetFilePosition(file, -1));
    EXPECT_FALSE(Core().SetFilePosition(file, 1.5));
    ASSERT_TRUE(Core().SetFilePosition(file, 950));
    char buffer[100];
    int32_t count = 100;
    // The count goes in as the bytes wanted and comes back as the bytes read. From 950 only 992 -
    // 950 = 42 remain, so the call reports false yet still delivers those 42.
    EXPECT_FALSE(Core().ReadBytes(file, &count, buffer));
    EXPECT_EQ(count, 42);
    count = 0;
    // Asking for nothing succeeds even though the previous read ran into the end of the file.
    EXPECT_TRUE(Core().ReadBytes(file, &count, buffer));
}

TEST_F(BlockStore, WritingPastTheEndAppendsAndLinksABlock)
{
    int32_t id = 0;
    const int16_t file = NewOpenFile(&id);
    // Ten bytes more than one block holds, so the write must be split and a second block appended
    // for the remainder.
    const std::string data = Pattern(992 + 10, 3);
    // Taken before the write, because the appended block is expected to start exactly where the
    // stream used to end.
    const int64_t end = Core().StreamLength();
    ASSERT_TRUE(Core().WriteBytes(file, data.data(), static_cast<int32_t>(data.size())));
    const LayoutBlock& first = BlockOf(id, 0);
    const LayoutBlock& second = BlockOf(id, 1);
    EXPECT_EQ(second.position, end);
    // The new block has the full 1024 bytes although only 10 bytes of data go into it.
    EXPECT_EQ(second.length, 1024u);
    EXPECT_EQ(first.next, second.position);
    // Read back across the link, from a fresh position and from the start.
    std::string back(data.size(), '\0');
    int32_t count = static_cast<int32_t>(back.size());
    ASSERT_TRUE(Core().SetFilePosition(file, 0));
    ASSERT_TRUE(Core().ReadBytes(file, &count, back.data()));
    EXPECT_EQ(back, data);
    // Copied out now because first refers to layout data that does not survive mVolume.reset()
    // below.
    const uint32_t firstPosition = first.position;
    Core().CloseFile(file);
    mVolume.reset();
    // In the file: the old block's next field names the new block; the new block is signed.
    EXPECT_EQ(BigEndianDoubleAt(mKept, firstPosition + 20), static_cast<double>(end));
    EXPECT_EQ(BigEndianAt(mKept, end), 0x426C6B53u);
    // Each block is signed at both ends. With 28 bytes of header and 992 of data, the closing
    // signature sits at 28 + 992 = 1020.
    EXPECT_EQ(BigEndianAt(mKept, end + 1020), 0x426C6B45u);
}

// Reads across blocks are read ahead in one piece: a chain that runs through neighbouring blocks
// and then jumps over another file's block reads back whole, and bytes written after a read are
// what the next read gives.
TEST_F(BlockStore, ReadsAcrossBlocksFollowTheChainAndTheLatestWrites)
{
    int32_t id = 0, otherId = 0;
    const int16_t file = NewOpenFile(&id);
    // Exactly three full blocks, so the file's next write has to append a fourth.
    std::string data = Pattern(992 * 3, 4);
    ASSERT_TRUE(Core().WriteBytes(file, data.data(), static_cast<int32_t>(data.size())));
    const int16_t other = NewOpenFile(&otherId);
    const std::string otherData = Pattern(992 + 500, 5);
    // Only the first 992 bytes are written for now. Alternating the writes lays the blocks out as
    // three of file, one of other, the fourth of file, then the second of other, so both chains
    // have to jump.
    ASSERT_TRUE(Core().WriteBytes(other, otherData.data(), 992));
    const std::string tail = Pattern(500, 6);
    ASSERT_TRUE(Core().WriteBytes(file, tail.data(), 500));
    ASSERT_TRUE(Core().WriteBytes(other, otherData.data() + 992, 500));
    data += tail;
    EXPECT_EQ(BlockOf(id, 2).position + 1024, BlockOf(otherId, 0).position);
    EXPECT_EQ(BlockOf(otherId, 0).position + 1024, BlockOf(id, 3).position);

    auto readAll = [&](int16_t handle, size_t size) {
        std::string back(size, '\0');
        int32_t count = static_cast<int32_t>(size);
        EXPECT_TRUE(Core().SetFilePosition(handle, 0) && Core().ReadBytes(handle, &count, back.data()));
        return back.substr(0, count);
    };
    EXPECT_EQ(readAll(file, data.size()), data);
    EXPECT_EQ(readAll(other, otherData.size()), otherData);
    // Past the end of the last block the read stops, with what there was.
    std::string past(992 * 4 + 10, '\0');
    // The file has 992 * 3 + 500 = 3476 written bytes but four whole blocks, and reads at this
    // level stop at the block end, 3968. The bytes beyond 3476 are therefore counted but not
    // compared.
    int32_t count = static_cast<int32_t>(past.size());
    ASSERT_TRUE(Core().SetFilePosition(file, 0));
    EXPECT_FALSE(Core().ReadBytes(file, &count, past.data()));
    EXPECT_EQ(count, 992 * 4);
    EXPECT_EQ(past.substr(0, data.size()), data);

    // The second block, changed through another handle after a read of the first three.
    EXPECT_EQ(readAll(file, 992 * 3), data.substr(0, 992 * 3));
    const int16_t writer = Core().OpenFile(id);
    // Position 1000 is 8 bytes into the second block, since the first one covers 0 to 991.
    ASSERT_TRUE(Core().SetFilePosition(writer, 1000));
    ASSERT_TRUE(Core().WriteBytes(writer, "changed", 7));
    Core().CloseFile(writer);
    data.replace(1000, 7, "changed");
    EXPECT_EQ(readAll(file, 992 * 3), data.substr(0, 992 * 3));
    EXPECT_EQ(readAll(file, data.size()), data);
}

TEST_F(BlockStore, DeletedBlocksAreFreeAndReused)
{
    int32_t id = 0;
    const int16_t file = NewOpenFile(&id);
    // Three blocks hold 2976 bytes, so 3000 needs a fourth. That is the 4 expected in the free
    // count below.
    const std::string data = Pattern(3000, 1);
    ASSERT_TRUE(Core().WriteBytes(file, data.data(), 3000));
    const uint32_t firstPosition = BlockOf(id, 0).position;
    EXPECT_FALSE(Core().DeleteFile(id));  // open
    Core().CloseFile(file);
    // Read after the refused deletion, so the difference below belongs to the successful one
    // alone.
    const uint32_t freeBefore = Core().Map().freeCount;
    ASSERT_TRUE(Core().DeleteFile(id));
    EXPECT_EQ(Core().Map().freeCount, freeBefore + 4);
    for (const BlockMapEntry& entry : Core().Map().entries)
        EXPECT_NE(entry.owner, id);
    const int64_t length = Core().StreamLength();
    const int32_t next = Core().NewFile();
    // The new file takes over the deleted file's first block, and the unchanged stream length
    // confirms that nothing was appended.
    EXPECT_EQ(BlockOf(next, 0).position, firstPosition);
    EXPECT_EQ(Core().StreamLength(), length);
    EXPECT_FALSE(Core().DeleteFile(1));
    EXPECT_FALSE(Core().DeleteFile(id));  // already gone
}

TEST_F(BlockStore, HandlesAreIndependentAndChecked)
{
    int32_t id = 0;
    const int16_t first = NewOpenFile(&id);
    const int16_t second = Core().OpenFile(id);
    ASSERT_NE(first, second);
    ASSERT_TRUE(Core().WriteBytes(first, "abcdef", 6));
    // Each handle has its own position: first stands after its 6 bytes while second reads "cde"
    // from 2. The zeroed fourth byte of buffer ends the string.
    ASSERT_TRUE(Core().SetFilePosition(second, 2));
    char buffer[4] = {};
    int32_t count = 3;
    ASSERT_TRUE(Core().ReadBytes(second, &count, buffer));
    EXPECT_STREQ(buffer, "cde");
    Core().CloseFile(second);
    // Covers a negative handle, one that was valid until it was closed, and one beyond the slots
    // in use.
    for (int16_t bad : {int16_t(-1), second, int16_t(500)}) {
        count = 1;
        EXPECT_FALSE(Core().SetFilePosition(bad, 0));
        EXPECT_FALSE(Core().ReadBytes(bad, &count, buffer));
        EXPECT_FALSE(Core().WriteBytes(bad, "x", 1));
    }
    EXPECT_EQ(Core().OpenFile(0), -1);
    EXPECT_EQ(Core().OpenFile(999), -1);
    // Created only now, so the list checked below is about the two null-pointer calls and not the
    // bad handles above.
    AssertionRecorder recorder;
    EXPECT_FALSE(Core().ReadBytes(first, nullptr, buffer));
    EXPECT_FALSE(Core().ReadBytes(first, &count, nullptr));
    EXPECT_THAT(recorder.reports(), ElementsAre("Universal\\VirtualVolumes\\VFSCore: ioBytes",
                                                "Universal\\VirtualVolumes\\VFSCore: outBuffer"));
}

TEST_F(BlockStore, ClosedVolumeReopensWithItsMapAndBigEndianValues)
{
    int32_t id = 0;
    const int16_t file = NewOpenFile(&id);
    ASSERT_TRUE(Core().WriteFileInt32(file, 0x01020304));
    ASSERT_TRUE(Core().WriteFileDouble(file, 2.5));
    const uint32_t position = BlockOf(id, 0).position;
    Core().CloseFile(file);
    mVolume.reset();
    // Data starts 28 bytes into the block, so the 4-byte integer is at 28 and the double follows
    // directly at 32, without padding.
    EXPECT_EQ(BigEndianAt(mKept, position + 28), 0x01020304u);
    EXPECT_EQ(BigEndianDoubleAt(mKept, position + 32), 2.5);

    auto reopened = OpenInMemory(mKept);
    ASSERT_TRUE(reopened->IsOpen());
    EXPECT_FALSE(reopened->Core().MapWasRebuilt());
    const int16_t again = reopened->Core().OpenFile(id);
    int32_t value = 0;
    double number = 0;
    EXPECT_TRUE(reopened->Core().ReadFileInt32(again, value));
    EXPECT_TRUE(reopened->Core().ReadFileDouble(again, number));
    EXPECT_EQ(value, 0x01020304);
    EXPECT_EQ(number, 2.5);
    // The next id is stored with the volume, so numbering continues after reopening instead of
    // handing out an id already in use.
    EXPECT_EQ(reopened->Core().NewFile(), id + 1);
}

TEST_F(BlockStore, OpenFileSlotsAreLimited)
{
    int32_t id = 0;
    NewOpenFile(&id);
    int16_t last = 0;
    // Starts at 1 because NewOpenFile has already taken one slot, which makes kMaxOpenFiles opens
    // in all, each of the same file.
    for (int i = 1; i < kMaxOpenFiles; ++i)
        last = Core().OpenFile(id);
    EXPECT_EQ(last, kMaxOpenFiles - 1);
    EXPECT_EQ(Core().OpenFile(id), -1);
    Core().CloseFile(7);
    EXPECT_EQ(Core().OpenFile(id), -1);  // the list is full even with an empty slot
}

// ---- The folder tree ----

class FolderTree : public testing::Test {
protected:
    void SetUp() override
    {
        mVolume = NewInMemory(&mKept);
        ASSERT_TRUE(mVolume);
        mRoot = mVolume->RootRecord();
    }
    // Creates a file in the given folder, or in the root when none is given. A refused creation
    // comes back as a record of type 0.
    CatalogRecord File(const char* name, const CatalogRecord* folder = nullptr)
    {
        return mVolume->CreateFileEntry(folder ? *folder : mRoot, Utf8(name), kUnknownFourCharCode);
    }

    Bytes mKept;
    std::unique_ptr<VHFS> mVolume;
    CatalogRecord mRoot;
};

TEST_F(FolderTree, NewEntriesReadBack)
{
    EXPECT_EQ(mRoot.nodeId, kRootNodeId);
    EXPECT_EQ(mRoot.type, kFolderType);
    EXPECT_EQ(Text(mRoot.name), "Root");
    const CatalogRecord folder = mVolume->CreateFolderEntry(mRoot, Utf8("Folder"));
    const CatalogRecord file = File("file");
    NodeInfo info;
    ASSERT_TRUE(mVolume->GetNodeInfo(folder, info));
    EXPECT_EQ(info.record.type, kFolderType);
    // An empty folder still has data: the 4-byte count of its children. A new file has none, hence
    // the 0 below.
    EXPECT_EQ(info.dataLength, 4);
    EXPECT_TRUE(ChildNames(*mVolume, folder).empty());
    ASSERT_TRUE(mVolume->GetNodeInfo(file, info));
    EXPECT_EQ(info.record.type, kUnknownFourCharCode);
    EXPECT_EQ(info.dataLength, 0);
    EXPECT_EQ(info.creationDate, FixedClock());
    EXPECT_THAT(ChildNames(*mVolume, mRoot), ElementsAre("Folder", "file"));
    EXPECT_EQ(mVolume->GetParentRecord(file).nodeId, kRootNodeId);
}

TEST_F(FolderTree, RefusedEntries)
{
    const CatalogRecord file = File("file");
    // The entries are created while this array is initialised, so the single listing after the
    // loop covers every refused attempt.
    const struct {
        const char* label;
        CatalogRecord made;
    } cases[] = {
        {"empty name", mVolume->CreateFileEntry(mRoot, EncodedString(), kUnknownFourCharCode)},
        {"folder type", mVolume->CreateFileEntry(mRoot, Utf8("x"), kFolderType)},
        {"type 0", mVolume->CreateFileEntry(mRoot, Utf8("x"), 0)},
        {"inside a file", mVolume->CreateFileEntry(file, Utf8("x"), kUnknownFourCharCode)},
        {"folder inside a file", mVolume->CreateFolderEntry(file, Utf8("x"))},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(c.made.type, 0u);
    }
    EXPECT_THAT(ChildNames(*mVolume, mRoot), ElementsAre("file"));
    EXPECT_EQ(mVolume->OpenFork(mRoot), nullptr);
    CatalogRecord folder = mRoot;
    // An entry cannot change between folder and file through its type, in either direction. A file
    // may take another file type, and the record passed in is updated to match.
    EXPECT_FALSE(mVolume->SetEntryType(folder, 0x54455854));
    CatalogRecord renamed = file;
    EXPECT_FALSE(mVolume->SetEntryType(renamed, kFolderType));
    EXPECT_TRUE(mVolume->SetEntryType(renamed, 0x54455854));
    EXPECT_EQ(renamed.type, 0x54455854u);
}

// Listings are kept between reads: each change, through the tree or straight to a node's bytes,
// must show in the next listing of a folder listed just before it.
TEST_F(FolderTree, EveryChangeShowsInTheNextListing)
{
    const CatalogRecord folder = mVolume->CreateFolderEntry(mRoot, Utf8("Folder"));
    CatalogRecord a = File("a", &folder);
    const CatalogRecord b = File("b", &folder);
    auto listing = [&] {
        std::vector<CatalogRecord> children;
        EXPECT_TRUE(mVolume->ListFolder(folder, children));
        std::vector<std::string> entries;
        // A star marks a type other than the default one, so a change of type is visible in the
        // listing as well as a change of name.
        for (const CatalogRecord& child : children)
            entries.push_back(Text(child.name) + (child.type == kUnknownFourCharCode ? "" : "*"));
        return entries;
    };
    // The cases build on one another and must stay in this order. The changes are stored as
    // functions so that each runs only after the listing taken just before it.
    const struct {
        const char* label;
        std::function<bool()> change;
        std::vector<std::string> listed;
    } cases[] = {
        {"renamed", [&] { return mVolume->RenameEntry(a, Utf8("a2")); }, {"a2", "b"}},
        {"retyped", [&] { return mVolume->SetEntryType(a, 0x54455854); }, {"a2*", "b"}},
        {"added", [&] { return File("c", &folder).type != 0; }, {"a2*", "b", "c"}},
        {"moved out", [&] { return mVolume->MoveEntry(b, mRoot); }, {"a2*", "c"}},
        {"name bytes written",
         [&] {
             // Goes past the catalog and writes to the node's file directly. The name's bytes
             // start at 32, so one "z" turns "a2" into "z2".
             const int16_t node = mVolume->Core().OpenFile(a.nodeId);
             const bool written =
                 mVolume->Core().SetFilePosition(node, 32) && mVolume->Core().WriteBytes(node, "z", 1);
             mVolume->Core().CloseFile(node);
             return written;
         },
         {"z2*", "c"}},
        {"deleted", [&] { return mVolume->DeleteEntry(a); }, {"c"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        // The result is dropped on purpose: this call only makes sure a kept listing exists that
        // the change has to invalidate.
        listing();
        ASSERT_TRUE(c.change());
        EXPECT_EQ(listing(), c.listed);
    }
}

TEST_F(FolderTree, LongNamesKeepTheirFirst223Bytes)
{
    // Creating with 300 bytes and renaming to 250 both exceed the limit, so each path has to cut
    // the name itself, and the record shows the shortened name.
    const std::string name(300, 'n');
    CatalogRecord file = File(name.c_str());
    EXPECT_EQ(Text(file.name), name.substr(0, 223));
    EXPECT_TRUE(mVolume->RenameEntry(file, Utf8(std::string(250, 'r'))));
    EXPECT_EQ(Text(file.name), std::string(223, 'r'));
    EXPECT_THAT(ChildNames(*mVolume, mRoot), ElementsAre(std::string(223, 'r')));
}

TEST_F(FolderTree, RemovalMovesTheLastIdIntoTheGap)
{
    // Removing "a" from a, b, c puts c in its place and gives c, b. Removing the last entry leaves
    // no gap to fill, so the order stays a, b.
    const struct {
        const char* removed;
        std::vector<std::string> left;
    } cases[] = {{"b", {"a", "c"}}, {"a", {"c", "b"}}, {"c", {"a", "b"}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.removed);
        // Every case gets its own folder, so the order left by one removal does not affect the
        // next.
        const CatalogRecord folder = mVolume->CreateFolderEntry(mRoot, Utf8(std::string("in ") + c.removed));
        CatalogRecord removed;
        for (const char* name : {"a", "b", "c"}) {
            CatalogRecord child = File(name, &folder);
            if (std::string(name) == c.removed)
                removed = child;
        }
        EXPECT_TRUE(mVolume->RemoveChild(removed, folder));
        EXPECT_EQ(ChildNames(*mVolume, folder), c.left);
        // Not a child any more: removing it again must not cost the folder its last entry.
        EXPECT_FALSE(mVolume->RemoveChild(removed, folder));
        EXPECT_EQ(ChildNames(*mVolume, folder), c.left);
    }
}

TEST_F(FolderTree, DeletionIsRefusedForRootNonEmptyFoldersAndOpenFiles)
{
    const CatalogRecord folder = mVolume->CreateFolderEntry(mRoot, Utf8("Folder"));
    const CatalogRecord inner = File("inner", &folder);
    const CatalogRecord file = File("file");
    EXPECT_FALSE(mVolume->DeleteEntry(mRoot));
    EXPECT_FALSE(mVolume->DeleteEntry(folder));
    // An open fork alone is enough to block deletion; the same call succeeds once the stream is
    // gone.
    std::unique_ptr<VolumeForkStream> fork(mVolume->OpenFork(file));
    ASSERT_TRUE(fork);
    EXPECT_FALSE(mVolume->DeleteEntry(file));
    EXPECT_THAT(ChildNames(*mVolume, mRoot), ElementsAre("Folder", "file"));
    fork.reset();
    EXPECT_TRUE(mVolume->DeleteEntry(file));
    // The inner file has to go before its folder, since a folder with children is refused.
    EXPECT_TRUE(mVolume->DeleteEntry(inner));
    EXPECT_TRUE(mVolume->DeleteEntry(folder));
    EXPECT_TRUE(ChildNames(*mVolume, mRoot).empty());
}

TEST_F(FolderTree, MovesKeepTheTreeATree)
{
    const CatalogRecord outer = mVolume->CreateFolderEntry(mRoot, Utf8("outer"));
    const CatalogRecord inner = mVolume->CreateFolderEntry(outer, Utf8("inner"));
    const CatalogRecord file = File("file");
    EXPECT_TRUE(mVolume->MoveEntry(file, inner));
    EXPECT_TRUE(mVolume->MoveEntry(file, inner));  // already there
    EXPECT_THAT(ChildNames(*mVolume, mRoot), ElementsAre("outer"));
    EXPECT_THAT(ChildNames(*mVolume, inner), ElementsAre("file"));
    EXPECT_EQ(mVolume->GetParentRecord(file).nodeId, inner.nodeId);
    // A folder cannot go into itself or below itself, nor can the root move.
    EXPECT_FALSE(mVolume->MoveEntry(outer, outer));
    // inner lies below outer, so this move would cut both off from the root and form a loop.
    EXPECT_FALSE(mVolume->MoveEntry(outer, inner));
    EXPECT_FALSE(mVolume->MoveEntry(mRoot, inner));
    EXPECT_THAT(ChildNames(*mVolume, outer), ElementsAre("inner"));
    EXPECT_TRUE(mVolume->MoveEntry(inner, mRoot));
    EXPECT_THAT(ChildNames(*mVolume, mRoot), ElementsAre("outer", "inner"));
}

TEST_F(FolderTree, ForkStreamsReadToTheLengthAndStoreItOnClose)
{
    const CatalogRecord file = File("file");
    std::unique_ptr<VolumeForkStream> fork(mVolume->OpenFork(file));
    const std::string data = Pattern(100, 9);
    ASSERT_TRUE(fork->Write(data.data(), 100));
    EXPECT_EQ(fork->Length(), 100);
    ASSERT_TRUE(fork->Seek(95));
    char buffer[10];
    uint32_t actual = 0;
    // Unlike ReadBytes, a fork read that meets the end still succeeds: from 95 only 5 of the 10
    // bytes asked for exist, and actual says so.
    EXPECT_TRUE(fork->Read(buffer, 10, actual));
    EXPECT_EQ(actual, 5u);
    EXPECT_EQ(std::string(buffer, 5), data.substr(95));
    EXPECT_TRUE(fork->IsEOF());
    // The length reaches the node on closing, so it is checked through GetNodeInfo only after
    // this.
    EXPECT_TRUE(fork->Close());
    NodeInfo info;
    ASSERT_TRUE(mVolume->GetNodeInfo(file, info));
    EXPECT_EQ(info.dataLength, 100);

    const int64_t streamLength = mVolume->Core().StreamLength();
    fork.reset(mVolume->OpenFork(file));
    EXPECT_EQ(fork->Length(), 100);
    EXPECT_TRUE(fork->SetLength(50));
    EXPECT_FALSE(fork->SetLength(-1));
    fork.reset();  // destroying an open stream closes it
    ASSERT_TRUE(mVolume->GetNodeInfo(file, info));
    EXPECT_EQ(info.dataLength, 50);
    // Shortening the file changes only its stored length; the volume's stream does not shrink or
    // grow.
    EXPECT_EQ(mVolume->Core().StreamLength(), streamLength);
}

TEST_F(FolderTree, DamagedFolderDataIsReportedAndListsNothing)
{
    const CatalogRecord folder = mVolume->CreateFolderEntry(mRoot, Utf8("Folder"));
    const CatalogRecord child = File("child", &folder);
    // A child count of 5 in a folder whose data length allows 2.
    const int16_t node = mVolume->Core().OpenFile(folder.nodeId);
    // A folder's data begins at 256 with its child count. One child makes it 4 + 4 = 8 bytes, and
    // 8 / 4 = 2 is the limit the count is checked against.
    ASSERT_TRUE(mVolume->Core().SetFilePosition(node, 256));
    ASSERT_TRUE(mVolume->Core().WriteFileInt32(node, 5));
    mVolume->Core().CloseFile(node);
    AssertionRecorder recorder;
    std::vector<CatalogRecord> children;
    // The listing still returns true and only comes back empty, so callers cannot detect the
    // damage from the result. RemoveChild does fail, and each call adds one report.
    EXPECT_TRUE(mVolume->ListFolder(folder, children));
    EXPECT_TRUE(children.empty());
    EXPECT_FALSE(mVolume->RemoveChild(child, folder));
    EXPECT_THAT(recorder.reports(), ElementsAre("Universal\\VirtualVolumes\\VHFS: count <= dataLength / 4",
                                                "Universal\\VirtualVolumes\\VHFS: count <= dataLength / 4"));
}

// ---- Volume items ----

class VolumeItems : public testing::Test {
protected:
    void SetUp() override
    {
        mVolume = OpenInMemory(FixtureBytes("v3.qzx"));
        ASSERT_TRUE(mVolume->IsOpen());
        mRoot = RootItem(*mVolume);
    }
    // Follows the names down from a copy of the root. The last one may be missing, which gives an
    // item that does not exist, while a step that yields null makes the whole result null.
    std::unique_ptr<FolderItemImp> At(const std::vector<const char*>& names)
    {
        std::unique_ptr<FolderItemImp> item(mRoot->Clone());
        // The argument is evaluated before reset frees the old item, so the parent is still alive
        // while Child runs.
        for (const char* name : names)
            item.reset(item ? item->Child(Utf8(name), kResolveAliases) : nullptr);
        return item;
    }

    // Declared before mRoot so that the root item, which points to the volume, is destroyed first.
    std::unique_ptr<VHFS> mVolume;
    std::unique_ptr<FolderItemImpVirtual> mRoot;
};

TEST_F(VolumeItems, RootAndLookups)
{
    EXPECT_TRUE(mRoot->Exists());
    EXPECT_TRUE(mRoot->IsDirectory());
    EXPECT_TRUE(mRoot->IsVirtual());
    EXPECT_EQ(mRoot->Parent(), nullptr);
    EXPECT_EQ(mRoot->FolderID(), 2);
    // Lookup ignores case. The path below shows the folders as they are stored, but the last part
    // as it was asked for.
    auto lib = At({"BUILD RESOURCES", "windows", "lib.DLL"});
    ASSERT_TRUE(lib);
    EXPECT_TRUE(lib->Exists());
    EXPECT_EQ(Text(lib->Name()), "lib.DLL");  // the item keeps the name it was asked for
    EXPECT_EQ(Text(lib->NativePath()), "Tree/Build Resources/Windows/lib.DLL");
    EXPECT_EQ(lib->Length(), 3000);
    EXPECT_EQ(lib->MacType(), kUnknownFourCharCode);
    EXPECT_EQ(lib->Child(Utf8("x"), 0), nullptr);
    EXPECT_EQ(lib->Count(), 0);
    auto top = At({"empty"});
    std::unique_ptr<FolderItemImp> up(top->Parent());
    ASSERT_TRUE(up);
    EXPECT_EQ(Text(up->Name()), "Tree");
    EXPECT_EQ(up->Parent(), nullptr);
    // An item directly in the root has the root's id as its FolderID, and the root reports that
    // same id for itself.
    EXPECT_EQ(top->FolderID(), 2);
    std::unique_ptr<FolderItemImp> windows(lib->Parent());
    EXPECT_EQ(Text(windows->NativePath()), "Tree/Build Resources/Windows");
    EXPECT_EQ(windows->Count(), 2);
    // A missing item is still a usable object whose queries give neutral values instead of
    // failing.
    auto missing = At({"no such"});
    EXPECT_FALSE(missing->Exists());
    EXPECT_EQ(missing->MacType(), kUnknownFourCharCode);
    EXPECT_EQ(missing->Length(), 0);
    EXPECT_EQ(missing->CreationDate(), 0);
    EXPECT_EQ(missing->FolderID(), 0);
    EXPECT_EQ(missing->OpenStream(1), nullptr);
}

TEST_F(VolumeItems, EmptyFoldersAndIndexes)
{
    auto cocoa = At({"Build Resources", "Mac Cocoa"});
    EXPECT_EQ(cocoa->Count(), 0);
    EXPECT_EQ(cocoa->Item(0, 0), nullptr);
    // Indexes start at 0, so Count() is the first one past the end. It gives null, as negative
    // ones do.
    EXPECT_EQ(mRoot->Item(mRoot->Count(), 0), nullptr);
    EXPECT_EQ(mRoot->Item(-1, 0), nullptr);
}

TEST_F(VolumeItems, FilesAreCreatedWrittenAndRewritten)
{
    auto fresh = At({"alpha", "fresh.txt"});
    EXPECT_FALSE(fresh->Exists());
    std::unique_ptr<ByteStream> stream(fresh->CreateBinaryFile(Utf8("TEXT")));
    ASSERT_TRUE(stream);
    EXPECT_TRUE(fresh->Exists());
    // The text passed on creation does not become the Mac type, which stays unknown until
    // SetMacType is called.
    EXPECT_EQ(fresh->MacType(), kUnknownFourCharCode);
    ASSERT_TRUE(stream->Write("hello", 5));
    // Closing the stream stores the data length, so it has to come before the check of Length().
    stream.reset();
    EXPECT_EQ(fresh->Length(), 5);
    EXPECT_EQ(fresh->CreateBinaryFile(EncodedString()), nullptr);
    EXPECT_TRUE(fresh->SetModificationDate(42));
    EXPECT_EQ(fresh->ModificationDate(), 42);
    EXPECT_TRUE(fresh->SetMacType(0x54455854));
    EXPECT_EQ(fresh->MacType(), 0x54455854u);
    EXPECT_TRUE(fresh->SetName(Utf8("renamed.txt")));
    EXPECT_EQ(Text(fresh->Name()), "renamed.txt");
    EXPECT_TRUE(fresh->Exists());
    // Rewriting goes through Delete, as the default copy does.
    EXPECT_TRUE(fresh->Delete());
    EXPECT_FALSE(fresh->Exists());
    auto folder = At({"alpha", "made"});
    EXPECT_TRUE(folder->CreateAsFolder());
    EXPECT_FALSE(folder->CreateAsFolder());
    EXPECT_TRUE(folder->IsDirectory());
    EXPECT_FALSE(folder->SetLength(3));
}

TEST_F(VolumeItems, DeleteAllEmptiesAFolderFirst)
{
    auto alpha = At({"alpha"});
    // Plain Delete refuses a folder that still has contents, and the tree is left for DeleteAll to
    // remove.
    EXPECT_FALSE(alpha->Delete());
    EXPECT_TRUE(alpha->DeleteAll());
    EXPECT_FALSE(alpha->Exists());
    EXPECT_EQ(mRoot->Count(), 4);
}

TEST_F(VolumeItems, MovesWithinTheVolume)
{
    auto deep = At({"alpha", "nested", "deep.txt"});
    auto target = At({"Build Resources", "moved.txt"});
    // target does not exist yet, so it supplies both the new folder and the new name for the file.
    EXPECT_TRUE(deep->MoveTo(target.get()));
    EXPECT_FALSE(deep->Exists());  // it still names the old place
    EXPECT_TRUE(target->Exists());
    EXPECT_EQ(target->Length(), 10);
    auto folder = At({"Build Resources"});
    // Here the destination is an existing folder, so the file goes inside it and keeps the name
    // moved.txt.
    EXPECT_TRUE(target->MoveTo(At({"alpha"}).get()));
    EXPECT_TRUE(At({"alpha", "moved.txt"})->Exists());
    EXPECT_TRUE(target->MoveTo(target.get()));
}

TEST_F(VolumeItems, CopiesInAndOutThroughStreams)
{
    Bytes kept;
    auto other = NewInMemory(&kept);
    auto otherRoot = RootItem(*other);
    auto zeta = At({"zeta.bin"});
    // The destination is another volume's root folder, so the copy appears inside it under its
    // original name.
    ASSERT_TRUE(zeta->CopyTo(otherRoot.get()));
    std::unique_ptr<FolderItemImp> copy(otherRoot->Child(Utf8("zeta.bin"), 0));
    ASSERT_TRUE(copy->Exists());
    EXPECT_EQ(copy->Length(), 9000);
    // Index 0 is safe to use because the copy is the only entry in the new volume so far.
    EXPECT_EQ(WalkTree(*otherRoot)[0].bytes, Pattern(9000, 5));
    // Moving to another volume copies, then deletes the original.
    ASSERT_TRUE(At({"empty"})->MoveTo(otherRoot.get()));
    EXPECT_FALSE(At({"empty"})->Exists());
    EXPECT_EQ(otherRoot->Count(), 2);
}

TEST(VolumeItemRoot, ARecordOtherThanTheRootIsReported)
{
    auto volume = OpenInMemory(FixtureBytes("v3.qzx"));
    AssertionRecorder recorder;
    CatalogRecord notRoot = volume->RootRecord();
    // The constructor accepts only the volume's root record. With any other id it raises an
    // assertion and the item then behaves as missing and empty.
    notRoot.nodeId = 3;
    FolderItemImpVirtual item(volume.get(), notRoot);
    EXPECT_FALSE(item.Exists());
    EXPECT_EQ(item.Count(), 0);
    EXPECT_THAT(recorder.reports(), ElementsAre("Universal\\FolderItemImp\\FolderItemImpVirtual: 0"));
}

}  // namespace

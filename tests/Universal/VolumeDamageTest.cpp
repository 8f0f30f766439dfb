#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "AssertionRecorder.h"
#include "FolderItemImp/FolderItemImpVirtual.h"
#include "VirtualVolumes/VolumeCheck.h"
#include "VolumeFixtures.h"

namespace {

// Node ids of small.qzx: the root, folder a, and its files b (200 bytes) and c (empty).
constexpr int32_t kFolderA = 3;
constexpr int32_t kFileB = 4;
constexpr int32_t kFileC = 5;

// A writable memory stream that counts every read reaching past its end and, given kept, copies
// its bytes there when it is destroyed.
class WatchedStream final : public MemoryStream {
public:
    WatchedStream(std::vector<uint8_t> bytes, int& overruns, std::vector<uint8_t>* kept = nullptr)
        : MemoryStream(std::move(bytes), true), mOverruns(overruns), mKept(kept)
    {}
    ~WatchedStream() override
    {
        if (mKept)
            *mKept = Bytes();
    }
    bool Read(void* buffer, uint32_t count, uint32_t& actual) override
    {
        if (Position() + count > Length())
            ++mOverruns;
        return MemoryStream::Read(buffer, count, actual);
    }

private:
    int& mOverruns;
    std::vector<uint8_t>* mKept;
};

struct Outcome {
    bool opened = false;
    std::vector<TreeEntry> tree;
    VolumeCheckReport check;
    int overruns = 0;
    std::vector<TreeEntry> changedTree;  // after the changes, reopened
    VolumeCheckReport changedCheck;
};

// Opens, walks (every file read through its stream) and checks a volume held in bytes. With
// change, a file is then written, a folder made and a file removed through the items, and the
// volume as it was left is opened, walked and checked again.
Outcome Examine(const Bytes& bytes, bool change = false)
{
    AssertionRecorder quiet;
    Outcome outcome;
    Bytes changed;
    {
        std::unique_ptr<VHFS> volume(
            VHFS::Open(new WatchedStream(bytes, outcome.overruns, &changed), FixedClock));
        outcome.opened = volume->IsOpen();
        if (outcome.opened) {
            FolderItemImpVirtual root(volume.get(), volume->RootRecord());
            outcome.tree = WalkTree(root);
        }
        outcome.check = CheckVolume(*volume);
        if (!change || !outcome.opened)
            return outcome;
        FolderItemImpVirtual root(volume.get(), volume->RootRecord());
        std::unique_ptr<FolderItemImp> file(root.Child(Utf8("new"), 0));
        if (std::unique_ptr<ByteStream> stream{file ? file->CreateBinaryFile(EncodedString()) : nullptr})
            stream->Write(Pattern(300, 1).data(), 300);
        if (std::unique_ptr<FolderItemImp> folder{root.Child(Utf8("made"), 0)})
            folder->CreateAsFolder();
        if (std::unique_ptr<FolderItemImp> b{root.Child(Utf8("a"), 0)})
            if (std::unique_ptr<FolderItemImp> inside{b->Child(Utf8("b"), 0)})
                inside->Delete();
    }
    std::unique_ptr<VHFS> reopened(VHFS::Open(new WatchedStream(changed, outcome.overruns), FixedClock));
    if (reopened->IsOpen()) {
        FolderItemImpVirtual root(reopened.get(), reopened->RootRecord());
        outcome.changedTree = WalkTree(root);
    }
    outcome.changedCheck = CheckVolume(*reopened);
    return outcome;
}

std::vector<std::string> Paths(const std::vector<TreeEntry>& tree)
{
    std::vector<std::string> paths;
    for (const TreeEntry& entry : tree)
        paths.push_back(entry.path);
    return paths;
}

TEST(VolumeDamage, TheIntactVolumeIsSound)
{
    const Outcome outcome = Examine(FixtureBytes("small.qzx"), true);
    ASSERT_TRUE(outcome.opened);
    EXPECT_EQ(outcome.tree, Manifest("small.txt"));
    EXPECT_THAT(outcome.check.problems, testing::IsEmpty());
    EXPECT_EQ(outcome.check.folders, 2u);
    EXPECT_EQ(outcome.check.files, 2u);
    EXPECT_EQ(outcome.check.freeBlocks, 1u);
    EXPECT_EQ(outcome.overruns, 0);
    // The changes the damage loop makes, on the intact volume.
    EXPECT_THAT(Paths(outcome.changedTree), testing::ElementsAre("a/", "a/c", "new", "made/"));
    EXPECT_THAT(outcome.changedCheck.problems, testing::IsEmpty());
}

// Every byte changed in turn (three ways) and every truncation: each volume opens or is refused,
// is walked, checked and changed, and nothing reads outside it. The loop ends, so nothing hangs.
TEST(VolumeDamage, EveryChangedByteAndEveryCutIsSurvived)
{
    const Bytes intact = FixtureBytes("small.qzx");
    ASSERT_GT(intact.size(), 1000u);
    int flagged = 0;
    int cases = 0;
    auto examine = [&](const Bytes& bytes, const std::string& label) {
        const Outcome outcome = Examine(bytes, true);
        ++cases;
        if (!outcome.check.Sound())
            ++flagged;
        if (outcome.overruns != 0)
            ADD_FAILURE() << label << ": " << outcome.overruns << " reads past the end";
    };
    for (size_t at = 0; at < intact.size(); ++at) {
        for (uint8_t flip : {0x01, 0x80, 0xFF}) {
            Bytes damaged = intact;
            damaged[at] ^= flip;
            examine(damaged, "byte " + std::to_string(at) + " ^ " + std::to_string(flip));
        }
    }
    for (size_t length = 0; length < intact.size(); ++length)
        examine(Bytes(intact.begin(), intact.begin() + length), "cut at " + std::to_string(length));
    // Most changes fall on structure; the check must see them.
    EXPECT_GT(flagged, cases / 4);
}

// small.qzx with helpers to edit it where its blocks and nodes lie.
class DamagedVolume : public testing::Test {
public:
    void SetUp() override
    {
        mBytes = FixtureBytes("small.qzx");
        std::unique_ptr<VHFS> volume(OpenInMemory(mBytes, nullptr, false));
        ASSERT_TRUE(volume->IsOpen());
        mLayout = volume->Core().Layout();
    }
    const LayoutBlock& Block(int32_t file, int32_t sequence) const
    {
        for (const LayoutBlock& block : mLayout)
            if (block.owner == file && block.sequence == sequence)
                return block;
        static const LayoutBlock kNone{};
        ADD_FAILURE() << "no block " << sequence << " of file " << file;
        return kNone;
    }
    const LayoutBlock& LastBlock(int32_t file) const
    {
        int32_t last = 0;
        for (const LayoutBlock& block : mLayout)
            if (block.owner == file)
                last = std::max(last, block.sequence);
        return Block(file, last);
    }
    // Offset o of a node lies in block o / capacity of its chain (all blocks have one length).
    size_t NodeByte(int32_t file, uint32_t offset) const
    {
        const uint32_t capacity = Block(file, 0).length - 32;
        return Block(file, static_cast<int32_t>(offset / capacity)).position + 28 + offset % capacity;
    }
    void Put32(size_t at, uint32_t value)
    {
        for (int i = 0; i < 4; ++i)
            mBytes[at + i] = static_cast<uint8_t>(value >> (24 - 8 * i));
    }
    void PutNode32(int32_t file, uint32_t offset, uint32_t value)
    {
        for (int i = 0; i < 4; ++i)
            mBytes[NodeByte(file, offset + i)] = static_cast<uint8_t>(value >> (24 - 8 * i));
    }
    void PutNext(const LayoutBlock& block, double next)
    {
        const uint64_t bits = std::bit_cast<uint64_t>(next);
        for (int i = 0; i < 8; ++i)
            mBytes[block.position + 20 + i] = static_cast<uint8_t>(bits >> (56 - 8 * i));
    }

    Bytes mBytes;
    std::vector<LayoutBlock> mLayout;
};

struct DamageCase {
    const char* label;
    std::function<void(DamagedVolume&)> damage;
    std::vector<std::string> paths;  // what the walk still finds
    uint32_t bBytes;                 // what b's stream still gives
    const char* problem;             // a problem the check reports
};

class Damage : public DamagedVolume, public testing::WithParamInterface<DamageCase> {};

struct DamageEdits {
    static void Loop(DamagedVolume& v) { v.PutNext(v.LastBlock(kFileB), v.Block(kFileB, 0).position); }
    static void OutOfFile(DamagedVolume& v) { v.PutNext(v.Block(kFileB, 0), 1e9); }
    static void Misaligned(DamagedVolume& v)
    {
        v.PutNext(v.Block(kFileB, 0), v.Block(kFileB, 1).position + 4);
    }
    static void IntoAnother(DamagedVolume& v) { v.PutNext(v.Block(kFileB, 0), v.Block(kFileC, 0).position); }
    static void MapOwner(DamagedVolume& v) { v.Put32(36 + 8 + 8 + 12 + 4, 77); }
    static void NoTerminator(DamagedVolume& v)
    {
        for (uint32_t i = 0; i < 224; ++i)
            v.mBytes[v.NodeByte(kFileC, 32 + i)] = 'x';
    }
    static void CountTooLarge(DamagedVolume& v) { v.PutNode32(kFolderA, 256, 100); }
    static void MissingChild(DamagedVolume& v) { v.PutNode32(kFolderA, 260, 999); }
    static void ListedTwice(DamagedVolume& v) { v.PutNode32(kFolderA, 264, kFileB); }
    static void ListsTheRoot(DamagedVolume& v) { v.PutNode32(kFolderA, 264, kRootNodeId); }
    static void WrongParent(DamagedVolume& v) { v.PutNode32(kFileC, 12, kRootNodeId); }
    static void LongerThanItsBlocks(DamagedVolume& v)
    {
        const uint64_t bits = std::bit_cast<uint64_t>(5000.0);
        for (int i = 0; i < 8; ++i)
            v.mBytes[v.NodeByte(kFileB, i)] = static_cast<uint8_t>(bits >> (56 - 8 * i));
    }
};

TEST_P(Damage, GivesTheDocumentedFailureAndIsReported)
{
    const DamageCase& c = GetParam();
    c.damage(*this);
    const Outcome outcome = Examine(mBytes);
    ASSERT_TRUE(outcome.opened);
    EXPECT_EQ(outcome.overruns, 0);
    EXPECT_EQ(Paths(outcome.tree), c.paths);
    for (const TreeEntry& entry : outcome.tree)
        if (entry.path == "a/b")
            EXPECT_EQ(entry.bytes.size(), c.bBytes);
    EXPECT_THAT(outcome.check.problems, testing::Contains(testing::HasSubstr(c.problem)));
}

const std::vector<std::string> kAll = {"a/", "a/b", "a/c"};
const std::string kLongName(224, 'x');

INSTANTIATE_TEST_SUITE_P(
    Kinds, Damage,
    testing::Values(
        // b holds 256 + 200 bytes in four 128-byte blocks; its data starts in the third.
        DamageCase{"ChainLoop", DamageEdits::Loop, kAll, 200, "loops back to the block at"},
        DamageCase{"NextOutsideTheFile", DamageEdits::OutOfFile, {"a/", "a/c"}, 0, "points outside the file"},
        DamageCase{"NextOffABlockBoundary",
                   DamageEdits::Misaligned,
                   {"a/", "a/c"},
                   0,
                   "points off a block boundary"},
        DamageCase{"ChainIntoAnotherFile", DamageEdits::IntoAnother, {"a/", "a/c"}, 0, "which file 5 claims"},
        DamageCase{"MapDisagrees", DamageEdits::MapOwner, kAll, 200, "disagrees with a block header"},
        DamageCase{"NameWithoutZero",
                   DamageEdits::NoTerminator,
                   {"a/", "a/b", "a/" + kLongName},
                   200,
                   "its name has no terminating zero"},
        DamageCase{"ChildCountTooLarge", DamageEdits::CountTooLarge, {"a/"}, 0, "child count is larger"},
        DamageCase{"ChildMissing",
                   DamageEdits::MissingChild,
                   {"a/", "a/c"},
                   0,
                   "names node 999, which does not exist"},
        DamageCase{
            "ChildListedTwice", DamageEdits::ListedTwice, {"a/", "a/b"}, 200, "which is listed already"},
        DamageCase{
            "FolderListsTheRoot", DamageEdits::ListsTheRoot, {"a/", "a/b"}, 200, "which is listed already"},
        DamageCase{
            "ParentFieldElsewhere", DamageEdits::WrongParent, {"a/", "a/b"}, 200, "but names folder 2"},
        DamageCase{"LengthBeyondItsBlocks", DamageEdits::LongerThanItsBlocks, kAll, 256,
                   "more than its blocks hold"}),
    [](const auto& info) { return std::string(info.param.label); });

TEST_F(DamagedVolume, ACutLastBlockIsLeftOutAndReported)
{
    // The last block of the file, whoever owns it, loses its trailer.
    mBytes.resize(mBytes.size() - 10);
    const Outcome outcome = Examine(mBytes);
    ASSERT_TRUE(outcome.opened);
    EXPECT_EQ(outcome.overruns, 0);
    EXPECT_THAT(outcome.check.problems, testing::Contains(testing::HasSubstr("is damaged or cut short")));
    EXPECT_LT(outcome.check.blocks, mLayout.size());
}

}  // namespace

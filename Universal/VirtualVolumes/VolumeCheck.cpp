/*
 * Checks a volume in two passes and gathers one line of text per problem. The first pass groups
 * the blocks by the file that owns them, follows each file's links and notes how many data bytes a
 * completed chain holds. The second walks the folder tree from the root and uses those groups to
 * decide whether a child id exists and whether its data length fits. The block pass must therefore
 * run first; without it, every child would be reported as nonexistent. Most problems do not stop
 * the check, so one damaged spot can give several lines.
 */
#include "VolumeCheck.h"

#include <cmath>
#include <cstdio>
#include <map>
#include <set>

#include "VHFS.h"

namespace {

// Seventeen significant digits tell any two doubles apart, while a whole number such as 4096 still
// prints as "4096". The longest result is 24 characters, so the buffer cannot overflow.
std::string Number(double value)
{
    char text[40];
    std::snprintf(text, sizeof text, "%.17g", value);
    return text;
}

// Callers cast 32-bit values to int64_t because an int32_t converts equally well to double, which
// would make the call ambiguous.
std::string Number(int64_t value) { return std::to_string(value); }

struct Chain {
    std::vector<uint32_t> blocks;  // layout indices owned by the file, in layout order
    int64_t capacity = -1;         // data bytes of the walked chain; -1 when it could not be walked
};

class Checker {
public:
    Checker(VHFS& volume, VolumeCheckReport& report)
        : mVolume(volume), mCore(volume.Core()), mLayout(mCore.Layout()), mReport(report)
    {}

    void CheckBlocks()
    {
        mReport.blocks = static_cast<uint32_t>(mLayout.size());
        if (mCore.LayoutEnd() < mCore.StreamLength())
            Problem("the block at " + Number(mCore.LayoutEnd()) + " is damaged or cut short: " +
                    Number(mCore.StreamLength() - mCore.LayoutEnd()) + " bytes follow the last sound block");
        // No comparison is made here; the block store already holds the outcome and its reason.
        if (mCore.MapWasRebuilt())
            Problem(std::string("the stored block map was rebuilt from the block headers: ") +
                    mCore.MapProblem());
        for (uint32_t i = 0; i < mLayout.size(); ++i) {
            const int32_t owner = mLayout[i].owner;
            if (owner == 0)
                ++mReport.freeBlocks;
            else if (owner < 0)
                Problem("the block at " + Number(int64_t(mLayout[i].position)) + " names owner " +
                        Number(int64_t(owner)) + ", which is no file id");
            else
                mChains[owner].blocks.push_back(i);
        }
        // One array serves all files: an entry holds the id of the file whose walk reached that
        // block. Ids in mChains are above 0, so 0 means not reached, and no reset is needed
        // between files because a walk only enters blocks its own file owns.
        std::vector<int32_t> walkedBy(mLayout.size(), 0);
        for (auto& [file, chain] : mChains)
            WalkChain(file, chain, walkedBy);
    }

    void CheckNodes()
    {
        uint32_t type = 0;
        int32_t parent = 0;
        EncodedString name;
        if (!mVolume.ReadNodeHead(kRootNodeId, type, parent, name) || type != kFolderType) {
            Problem("there is no root folder (node 2)");
            // Leaving here also skips the search for unlisted nodes, which would otherwise name
            // every file above id 2.
            return;
        }
        ++mReport.folders;
        CheckName(kRootNodeId, name);
        // Entered before the walk, so a folder that lists the root cannot cause it to be walked
        // again.
        mReached.insert(kRootNodeId);
        std::vector<int32_t> pending{kRootNodeId};
        while (!pending.empty()) {
            const int32_t folder = pending.back();
            pending.pop_back();
            std::vector<int32_t> ids;
            const VHFS::FolderData data = mVolume.ReadChildIds(folder, ids);
            if (data == VHFS::FolderData::kUnreadable)
                Problem("folder " + Number(int64_t(folder)) + ": its child list cannot be read");
            else if (data == VHFS::FolderData::kInconsistent)
                Problem("folder " + Number(int64_t(folder)) +
                        ": its child count is larger than its data holds");
            for (const int32_t child : ids)
                CheckChild(folder, child, pending);
        }
        // Ids 1 and 2 are left out because no folder lists the volume file or the root. Children
        // of a folder whose list gave no ids appear here too, as the walk never got to them.
        for (const auto& [file, chain] : mChains)
            if (file > kRootNodeId && !mReached.count(file))
                Problem("file " + Number(int64_t(file)) + " is a node no folder lists");
    }

private:
    void Problem(const std::string& text) { mReport.problems.push_back(text); }

    std::string Position(uint32_t index) const { return Number(int64_t(mLayout[index].position)); }

    // Follows the links from the file's first block, adding up the data bytes. Each step marks a
    // new block or ends the walk, so it terminates even on a loop.
    void WalkChain(int32_t file, Chain& chain, std::vector<int32_t>& walkedBy)
    {
        const std::string name = "file " + Number(int64_t(file));
        std::vector<uint32_t> firsts;
        for (uint32_t index : chain.blocks)
            if (mLayout[index].sequence == 0)
                firsts.push_back(index);
        if (firsts.empty()) {
            Problem(name + " has no first block");
            // The capacity stays -1, which switches off the data length comparison for this file.
            return;
        }
        if (firsts.size() > 1)
            Problem(name + " has " + Number(int64_t(firsts.size())) + " first blocks");
        // With several first blocks, the earliest in the layout is walked; the others are reported
        // below unless the chain reaches them.
        uint32_t index = firsts[0];
        int64_t capacity = 0;
        bool whole = true;
        for (int32_t sequence = 0;; ++sequence) {
            if (walkedBy[index] == file) {
                Problem(name + ": its chain loops back to the block at " + Position(index));
                whole = false;
                break;
            }
            walkedBy[index] = file;
            capacity += mLayout[index].length - kBlockOverhead;
            // The expected number is the count of steps, not the previous block's number plus one:
            // a chain numbered 0, 2, 3 gives two problems. The walk goes on, and the capacity
            // still counts.
            if (mLayout[index].sequence != sequence)
                Problem(name + ": the block at " + Position(index) + " has sequence " +
                        Number(int64_t(mLayout[index].sequence)) + " where " + Number(int64_t(sequence)) +
                        " belongs");
            const double next = mLayout[index].next;
            if (next == 0)
                break;
            const int64_t following = mCore.BlockIndexAt(next);
            if (following < 0) {
                // Only the wording depends on this; either way the chain ends here.
                const bool inside = next > 0 && next < static_cast<double>(mCore.LayoutEnd());
                Problem(name + ": the block at " + Position(index) + " points " +
                        (inside ? "off a block boundary" : "outside the file") + " (" + Number(next) + ")");
                whole = false;
                break;
            }
            // A free block, with owner 0, counts as foreign too.
            if (mLayout[following].owner != file) {
                Problem(name + ": the block at " + Position(index) + " runs into the block at " +
                        Position(static_cast<uint32_t>(following)) + ", which file " +
                        Number(int64_t(mLayout[following].owner)) + " claims");
                whole = false;
                break;
            }
            index = static_cast<uint32_t>(following);
        }
        // After a broken link, the blocks behind it are listed as well: if the first of three
        // blocks points outside the file, that gives one problem for the link and two for the
        // other blocks.
        for (uint32_t owned : chain.blocks)
            if (walkedBy[owned] != file)
                Problem(name + ": the block at " + Position(owned) + " is not in its chain");
        chain.capacity = whole ? capacity : -1;
    }

    void CheckName(int32_t node, const EncodedString& name)
    {
        // A terminated name has at most 223 bytes, so 224 means the whole field held no zero.
        if (name.Length() >= static_cast<uint32_t>(kNodeNameField))
            Problem("node " + Number(int64_t(node)) + ": its name has no terminating zero");
    }

    void CheckChild(int32_t folder, int32_t child, std::vector<int32_t>& pending)
    {
        const std::string where = "folder " + Number(int64_t(folder));
        const std::string node = "node " + Number(int64_t(child));
        auto chain = mChains.find(child);
        if (child <= kVolumeFileId || chain == mChains.end()) {
            Problem(where + " names " + node + ", which does not exist");
            return;
        }
        // Marked before the node is read, so one that turns out to be cut short is not reported
        // again as unlisted. A folder is queued at most once, which keeps the tree walk finite
        // even when folders list each other.
        if (!mReached.insert(child).second) {
            Problem(where + " names " + node + ", which is listed already");
            return;
        }
        uint32_t type = 0;
        int32_t parent = 0;
        EncodedString name;
        if (!mVolume.ReadNodeHead(child, type, parent, name)) {
            Problem(node + " is cut short");
            return;
        }
        // The child is still counted and, if a folder, walked, unlike in a listing, which leaves
        // it out.
        if (parent != folder)
            Problem(node + " is listed in " + where + " but names folder " + Number(int64_t(parent)) +
                    " as its own");
        CheckName(child, name);
        if (type == kFolderType) {
            ++mReport.folders;
            pending.push_back(child);
            return;
        }
        ++mReport.files;
        CatalogRecord record;
        record.nodeId = child;
        record.type = type;
        NodeInfo info;
        if (!mVolume.GetNodeInfo(record, info))
            return;
        const double length = info.dataLength;
        // The negated test also catches NaN. The chain must hold the 256-byte header as well: a
        // length of 1000 needs 1256 bytes, so a capacity of 1200 is reported. An unknown capacity
        // of -1 skips that comparison.
        if (!(length >= 0) || length != std::floor(length) ||
            (chain->second.capacity >= 0 && kNodeHeaderSize + length > chain->second.capacity))
            Problem(node + ": its data length " + Number(length) + " is more than its blocks hold");
    }

    VHFS& mVolume;
    VFSCore& mCore;
    // Initialized from mCore, so it must stay declared after it.
    const std::vector<LayoutBlock>& mLayout;
    VolumeCheckReport& mReport;
    std::map<int32_t, Chain> mChains;
    std::set<int32_t> mReached;
};

}  // namespace

VolumeCheckReport CheckVolume(VHFS& volume)
{
    VolumeCheckReport report;
    // Tested before the checker is built, since its constructor already uses the block store. The
    // counts stay 0.
    if (!volume.IsOpen()) {
        report.problems.push_back("the file is no virtual volume this reader opens");
        return report;
    }
    Checker checker(volume, report);
    checker.CheckBlocks();
    checker.CheckNodes();
    return report;
}

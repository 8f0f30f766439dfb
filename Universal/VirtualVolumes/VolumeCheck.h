// VolumeCheck: a full check of a virtual volume's structure, for tools and tests. It walks every
// block chain, compares the stored map with the block headers (as opening did) and walks every
// node from the root, reporting each problem in a line of its own:
//
//   blocks:  bytes after the last sound block (a damaged or cut-short block), a chain that loops,
//            points outside the file or off a block boundary, runs into another file's blocks,
//            has blocks out of sequence or blocks it never reaches; a file with no or several
//            first blocks
//   map:     a stored map that was missing or disagreed with the headers (and was rebuilt)
//   nodes:   a child id naming no node, a node listed twice, a child whose parent field names
//            another folder, a child count larger than the folder's data holds, a name without a
//            terminating zero, a data length its blocks cannot hold, a node no folder lists
//
// Nothing is changed. Every walk is bounded by the number of blocks.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

class VHFS;

struct VolumeCheckReport {
    std::vector<std::string> problems;
    uint32_t blocks = 0;  // sound blocks of the file
    uint32_t freeBlocks = 0;
    uint32_t folders = 0;  // folder nodes reached from the root, the root included
    uint32_t files = 0;    // file nodes reached from the root

    bool Sound() const { return problems.empty(); }
};

// A volume that is not open gives one problem.
VolumeCheckReport CheckVolume(VHFS& volume);

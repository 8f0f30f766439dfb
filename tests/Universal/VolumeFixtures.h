// Helpers of the virtual-volume tests: the fixtures written by volumes/make_volumes.py, their
// manifests, and walks of a volume's tree through its file items.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "FolderItemImp/FolderItemImp.h"
#include "MemoryStream.h"
#include "VirtualVolumes/VHFS.h"

using Bytes = std::vector<uint8_t>;

Bytes FixtureBytes(const std::string& name);

// One entry of a tree: "path/" names a folder, as in the manifests.
struct TreeEntry {
    std::string path;
    uint32_t length = 0;
    std::string bytes;
    double created = 0;
    double modified = 0;

    bool operator==(const TreeEntry&) const = default;
};

// What a manifest says the tree holds, with every file's bytes.
std::vector<TreeEntry> Manifest(const std::string& name);
// The bytes of a fixture file: byte i is (31 i + seed) % 251.
std::string Pattern(uint32_t length, int seed);

// Every entry below folder, depth first in stored order, read through the file items: lengths,
// dates and every file's bytes (as many as its stream gives).
std::vector<TreeEntry> WalkTree(FolderItemImp& folder, const std::string& prefix = "");

double FixedClock();

// A memory stream that copies its bytes to kept when it is destroyed, so that what a volume wrote
// on closing can be read afterwards.
class KeepingStream final : public MemoryStream {
public:
    KeepingStream(std::vector<uint8_t> bytes, std::vector<uint8_t>& kept, bool writable = true)
        : MemoryStream(std::move(bytes), writable), mKept(kept)
    {}
    ~KeepingStream() override { mKept = Bytes(); }

private:
    std::vector<uint8_t>& mKept;
};

// A volume over bytes in memory; with kept, the bytes are copied there when the volume closes.
std::unique_ptr<VHFS> OpenInMemory(Bytes bytes, Bytes* kept = nullptr, bool writable = true);
// A new, empty volume in memory with a root called "Root", its bytes copied to kept at the end.
std::unique_ptr<VHFS> NewInMemory(Bytes* kept = nullptr);

std::string Text(const EncodedString& s);
EncodedString Utf8(const std::string& s);

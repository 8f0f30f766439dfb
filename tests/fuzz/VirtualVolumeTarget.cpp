// The virtual volume on any bytes: open the block store and the folder tree, check the volume's
// structure, walk every folder without recursion and read every file's data to its end.
#include <memory>
#include <vector>

#include "FuzzTarget.h"
#include "MemoryStream.h"
#include "VirtualVolumes/VHFS.h"
#include "VirtualVolumes/VolumeCheck.h"
#include "VirtualVolumes/VolumeForkStream.h"

namespace {

double NoClock() { return 0; }

// Reading is bounded per input so that a volume of long chains does not stall the run.
constexpr uint64_t kOutputBudget = 8u << 20;
constexpr size_t kMostNodes = 4096;
// Growth is bounded too, so that a volume cannot make a fuzz run exhaust memory.
constexpr uint64_t kLargestVolume = 64u << 20;

}  // namespace

TARN_FUZZ_TARGET(virtual_volume)
{
    std::unique_ptr<VHFS> volume(
        VHFS::Open(new MemoryStream(std::vector<uint8_t>(data, data + size), true, kLargestVolume), NoClock));
    if (!volume || !volume->IsOpen())
        return;
    CheckVolume(*volume);
    uint64_t budget = kOutputBudget;
    size_t visited = 0;
    std::vector<CatalogRecord> folders{volume->RootRecord()};
    while (!folders.empty() && visited < kMostNodes) {
        const CatalogRecord folder = folders.back();
        folders.pop_back();
        std::vector<CatalogRecord> children;
        if (!volume->ListFolder(folder, children))
            continue;
        for (const CatalogRecord& child : children) {
            if (++visited > kMostNodes)
                break;
            NodeInfo info;
            volume->GetNodeInfo(child, info);
            volume->GetParentRecord(child);
            if (child.type == kFolderType) {
                folders.push_back(child);
                continue;
            }
            std::unique_ptr<VolumeForkStream> fork(volume->OpenFork(child));
            static uint8_t buffer[4096];
            while (fork && !fork->IsEOF() && budget > 0) {
                uint32_t actual = 0;
                if (!fork->Read(buffer, sizeof buffer, actual) || actual == 0)
                    break;
                budget -= std::min<uint64_t>(budget, actual);
            }
        }
    }
}

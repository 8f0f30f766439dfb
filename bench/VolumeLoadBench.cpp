// Prints, measured in this run: loading the 50-library benchmark package (recognising it, copying
// each library out to the temporary plug-in folder, loading it and running its entry) from a
// virtual volume against loading the same package as the zip archive it is made from, and the
// copying out alone (where the two formats differ). The volume is written first, untimed, by
// copying the zip package's tree into a new volume through the volume's file items. Each best of
// several rounds is taken; clean-up is not timed.
//
//   VolumeLoadBench [<package.tarn_plugin>]   (default: the one the build made)
#include <windows.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "BenchClock.h"
#include "DataFile.h"
#include "DateImp/DateImpWin32.h"
#include "FolderItemImp/FolderItemImpVirtual.h"
#include "FolderItemImp/FolderItemImpWin32.h"
#include "HostServices.h"
#include "LibraryLoading.h"
#include "PackageLayout.h"
#include "PluginPackage.h"
#include "PortageLoader.h"
#include "TarnHost.h"
#include "WideText.h"

namespace {

constexpr int kRounds = 5;

EncodedString PathText(const std::wstring& path)
{
    return EncodedString::CreateUTF16(path.c_str(), static_cast<uint32_t>(path.size()));
}

// Copies every entry of from into the folder into, folders recursively; the files copied.
size_t CopyTree(FolderItemImp& from, FolderItemImp& into)
{
    size_t copied = 0;
    for (int32_t i = 0; i < from.Count(); ++i) {
        std::unique_ptr<FolderItemImp> entry(from.Item(i, kResolveAliases));
        if (!entry)
            continue;
        if (!entry->IsDirectory()) {
            copied += entry->CopyTo(&into) ? 1 : 0;
            continue;
        }
        std::unique_ptr<FolderItemImp> folder(into.Child(entry->Name(), 0));
        if (folder && folder->CreateAsFolder())
            copied += CopyTree(*entry, *folder);
    }
    return copied;
}

// The zip package's tree written into a new volume at volumePath; the files copied.
size_t MakeVolume(const std::wstring& zipPath, const std::wstring& volumePath)
{
    FolderItemImpWin32 zip(PathText(zipPath));
    Counted<PluginPackage> package = OpenPluginPackage(&zip);
    if (!package)
        return 0;
    DeleteFileW(volumePath.c_str());
    size_t copied = 0;
    if (VHFS* volume = VHFS::Create(CreateDataFile(PathText(volumePath), nullptr), package->root->Name(),
                                    CurrentSeconds)) {
        FolderItemImpVirtual root(volume, volume->RootRecord());
        copied = CopyTree(*package->root, root);
        delete volume;
    }
    return copied;
}

// The best time of loading the package at path, and the definitions the last load made.
double BestLoad(const std::wstring& path, size_t& loaded)
{
    double best = 1e30;
    for (int round = 0; round < kRounds; ++round) {
        FolderItemImpWin32 file(PathText(path));
        auto loader = std::make_unique<PortageLoader>();
        const double start = Now();
        const bool ok = LoadPluginPackage(loader.get(), &file);
        best = std::min(best, Now() - start);
        loaded = ok ? loader->definitions.Count() : 0;
    }
    return best;
}

// The best time of copying every library of the package at path out as a load does (the walk to
// the libraries included), and the number copied in the last round.
double BestCopyOut(const std::wstring& path, size_t& copied)
{
    double best = 1e30;
    for (int round = 0; round < kRounds; ++round) {
        FolderItemImpWin32 file(PathText(path));
        std::vector<std::unique_ptr<FolderItemImp>> copies;
        const double start = Now();
        if (Counted<PluginPackage> package = OpenPluginPackage(&file)) {
            std::unique_ptr<FolderItemImp> plugin(package->root->Item(0, kResolveAliases));
            ItemPointer windows = ChildOf(ChildOf(plugin.get(), "Build Resources").get(), "Windows");
            for (auto& entry : OrderedListing(windows.get(), *package)) {
                bool temporary = false;
                copies.emplace_back(PrepareDiskCopy(entry.get(), package.Get(), &temporary));
            }
        }
        best = std::min(best, Now() - start);
        copied = 0;
        for (auto& copy : copies)
            copied += copy && copy->Delete() ? 1 : 0;
    }
    return best;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc > 2) {
        std::fprintf(stderr, "usage: VolumeLoadBench [<package.tarn_plugin>]\n");
        return 2;
    }
    const std::wstring zip = WideOf(argc == 2 ? argv[1] : TARN_BENCH_PACKAGE);
    tarnhost::Install();
    SetHostResolver(tarnhost::HostResolver());
    wchar_t temp[MAX_PATH] = {};
    GetTempPathW(MAX_PATH, temp);
    const std::wstring volume = std::wstring(temp) + L"volume-load-bench.qzx";

    const size_t files = MakeVolume(zip, volume);
    size_t fromZip = 0, fromVolume = 0;
    const double zipSeconds = BestLoad(zip, fromZip);
    const double volumeSeconds = BestLoad(volume, fromVolume);
    size_t copiedFromZip = 0, copiedFromVolume = 0;
    const double zipCopySeconds = BestCopyOut(zip, copiedFromZip);
    const double volumeCopySeconds = BestCopyOut(volume, copiedFromVolume);
    DeleteFileW(volume.c_str());
    tarnhost::Reset();

    if (files == 0 || fromZip == 0 || fromVolume != fromZip || copiedFromZip != fromZip ||
        copiedFromVolume != fromZip) {
        std::printf(
            "failed: %zu files in the volume; %zu libraries loaded from the zip, %zu from the volume\n",
            files, fromZip, fromVolume);
        return 1;
    }
    std::printf("package of %zu libraries\n", fromZip);
    std::printf("  LoadPlugin from the zip archive:     %8.2f ms\n", zipSeconds * 1000);
    std::printf("  LoadPlugin from the virtual volume:  %8.2f ms\n", volumeSeconds * 1000);
    std::printf("  ratio (volume load / zip load):      %.2f\n", volumeSeconds / zipSeconds);
    std::printf("  copying out from the zip archive:    %8.2f ms\n", zipCopySeconds * 1000);
    std::printf("  copying out from the virtual volume: %8.2f ms\n", volumeCopySeconds * 1000);
    std::printf("  ratio (volume copy / zip copy):      %.2f\n", volumeCopySeconds / zipCopySeconds);
    return 0;
}

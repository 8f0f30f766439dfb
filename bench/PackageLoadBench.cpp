// Prints, measured in this run, for a zip package of 50 plug-in libraries:
//   - copying the libraries out (PrepareDiskCopy of each, checked against its CRC-32) against
//     extracting the same 50 members to new files with plain zlib calls over the archive's bytes,
//     using the member offsets Python's zipfile wrote beside the archive;
//   - loading the package (recognising it, copying each library out, loading it and running its
//     entry) against that plain extraction followed by starting each extracted library directly.
// Each best of several rounds is taken; removing the files and freeing the libraries after each
// round is not timed.
//
//   PackageLoadBench [<package.tarn_plugin> <package.index>]   (default: the ones the build made)
#include <windows.h>
#include <zlib.h>

#include <cstdio>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "BenchClock.h"
#include "FolderItemImp/FolderItemImpWin32.h"
#include "HostServices.h"
#include "LibraryLoading.h"
#include "PackageLayout.h"
#include "PluginDefinitionRecord.h"
#include "PluginPackage.h"
#include "PortageLoader.h"
#include "TarnHost.h"
#include "WideText.h"

namespace {

constexpr int kRounds = 7;

struct Member {
    std::string name;
    uint32_t dataOffset;
    uint32_t compressedSize;
    uint32_t size;
};

std::vector<Member> ReadIndex(const char* path)
{
    std::vector<Member> members;
    std::ifstream in(path);
    Member m;
    while (in >> m.name >> m.dataOffset >> m.compressedSize >> m.size)
        members.push_back(m);
    return members;
}

FolderItemImpWin32 NativeItem(const std::wstring& path)
{
    return FolderItemImpWin32(EncodedString::CreateUTF16(path.c_str(), uint32_t(path.size())));
}

// Inflates every member into a new file of folder; true when each came out at its full size.
bool ExtractWithZlib(const std::wstring& archive, const std::vector<Member>& members,
                     const std::wstring& folder)
{
    HANDLE in = CreateFileW(archive.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
    if (in == INVALID_HANDLE_VALUE)
        return false;
    bool complete = true;
    uint8_t input[4096], output[4096];
    for (const Member& member : members) {
        const std::wstring target = folder + WideOf(member.name);
        HANDLE out = CreateFileW(target.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                 FILE_ATTRIBUTE_NORMAL, nullptr);
        LARGE_INTEGER offset;
        offset.QuadPart = member.dataOffset;
        SetFilePointerEx(in, offset, nullptr, FILE_BEGIN);
        z_stream z{};
        inflateInit2(&z, -15);
        uint32_t left = member.compressedSize;
        int result = Z_OK;
        while (result == Z_OK) {
            if (z.avail_in == 0 && left > 0) {
                DWORD got = 0;
                ReadFile(in, input, left < sizeof input ? left : sizeof input, &got, nullptr);
                left -= got;
                z.next_in = input;
                z.avail_in = got;
            }
            z.next_out = output;
            z.avail_out = sizeof output;
            result = inflate(&z, Z_NO_FLUSH);
            DWORD written = 0;
            WriteFile(out, output, DWORD(sizeof output - z.avail_out), &written, nullptr);
        }
        complete = complete && result == Z_STREAM_END && z.total_out == member.size;
        inflateEnd(&z);
        CloseHandle(out);
    }
    CloseHandle(in);
    return complete;
}

// Starts each extracted library as the load does, with a definition of its own kept in
// definitions; the number started. The temporary folder's path is already in its long form.
size_t StartExtracted(const std::vector<Member>& members, const std::wstring& folder,
                      std::vector<Counted<PluginDefinition>>& definitions)
{
    PortageLoader loader;
    size_t started = 0;
    for (const Member& member : members) {
        const std::wstring path = folder + WideOf(member.name);
        std::unique_ptr<FolderItemImpWin32> library(
            FolderItemImpWin32::ForLongPath(EncodedString::CreateUTF16(path.c_str(), uint32_t(path.size()))));
        definitions.emplace_back(new PluginDefinition);
        started += StartLibrary(&loader, library.get(), definitions.back().Get()) ? 1 : 0;
    }
    return started;
}

// Frees the libraries and deletes the extracted files.
void RemoveExtracted(const std::vector<Member>& members, const std::wstring& folder,
                     std::vector<Counted<PluginDefinition>>& definitions)
{
    definitions.clear();
    for (const Member& member : members)
        DeleteFileW((folder + WideOf(member.name)).c_str());
}

// Copies every library of the package's Windows folder out as the load does, into copies.
void CopyOut(FolderItemImp* file, std::vector<std::unique_ptr<FolderItemImp>>& copies)
{
    Counted<PluginPackage> package = OpenPluginPackage(file);
    if (!package)
        return;
    std::unique_ptr<FolderItemImp> folder(
        package->root->Child(EncodedString::CreateFromCString("Bench"), kResolveAliases));
    std::unique_ptr<FolderItemImp> windows(
        folder ? folder->Child(EncodedString::CreateFromCString("Build Resources"), kResolveAliases)
               : nullptr);
    std::unique_ptr<FolderItemImp> libraries(
        windows ? windows->Child(EncodedString::CreateFromCString("Windows"), kResolveAliases) : nullptr);
    for (auto& entry : OrderedListing(libraries.get(), *package)) {
        bool temporary = false;
        copies.emplace_back(PrepareDiskCopy(entry.get(), package.Get(), &temporary));
    }
}

// Deletes the copies; the number there were.
size_t RemoveCopies(std::vector<std::unique_ptr<FolderItemImp>>& copies)
{
    size_t copied = 0;
    for (auto& copy : copies)
        copied += copy && copy->Delete() ? 1 : 0;
    copies.clear();
    return copied;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 1 && argc != 3) {
        std::fprintf(stderr, "usage: PackageLoadBench [<package.tarn_plugin> <package.index>]\n");
        return 2;
    }
    const std::vector<Member> members = ReadIndex(argc == 3 ? argv[2] : TARN_BENCH_INDEX);
    const std::wstring archive = WideOf(argc == 3 ? argv[1] : TARN_BENCH_PACKAGE);
    tarnhost::Install();
    SetHostResolver(tarnhost::HostResolver());

    wchar_t temp[MAX_PATH] = {};
    GetTempPathW(MAX_PATH, temp);
    const std::wstring extractFolder = std::wstring(temp) + L"package-load-bench\\";
    CreateDirectoryW(extractFolder.c_str(), nullptr);

    double copySeconds = 1e30, extractSeconds = 1e30, loadSeconds = 1e30, directSeconds = 1e30;
    size_t loaded = 0, copied = 0, started = 0;
    bool extracted = true;
    FolderItemImpWin32 file = NativeItem(archive);
    for (int round = 0; round < kRounds; ++round) {
        auto loader = std::make_unique<PortageLoader>();
        double start = Now();
        const bool ok = LoadPluginPackage(loader.get(), &file);
        loadSeconds = std::min(loadSeconds, Now() - start);
        loaded = ok ? loader->definitions.Count() : 0;
        loader.reset();

        std::vector<std::unique_ptr<FolderItemImp>> copies;
        start = Now();
        CopyOut(&file, copies);
        copySeconds = std::min(copySeconds, Now() - start);
        copied = RemoveCopies(copies);

        std::vector<Counted<PluginDefinition>> definitions;
        start = Now();
        extracted = ExtractWithZlib(archive, members, extractFolder) && extracted;
        const double extractedAt = Now();
        started = StartExtracted(members, extractFolder, definitions);
        directSeconds = std::min(directSeconds, Now() - start);
        extractSeconds = std::min(extractSeconds, extractedAt - start);
        RemoveExtracted(members, extractFolder, definitions);
    }
    RemoveDirectoryW(extractFolder.c_str());
    tarnhost::Reset();

    if (loaded != members.size() || copied != members.size() || started != members.size() || !extracted ||
        members.empty()) {
        std::printf("failed: of %zu libraries %zu loaded, %zu copied, %zu started after a zlib "
                    "extraction that was %s\n",
                    members.size(), loaded, copied, started, extracted ? "complete" : "incomplete");
        return 1;
    }
    std::printf("zip package of %zu libraries\n", members.size());
    std::printf("  copying out (PrepareDiskCopy):             %8.2f ms\n", copySeconds * 1000);
    std::printf("  plain zlib extraction to files:            %8.2f ms\n", extractSeconds * 1000);
    std::printf("  LoadPlugin (copy out, load, run entry):    %8.2f ms\n", loadSeconds * 1000);
    std::printf("  zlib extraction, then start each library:  %8.2f ms\n", directSeconds * 1000);
    std::printf("  ratio (copying out / zlib extraction):     %.2f\n", copySeconds / extractSeconds);
    std::printf("  ratio (LoadPlugin / extraction and start): %.2f\n", loadSeconds / directSeconds);
    return 0;
}

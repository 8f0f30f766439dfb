// Prints, measured in this run: loading a zip package of 50 plug-in libraries (recognising the
// package, copying each library out to the temporary plug-in folder, loading it and running its
// entry) against extracting the same 50 members to files with plain zlib calls over the
// archive's bytes, using the member offsets Python's zipfile wrote beside the archive. The copy
// step alone (PrepareDiskCopy of every library) is timed as well, to show where the load's time
// goes. Each best of several rounds is taken; clean-up after each round is not timed.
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
#include "PluginPackage.h"
#include "PortageLoader.h"
#include "TarnHost.h"

namespace {

constexpr int kRounds = 5;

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

std::wstring Wide(const char* text)
{
    int n = MultiByteToWideChar(CP_UTF8, 0, text, -1, nullptr, 0);
    std::wstring wide(n, L'\0');
    MultiByteToWideChar(CP_UTF8, 0, text, -1, wide.data(), n);
    wide.resize(n - 1);
    return wide;
}

// Inflates every member into a file of folder; true when each came out at its full size.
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
        const std::wstring target = folder + Wide(member.name.c_str());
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

// Copies every library of the package's Windows folder out as the load does; the number copied.
size_t CopyOut(FolderItemImp* file)
{
    PluginPackage* package = OpenPluginPackage(file);
    if (!package)
        return 0;
    std::unique_ptr<FolderItemImp> folder(
        package->root->Child(EncodedString::CreateFromCString("Bench"), kResolveAliases));
    std::unique_ptr<FolderItemImp> windows(
        folder ? folder->Child(EncodedString::CreateFromCString("Build Resources"), kResolveAliases)
               : nullptr);
    std::unique_ptr<FolderItemImp> libraries(
        windows ? windows->Child(EncodedString::CreateFromCString("Windows"), kResolveAliases) : nullptr);
    std::vector<std::unique_ptr<FolderItemImp>> copies;
    for (auto& entry : OrderedListing(libraries.get(), *package)) {
        bool temporary = false;
        copies.emplace_back(PrepareDiskCopy(entry.get(), package, &temporary));
    }
    package->Release();
    size_t copied = 0;
    for (auto& copy : copies)
        copied += copy && copy->Delete() ? 1 : 0;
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
    const std::wstring archive = Wide(argc == 3 ? argv[1] : TARN_BENCH_PACKAGE);
    tarnhost::Install();
    SetHostResolver(tarnhost::HostResolver());

    wchar_t temp[MAX_PATH] = {};
    GetTempPathW(MAX_PATH, temp);
    const std::wstring extractFolder = std::wstring(temp) + L"package-load-bench\\";
    CreateDirectoryW(extractFolder.c_str(), nullptr);

    double loadSeconds = 1e30, extractSeconds = 1e30, copySeconds = 1e30;
    size_t loaded = 0, copied = 0;
    bool extracted = true;
    for (int round = 0; round < kRounds; ++round) {
        FolderItemImpWin32 file(EncodedString::CreateUTF16(archive.c_str(), uint32_t(archive.size())));
        auto loader = std::make_unique<PortageLoader>();
        double start = Now();
        const bool ok = LoadPluginPackage(loader.get(), &file);
        loadSeconds = std::min(loadSeconds, Now() - start);
        loaded = ok ? loader->definitions.Count() : 0;
        loader.reset();

        start = Now();
        copied = CopyOut(&file);
        copySeconds = std::min(copySeconds, Now() - start);

        start = Now();
        extracted = ExtractWithZlib(archive, members, extractFolder) && extracted;
        extractSeconds = std::min(extractSeconds, Now() - start);
    }
    for (const Member& member : members)
        DeleteFileW((extractFolder + Wide(member.name.c_str())).c_str());
    RemoveDirectoryW(extractFolder.c_str());
    tarnhost::Reset();

    if (loaded != members.size() || copied != members.size() || !extracted || members.empty()) {
        std::printf("failed: %zu of %zu libraries loaded, %zu copied, zlib extraction %s\n", loaded,
                    members.size(), copied, extracted ? "complete" : "incomplete");
        return 1;
    }
    std::printf("zip package of %zu libraries\n", members.size());
    std::printf("  LoadPlugin (copy out, load, run entry): %8.2f ms\n", loadSeconds * 1000);
    std::printf("  of which copying out (PrepareDiskCopy): %8.2f ms\n", copySeconds * 1000);
    std::printf("  plain zlib extraction to files:         %8.2f ms\n", extractSeconds * 1000);
    std::printf("  ratio (package load / zlib extraction): %.2f\n", loadSeconds / extractSeconds);
    std::printf("  ratio (copying out / zlib extraction):  %.2f\n", copySeconds / extractSeconds);
    return 0;
}

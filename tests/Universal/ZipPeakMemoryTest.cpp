// The memory of opening a hostile archive: the process's peak working set grows by no more than a
// small multiple of the archive's central directory. Each case runs in a process of its own (ctest
// starts one per case), so the peak it reads belongs to that opening alone. The archives are
// written to disk a little at a time, so making them raises no peak of its own.
#include <windows.h>
#include <psapi.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <memory>
#include <string>

#include "FolderItemImp/FolderItemImpWin32.h"
#include "FolderItemImp/FolderItemImpZip.h"
#include "ScratchFolder.h"

namespace {

// The opening may grow the peak by this many times the directory's size, plus a fixed allowance
// for the heap's own bookkeeping and the read window.
constexpr uint64_t kDirectoryMultiple = 8;
constexpr uint64_t kFixedAllowance = 4u << 20;

uint64_t PeakWorkingSet()
{
    PROCESS_MEMORY_COUNTERS counters = {};
    counters.cb = sizeof counters;
    if (!GetProcessMemoryInfo(GetCurrentProcess(), &counters, sizeof counters))
        return 0;
    return counters.PeakWorkingSetSize;
}

void Put16(std::string& out, uint16_t value)
{
    out.push_back(char(value & 0xFF));
    out.push_back(char(value >> 8));
}

void Put32(std::string& out, uint32_t value)
{
    Put16(out, uint16_t(value & 0xFFFF));
    Put16(out, uint16_t(value >> 16));
}

struct Shape {
    const char* label;
    uint32_t entries;
    std::function<std::string(uint32_t entry)> name;
    ZipRejection rejection;
};

void PrintTo(const Shape& shape, std::ostream* out) { *out << shape.label; }

// depth components, the first named after the entry so that every entry has a chain of its own.
std::string OwnChain(uint32_t entry, uint32_t depth)
{
    std::string name = std::to_string(entry);
    for (uint32_t i = 1; i < depth; ++i)
        name += "/a";
    return name;
}

const Shape kShapes[] = {
    {"30000 entries 500 deep", 30000, [](uint32_t e) { return OwnChain(e, 500); }, ZipRejection::kTooDeep},
    {"30000 entries at the deepest path", 30000, [](uint32_t e) { return OwnChain(e, kDeepestZipPath); },
     ZipRejection::kTooManyFolders},
    {"30000 entries with two folders each", 30000, [](uint32_t e) { return OwnChain(e, 3); },
     ZipRejection::kNone},
    {"60000 entries sharing one deep folder", 60000,
     [](uint32_t e) { return OwnChain(0, kDeepestZipPath - 1) + "/" + std::to_string(e); },
     ZipRejection::kNone},
};

// Writes an archive whose entries all point at one empty stored member at offset 0; returns the
// size of its central directory.
uint64_t WriteArchive(const std::wstring& path, const Shape& shape)
{
    FILE* file = _wfopen(path.c_str(), L"wb");
    if (!file)
        return 0;
    std::string chunk;
    Put32(chunk, 0x04034B50);
    chunk.append(26, '\0');
    const uint32_t directoryOffset = uint32_t(chunk.size());
    uint64_t directorySize = 0;
    for (uint32_t e = 0; e < shape.entries; ++e) {
        const std::string name = shape.name(e);
        const size_t start = chunk.size();
        Put32(chunk, 0x02014B50);
        Put16(chunk, 20);  // made by
        Put16(chunk, 10);  // needed
        chunk.append(20, '\0');
        Put16(chunk, uint16_t(name.size()));
        chunk.append(16, '\0');  // extra, comment, disk, attributes, local header offset 0
        chunk += name;
        directorySize += chunk.size() - start;
        if (chunk.size() > (1u << 16)) {
            std::fwrite(chunk.data(), 1, chunk.size(), file);
            chunk.clear();
        }
    }
    Put32(chunk, 0x06054B50);
    Put32(chunk, 0);
    Put16(chunk, uint16_t(shape.entries));
    Put16(chunk, uint16_t(shape.entries));
    Put32(chunk, uint32_t(directorySize));
    Put32(chunk, directoryOffset);
    Put16(chunk, 0);
    std::fwrite(chunk.data(), 1, chunk.size(), file);
    return std::fclose(file) == 0 ? directorySize : 0;
}

class HostileDirectory : public testing::TestWithParam<Shape> {};

TEST_P(HostileDirectory, OpeningStaysWithinASmallMultipleOfTheDirectory)
{
    ScratchFolder scratch;
    const std::wstring path = scratch / L"hostile.zip";
    const uint64_t directorySize = WriteArchive(path, GetParam());
    ASSERT_GT(directorySize, 0u);

    FolderItemImpWin32 file(EncodedString::CreateUTF16(path.c_str(), uint32_t(path.size())));
    const uint64_t before = PeakWorkingSet();
    ASSERT_GT(before, 0u) << "no peak working set";
    ZipRejection rejection = ZipRejection::kOutOfMemory;
    std::unique_ptr<FolderItemImp> root(OpenZipArchive(&file, &rejection));
    const uint64_t growth = PeakWorkingSet() - before;
    root.reset();

    EXPECT_EQ(rejection, GetParam().rejection) << ZipRejectionText(rejection);
    std::printf("directory %llu bytes, peak grew by %llu bytes (%.2f times)\n",
                (unsigned long long)directorySize, (unsigned long long)growth,
                double(growth) / double(directorySize));
    EXPECT_LE(growth, kDirectoryMultiple * directorySize + kFixedAllowance);
}

INSTANTIATE_TEST_SUITE_P(Shapes, HostileDirectory, testing::ValuesIn(kShapes), [](const auto& info) {
    std::string name;
    for (const char* p = info.param.label; *p; ++p)
        if (std::isalnum(static_cast<unsigned char>(*p)))
            name += *p;
    return name;
});

}  // namespace

// Every file call of a write to a virtual volume file refused in its turn: the write reports the
// failure, the volume file is left as it was or sound by its check, every entry the write was not
// about is still there with its bytes, and nothing allocated is kept.
#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "DataFile.h"
#include "FolderItemImp/FolderItemImpVirtual.h"
#include "FolderItemImp/FolderItemImpWin32.h"
#include "ScratchFolder.h"
#include "SystemCallOverride.h"
#include "VirtualVolumes/VolumeCheck.h"
#include "VolumeFixtures.h"
#include "WideText.h"

namespace {
using Item = std::unique_ptr<FolderItemImp>;

EncodedString Path(const std::wstring& path) { return Utf8(Utf8Of(path)); }

// A volume with a root "Root" holding docs/a.txt (three blocks of data) and b.txt.
Bytes SmallVolume()
{
    Bytes kept;
    {
        std::unique_ptr<VHFS> volume = NewInMemory(&kept);
        FolderItemImpVirtual root(volume.get(), volume->RootRecord());
        Item docs(root.Child(Utf8("docs"), 0));
        EXPECT_TRUE(docs->CreateAsFolder());
        const std::pair<Item, std::string> files[] = {
            {Item(docs->Child(Utf8("a.txt"), 0)), Pattern(3000, 1)},
            {Item(root.Child(Utf8("b.txt"), 0)), Pattern(100, 2)},
        };
        for (const auto& [file, bytes] : files) {
            std::unique_ptr<ByteStream> stream(file->CreateBinaryFile(EncodedString()));
            EXPECT_TRUE(stream && stream->Write(bytes.data(), static_cast<uint32_t>(bytes.size())));
        }
    }
    return kept;
}

Bytes Contents(const std::wstring& path)
{
    const std::string bytes = ScratchFolder::ReadFile(path);
    return Bytes(bytes.begin(), bytes.end());
}

// What a volume file holds: its check's problems and its tree.
struct VolumeState {
    std::vector<std::string> problems;
    std::vector<TreeEntry> tree;
};

// The bytes after the volume was opened for writing and closed again, which rebuilds and saves a
// stored block map that disagrees with the blocks.
Bytes Reopened(const Bytes& bytes)
{
    Bytes kept;
    OpenInMemory(bytes, &kept).reset();
    return kept;
}

VolumeState StateOf(const Bytes& bytes)
{
    VolumeState state;
    std::unique_ptr<VHFS> volume = OpenInMemory(bytes);
    state.problems = CheckVolume(*volume).problems;
    FolderItemImpVirtual root(volume.get(), volume->RootRecord());
    state.tree = WalkTree(root);
    return state;
}

const TreeEntry* Find(const std::vector<TreeEntry>& tree, const std::string& path)
{
    for (const TreeEntry& entry : tree)
        if (entry.path == path)
            return &entry;
    return nullptr;
}

// A write on the open volume's root; the scratch folder holds src.bin to copy in.
struct VolumeWrite {
    const char* label;
    std::function<bool(FolderItemImp& root, const ScratchFolder&)> run;
    std::vector<std::string> touches;  // entries the write is about (may change or go)
    bool raw = false;                  // writes through a stream: what it wrote before failing stays
};

// act(child) for the item named by the "/"-separated path below root; false when there is none
// (the volume could not be read).
template <typename Act>
bool OnItem(FolderItemImp& root, const std::string& path, Act act)
{
    Item item(root.Clone());
    for (size_t start = 0; item;) {
        const size_t slash = path.find('/', start);
        item.reset(item->Child(Utf8(path.substr(start, slash - start)), 0));
        if (slash == std::string::npos)
            break;
        start = slash + 1;
    }
    return item && act(*item);
}

Item NativeSource(const ScratchFolder& s) { return Item(new FolderItemImpWin32(Path(s / L"src.bin"))); }

TEST(VolumeWriteRefusal, EveryRefusedCallLeavesTheVolumeSoundAndTheOtherEntriesWhole)
{
    const std::string source = Pattern(2500, 3);
    const VolumeWrite writes[] = {
        {"write a new file",
         [&](FolderItemImp& root, auto&) {
             return OnItem(root, "new.bin", [&](FolderItemImp& file) {
                 std::unique_ptr<ByteStream> stream(file.CreateBinaryFile(EncodedString()));
                 return stream && stream->Write(source.data(), static_cast<uint32_t>(source.size())) &&
                        stream->Close();
             });
         },
         {"new.bin"},
         true},
        {"copy a native file in",
         [](FolderItemImp& root, const ScratchFolder& s) {
             return OnItem(root, "docs", [&](FolderItemImp& docs) { return NativeSource(s)->CopyTo(&docs); });
         },
         {"docs/src.bin"}},
        {"copy a native file over an existing one",
         [](FolderItemImp& root, const ScratchFolder& s) {
             return OnItem(root, "b.txt",
                           [&](FolderItemImp& file) { return NativeSource(s)->CopyTo(&file); });
         },
         {"b.txt"}},
        {"create a folder",
         [](FolderItemImp& root, auto&) {
             return OnItem(root, "new", [](FolderItemImp& folder) { return folder.CreateAsFolder(); });
         },
         {"new/"}},
        {"rename",
         [](FolderItemImp& root, auto&) {
             return OnItem(root, "b.txt", [](FolderItemImp& file) { return file.SetName(Utf8("c.txt")); });
         },
         {"b.txt", "c.txt"}},
        {"move into a folder",
         [](FolderItemImp& root, auto&) {
             return OnItem(root, "docs", [&](FolderItemImp& docs) {
                 return OnItem(root, "b.txt", [&](FolderItemImp& file) { return file.MoveTo(&docs); });
             });
         },
         {"b.txt", "docs/b.txt"}},
        {"delete",
         [](FolderItemImp& root, auto&) {
             return OnItem(root, "docs/a.txt", [](FolderItemImp& file) { return file.Delete(); });
         },
         {"docs/a.txt"}},
    };
    const Bytes original = SmallVolume();
    const VolumeState before = StateOf(original);
    ASSERT_TRUE(before.problems.empty());
    for (const VolumeWrite& write : writes) {
        SCOPED_TRACE(write.label);
        VolumeState succeeded;
        RefuseEachFileCallInTurn([&](int n) {
            ScratchFolder scratch;
            ScratchFolder::WriteFile(scratch / L"src.bin", source);
            const std::wstring path = scratch / L"volume.qzx";
            ScratchFolder::WriteFile(path, std::string(original.begin(), original.end()));
            const RefusedRun run = RunRefusingFileCall(n, [&] {
                DataFile* file = OpenDataFile(Path(path), nullptr, kOpenForReading | kOpenForWriting);
                if (!file)
                    return false;
                std::unique_ptr<VHFS> volume(VHFS::Open(file, FixedClock));
                if (!volume->IsOpen())
                    return false;
                FolderItemImpVirtual root(volume.get(), volume->RootRecord());
                const bool written = write.run(root, scratch);
                return volume->Close() && written;
            });
            const Bytes after = Contents(path);
            const VolumeState state = StateOf(Reopened(after));
            EXPECT_EQ(run.leaked, 0u);
            if (n == 0) {
                EXPECT_TRUE(run.succeeded);
                EXPECT_TRUE(state.problems.empty());
                succeeded = state;
                return run.calls;
            }
            if (after == original)
                return run.calls;
            // A map that could not be saved is stale, and says so, until the volume is next opened
            // for writing; nothing else may be wrong.
            EXPECT_TRUE(state.problems.empty())
                << run.refused << ": " << testing::PrintToString(state.problems);
            for (const std::string& problem : StateOf(after).problems) {
                EXPECT_EQ(problem.rfind("the stored block map was rebuilt", 0), 0u)
                    << run.refused << ": " << problem;
                EXPECT_FALSE(run.succeeded) << run.refused;
            }
            if (run.succeeded) {
                EXPECT_EQ(state.tree, succeeded.tree) << run.refused;
                return run.calls;
            }
            for (const TreeEntry& entry : before.tree) {
                const bool touched =
                    std::find(write.touches.begin(), write.touches.end(), entry.path) != write.touches.end();
                const TreeEntry* now = Find(state.tree, entry.path);
                EXPECT_TRUE(touched || (now && *now == entry)) << entry.path << " after " << run.refused;
            }
            for (const TreeEntry& entry : state.tree) {
                const TreeEntry* old = Find(before.tree, entry.path);
                const TreeEntry* made = Find(succeeded.tree, entry.path);
                if (write.raw && !old)
                    continue;
                // Each entry is as it was, or as the write makes it: nothing half-written.
                EXPECT_TRUE((old && *old == entry) || (made && *made == entry))
                    << entry.path << " after " << run.refused;
            }
            return run.calls;
        });
    }
}

}  // namespace

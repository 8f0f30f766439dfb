// Every file call of copying a zip package's help out refused in its turn, onto a fresh copy folder
// and onto the copy an earlier run left: the help is handed out only whole, every file on disk is
// the package's or what was there before (nothing half-written, nothing lost), nothing is kept.
#include <windows.h>

#include <algorithm>
#include <memory>
#include <string>

#include "FolderItemImp/FolderItemImp.h"
#include "HelpExtraction.h"
#include "LoaderFixture.h"
#include "PackageLayout.h"
#include "PortageLoader.h"
#include "ScratchFolder.h"
#include "SystemCallOverride.h"
#include "WideText.h"

namespace {

class HelpCopyFailure : public LoaderTest {};

void RemoveTree(const std::wstring& folder)
{
    for (const auto& [path, bytes] : TreeOf(folder)) {
        const std::wstring full = folder + L"\\" + path;
        if (bytes != "<folder>")
            DeleteFileW(full.c_str());
    }
    Tree tree = TreeOf(folder);
    for (auto entry = tree.rbegin(); entry != tree.rend(); ++entry)
        RemoveDirectoryW((folder + L"\\" + entry->first).c_str());
    RemoveDirectoryW(folder.c_str());
}

TEST_F(HelpCopyFailure, EveryRefusedCallLeavesOnlyWholeFilesAndHandsOutNoPartialHelp)
{
    std::wstring package = L"" TARN_PACKAGE_FIXTURES L"\\mac.tarn_plugin";
    std::replace(package.begin(), package.end(), L'/', L'\\');
    const std::wstring copy = mTempRoot + L"Alpha";
    const Tree earlier = {
        {L"index.html", "<html>an earlier copy</html>"},
        {L"pages", "<folder>"},
        {L"pages\\one.html", "<html>an earlier page</html>"},
    };
    for (const bool copiedBefore : {false, true}) {
        SCOPED_TRACE(copiedBefore ? "onto an earlier copy" : "onto no copy");
        Tree whole;
        RefuseEachFileCallInTurn([&](int n) {
            RemoveTree(copy);
            if (copiedBefore) {
                ScratchFolder::MakeFolder(copy);
                ScratchFolder::MakeFolder(copy + L"\\pages");
                for (const auto& [path, bytes] : earlier)
                    if (bytes != "<folder>")
                        ScratchFolder::WriteFile(copy + L"\\" + path, bytes);
            }
            PortageLoader loader;
            std::unique_ptr<FolderItemImp> file(FileItem(package));
            EXPECT_TRUE(LoadPluginPackage(&loader, file.get()));
            const RefusedRun run = RunRefusingFileCall(n, [&] {
                const bool handedOut = std::unique_ptr<FolderItemImp>(ExtractHelpFolder(&loader)) != nullptr;
                // What the loader keeps for later is not the copy's to give back.
                const bool kept = loader.extractedHelp != nullptr;
                loader.extractedHelp.reset();
                return handedOut && kept;
            });
            const Tree after = TreeOf(copy);
            EXPECT_EQ(run.leaked, 0u);
            if (n == 0) {
                EXPECT_TRUE(run.succeeded);
                whole = after;
                EXPECT_EQ(whole.size(), 5u);  // index.html, pages, pages\one.html, pages\deeper, two.html
                return run.calls;
            }
            if (run.succeeded) {
                EXPECT_EQ(after, whole) << run.refused;
                return run.calls;
            }
            for (const auto& [path, bytes] : after) {
                const auto made = whole.find(path);
                const auto was = earlier.find(path);
                EXPECT_TRUE((made != whole.end() && made->second == bytes) ||
                            (copiedBefore && was != earlier.end() && was->second == bytes))
                    << Utf8Of(path) << " after " << (run.refused ? run.refused : "no refusal");
            }
            if (copiedBefore) {
                for (const auto& [path, bytes] : earlier)
                    EXPECT_TRUE(after.count(path)) << Utf8Of(path) << " is lost after " << run.refused;
            }
            return run.calls;
        });
    }
    RemoveTree(copy);
}

}  // namespace

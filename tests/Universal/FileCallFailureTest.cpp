// Every file call of the data-file and native file-item operations refused in its turn: the
// operation reports the failure, what was on disk before is all still there and unchanged,
// nothing is left open and nothing allocated is kept.
#include <gtest/gtest.h>

#include <windows.h>

#include <functional>
#include <memory>
#include <string>

#include "DataFile.h"
#include "FolderItemImp/FolderItemImpWin32.h"
#include "ScratchFolder.h"
#include "SystemCallOverride.h"
#include "WideText.h"

namespace {
using Item = std::unique_ptr<FolderItemImp>;

EncodedString Str(const std::wstring& path)
{
    const std::string utf8 = Utf8Of(path);
    return EncodedString::Create(utf8.data(), kEncodingUTF8, static_cast<int32_t>(utf8.size()));
}

Item Native(const std::wstring& path) { return Item(new FolderItemImpWin32(Str(path))); }

// After a failed run: every entry of before is there unchanged, but those the operation may
// remove; every entry that was not there before is one a successful run leaves too, and whole.
void ExpectNothingLost(const Tree& before, const Tree& after, const Tree& succeeded,
                       const std::vector<std::wstring>& mayGo = {})
{
    for (const auto& [path, bytes] : before) {
        const auto found = after.find(path);
        if (found == after.end()) {
            const bool allowed = std::any_of(mayGo.begin(), mayGo.end(), [&](const std::wstring& gone) {
                return path == gone || path.rfind(gone + L"\\", 0) == 0;
            });
            EXPECT_TRUE(allowed) << Utf8Of(path) << " is gone";
        } else {
            EXPECT_EQ(found->second, bytes) << Utf8Of(path);
        }
    }
    for (const auto& [path, bytes] : after) {
        if (before.count(path))
            continue;
        const auto made = succeeded.find(path);
        EXPECT_TRUE(made != succeeded.end() && made->second == bytes) << Utf8Of(path) << " is left over";
    }
}

TEST(DataFileFailure, EveryRefusedCallFailsItsStepWithTheCallsError)
{
    // Open an existing file, append to it, cut it to a length, flush, read it all back.
    RefuseEachFileCallInTurn([](int n) {
        ScratchFolder scratch;
        const std::wstring path = scratch / L"data.bin";
        ScratchFolder::WriteFile(path, "abc");
        int32_t error = 0;
        std::string read;
        const RefusedRun run = RunRefusingFileCall(n, [&] {
            std::unique_ptr<DataFile> file(
                OpenDataFile(Str(path), &error, kOpenForReading | kOpenForWriting));
            if (!file)
                return false;
            char buffer[16] = {};
            uint32_t actual = 0;
            const bool ok = file->Length() == 3 && file->Seek(3) && file->Write("defgh", 5) &&
                            file->Position() == 8 && file->SetLength(6) &&
                            (file->Flush(), file->LastError() == 0) && file->Seek(0) &&
                            file->Read(buffer, sizeof buffer, actual) && file->Position() == 6;
            read.assign(buffer, actual);
            error = file->LastError();
            return ok && file->Close();
        });
        const std::string onDisk = ScratchFolder::ReadFile(path);
        EXPECT_EQ(run.leaked, 0u);
        if (n == 0) {
            EXPECT_TRUE(run.succeeded);
            EXPECT_EQ(read, "abcdef");
            EXPECT_EQ(onDisk, "abcdef");
        } else {
            EXPECT_FALSE(run.succeeded);
            EXPECT_NE(run.refused, nullptr);
            EXPECT_EQ(static_cast<DWORD>(error), run.refusedError) << (run.refused ? run.refused : "");
            // What was there stays; the handle is closed, so the file can be opened alone.
            EXPECT_EQ(onDisk.substr(0, 3), "abc");
            EXPECT_EQ(TreeOf(scratch.Path()).at(L"data.bin"), onDisk);
        }
        return run.calls;
    });
}

// An operation on items it makes and destroys itself (so that the ledger sees them gone), giving
// its result and the LastErrorCode the item was left with.
struct ItemOperation {
    const char* label;
    std::function<bool(const ScratchFolder&, int32_t& code)> run;
    std::vector<std::wstring> mayGo;  // entries a failed run may have removed
    bool reportsCode;                 // a failure leaves its cause in LastErrorCode
};

// The operation act does on the item at name, which leaves its LastErrorCode in code.
template <typename Act>
std::function<bool(const ScratchFolder&, int32_t&)> OnItem(const wchar_t* name, Act act)
{
    return [name, act](const ScratchFolder& s, int32_t& code) {
        Item item = Native(s / name);
        const bool ok = act(*item, s);
        code = item->LastErrorCode;
        return ok;
    };
}

TEST(FileItemFailure, EveryRefusedCallOfAWritingOperationLosesNothing)
{
    const ItemOperation operations[] = {
        {"CopyTo a folder",
         OnItem(L"src.txt", [](FolderItemImp& item,
                               const ScratchFolder& s) { return item.CopyTo(Native(s / L"out").get()); }),
         {},
         true},
        {"SetName",
         OnItem(L"src.txt", [](FolderItemImp& item, auto&) { return item.SetName(Str(L"renamed.txt")); }),
         {L"src.txt"},
         true},
        {"MoveTo a folder",
         OnItem(L"src.txt", [](FolderItemImp& item,
                               const ScratchFolder& s) { return item.MoveTo(Native(s / L"out").get()); }),
         {L"src.txt"},
         true},
        {"Delete",
         OnItem(L"out\\old.txt", [](FolderItemImp& item, auto&) { return item.Delete(); }),
         {L"out\\old.txt"},
         true},
        {"DeleteAll",
         OnItem(L"tree", [](FolderItemImp& item, auto&) { return item.DeleteAll(); }),
         {L"tree"},
         true},
        {"CreateAsFolder",
         OnItem(L"new", [](FolderItemImp& item, auto&) { return item.CreateAsFolder(); }),
         {},
         true},
        {"read a file whole",
         OnItem(L"src.txt",
                [](FolderItemImp& item, auto&) {
                    std::unique_ptr<ByteStream> stream(item.OpenStream(1));
                    char buffer[64];
                    uint32_t actual = 0;
                    return stream && item.Length() == 12 && stream->Read(buffer, sizeof buffer, actual) &&
                           std::string(buffer, actual) == "source bytes";
                }),
         {},
         false},
        {"count a folder's entries",
         OnItem(L"tree", [](FolderItemImp& item,
                            auto&) { return item.Count() == 2 && Item(item.Item(1, 0)) != nullptr; }),
         {},
         false},
    };
    for (const ItemOperation& operation : operations) {
        SCOPED_TRACE(operation.label);
        Tree succeeded;
        RefuseEachFileCallInTurn([&](int n) {
            ScratchFolder scratch;
            ScratchFolder::WriteFile(scratch / L"src.txt", "source bytes");
            ScratchFolder::MakeFolder(scratch / L"out");
            ScratchFolder::WriteFile(scratch / L"out\\old.txt", "old");
            ScratchFolder::MakeFolder(scratch / L"tree");
            ScratchFolder::MakeFolder(scratch / L"tree\\sub");
            ScratchFolder::WriteFile(scratch / L"tree\\a.txt", "a");
            ScratchFolder::WriteFile(scratch / L"tree\\sub\\b.txt", "b");
            const Tree before = TreeOf(scratch.Path());
            int32_t code = 0;
            const RefusedRun run = RunRefusingFileCall(n, [&] { return operation.run(scratch, code); });
            const Tree after = TreeOf(scratch.Path());
            EXPECT_EQ(run.leaked, 0u);
            if (n == 0) {
                EXPECT_TRUE(run.succeeded);
                succeeded = after;
            } else if (run.succeeded) {
                // Only a call after the work was done may go unreported: the search for a folder's
                // next entry once every entry was found.
                EXPECT_STREQ(run.refused, "FindNextFileW");
                EXPECT_EQ(after, succeeded);
            } else {
                if (operation.reportsCode) {
                    EXPECT_NE(code, 0) << run.refused;
                }
                ExpectNothingLost(before, after, succeeded, operation.mayGo);
            }
            return run.calls;
        });
    }
}

// The calls that make a file refused in turn: each failure is reported and leaves no handle open
// (the file can be deleted), and a run that was let through wrote its bytes.
TEST(FileCreationFailure, EveryRefusedCallIsReportedAndLeavesNothingOpen)
{
    struct Creation {
        const char* label;
        const wchar_t* name;  // the file made or opened; "src.txt" exists beforehand
        std::function<bool(const std::wstring& path, int32_t& code)> run;
        const char* made;  // what a successful run leaves at name; null when it leaves nothing
    };
    const Creation creations[] = {
        {"CreateBinaryFile over an existing file", L"src.txt",
         [](const std::wstring& path, int32_t& code) {
             Item item = Native(path);
             std::unique_ptr<ByteStream> stream(item->CreateBinaryFile(EncodedString()));
             if (!stream) {
                 code = item->LastErrorCode;
                 return false;
             }
             // The stream made is the data file, which keeps the error of a failed write or close.
             const bool ok = stream->Write("new", 3) && stream->Close();
             code = static_cast<DataFile&>(*stream).LastError();
             return ok;
         },
         "new"},
        {"DataFile::CreateAt", L"made.bin",
         [](const std::wstring& path, int32_t& code) {
             DataFile file;
             const bool ok = file.CreateAt(Str(path)) && file.Write("made", 4) && file.Close();
             code = file.LastError();
             return ok;
         },
         "made"},
        {"DataFile::OpenTemporary", L"src.txt",
         [](const std::wstring& path, int32_t& code) {
             DataFile file;
             const bool ok = file.OpenTemporary(Str(path)) && file.Write("gone", 4) && file.Close();
             code = file.LastError();
             return ok;
         },
         nullptr},
    };
    for (const Creation& creation : creations) {
        SCOPED_TRACE(creation.label);
        RefuseEachFileCallInTurn([&](int n) {
            ScratchFolder scratch;
            const std::wstring path = scratch / creation.name;
            ScratchFolder::WriteFile(scratch / L"src.txt", "source bytes");
            int32_t code = 0;
            const RefusedRun run = RunRefusingFileCall(n, [&] { return creation.run(path, code); });
            EXPECT_EQ(run.leaked, 0u);
            if (n == 0) {
                EXPECT_TRUE(run.succeeded);
                EXPECT_EQ(ScratchFolder::Exists(path), creation.made != nullptr);
                if (creation.made)
                    EXPECT_EQ(ScratchFolder::ReadFile(path), creation.made);
            } else {
                EXPECT_FALSE(run.succeeded) << run.refused;
                EXPECT_NE(code, 0) << run.refused;
            }
            EXPECT_TRUE(!ScratchFolder::Exists(path) || DeleteFileW(path.c_str())) << run.refused;
            return run.calls;
        });
    }
}

}  // namespace

/*
 * Runs the native Windows file item against real files in a scratch folder and checks both the
 * results and the error codes that failed calls leave in LastErrorCode. Items are built from UTF-8
 * or wide paths, and the new items that their methods hand back belong to the caller, so the tests
 * hold them in unique_ptr. Where Windows itself has to fail, a system call is replaced for the
 * length of a scope. A small subclass of the native item poses as part of a volume, so that the
 * generic stream copy and write probe are tested as well.
 */
#include <gtest/gtest.h>

#include <windows.h>

#include <objidl.h>
#include <shlobj.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "FolderItemImp/FolderItemImpWin32.h"
#include "ScratchFolder.h"
#include "SystemCallOverride.h"
#include "TextEncodingUtil.h"
#include "WideText.h"
#include "Win32Path.h"

namespace {
using Item = std::unique_ptr<FolderItemImp>;

EncodedString Str(const std::string& utf8)
{
    return EncodedString::Create(utf8.data(), kEncodingUTF8, static_cast<int32_t>(utf8.size()));
}

// Converting to UTF-8 first lets results be compared as bytes, whatever encoding the item answered
// in. The string is built from the stored length, not from a terminating zero.
std::string Text(const EncodedString& s)
{
    const EncodedString utf8 = ToUTF8(s);
    return std::string(utf8.Data(), utf8.Length());
}

Item Native(const std::wstring& path) { return Item(new FolderItemImpWin32(Str(Utf8Of(path)))); }
Item Native(const std::string& path) { return Item(new FolderItemImpWin32(Str(path))); }

// dynamic_cast gives null both for a null item and for one of another class, so either case yields
// the marker text. A failed comparison then prints what came back instead of crashing the test
// run.
std::string PathOf(FolderItemImp* item)
{
    auto* native = dynamic_cast<FolderItemImpWin32*>(item);
    return native ? Text(native->Path()) : "<not native>";
}

// Names are sorted because the tests should not depend on the order in which the file system lists
// a folder. A null entry becomes a marker, so it shows up in the comparison rather than being
// skipped.
std::vector<std::string> ListedNames(FolderItemImp& folder)
{
    std::vector<std::string> names;
    const int32_t count = folder.Count();
    for (int32_t i = 0; i < count; ++i) {
        Item entry(folder.Item(i, 0));
        names.push_back(entry ? Text(entry->Name()) : "<null>");
    }
    std::sort(names.begin(), names.end());
    return names;
}
}

// The table pins the groups 101 to 105 that many Win32 codes fold into: 2 and 3 (file or path not
// found) give 101, 5 (access denied) gives 102, 32 (sharing violation) gives 104. Codes outside
// the groups pass through unchanged, as 80, 145, 1 and 183 do, and 0 stays 0 for success.
TEST(FileItemErrors, Win32CodesMapToTheFileErrorGroups)
{
    const struct {
        uint32_t win32;
        int32_t expected;
    } cases[] = {
        {0, 0},     {2, 101},    {3, 101},  {15, 101},  {5, 102},   {16, 102},  {19, 102},
        {29, 102},  {30, 102},   {65, 102}, {108, 102}, {148, 102}, {266, 102}, {8, 103},
        {14, 103},  {39, 103},   {26, 104}, {32, 104},  {33, 104},  {123, 105}, {161, 105},
        {267, 105}, {1006, 105}, {80, 80},  {145, 145}, {1, 1},     {183, 183},
    };
    for (const auto& c : cases)
        EXPECT_EQ(MapFileError(c.win32), c.expected) << c.win32;
}

TEST(FileItemPaths, LongPathFormStartsAt260Bytes)
{
    // Three bytes of "C:\" and 256 letters make 259, the longest path left as it is; one more
    // letter reaches 260 and brings the prefix.
    const std::string at259 = "C:\\" + std::string(256, 'a');
    const std::string at260 = at259 + "b";
    // The 15 bytes of "\\server\share\" and 285 letters make 300. A network path takes the prefix
    // "\\?\UNC\" in place of its two leading backslashes, so putting "\\?\" in front of the whole
    // path would be wrong here.
    const std::string unc = "\\\\server\\share\\" + std::string(285, 'c');
    ASSERT_EQ(at259.size(), 259u);
    ASSERT_EQ(unc.size(), 300u);
    EXPECT_EQ(Text(LongPathForm(Str(at259))), at259);
    EXPECT_EQ(Text(LongPathForm(Str(at260))), "\\\\?\\" + at260);
    EXPECT_EQ(Text(LongPathForm(Str(unc))), "\\\\?\\UNC\\server\\share\\" + std::string(285, 'c'));
    // A path that already carries the prefix comes back unchanged, so applying the function twice
    // does no harm.
    EXPECT_EQ(Text(LongPathForm(Str("\\\\?\\" + at260))), "\\\\?\\" + at260);
}

TEST(FileItemPaths, VolumeRootsNamesAndParents)
{
    // A trailing backslash on a volume root is dropped when the path is stored, so "C:\" and "C:"
    // are the same item. For a network path the root is server plus share, not the server alone. A
    // root has no parent, while a bare name such as "plain" is no root and has a parent with an
    // empty path.
    const struct {
        const char* given;
        const char* stored;
        bool root;
        const char* name;
        const char* parent;  // null: none
    } cases[] = {
        {"C:\\", "C:", true, "C:", nullptr},
        {"C:", "C:", true, "C:", nullptr},
        {"C:\\windows", "C:\\windows", false, "windows", "C:"},
        {"C:\\NoSuchDir\\x.txt", "C:\\NoSuchDir\\x.txt", false, "x.txt", "C:\\NoSuchDir"},
        {"\\\\srv\\share", "\\\\srv\\share", true, "share", nullptr},
        {"\\\\srv\\share\\", "\\\\srv\\share", true, "share", nullptr},
        {"\\\\srv\\share\\d\\f", "\\\\srv\\share\\d\\f", false, "f", "\\\\srv\\share\\d"},
        {"plain", "plain", false, "plain", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.given);
        // The plain pointer gives access to Path and IsVolumeRoot, which are called on the Win32
        // class, while the unique_ptr beside it frees the item.
        auto* item = new FolderItemImpWin32(Str(c.given));
        Item owned(item);
        EXPECT_EQ(Text(item->Path()), c.stored);
        EXPECT_EQ(item->IsVolumeRoot(), c.root);
        EXPECT_EQ(Text(item->Name()), c.name);
        Item parent(item->Parent());
        if (c.parent)
            EXPECT_EQ(PathOf(parent.get()), c.parent);
        else
            EXPECT_EQ(parent, nullptr);
    }

    Item drive = Native(std::string("C:\\"));
    EXPECT_TRUE(drive->IsDirectory());
    EXPECT_TRUE(drive->Exists());
    const DWORD drives = GetLogicalDrives();
    // Looks for a drive letter that is not in use, from Z downwards. Bit 0 of the mask is A, so Z
    // is bit 25; with Y and Z taken, the loop stops at X.
    char unused = 'Z';
    while (unused > 'D' && (drives & (1u << (unused - 'A'))))
        --unused;
    Item missingDrive = Native(std::string(1, unused) + ":\\");
    EXPECT_FALSE(missingDrive->Exists());
    // The stored path is "C:", but the native path gets its backslash back. To Windows, "C:" alone
    // means the current directory on that drive.
    EXPECT_EQ(Text(drive->NativePath()), "C:\\");
    // Climbing from "\\srv\share\d\f" passes "\\srv\share\d" and ends at "\\srv\share". Parents
    // come from the text of the path, so the server need not exist.
    Item share = Native(std::string("\\\\srv\\share\\d\\f"));
    Item dir(share->Parent());
    Item top(dir->Parent());
    EXPECT_TRUE(dynamic_cast<FolderItemImpWin32*>(top.get())->IsVolumeRoot());
    EXPECT_EQ(top->Parent(), nullptr);
}

TEST(FileItemTree, ListingChildrenAndParentsUpToTheRoot)
{
    ScratchFolder scratch;
    ScratchFolder::WriteFile(scratch / L"a.txt", "alpha");
    ScratchFolder::WriteFile(scratch / L"b b.txt", "");
    ScratchFolder::MakeFolder(scratch / L"sub");
    ScratchFolder::MakeFolder(scratch / L"empty");

    Item folder = Native(scratch.Path());
    EXPECT_TRUE(folder->Exists());
    EXPECT_TRUE(folder->IsDirectory());
    // The native path of a folder ends in a backslash and that of a file does not; the check on
    // a.txt below shows the other half of the rule.
    EXPECT_EQ(Text(folder->NativePath()), Utf8Of(scratch.Path()) + "\\");
    EXPECT_EQ(ListedNames(*folder), (std::vector<std::string>{"a.txt", "b b.txt", "empty", "sub"}));
    // Valid indexes run from 0 to Count() - 1. With four entries, -1 and 4 are the nearest values
    // outside, and both give null instead of an entry.
    EXPECT_EQ(folder->Item(-1, 0), nullptr);
    EXPECT_EQ(folder->Item(4, 0), nullptr);

    Item empty(folder->Child(Str("empty"), kResolveAliases));
    EXPECT_EQ(empty->Count(), 0);
    EXPECT_EQ(empty->Item(0, 0), nullptr);

    Item file(folder->Child(Str("a.txt"), kResolveAliases));
    EXPECT_TRUE(file->Exists());
    EXPECT_FALSE(file->IsDirectory());
    EXPECT_EQ(file->Length(), 5);
    // A file has no children, so asking for one gives null. A missing name in a real folder is
    // different: it gives an item that does not exist yet, which is how new files and folders get
    // their item.
    EXPECT_EQ(file->Child(Str("x"), 0), nullptr);
    EXPECT_EQ(Text(file->NativePath()), Utf8Of(scratch / L"a.txt"));

    Item missing(folder->Child(Str("missing"), 0));
    ASSERT_NE(missing, nullptr);
    EXPECT_FALSE(missing->Exists());
    EXPECT_EQ(missing->Length(), 0);

    Item spaced(folder->Child(Str("b b.txt"), 0));
    const std::string url = Text(spaced->URLPath());
    // Searching backwards from position 0 can match only at the very start, so this is a prefix
    // test. It expects the scratch folder to be on drive C.
    EXPECT_EQ(url.rfind("file://C:/", 0), 0u) << url;
    // The last ten characters are "/b%20b.txt": the space is escaped and the separator is a
    // forward slash.
    EXPECT_EQ(url.substr(url.size() - 10), "/b%20b.txt") << url;
    const std::string folderUrl = Text(folder->URLPath());
    EXPECT_EQ(folderUrl.back(), '/');

    // Names that are not one component never lead out of the folder.
    for (const char* name : {"..", ".", "..\\x", "a/b", "sub\\y"}) {
        EXPECT_EQ(folder->Child(Str(name), 0), nullptr) << name;
    }

    // The climb works on a clone, so that folder itself stays usable. Each parent is fetched
    // before the item it came from is released, and the loop ends when a root answers null. The
    // limit of 64 steps turns a parent chain that never ends into a failure instead of a hang.
    Item up(folder->Clone());
    int steps = 0;
    while (Item parent{up->Parent()}) {
        up = std::move(parent);
        ASSERT_LT(++steps, 64);
    }
    EXPECT_TRUE(dynamic_cast<FolderItemImpWin32*>(up.get())->IsVolumeRoot());
    EXPECT_TRUE(up->IsDirectory());
    EXPECT_EQ(Text(up->NativePath()), "C:\\");
}

TEST(FileItemTree, RenameMoveAndCopyNeverOverwrite)
{
    ScratchFolder scratch;
    ScratchFolder::WriteFile(scratch / L"one.txt", "first");
    ScratchFolder::WriteFile(scratch / L"two.txt", "second");
    ScratchFolder::MakeFolder(scratch / L"into");

    Item one = Native(scratch / L"one.txt");
    // A successful rename updates the item's own path, so the same object goes on to stand for
    // renamed.txt in the steps below.
    EXPECT_TRUE(one->SetName(Str("renamed.txt")));
    EXPECT_EQ(one->LastErrorCode, 0);
    EXPECT_EQ(Text(one->Name()), "renamed.txt");
    EXPECT_FALSE(ScratchFolder::Exists(scratch / L"one.txt"));
    EXPECT_EQ(ScratchFolder::ReadFile(scratch / L"renamed.txt"), "first");

    // Renaming onto an existing name fails and keeps the old path.
    EXPECT_FALSE(one->SetName(Str("two.txt")));
    EXPECT_NE(one->LastErrorCode, 0);
    EXPECT_EQ(Text(one->Name()), "renamed.txt");
    EXPECT_EQ(ScratchFolder::ReadFile(scratch / L"two.txt"), "second");

    Item into = Native(scratch / L"into");
    // Given an existing folder, CopyTo puts the file inside it under its own name. Given an item
    // for a file, it takes that path as the target, and an existing file there makes it fail with
    // 80.
    EXPECT_TRUE(one->CopyTo(into.get()));
    EXPECT_EQ(ScratchFolder::ReadFile(scratch / L"into\\renamed.txt"), "first");
    Item two = Native(scratch / L"two.txt");
    Item copyTarget = Native(scratch / L"into\\renamed.txt");
    EXPECT_FALSE(two->CopyTo(copyTarget.get()));
    EXPECT_EQ(two->LastErrorCode, 80);  // the file exists
    EXPECT_EQ(ScratchFolder::ReadFile(scratch / L"into\\renamed.txt"), "first");
    // A null destination is refused with code 100 before anything is touched; MoveTo keeps to the
    // same rule below.
    EXPECT_FALSE(two->CopyTo(nullptr));
    EXPECT_EQ(two->LastErrorCode, 100);

    EXPECT_FALSE(two->MoveTo(copyTarget.get()));
    EXPECT_EQ(ScratchFolder::ReadFile(scratch / L"two.txt"), "second");
    // This item is made for the path the file will have after the move. Unlike SetName, MoveTo
    // leaves the moved item's path alone, so two no longer exists afterwards while this one does.
    Item moved = Native(scratch / L"into\\two.txt");
    EXPECT_TRUE(two->MoveTo(into.get()));
    EXPECT_EQ(ScratchFolder::ReadFile(scratch / L"into\\two.txt"), "second");
    EXPECT_FALSE(two->Exists());  // the item keeps its old path
    EXPECT_TRUE(moved->Exists());
    EXPECT_FALSE(two->MoveTo(nullptr));
    EXPECT_EQ(two->LastErrorCode, 100);
}

TEST(FileItemTree, MissingAndInvalidNamesGiveMappedCodes)
{
    ScratchFolder scratch;
    Item missing = Native(scratch / L"missing.txt");
    EXPECT_FALSE(missing->Delete());
    EXPECT_EQ(missing->LastErrorCode, 101);
    EXPECT_FALSE(missing->SetName(Str("other.txt")));
    EXPECT_EQ(missing->LastErrorCode, 101);
    Item target = Native(scratch.Path());
    EXPECT_FALSE(missing->CopyTo(target.get()));
    EXPECT_EQ(missing->LastErrorCode, 101);

    // CreateAsFolder makes only the last folder of a path. Missing folders above it are an error,
    // here Win32 code 3 mapped to 101.
    Item deep = Native(scratch / L"no\\such\\folder");
    EXPECT_FALSE(deep->CreateAsFolder());
    EXPECT_EQ(deep->LastErrorCode, 101);

    // Streams keep the raw Win32 code.
    EXPECT_EQ(missing->OpenStream(1), nullptr);
    EXPECT_EQ(missing->LastErrorCode, 2);
    EXPECT_EQ(deep->CreateBinaryFile(EncodedString()), nullptr);
    EXPECT_EQ(deep->LastErrorCode, 3);

    ScratchFolder::WriteFile(scratch / L"real.txt", "x");
    Item real = Native(scratch / L"real.txt");
    // Windows forbids angle brackets in file names, so the rename fails with 105, the group of 123
    // (invalid name), and the file keeps its old name.
    EXPECT_FALSE(real->SetName(Str("bad<name>.txt")));
    EXPECT_EQ(real->LastErrorCode, 105);
    EXPECT_TRUE(real->Exists());

    Item folder = Native(scratch.Path());
    EXPECT_FALSE(folder->CreateAsFolder());
    EXPECT_EQ(folder->LastErrorCode, 183);  // already exists: not one of the groups

    // The shell's small error values go through the same mapping.
    EXPECT_FALSE(missing->Launch(EncodedString(), false));
    EXPECT_EQ(missing->LastErrorCode, 101);
    EXPECT_FALSE(missing->MoveToTrash());
}

TEST(FileItemTree, DeleteNeedsAnEmptyFolderAndDeleteAllEmptiesIt)
{
    ScratchFolder scratch;
    ScratchFolder::MakeFolder(scratch / L"tree");
    ScratchFolder::MakeFolder(scratch / L"tree\\inner");
    ScratchFolder::WriteFile(scratch / L"tree\\inner\\leaf.txt", "leaf");
    ScratchFolder::WriteFile(scratch / L"tree\\top.txt", "top");

    Item tree = Native(scratch / L"tree");
    // Plain Delete refuses a folder that still holds something and leaves its contents untouched,
    // so the DeleteAll below has the full tree to remove.
    EXPECT_FALSE(tree->Delete());
    EXPECT_NE(tree->LastErrorCode, 0);
    EXPECT_TRUE(ScratchFolder::Exists(scratch / L"tree\\top.txt"));

    Item file = Native(scratch / L"tree\\top.txt");
    EXPECT_FALSE(file->DeleteAll());  // files are not walked

    EXPECT_TRUE(tree->DeleteAll());
    EXPECT_FALSE(ScratchFolder::Exists(scratch / L"tree"));

    // A child that cannot go stops the walk, and its cause is what the folder reports.
    ScratchFolder::MakeFolder(scratch / L"held");
    ScratchFolder::WriteFile(scratch / L"held\\open.txt", "busy");
    // A share mode of 0 keeps everybody else from opening or deleting the file while the handle is
    // open. The delete inside DeleteAll then fails with sharing violation 32, which maps to 104.
    // Once the handle is closed, the same item can finish the job.
    const HANDLE busy = CreateFileW((scratch / L"held\\open.txt").c_str(), GENERIC_READ, 0, nullptr,
                                    OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(busy, INVALID_HANDLE_VALUE);
    Item held = Native(scratch / L"held");
    EXPECT_FALSE(held->DeleteAll());
    EXPECT_EQ(held->LastErrorCode, 104);
    CloseHandle(busy);
    EXPECT_TRUE(held->DeleteAll());
}

TEST(FileItemTree, RemovingTheCurrentDirectoryRetriesFromItsParent)
{
    ScratchFolder scratch;
    ScratchFolder::MakeFolder(scratch / L"cwd");
    wchar_t previous[MAX_PATH];
    GetCurrentDirectoryW(MAX_PATH, previous);
    // Windows keeps a handle on the current directory of a process, which gets in the way of
    // removing it. Delete succeeds only if it moves the process out of the folder first.
    ASSERT_TRUE(SetCurrentDirectoryW((scratch / L"cwd").c_str()));
    Item cwd = Native(scratch / L"cwd");
    const bool deleted = cwd->Delete();
    // The current directory belongs to the whole process, so it is put back before any check, and
    // the result of Delete waits in a variable until then.
    SetCurrentDirectoryW(previous);
    EXPECT_TRUE(deleted) << cwd->LastErrorCode;
    EXPECT_FALSE(ScratchFolder::Exists(scratch / L"cwd"));
}

TEST(FileItemTree, HiddenAndReadOnlyAttributes)
{
    ScratchFolder scratch;
    ScratchFolder::WriteFile(scratch / L"f.txt", "x");
    Item file = Native(scratch / L"f.txt");
    EXPECT_TRUE(file->Visible());
    EXPECT_FALSE(file->Locked());

    EXPECT_TRUE(file->SetVisible(false));
    EXPECT_FALSE(file->Visible());
    // Asks Windows directly, so that a setter and a getter that merely agree with each other would
    // not be enough to pass.
    EXPECT_TRUE(GetFileAttributesW((scratch / L"f.txt").c_str()) & FILE_ATTRIBUTE_HIDDEN);
    EXPECT_TRUE(file->SetVisible(true));
    EXPECT_TRUE(file->Visible());

    EXPECT_TRUE(file->SetLocked(true));
    EXPECT_TRUE(file->Locked());
    EXPECT_TRUE(file->IsReadable());
    EXPECT_TRUE(file->SetLocked(false));
    EXPECT_FALSE(file->Locked());

    Item missing = Native(scratch / L"missing.txt");
    // On a missing file SetLocked reports success while SetVisible reports failure. Both getters
    // then give their defaults: visible and not locked.
    EXPECT_TRUE(missing->SetLocked(true));
    EXPECT_FALSE(missing->SetVisible(false));
    EXPECT_TRUE(missing->Visible());
    EXPECT_FALSE(missing->Locked());
    // A missing file is judged by the folder that would hold it.
    EXPECT_TRUE(missing->IsReadable());
    Item atRoot = Native(std::string("C:\\no-such-file.txt"));
    EXPECT_TRUE(atRoot->IsReadable());
}

namespace {
// Some file systems under Wine have no creation time to set.
bool FileSystemKeepsCreationTimes(const std::wstring& probe)
{
    ScratchFolder::WriteFile(probe, "");
    const HANDLE file = CreateFileW(probe.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                                    FILE_ATTRIBUTE_NORMAL, nullptr);
    // Writes a distinctive time and reads it back, because SetFileTime alone may succeed without
    // the file system storing anything. Both halves have to match. The handle is closed before the
    // probe is deleted, since it was opened without sharing.
    FILETIME wanted = {0x12340000, 0x01C00000};
    FILETIME got = {};
    SetFileTime(file, &wanted, nullptr, nullptr);
    GetFileTime(file, &got, nullptr, nullptr);
    CloseHandle(file);
    DeleteFileW(probe.c_str());
    return got.dwLowDateTime == wanted.dwLowDateTime && got.dwHighDateTime == wanted.dwHighDateTime;
}
}

TEST(FileItemTree, DatesSetAndReadBack)
{
    ScratchFolder scratch;
    ScratchFolder::WriteFile(scratch / L"dated.txt", "x");
    ScratchFolder::MakeFolder(scratch / L"dir");
    // 2011-03-04 05:06:07 and 2012-08-09 10:11:12, local clock.
    const double created = 3382059967.0;
    const double modified = 3427351872.0;
    const bool keepsCreation = FileSystemKeepsCreationTimes(scratch / L"probe");
    for (const wchar_t* name : {L"dated.txt", L"dir"}) {
        SCOPED_TRACE(Utf8Of(name));
        Item item = Native(scratch / name);
        EXPECT_TRUE(item->SetCreationDate(created));
        // The modification date is set last and checked first, so setting it after the creation
        // date must not depend on the older value. The loop covers a file and a folder, as Windows
        // opens the two differently.
        EXPECT_TRUE(item->SetModificationDate(modified));
        EXPECT_EQ(item->ModificationDate(), modified);
        if (keepsCreation) {
            EXPECT_EQ(item->CreationDate(), created);
        }
    }
    Item missing = Native(scratch / L"missing");
    // A missing item answers 0 for both dates, and setting a date on it fails.
    EXPECT_EQ(missing->CreationDate(), 0);
    EXPECT_EQ(missing->ModificationDate(), 0);
    EXPECT_FALSE(missing->SetModificationDate(modified));
}

TEST(FileItemTree, PathsPast260BytesWorkThroughTheLongForm)
{
    ScratchFolder scratch;
    std::wstring deep = scratch.Path();
    const std::wstring segment(60, L'd');
    // Every round adds 61 characters, a separator and 60 letters. From a scratch path of 50
    // characters the lengths run 111, 172, 233, 294 and 355, so one round crosses the limit of
    // 260. The levels are created one at a time because CreateAsFolder does not make missing
    // parents.
    while (deep.size() < 300) {
        deep += L"\\" + segment;
        Item level = Native(deep);
        ASSERT_TRUE(level->CreateAsFolder()) << level->LastErrorCode;
    }
    Item folder = Native(deep);
    EXPECT_TRUE(folder->Exists());
    EXPECT_TRUE(folder->IsDirectory());

    // The inner blocks below close each stream before the next step uses the file, so the length
    // is read after the write is complete and nothing is open when the file is deleted.
    Item file(folder->Child(Str("long.bin"), 0));
    {
        std::unique_ptr<ByteStream> out(file->CreateBinaryFile(EncodedString()));
        ASSERT_NE(out, nullptr) << file->LastErrorCode;
        EXPECT_TRUE(out->Write("far away", 8));
    }
    EXPECT_GE(Text(file->NativePath()).size(), 300u);
    EXPECT_TRUE(file->Exists());
    EXPECT_EQ(file->Length(), 8);
    EXPECT_EQ(ListedNames(*folder), std::vector<std::string>{"long.bin"});
    {
        std::unique_ptr<ByteStream> in(file->OpenStream(1));
        ASSERT_NE(in, nullptr);
        char buffer[16] = {};
        uint32_t actual = 0;
        EXPECT_TRUE(in->Read(buffer, sizeof buffer, actual));
        EXPECT_EQ(std::string(buffer, actual), "far away");
    }
    EXPECT_TRUE(file->Delete());
    EXPECT_FALSE(file->Exists());
    // Deleting starts at the first of the long-named folders, so the walk itself has to reach
    // paths beyond the limit.
    Item top = Native(scratch / segment);
    EXPECT_TRUE(top->DeleteAll());
    EXPECT_FALSE(ScratchFolder::Exists(scratch / segment));
}

TEST(FileItemTree, ShortcutsResolveToTheirTarget)
{
    ScratchFolder scratch;
    ScratchFolder::MakeFolder(scratch / L"target");
    ScratchFolder::WriteFile(scratch / L"target\\data.txt", "data");
    const std::wstring link = scratch / L"link.lnk";
    {
        // Builds a real shortcut through the shell's own COM object. Both interfaces are released
        // before CoUninitialize, since COM objects must not be used after it.
        CoInitialize(nullptr);
        IShellLinkW* shellLink = nullptr;
        ASSERT_TRUE(SUCCEEDED(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER,
                                               IID_IShellLinkW, reinterpret_cast<void**>(&shellLink))));
        shellLink->SetPath((scratch / L"target").c_str());
        IPersistFile* file = nullptr;
        ASSERT_TRUE(SUCCEEDED(shellLink->QueryInterface(IID_IPersistFile, reinterpret_cast<void**>(&file))));
        EXPECT_TRUE(SUCCEEDED(file->Save(link.c_str(), TRUE)));
        file->Release();
        shellLink->Release();
        CoUninitialize();
    }

    Item shortcut = Native(link);
    EXPECT_TRUE(shortcut->IsAlias());
    Item resolved(shortcut->ResolveAlias(kResolveAliases));
    // Compared without regard to case, because the shell may return the target path with different
    // capitals.
    EXPECT_EQ(CompareNoCase(dynamic_cast<FolderItemImpWin32*>(resolved.get())->Path(),
                            Str(Utf8Of(scratch / L"target"))),
              0)
        << PathOf(resolved.get());
    EXPECT_TRUE(resolved->IsDirectory());

    Item folder = Native(scratch.Path());
    // With kResolveAliases, Child follows the shortcut, so the result is the target folder and
    // data.txt can be found through it.
    Item throughLink(folder->Child(Str("link.lnk"), kResolveAliases));
    EXPECT_TRUE(throughLink->IsDirectory());
    Item data(throughLink->Child(Str("data.txt"), 0));
    EXPECT_TRUE(data->Exists());

    Item plain = Native(scratch / L"target\\data.txt");
    EXPECT_FALSE(plain->IsAlias());
    // Resolving an item that is no shortcut gives an item for the same path, so callers need not
    // test IsAlias first.
    Item same(plain->ResolveAlias(kResolveAliases));
    EXPECT_EQ(PathOf(same.get()), Utf8Of(scratch / L"target\\data.txt"));
    const EncodedString record = plain->SaveInfo(nullptr, 0);
    ASSERT_GE(record.Length(), 4u);
    // The length of 4 is given because the record starts with a zero byte, which would otherwise
    // end the literal at once.
    EXPECT_EQ(std::string(record.Data(), 4), std::string("\x00\xF1\xD1\x73", 4));
}

TEST(FileItemTree, AShortcutWhoseLinkObjectCannotBeMadeStandsForItself)
{
    ScratchFolder scratch;
    const std::wstring link = scratch / L"link.lnk";
    ScratchFolder::WriteFile(link, "not read");
    // While this object lives, creating the shell link object fails. The shortcut then resolves to
    // its own path rather than to null.
    SystemCallOverride failing("CoCreateInstance", Refuse::CoCreateInstance);
    Item resolved(Native(link)->ResolveAlias(kResolveAliases));
    EXPECT_EQ(PathOf(resolved.get()), Utf8Of(link));
}

DWORD WINAPI OverlongTemporaryFolder(DWORD, LPWSTR) { return MAX_PATH + 20; }

TEST(FileItemTree, NoTemporaryFolderWhenWindowsNamesNone)
{
    for (auto replacement : {Refuse::GetTempPathW, OverlongTemporaryFolder}) {
        SystemCallOverride failing("GetTempPathW", replacement);
        EXPECT_EQ(Item(TemporaryFolder()), nullptr);
    }
}

TEST(FileItemTree, TemporaryFolderIsAnExistingFolder)
{
    Item temp(TemporaryFolder());
    ASSERT_NE(temp, nullptr);
    EXPECT_TRUE(temp->Exists());
    EXPECT_TRUE(temp->IsDirectory());
    EXPECT_EQ(Text(temp->NativePath()).back(), '\\');
    EXPECT_EQ(Text(temp->ShortPath()).empty(), false);
}

namespace {
// A native item that claims to live in a volume, so native copies into it take the stream copy;
// its Length can overstate what the file holds.
class StreamCopyItem : public FolderItemImpWin32 {
public:
    StreamCopyItem(const std::wstring& path, int64_t extra = 0)
        : FolderItemImpWin32(Str(Utf8Of(path))), mExtra(extra)
    {}
    bool IsVirtual() override { return true; }
    int64_t Length() override { return FolderItemImpWin32::Length() + mExtra; }
    // The qualified call goes straight to the base class, past any override in the native item, so
    // the generic copy can be tested on ordinary files.
    bool CopyBytesTo(FolderItemImp* destination) { return FolderItemImp::CopyTo(destination); }

private:
    int64_t mExtra;
};
}

TEST(FileItemTree, StreamCopyReplacesTheTargetAndStopsAtAShortSource)
{
    ScratchFolder scratch;
    std::string big(10000, '\0');
    for (size_t i = 0; i < big.size(); ++i)
        big[i] = static_cast<char>(i * 7);
    ScratchFolder::WriteFile(scratch / L"big.bin", big);
    ScratchFolder::MakeFolder(scratch / L"volume");
    ScratchFolder::WriteFile(scratch / L"volume\\big.bin", "old contents");

    Item source = Native(scratch / L"big.bin");
    StreamCopyItem volume(scratch / L"volume");
    // Unlike the native copy, which fails with 80 on an existing file, the stream copy replaces
    // the old contents of the target.
    EXPECT_TRUE(source->CopyTo(&volume));
    EXPECT_EQ(ScratchFolder::ReadFile(scratch / L"volume\\big.bin"), big);
    EXPECT_TRUE(source->Exists());

    StreamCopyItem self(scratch / L"big.bin");
    // Copying a file onto itself has to succeed without emptying it first, which opening the
    // target for replacement would do.
    EXPECT_TRUE(self.CopyBytesTo(&self));
    EXPECT_EQ(ScratchFolder::ReadFile(scratch / L"big.bin"), big);

    // A source shorter than its stated length ends the copy with a failure instead of spinning.
    StreamCopyItem overstated(scratch / L"big.bin", 100);
    Item plainTarget = Native(scratch / L"copy.bin");
    EXPECT_FALSE(overstated.CopyBytesTo(plainTarget.get()));

    Item moving = Native(scratch / L"copy.bin");
    // Written after the failed copy, so the contents are known whatever that copy left behind.
    // Moving into a volume is a stream copy followed by deleting the source.
    ScratchFolder::WriteFile(scratch / L"copy.bin", "move me");
    EXPECT_TRUE(moving->MoveTo(&volume));
    EXPECT_EQ(ScratchFolder::ReadFile(scratch / L"volume\\copy.bin"), "move me");
    EXPECT_FALSE(ScratchFolder::Exists(scratch / L"copy.bin"));
}

TEST(FileItemTree, DefaultWriteProbeRestoresDates)
{
    ScratchFolder scratch;
    ScratchFolder::WriteFile(scratch / L"w.txt", "w");
    const double stamp = 3382059967.0;
    StreamCopyItem file(scratch / L"w.txt");
    ASSERT_TRUE(file.SetModificationDate(stamp));
    // The qualified call picks the base class probe over the native one. The stamp lies in 2011,
    // so a probe that touched the file without putting the date back would leave today's date.
    EXPECT_TRUE(file.FolderItemImp::IsWriteable());
    EXPECT_EQ(file.ModificationDate(), stamp);
    EXPECT_EQ(ScratchFolder::ReadFile(scratch / L"w.txt"), "w");

    StreamCopyItem folder(scratch.Path());
    EXPECT_TRUE(folder.FolderItemImp::IsWriteable());
    Item listing = Native(scratch.Path());
    // For a folder, the listing shows that the probe left no file of its own behind.
    EXPECT_EQ(ListedNames(*listing), std::vector<std::string>{"w.txt"});
    EXPECT_TRUE(folder.IsWriteable());
}

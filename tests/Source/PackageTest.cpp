/*
 * Tests how plug-in packages are recognised, opened and loaded, whether they come as a folder, a
 * zip archive or a volume file, and what is then taken from them: library copies, help pages,
 * palette pictures and identifiers. Tests put packages together in the temporary folder or take
 * them from the fixture folder, load them through the shared mLoader, and compare its definitions
 * and the files on disk with what is expected. Several tests drop mLoader on purpose, because the
 * last holder of a package has to free its libraries, delete the copies and close the file.
 */
#include <windows.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "AsciiCase.h"
#include "DateImp/DateImpWin32.h"
#include "FolderItemImp/FolderItemImpVirtual.h"
#include "FolderItemImp/FolderItemImpWin32.h"
#include "HelpExtraction.h"
#include "HostFolderItem.h"
#include "ItemBytes.h"
#include "LoaderFixture.h"
#include "PackageLayout.h"
#include "PackagePaths.h"
#include "PalettePicture.h"
#include "PluginDefinitionRecord.h"
#include "PluginPackage.h"
#include "PortageLoader.h"
#include "SystemCallOverride.h"
#include "WideText.h"

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using ::testing::UnorderedElementsAreArray;

namespace {

// The empty wide literal in front makes the joined literal wide, so the macro itself can stay a
// narrow string.
const std::wstring kFixtures = L"" TARN_PACKAGE_FIXTURES;

std::wstring Fixture(const std::wstring& name)
{
    std::wstring path = kFixtures + L"\\" + name;
    // Paths are later compared as text with native paths, so any "/" from the macro or the name
    // has to become a backslash first.
    std::replace(path.begin(), path.end(), L'/', L'\\');
    return path;
}

std::string Text(const EncodedString& s) { return std::string(s.Data(), s.Length()); }

class PackageTest : public LoaderTest {
protected:
    void TearDown() override
    {
        // The definitions hold loaded libraries whose files lie in the temporary folder. Windows
        // does not delete a library file that is still loaded, so the loader has to go before the
        // base class removes the folder and checks that it is gone.
        mLoader.reset();
        LoaderTest::TearDown();
    }

    // Every file below folder, as paths relative to it with "/" between the names.
    static void CollectFiles(const std::wstring& folder, const std::wstring& prefix,
                             std::vector<std::string>& out)
    {
        WIN32_FIND_DATAW found;
        HANDLE search = FindFirstFileW((folder + L"\\*").c_str(), &found);
        if (search == INVALID_HANDLE_VALUE)
            return;
        do {
            std::wstring name = found.cFileName;
            // Without this the recursion would enter the same folder again through "." and climb
            // out of it through "..". Folders without files leave no trace in the result.
            if (name == L"." || name == L"..")
                continue;
            if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
                CollectFiles(folder + L"\\" + name, prefix + name + L"/", out);
            else
                out.push_back(Utf8Of(prefix + name));
        } while (FindNextFileW(search, &found));
        FindClose(search);
    }

    // Builds a folder tree below the test's temporary folder: a name ending in "/" is a folder,
    // one ending in ".dll" a copy of the empty fixture plug-in, anything else a small text file.
    std::wstring MakeTree(const std::wstring& top, const std::vector<std::wstring>& entries)
    {
        const std::wstring root = mTempRoot + top;
        CreateDirectoryW(root.c_str(), nullptr);
        for (const std::wstring& entry : entries) {
            std::wstring path = root;
            // Creates each folder on the way. For "Alpha/Build Resources/Windows/A.dll" the
            // slashes are at 5, 21 and 29, which gives root\Alpha, root\Alpha\Build Resources and
            // then the Windows folder below it. A folder already made by an earlier entry just
            // makes CreateDirectoryW fail, which does no harm.
            for (size_t start = 0, slash; (slash = entry.find(L'/', start)) != std::wstring::npos;
                 start = slash + 1) {
                path = root + L"\\" + entry.substr(0, slash);
                CreateDirectoryW(path.c_str(), nullptr);
            }
            // The loop above has already made every folder of such an entry. Entries must not be
            // empty, as back() needs a last character.
            if (entry.back() == L'/')
                continue;
            path = root + L"\\" + entry;
            if (EndsWithIgnoringAsciiCase(entry, L".dll"))
                CopyFileW(BinPath(L"EmptyPlugin.dll").c_str(), path.c_str(), FALSE);
            else
                std::ofstream(path.c_str(), std::ios::binary) << "text";
        }
        return root;
    }

    bool Load(const std::wstring& path)
    {
        // The item lives only for this call. Each call passes the same mLoader, so a second load
        // in one test works on the state the first one left.
        std::unique_ptr<FolderItemImp> file(FileItem(path));
        return LoadPluginPackage(mLoader.get(), file.get());
    }

    PluginDefinition* Definition(uint32_t index) { return mLoader->definitions.ElementAt(index).Get(); }

    std::wstring LibraryPath(uint32_t index)
    {
        // Gives empty text for a definition without a library file, such as one whose library did
        // not load.
        FolderItemImp* file = Definition(index)->mLibraryFile.get();
        return file ? WideText(file->NativePath()) : L"";
    }

    std::string Extracted()
    {
        // The caller owns the item ExtractHelpFolder returns. Empty text stands for no help, so
        // tests can compare one string in both cases.
        std::unique_ptr<FolderItemImp> help(ExtractHelpFolder(mLoader.get()));
        return help ? Utf8Of(WideText(help->NativePath())) : "";
    }

    static void MakeVolumePackage(const std::wstring& path, const std::wstring& library);

    // GoogleTest makes a new fixture object for each test, so each one starts with an empty
    // loader.
    std::unique_ptr<PortageLoader> mLoader = std::make_unique<PortageLoader>();
};

TEST_F(PackageTest, EveryLocationGetsItsKindAndAPackageOrTheReasonWhyNot)
{
    // The suffix is in capitals here, and in "Vol.QZX" below, to show that case does not matter
    // when a package is recognised by its name.
    const std::wstring folder = MakeTree(L"Shared.TARN_PLUGIN", {L"Alpha/Build Resources/Windows/A.dll"});
    const std::wstring noBuild = MakeTree(L"Bare.tarn_plugin", {L"Alpha/IDE Resources/"});
    const std::wstring wrongName = MakeTree(L"Shared.plugin", {L"Alpha/Build Resources/Windows/A.dll"});
    const std::wstring libraryFolder = MakeTree(L"Folder.dll", {L"A.dll"});
    const std::wstring volume = mTempRoot + L"Vol.QZX";
    MakeVolumePackage(volume, BinPath(L"EmptyPlugin.dll"));
    const std::string volumeBytes = ReadAll(volume);
    const std::wstring shortVolume = mTempRoot + L"Short.qzx";
    // Six bytes end inside the volume header, while the 100 bytes of the next file hold the whole
    // header but only part of the first block. The two cuts therefore fail at different checks and
    // give different reasons.
    std::ofstream(shortVolume.c_str(), std::ios::binary) << volumeBytes.substr(0, 6);
    const std::wstring cutVolume = mTempRoot + L"Cut.qzx";
    std::ofstream(cutVolume.c_str(), std::ios::binary) << volumeBytes.substr(0, 100);
    const std::wstring textVolume = mTempRoot + L"Text.qzx";
    std::ofstream(textVolume.c_str(), std::ios::binary) << "This is text, not a volume.\n";
    const std::wstring text = mTempRoot + L"Readme.txt";
    std::ofstream(text.c_str(), std::ios::binary) << "text";
    // The end record's directory offset pointed far past the end of the file.
    std::string zipBytes = ReadAll(Fixture(L"flat.tarn_plugin"));
    // The end record closes a zip archive, so the search runs from the back. Its signature could
    // also turn up by chance in the data before it.
    const size_t endRecord = zipBytes.rfind("PK\5\6");
    ASSERT_NE(endRecord, std::string::npos);
    // In the end record the directory's offset follows the signature (4 bytes), four 2-byte counts
    // and the directory's size (4 bytes), which puts it at 4 + 8 + 4 = 16. The new bytes read as
    // 0x7FFFFFFF, since zip numbers are stored lowest byte first.
    zipBytes.replace(endRecord + 16, 4, "\xff\xff\xff\x7f");
    const std::wstring damagedZip = mTempRoot + L"Damaged.tarn_plugin";
    std::ofstream(damagedZip.c_str(), std::ios::binary) << zipBytes;
    // A zip package another program holds open without sharing it.
    const std::wstring lockedZip = mTempRoot + L"Locked.tarn_plugin";
    ASSERT_TRUE(CopyFileW(Fixture(L"flat.tarn_plugin").c_str(), lockedZip.c_str(), FALSE));
    // A share mode of 0 makes every other attempt to open the file fail with Windows error 32, a
    // sharing violation, until this handle is closed.
    HANDLE lock = CreateFileW(lockedZip.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(lock, INVALID_HANDLE_VALUE);

    const std::string noPluginFolder = "no plug-in folder in it holds a \"Build Resources\" folder";
    const std::string unwrapped =
        noPluginFolder + ", at the archive's root or inside the one folder wrapping it";
    const std::string notPackageFolder = "a folder is a package only when its name ends in \".tarn_plugin\"";
    struct Case {
        const char* label;
        std::wstring path;
        // The name alone does not settle the kind. A missing ".qzx" file still counts as a volume,
        // but a missing ".tarn_plugin" is no package, and a folder named "Folder.dll" is not a
        // bare library.
        PackageKind kind;
        std::string reason;    // empty: a package opens
        // Left out, and so empty, in the cases that are refused. The flat zip opens with an empty
        // name as well, because its root is the archive's own top level and not a folder in it.
        std::string rootName;  // of an opened package
    } cases[] = {
        {"folder package", folder, PackageKind::kFolder, "", "Shared.TARN_PLUGIN"},
        {"folder without Build Resources", noBuild, PackageKind::kFolder, noPluginFolder},
        {"folder with another suffix", wrongName, PackageKind::kNotPackage, notPackageFolder},
        {"folder named like a library", libraryFolder, PackageKind::kNotPackage, notPackageFolder},
        {"file with another suffix", text, PackageKind::kNotPackage,
         "its name ends in none of \".tarn_plugin\", \".qzx\" and \".dll\""},
        {"missing package", mTempRoot + L"Missing.tarn_plugin", PackageKind::kNotPackage,
         "nothing exists at this path"},
        {"missing volume", mTempRoot + L"Missing.qzx", PackageKind::kVolume, "nothing exists at this path"},
        {"bare library", BinPath(L"EmptyPlugin.dll"), PackageKind::kBareLibrary,
         "a bare library is loaded on its own, not opened as a package"},
        {"zip wrapped beside __MACOSX", Fixture(L"mac.tarn_plugin"), PackageKind::kZip, "", "Wrap"},
        {"flat zip", Fixture(L"flat.tarn_plugin"), PackageKind::kZip, "", ""},
        {"zip of three folders", Fixture(L"crowded.tarn_plugin"), PackageKind::kZip, unwrapped},
        {"zip without plug-in folder", Fixture(L"nowrap.tarn_plugin"), PackageKind::kZip, unwrapped},
        {"text named like a zip", Fixture(L"notzip.tarn_plugin"), PackageKind::kZip,
         "the file is not a zip archive: it does not end in a zip end record"},
        {"damaged zip", damagedZip, PackageKind::kZip,
         "the zip archive is damaged: its central directory runs past the end of the file"},
        {"zip held open unshared", lockedZip, PackageKind::kZip, "the file cannot be read"},
        {"volume", volume, PackageKind::kVolume, "", "Vol.tarn_plugin"},
        {"volume cut to 6 bytes", shortVolume, PackageKind::kVolume,
         "the volume does not open: the file is too short to hold a volume header"},
        {"volume cut inside its first block", cutVolume, PackageKind::kVolume,
         "the volume does not open: its first block is damaged or cut short"},
        {"volume header without blocks", Fixture(L"volume.qzx"), PackageKind::kVolume,
         "the volume does not open: its first block is damaged or cut short"},
        {"text named like a volume", textVolume, PackageKind::kVolume,
         "the volume does not open: the file does not start with the volume signature \"VFSv\""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        std::unique_ptr<FolderItemImp> file(FileItem(c.path));
        EXPECT_EQ(PackageKindOf(file.get()), c.kind);
        const PackageOpening opening = OpenPackage(file.get());
        // The kind is reported even when opening fails, so a refused archive is still known to be
        // a zip.
        EXPECT_EQ(opening.kind, c.kind);
        EXPECT_EQ(opening.package != nullptr, c.reason.empty()) << opening.reason;
        if (!opening.package) {
            // The Windows error's text is the system's own; only its start and its number are fixed.
            if (c.path == lockedZip) {
                // Searching backwards from position 0 can only match at the very start, so this
                // checks that the reason begins with the expected text.
                EXPECT_EQ(opening.reason.rfind(c.reason, 0), 0u) << opening.reason;
                EXPECT_NE(opening.reason.find("(Windows error 32)"), std::string::npos) << opening.reason;
            } else {
                EXPECT_EQ(opening.reason, c.reason);
            }
            continue;
        }
        EXPECT_EQ(opening.reason, "");
        EXPECT_EQ(opening.package->kind, c.kind);
        // Windows loads libraries and shows help from real files, so only the folder kind can be
        // used where it lies.
        EXPECT_EQ(opening.package->NeedsExtraction(), c.kind != PackageKind::kFolder);
        EXPECT_EQ(opening.package->volume != nullptr, c.kind == PackageKind::kVolume);
        // For a wrapped zip the root is the wrapping folder, here "Wrap". For a volume it is the
        // name stored in the volume, "Vol.tarn_plugin", and not the file name "Vol.QZX".
        EXPECT_EQ(Text(opening.package->root->Name()), c.rootName);
        EXPECT_EQ(WideText(opening.package->location->NativePath()), WideText(file->NativePath()));
    }
    // The handle has to be closed before TearDown, which could not delete the file while it is
    // open.
    CloseHandle(lock);
    EXPECT_EQ(PackageKindOf(nullptr), PackageKind::kNotPackage);
    EXPECT_EQ(OpenPackage(nullptr).reason, "there is no location to open");
}

TEST_F(PackageTest, PositionsAreSharedAcrossTargetFoldersAndHiddenEntriesTakeNone)
{
    // In "Mac Cocoa" the folder "A folder" takes position 0 without making a definition, and
    // "B.dylib" takes position 1. In "Windows" the dot-file and the hidden file are passed over,
    // so "a.dll" gets 0 and "B.dll" gets 1. "B.dylib" and "B.dll" share position 1 and thus one
    // definition.
    const std::wstring root =
        MakeTree(L"Shared.tarn_plugin",
                 {L"Alpha/Build Resources/Mac Cocoa/A folder/", L"Alpha/Build Resources/Mac Cocoa/B.dylib",
                  L"Alpha/Build Resources/Windows/.first.dll", L"Alpha/Build Resources/Windows/0hidden.dll",
                  L"Alpha/Build Resources/Windows/a.dll", L"Alpha/Build Resources/Windows/B.dll",
                  L"Alpha/Build Resources/Mac Classic/Z.bin"});
    const std::wstring windows = root + L"\\Alpha\\Build Resources\\Windows\\";
    // The hidden attribute has to be set by hand. Sorted by name, "0hidden.dll" comes before
    // "a.dll", so it would push both libraries one position on if it were counted.
    ASSERT_TRUE(SetFileAttributesW((windows + L"0hidden.dll").c_str(), FILE_ATTRIBUTE_HIDDEN));

    ASSERT_TRUE(Load(root));
    EXPECT_EQ(Utf8Of(WideText(mLoader->name)), "Alpha");
    ASSERT_EQ(mLoader->definitions.Count(), 2u);
    // The Cocoa library at position 1 made the first definition; "a.dll" alone is at position 0.
    PluginDefinition* second = Definition(0);
    // The variables are named by library position, while the array keeps the order in which the
    // definitions were made. Position 0 is therefore found at index 1.
    PluginDefinition* first = Definition(1);
    EXPECT_EQ(first->libraryIndex, 0);
    EXPECT_EQ(second->libraryIndex, 1);
    EXPECT_EQ(LibraryPath(1), windows + L"a.dll");
    EXPECT_EQ(LibraryPath(0), windows + L"B.dll");
    for (PluginDefinition* definition : {first, second}) {
        EXPECT_NE(definition->module, nullptr);
        EXPECT_FALSE(definition->libraryIsTemporary);
        EXPECT_EQ(definition->package, mLoader->package);
        EXPECT_TRUE(definition->IsTarget(kWindows));
        EXPECT_FALSE(definition->IsTarget(kMacClassic));  // no target folder for it is looked at
        ASSERT_NE(definition->mPluginFolder, nullptr);
        EXPECT_EQ(Text(definition->mPluginFolder->Name()), "Alpha");
    }
    EXPECT_FALSE(first->IsTarget(kMacCocoa));
    EXPECT_TRUE(second->IsTarget(kMacCocoa));
    // One reference is the loader's and one belongs to each of the two definitions.
    EXPECT_EQ(mLoader->package->ReferenceCount(), 3);
    EXPECT_EQ(mLoader->helpFolder, nullptr);
}

TEST_F(PackageTest, AZipPackageLoadsEveryPlugInFolderFromTemporaryCopies)
{
    // The test later checks whether the archive can be opened with no sharing at all. On a copy of
    // its own, no other program reading the fixture can disturb that check.
    const std::wstring archive = mTempRoot + L"flat.tarn_plugin";
    ASSERT_TRUE(CopyFileW(Fixture(L"flat.tarn_plugin").c_str(), archive.c_str(), FALSE));
    ASSERT_TRUE(Load(archive));
    // The loader carries the name of one plug-in folder only, and after three of them it is the
    // last one's.
    EXPECT_EQ(Utf8Of(WideText(mLoader->name)), "Gamma");
    // Alpha: two Windows libraries (the dot-file takes no position), the first also for Cocoa;
    // Beta: only a Cocoa library, so its folder did not load; Gamma: one library.
    ASSERT_EQ(mLoader->definitions.Count(), 4u);
    // The index starts again at 0 in each plug-in folder. Beta's definition stays in the list
    // although it has no Windows library, and so no module and no copy.
    struct Expected {
        const char* folder;
        int32_t index;
        bool windows;
        bool cocoa;
        const char* libraryName;
    } expected[] = {
        {"Alpha", 0, true, true, "Plugin.dll"},
        {"Alpha", 1, true, false, "Second.dll"},
        {"Beta", 0, false, true, nullptr},
        {"Gamma", 0, true, false, "Gamma.dll"},
    };
    for (uint32_t i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        PluginDefinition* definition = Definition(i);
        EXPECT_EQ(Text(definition->mPluginFolder->Name()), expected[i].folder);
        EXPECT_EQ(definition->libraryIndex, expected[i].index);
        EXPECT_EQ(definition->IsTarget(kWindows), expected[i].windows);
        EXPECT_EQ(definition->IsTarget(kMacCocoa), expected[i].cocoa);
        EXPECT_EQ(definition->module != nullptr, expected[i].windows);
        EXPECT_EQ(definition->libraryIsTemporary, expected[i].windows);
        // The part between the colons is the name of the package's root, which is empty for a flat
        // archive. The plug-in folder does not appear in it, so the first library of Alpha, of
        // Beta and of Gamma all give "plugin::0".
        EXPECT_EQ(Text(DefinitionID(*definition)), "plugin::" + std::to_string(expected[i].index));
        std::unique_ptr<FolderItemImp> library(PackageLibraryEntry(*definition, kWindows));
        EXPECT_EQ(library ? Text(library->Name()) : "",
                  expected[i].libraryName ? expected[i].libraryName : "");
        if (expected[i].windows) {
            EXPECT_EQ(ReadAll(LibraryPath(i)), ReadAll(BinPath(L"EmptyPlugin.dll")));
        }
    }
    // Two copies come from Alpha and one from Gamma; Beta has nothing to copy for Windows.
    EXPECT_EQ(FilesIn(PluginTempFolder()).size(), 3u);

    // Items count from 0, so 1 is Beta. Loading it again by itself reports failure, yet it still
    // adds its definition, which takes the count from 4 to 5.
    std::unique_ptr<FolderItemImp> beta(mLoader->package->root->Item(1, kResolveAliases));
    EXPECT_FALSE(LoadPackageFolder(mLoader.get(), beta.get(), mLoader->package));
    EXPECT_EQ(mLoader->definitions.Count(), 5u);
    // Released first, so that nothing this test holds can keep the archive open once the loader is
    // gone.
    beta.reset();

    // The last holder of the definitions frees the libraries, deletes the copies and closes the
    // archive.
    auto openAlone = [&] {
        // Opening without sharing succeeds only while nobody else has the file open for reading,
        // so the result tells whether the package still holds its archive.
        HANDLE file = CreateFileW(archive.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
        if (file == INVALID_HANDLE_VALUE)
            return false;
        CloseHandle(file);
        return true;
    };
    EXPECT_FALSE(openAlone());
    mLoader.reset();
    EXPECT_THAT(FilesIn(PluginTempFolder()), IsEmpty());
    EXPECT_TRUE(openAlone());
}

// Builds a volume package at path: plug-in folder Alpha with the empty fixture plug-in copied in
// as b.dll and then A.dll (so stored order differs from name order), and help.
void PackageTest::MakeVolumePackage(const std::wstring& path, const std::wstring& library)
{
    std::unique_ptr<FolderItemImp> file(FileItem(path));
    auto* volume = VHFS::Create(file->CreateBinaryFile(EncodedString()),
                                EncodedString::CreateFromCString("Vol.tarn_plugin"), CurrentSeconds);
    // A fatal assertion returns from this function only. The calling test goes on and then fails
    // when it uses the file.
    ASSERT_TRUE(volume);
    FolderItemImpVirtual root(volume, volume->RootRecord());
    // Makes a folder in parent and hands its item to the caller. The check is a non-fatal one
    // because GoogleTest's fatal assertions cannot be used where a value is returned.
    auto folder = [&](std::unique_ptr<FolderItemImp>& parent, const char* name) {
        std::unique_ptr<FolderItemImp> child(parent->Child(EncodedString::CreateFromCString(name), 0));
        EXPECT_TRUE(child->CreateAsFolder());
        return child;
    };
    std::unique_ptr<FolderItemImp> top(root.Clone());
    auto alpha = folder(top, "Alpha");
    auto build = folder(alpha, "Build Resources");
    auto windows = folder(build, "Windows");
    std::unique_ptr<FolderItemImp> source(FileItem(library));
    // The names are written in the opposite of their sorted order, ignoring case. A loader that
    // sorted the entries would give "A.dll" position 0 and fail the volume test.
    for (const char* name : {"b.dll", "A.dll"}) {
        std::unique_ptr<FolderItemImp> target(windows->Child(EncodedString::CreateFromCString(name), 0));
        EXPECT_TRUE(source->CopyTo(target.get()));
    }
    auto resources = folder(alpha, "IDE Resources");
    auto help = folder(resources, "Help");
    std::unique_ptr<FolderItemImp> index(help->Child(EncodedString::CreateFromCString("index.html"), 0));
    std::unique_ptr<ByteStream> page(index->CreateBinaryFile(EncodedString()));
    EXPECT_TRUE(page && page->Write("<p>help</p>", 11));
    // The page's stream writes into the volume, so it has to be closed before the volume is
    // deleted. Callers read or load the finished file right after this function.
    page.reset();
    delete volume;
}

TEST_F(PackageTest, AVolumePackageLoadsInStoredOrderFromTemporaryCopies)
{
    const std::wstring path = mTempRoot + L"Vol.QZX";
    MakeVolumePackage(path, BinPath(L"EmptyPlugin.dll"));
    ASSERT_TRUE(Load(path));
    EXPECT_EQ(mLoader->package->kind, PackageKind::kVolume);
    EXPECT_EQ(Utf8Of(WideText(mLoader->name)), "Alpha");
    ASSERT_EQ(mLoader->definitions.Count(), 2u);
    for (uint32_t i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        PluginDefinition* definition = Definition(i);
        // Positions follow the order in which the volume stores its entries: 0 is "b.dll" and 1 is
        // "A.dll", as the names checked below show.
        EXPECT_EQ(definition->libraryIndex, static_cast<int32_t>(i));
        EXPECT_NE(definition->module, nullptr);
        EXPECT_TRUE(definition->libraryIsTemporary);
        EXPECT_EQ(ReadAll(LibraryPath(i)), ReadAll(BinPath(L"EmptyPlugin.dll")));
        std::unique_ptr<FolderItemImp> library(PackageLibraryEntry(*definition, kWindows));
        EXPECT_EQ(library ? Text(library->Name()) : "", i == 0 ? "b.dll" : "A.dll");
        // The middle part comes from the name given to the volume when it was made, so renaming
        // the file on disk would not change the identifier.
        EXPECT_EQ(Text(DefinitionID(*definition)), "plugin:Vol.tarn_plugin:" + std::to_string(i));
    }
    ASSERT_NE(mLoader->helpFolder, nullptr);
    // Loading leaves the help inside the volume. It is copied out to real files only when
    // ExtractHelpFolder asks for it.
    EXPECT_TRUE(mLoader->helpFolder->IsVirtual());
    EXPECT_EQ(Extracted(), Utf8Of(mTempRoot) + "Alpha\\");
    EXPECT_EQ(ReadAll(mTempRoot + L"Alpha\\index.html"), "<p>help</p>");
    // The last holder closes the volume and its file.
    mLoader.reset();
    HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    EXPECT_NE(file, INVALID_HANDLE_VALUE);
    CloseHandle(file);
}

TEST_F(PackageTest, ADamagedVolumeIsNoPackageOrLoadsNothingFalse)
{
    const std::wstring path = mTempRoot + L"Vol.qzx";
    MakeVolumePackage(path, BinPath(L"EmptyPlugin.dll"));
    const std::string intact = ReadAll(path);
    // The volume's signature, its version, and the signature and owner of file 1's block.
    const struct {
        size_t at;
        const char* reason;
    } cases[] = {
        {0, "the file does not start with the volume signature \"VFSv\""},
        {7, "it was made by a newer version of the volume format than 3"},
        {8, "its first block is damaged or cut short"},
        {12, "its first block does not hold the volume's block map"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.at);
        std::string damaged = intact;
        // Flipping one bit is certain to change the byte. At offset 7, part of the version, the
        // byte is at most 3 in a volume that opens, so the flip gives at least 64 and the version
        // counts as newer.
        damaged[c.at] = static_cast<char>(damaged[c.at] ^ 0x40);
        // Every round starts from the intact bytes, so damage does not add up. The stream is a
        // temporary that closes at the end of this statement, before the file is opened as a
        // package.
        std::ofstream(path.c_str(), std::ios::binary) << damaged;
        std::unique_ptr<FolderItemImp> file(FileItem(path));
        const PackageOpening opening = OpenPackage(file.get());
        EXPECT_EQ(opening.package, nullptr);
        EXPECT_EQ(opening.kind, PackageKind::kVolume);
        EXPECT_EQ(opening.reason, std::string("the volume does not open: ") + c.reason);
        // Loading has to refuse whatever opening refuses.
        EXPECT_FALSE(Load(path));
    }
}

TEST_F(PackageTest, AVolumeWhoseLibraryChainsAreBrokenLoadsNothing)
{
    const std::wstring path = mTempRoot + L"Vol.qzx";
    MakeVolumePackage(path, BinPath(L"EmptyPlugin.dll"));
    std::vector<uint32_t> brokenBlocks;  // the fifth block of each library
    {
        std::unique_ptr<FolderItemImp> file(FileItem(path));
        // The volume is opened here only to learn where its blocks lie. The enclosing braces close
        // it again before the file is rewritten below.
        std::unique_ptr<VHFS> volume(VHFS::Open(file->OpenStream(1), CurrentSeconds));
        // Finds an entry by its exact name. When there is none it returns a blank record, so a
        // wrong name shows up in the checks on the library list below.
        auto child = [&](const CatalogRecord& folder, const char* name) {
            std::vector<CatalogRecord> children;
            volume->ListFolder(folder, children);
            for (CatalogRecord& entry : children)
                if (Text(entry.name) == name)
                    return entry;
            return CatalogRecord();
        };
        const CatalogRecord windows =
            child(child(child(volume->RootRecord(), "Alpha"), "Build Resources"), "Windows");
        std::vector<CatalogRecord> libraries;
        ASSERT_TRUE(volume->ListFolder(windows, libraries));
        ASSERT_EQ(libraries.size(), 2u);
        for (const CatalogRecord& library : libraries)
            for (const LayoutBlock& block : volume->Core().Layout())
                if (block.owner == library.nodeId && block.sequence == 4)
                    brokenBlocks.push_back(block.position);
    }
    // Both libraries must be long enough to have a fifth block, or one of them would stay whole
    // and load.
    ASSERT_EQ(brokenBlocks.size(), 2u);
    std::string bytes = ReadAll(path);
    // The length is passed because the value contains null bytes, which would otherwise end the
    // string after two characters. Read as a big-endian double, 0x41E is the exponent 1054, and
    // 1054 - 1023 = 31 gives the 2^31.
    for (uint32_t position : brokenBlocks)
        bytes.replace(position + 20, 8, std::string("\x41\xe0\0\0\0\0\0\0", 8));  // 2^31
    std::ofstream(path.c_str(), std::ios::binary | std::ios::trunc) << bytes;
    EXPECT_FALSE(Load(path));
    // A refused load may still leave definitions behind. What counts is that none of them has a
    // module.
    for (uint32_t i = 0; i < mLoader->definitions.Count(); ++i)
        EXPECT_EQ(Definition(i)->module, nullptr);
}

// Directory entries that reuse a member's data with a smaller compressed size or a wrong CRC-32:
// their copies never get the member's exact bytes, so nothing is loaded from them, their Windows
// flag is clear as for a library that does not load, and no part of them is left in the copy
// folder, while the intact members beside them load as usual.
TEST_F(PackageTest, ACopyShortOfTheMembersBytesIsNeitherLoadedNorKept)
{
    ASSERT_TRUE(Load(Fixture(L"damaged.tarn_plugin")));
    // The definitions come in this order, and the flags below line up with it by index.
    const char* names[] = {"Crc.dll", "Cut.dll", "Plugin.dll", "Stored.dll", "StoredCut.dll"};
    const bool intact[] = {false, false, true, true, false};
    ASSERT_EQ(mLoader->definitions.Count(), 5u);
    for (uint32_t i = 0; i < 5; ++i) {
        SCOPED_TRACE(names[i]);
        PluginDefinition* definition = Definition(i);
        std::unique_ptr<FolderItemImp> entry(PackageLibraryEntry(*definition, kWindows));
        ASSERT_NE(entry, nullptr);
        EXPECT_EQ(Text(entry->Name()), names[i]);
        EXPECT_EQ(definition->module != nullptr, intact[i]);
        EXPECT_EQ(definition->mLibraryFile != nullptr, intact[i]);
        EXPECT_EQ(definition->IsTarget(kWindows), intact[i]);
        ItemBytes bytes;
        // Reading the entry directly must agree with what the loader did: exactly the entries that
        // cannot be read in full are those without a library.
        EXPECT_EQ(bytes.ReadFrom(entry.get()) == ItemBytes::Result::Read, intact[i]);
        if (intact[i]) {
            EXPECT_EQ(ReadAll(LibraryPath(i)), ReadAll(BinPath(L"EmptyPlugin.dll")));
        }
    }
    // Only "Plugin.dll" and "Stored.dll" are whole; the three failed copies must not remain as
    // partial files.
    EXPECT_EQ(FilesIn(PluginTempFolder()).size(), 2u);

    // Help with damaged pages is no whole copy and is not handed out; the whole pages are copied,
    // the damaged ones leave nothing behind.
    const std::wstring copy = mTempRoot + L"Alpha";
    // The folder exists on disk after this call, yet it is not returned or remembered in
    // extractedHelp, so an incomplete copy is never taken for the help.
    EXPECT_EQ(Extracted(), "");
    EXPECT_EQ(mLoader->extractedHelp, nullptr);
    std::vector<std::string> files;
    CollectFiles(copy, L"", files);
    EXPECT_THAT(files, UnorderedElementsAreArray({"index.html", "whole.html"}));
}

TEST_F(PackageTest, LibraryEntriesAndIdentifiersFollowThePackage)
{
    ASSERT_TRUE(Load(Fixture(L"mac.tarn_plugin")));
    ASSERT_EQ(mLoader->definitions.Count(), 1u);
    PluginDefinition& definition = *Definition(0);
    EXPECT_EQ(Text(DefinitionID(definition)), "plugin:Wrap:0");
    std::unique_ptr<FolderItemImp> library(PackageLibraryEntry(definition, kWindows));
    ASSERT_NE(library, nullptr);
    EXPECT_EQ(Text(library->Name()), "Plugin.dll");
    // The first two targets are known ones for which this package has no library. -1 and 7 are no
    // targets at all and have to give null as well.
    for (int32_t target : {int32_t(kMacCocoa), int32_t(kMacClassic), -1, 7})
        EXPECT_EQ(std::unique_ptr<FolderItemImp>(PackageLibraryEntry(definition, target)), nullptr) << target;

    // The folder is taken away to trigger the check inside PackageLibraryEntry. It has to report
    // the failed condition and still return null, and the folder is put back afterwards.
    ItemPointer pluginFolder = std::move(definition.mPluginFolder);
    EXPECT_EQ(PackageLibraryEntry(definition, kWindows), nullptr);
    EXPECT_THAT(AssertConditions(), ElementsAre("mPluginFolder"));
    EXPECT_EQ(tarnhost::AssertReports()[0].source, "Source\\PluginDefinition");
    definition.mPluginFolder = std::move(pluginFolder);

    // Without a package the identifier falls back step by step: only the index at first, then the
    // library's file name as soon as there is a library file.
    Counted<PluginDefinition> bare(new PluginDefinition);
    EXPECT_EQ(Text(DefinitionID(*bare)), "plugin:0");
    bare->mLibraryFile.reset(FileItem(BinPath(L"EmptyPlugin.dll")));
    EXPECT_EQ(Text(DefinitionID(*bare)), "plugin:EmptyPlugin.dll:0");
    EXPECT_EQ(PackageLibraryEntry(*bare, kWindows), nullptr);
    bare.Reset();
}

TEST_F(PackageTest, ZipHelpIsCopiedOnceIntoAFolderNamedAfterThePlugInFolder)
{
    ASSERT_TRUE(Load(Fixture(L"mac.tarn_plugin")));
    ASSERT_NE(mLoader->helpFolder, nullptr);
    const std::wstring copy = mTempRoot + L"Alpha";
    EXPECT_EQ(Extracted(), Utf8Of(copy + L"\\"));
    std::vector<std::string> files;
    CollectFiles(copy, L"", files);
    EXPECT_THAT(files, UnorderedElementsAreArray({"index.html", "pages/one.html", "pages/deeper/two.html"}));
    EXPECT_EQ(ReadAll(copy + L"\\pages\\deeper\\two.html"), "<html>two</html>");

    // The missing page serves as a marker. A second copy would bring it back, so its absence after
    // the next call shows that the first copy was used again.
    ASSERT_TRUE(DeleteFileW((copy + L"\\index.html").c_str()));
    EXPECT_EQ(Extracted(), Utf8Of(copy + L"\\"));
    EXPECT_FALSE(GetFileAttributesW((copy + L"\\index.html").c_str()) != INVALID_FILE_ATTRIBUTES);
}

TEST_F(PackageTest, ZipHelpIsNotCopiedWhileWindowsNamesNoTemporaryFolder)
{
    ASSERT_TRUE(Load(Fixture(L"mac.tarn_plugin")));
    {
        // The call is refused only as long as this object lives. After the block the same loader
        // tries again and succeeds, so a failed attempt is not remembered as the final answer.
        SystemCallOverride failing("GetTempPathW", Refuse::GetTempPathW);
        EXPECT_EQ(Extracted(), "");
    }
    EXPECT_EQ(GetFileAttributesW((mTempRoot + L"Alpha").c_str()), INVALID_FILE_ATTRIBUTES);
    EXPECT_EQ(Extracted(), Utf8Of(mTempRoot + L"Alpha\\"));
}

TEST_F(PackageTest, FolderHelpIsUsedInPlace)
{
    const std::wstring root = MakeTree(
        L"Help.tarn_plugin", {L"Beta/Build Resources/Windows/A.dll", L"Beta/IDE Resources/Help/index.html"});
    ASSERT_TRUE(Load(root));
    // The path lies inside the package itself. extractedHelp stays null because nothing was
    // copied.
    EXPECT_EQ(Extracted(), Utf8Of(root + L"\\Beta\\IDE Resources\\Help\\"));
    EXPECT_EQ(mLoader->extractedHelp, nullptr);
}

TEST_F(PackageTest, ExtractedHelpFollowsTheLastHelpLoaded)
{
    const std::wstring folder = MakeTree(
        L"Help.tarn_plugin", {L"Beta/Build Resources/Windows/A.dll", L"Beta/IDE Resources/Help/index.html"});
    ASSERT_TRUE(Load(Fixture(L"mac.tarn_plugin")));
    EXPECT_EQ(Extracted(), Utf8Of(mTempRoot + L"Alpha\\"));
    // A folder package's help replaces the copy of the zip package's help.
    ASSERT_TRUE(Load(folder));
    EXPECT_EQ(Extracted(), Utf8Of(folder + L"\\Beta\\IDE Resources\\Help\\"));
    // A zip package whose folder did not load keeps no package, but its help is still copied out.
    EXPECT_FALSE(Load(Fixture(L"cocoa.tarn_plugin")));
    // The load returns false, but the help found on the way has already replaced the earlier one,
    // and a zip's help has to be copied even then.
    EXPECT_EQ(Extracted(), Utf8Of(mTempRoot + L"Cocoa\\"));
    EXPECT_EQ(ReadAll(mTempRoot + L"Cocoa\\index.html"), "<html>cocoa</html>");
}

TEST_F(PackageTest, NamesFromAPackageNeverWriteOutsideTheCopyFolder)
{
    ASSERT_TRUE(Load(Fixture(L"hostile.tarn_plugin")));
    const std::wstring copy = mTempRoot + L"Alpha";
    EXPECT_EQ(Extracted(), Utf8Of(copy + L"\\"));
    std::vector<std::string> files;
    CollectFiles(mTempRoot.substr(0, mTempRoot.size() - 1), L"", files);
    // The library copies lie below the same temporary folder and are not help files, so they are
    // left out of the comparison.
    files.erase(std::remove_if(files.begin(), files.end(),
                               [](const std::string& f) { return f.rfind("TarnIDEPlugins/", 0) == 0; }),
                files.end());
    // "console.txt" and "COM10.txt" only begin like the device names CON and COM1, so they have to
    // be kept.
    EXPECT_THAT(files, UnorderedElementsAreArray(
                           {"Alpha/index.html", "Alpha/pages/one.html", "Alpha/pages/deeper/two.html",
                            "Alpha/ok.txt", "Alpha/console.txt", "Alpha/COM10.txt", "Alpha/sub/kept.html"}));
    // This is the folder above the test's own. The search starts at size - 2 to step over the last
    // backslash: "C:\T\loader-test-7\" gives "C:\T\". A name that climbs out with ".." would land
    // there.
    const std::wstring outside = mTempRoot.substr(0, mTempRoot.find_last_of(L'\\', mTempRoot.size() - 2) + 1);
    for (const wchar_t* name : {L"escaped.txt", L"back.txt", L"drive.txt", L"inside.txt"})
        EXPECT_EQ(GetFileAttributesW((outside + name).c_str()), INVALID_FILE_ATTRIBUTES) << Utf8Of(name);

    // A plug-in folder called ".." loads, but its help is not copied anywhere.
    PortageLoader other;
    std::unique_ptr<FolderItemImp> file(FileItem(Fixture(L"dotdot.tarn_plugin")));
    ASSERT_TRUE(LoadPluginPackage(&other, file.get()));
    EXPECT_EQ(Text(other.name), "..");
    ASSERT_NE(other.helpFolder, nullptr);
    // With ".." as the folder name the copy would go to the parent of the temporary folder. The
    // load itself succeeds and the help is found, so null here comes from refusing that name.
    EXPECT_EQ(ExtractHelpFolder(&other), nullptr);
    EXPECT_EQ(GetFileAttributesW((outside + L"index.html").c_str()), INVALID_FILE_ATTRIBUTES);
}

TEST_F(PackageTest, PalettePicturesPreferTheWindowsFolderAndFallBackToTheOlderNames)
{
    const std::wstring root = Fixture(L"palette\\Palette.tarn_plugin");
    Counted<PluginDefinition> definition(new PluginDefinition);
    // The package is put together by hand because pictures need only a package and a plug-in
    // folder, not a loaded library. Location and root are separate items for the same folder, as
    // the package takes one pointer for each.
    definition->package =
        Counted<PluginPackage>(new PluginPackage(PackageKind::kFolder, FileItem(root), FileItem(root)));
    definition->mPluginFolder.reset(FileItem(root + L"\\Palette"));
    ControlRecord control = {};
    control.toolbarPicture = 128;

    // Without the host's picture service there is nothing to build.
    tarnhost::Withhold("TULEBuildPictureFromBuffer");
    ControlPalettePictures none = LoadControlPalettePictures(*definition, control);
    EXPECT_EQ(none.icon, nullptr);
    EXPECT_EQ(none.mask, nullptr);
    tarnhost::WithholdNothing();

    using Colour = std::vector<uint8_t>;
    const Colour kNone;
    struct Case {
        int32_t toolbarPicture;
        Colour icon;
        Colour mask;
    } cases[] = {
        {128, {10, 20, 30}, {0, 0, 0}},     // 128.bmp and 128mask.bmp: the older names
        {7, {0, 200, 0}, {255, 255, 255}},  // the copy in "Windows" wins
        {9, kNone, kNone},                  // 9-small.bmp is no bitmap and there is no 9.bmp
        {5, kNone, kNone},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.toolbarPicture);
        control.toolbarPicture = c.toolbarPicture;
        ControlPalettePictures pictures = LoadControlPalettePictures(*definition, control);
        // Icon and mask go through the same checks, each paired with its expected colour. An empty
        // colour means that no picture may be made.
        for (auto [picture, colour] : {std::pair{pictures.icon, c.icon}, std::pair{pictures.mask, c.mask}}) {
            const tarnhost::PicturePixels* pixels = tarnhost::PictureContents(picture);
            ASSERT_EQ(pixels != nullptr, !colour.empty());
            if (!pixels)
                continue;
            EXPECT_EQ(pixels->width, 4);
            EXPECT_EQ(pixels->height, 3);
            // Each fixture picture has a single colour, so the expected pixels are that colour 12
            // times for 4 x 3 pixels, 36 bytes in all with no padding between rows.
            Colour expected;
            for (int i = 0; i < 12; ++i)
                expected.insert(expected.end(), colour.begin(), colour.end());
            EXPECT_EQ(pixels->rgb, expected);
            // The pictures belong to the caller. One left unreleased would count as a leak in the
            // host.
            tarnhost::Release(picture);
        }
    }

    // A library loaded on its own has no package to take pictures from.
    definition->package.Reset();
    // Picture 128 was found while the package was there, so a null result now can only come from
    // the missing package.
    control.toolbarPicture = 128;
    ControlPalettePictures bare = LoadControlPalettePictures(*definition, control);
    EXPECT_EQ(bare.icon, nullptr);
    EXPECT_EQ(bare.mask, nullptr);
    definition.Reset();
}

TEST_F(PackageTest, FileItemsReachTheHostAsFolderItems)
{
    EXPECT_EQ(FileToHostFolderItem(nullptr), nullptr);
    const std::wstring path = BinPath(L"EmptyPlugin.dll");
    std::unique_ptr<FolderItemImp> file(FileItem(path));

    // A host whose FolderItem cannot be constructed gives nil and nothing left alive.
    tarnhost::Withhold("TULELoadObjectMethod");
    EXPECT_EQ(FileToHostFolderItem(file.get()), nullptr);
    ASSERT_THAT(AssertConditions(), ElementsAre("constructor"));
    EXPECT_EQ(tarnhost::AssertReports()[0].source, "Source\\Portage");
    tarnhost::WithholdNothing();

    TULEobject item = FileToHostFolderItem(file.get());
    ASSERT_NE(item, nullptr);
    std::string nativePath;
    EXPECT_TRUE(tarnhost::GetString(item, "NativePath", &nativePath));
    EXPECT_EQ(nativePath, Utf8Of(path));
    // A count of 1 means the caller holds the only reference, so the one release below frees the
    // item.
    EXPECT_EQ(tarnhost::ReferenceCount(item), 1);
    tarnhost::Release(item);
}

TEST(EntryNames, OnlyPlainNamesMayBeWritten)
{
    // Windows drops a dot or space at the end of a name, and a colon marks a drive or a stream.
    // Device names count in any case and with any extension: "Aux.tar.gz" is judged by "Aux" and
    // "PRN .txt" by "PRN". Only the digits 1 to 9 make a device, so "LPT0" and "COM10" are
    // ordinary names.
    struct Case {
        const char* name;
        bool writable;
    } cases[] = {
        {"index.html", true},
        {"console.txt", true},
        {"COM10.txt", true},
        {"LPT0", true},
        {"com", true},
        {"a.b.c", true},
        {"\xC3\xA9t\xC3\xA9.html", true},
        {".hidden", true},
        {"", false},
        {".", false},
        {"..", false},
        {"a\\b", false},
        {"a/b", false},
        {"C:", false},
        {"x:y", false},
        {"bell\x07", false},
        {"tab\t", false},
        {"del\x7F", false},
        {"dot.", false},
        {"space ", false},
        {"CON", false},
        {"con", false},
        {"nul.txt", false},
        {"Aux.tar.gz", false},
        {"PRN .txt", false},
        {"COM1", false},
        {"com9.log", false},
        {"LPT1", false},
        {"lpt9.txt", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(IsWritableEntryName(EncodedString::CreateFromCString(c.name)), c.writable) << c.name;

    // COM and LPT followed by a superscript one, two or three are devices too; the name is
    // judged as text, whatever bytes its encoding gives it.
    struct EncodedCase {
        // The same superscript needs different bytes in different encodings: "\xC2\xB9" is a
        // superscript one in UTF-8, and the single byte "\xB3" is a superscript three in code page
        // 1252. A superscript four, an acute accent, or two superscripts in a row make no device
        // name.
        const char* name;
        uint32_t encoding;
        bool writable;
    } encodedCases[] = {
        {"COM\xC2\xB9", kEncodingUTF8, false},
        {"lpt\xC2\xB2.txt", kEncodingUTF8, false},
        {"Com\xC2\xB3 .log", kEncodingUTF8, false},
        {"LPT\xB3", 0xFFFF0000 + 1252, false},
        {"COM\xC2\xB4", kEncodingUTF8, true},
        {"LPT\xE2\x81\xB4", kEncodingUTF8, true},
        {"COM\xC2\xB9\xC2\xB9", kEncodingUTF8, true},
        {"\xC2\xB9"
         "COM",
         kEncodingUTF8, true},
        // Judged as the text the path is made of: EBCDIC "KK" is "..", and "a/" is "/".
        {"KK", 0x0C01, false},
        {"\x81\x61", 0x0C01, false},
        {"COM\xC2\xB9", kEncodingUnknown, false},
        {"name", 0x7777, false},  // no code page: no text to make a path of
    };
    for (const EncodedCase& c : encodedCases) {
        // The length is counted in bytes, not characters, so "COM" with a superscript one is 5 in
        // UTF-8. strlen is enough because none of these names contains a null byte.
        const EncodedString name =
            EncodedString::Create(c.name, c.encoding, static_cast<int32_t>(std::strlen(c.name)));
        EXPECT_EQ(IsWritableEntryName(name), c.writable) << c.name;
    }
}

}  // namespace

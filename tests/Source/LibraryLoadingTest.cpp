/*
 * Loads real plug-in libraries from disk, in place or from a temporary copy, and checks what is
 * left in memory and on disk after success, failure and release. PrepareDiskCopy turns a file item
 * into the one to load and says whether it is temporary, StartLibrary loads it into a
 * PluginDefinition, and LoadLibraryFile does the whole of it for a bare library. The definition
 * then owns the module and the file, so dropping its last reference must unload the one and remove
 * a temporary other. sCurrentPluginDefinition and sCurrentPortage are shared by all loads and have
 * to be null between them. The tests at the end cover ownership and target flags without loading
 * anything.
 */
#include <windows.h>

#include <fstream>
#include <memory>

#include "BridgeResolver.h"
#include "FolderItemImp/FolderItemImp.h"
#include "LibraryLoading.h"
#include "LoaderFixture.h"
#include "PluginDefinitionRecord.h"
#include "PluginPackage.h"
#include "PortageLoader.h"
#include "SystemCallOverride.h"
#include "TULEstring.h"
#include "WideText.h"
#include "WindowsMessage.h"

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using ::testing::SizeIs;
using ::testing::StartsWith;

namespace {

// True for folders as well as files. Any failure to read the attributes counts as absent.
bool Exists(const std::wstring& path) { return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

void WriteFile(const std::wstring& path, const char* text)
{
    // Binary mode keeps the bytes as given. The stream is a temporary, so the file is written and
    // closed by the end of this statement.
    std::ofstream(path.c_str(), std::ios::binary) << text;
}

// The two packages stand for the two ways to load: the zip one makes PrepareDiskCopy write a
// temporary copy, while the folder one lets the library be used where it lies.
class LibraryLoadingTest : public LoaderTest {
protected:
    void SetUp() override
    {
        LoaderTest::SetUp();
        mExtracted = Counted<PluginPackage>(new PluginPackage(PackageKind::kZip, nullptr, nullptr));
        mPlain = Counted<PluginPackage>(new PluginPackage(PackageKind::kFolder, nullptr, nullptr));
    }
    void TearDown() override
    {
        // The loader goes first, because its definitions can still hold modules and packages. All
        // three are gone before the base class does its own clean-up.
        mLoaderHolder.reset();
        mExtracted.Reset();
        mPlain.Reset();
        LoaderTest::TearDown();
    }

    // A definition of mExtracted whose library is a temporary copy of the fixture, as a package
    // load makes it.
    Counted<PluginDefinition> StartCopy(FolderItemImp* file)
    {
        Counted<PluginDefinition> definition(new PluginDefinition);
        // Adds a reference to the package for as long as the definition lives, which the reference
        // counts in the copy test rely on.
        definition->package = mExtracted;
        // The copy and its temporary flag have to be in the definition before StartLibrary, which
        // is given that file. The definition needs both of them later to remove the copy.
        definition->mLibraryFile.reset(
            PrepareDiskCopy(file, mExtracted.Get(), &definition->libraryIsTemporary));
        EXPECT_TRUE(StartLibrary(&mLoader, definition->mLibraryFile.get(), definition.Get()));
        return definition;
    }

    // Kept by pointer so that TearDown can destroy the loader at a chosen moment. It must be
    // declared before mLoader, which is bound to it during initialization and must not be used
    // after the reset.
    std::unique_ptr<PortageLoader> mLoaderHolder = std::make_unique<PortageLoader>();
    PortageLoader& mLoader = *mLoaderHolder;
    Counted<PluginPackage> mExtracted;
    Counted<PluginPackage> mPlain;
};

TEST_F(LibraryLoadingTest, ABareLibraryIsLoadedInPlace)
{
    const std::wstring path = BinPath(L"EmptyPlugin.dll");
    FolderItemImp* file = FileItem(path);
    ASSERT_TRUE(LoadLibraryFile(&mLoader, file));
    // The caller's item is deleted straight after the load, so the path checked below can only
    // come from an item the definition owns itself.
    delete file;

    ASSERT_EQ(mLoader.definitions.Count(), 1u);
    PluginDefinition* definition = mLoader.definitions.ElementAt(0).Get();
    // The loader's list holds the only reference; the raw pointer above adds none.
    EXPECT_EQ(definition->ReferenceCount(), 1);
    EXPECT_NE(definition->module, nullptr);
    EXPECT_EQ(definition->module, GetModuleHandleW(path.c_str()));
    ASSERT_NE(definition->mLibraryFile, nullptr);
    EXPECT_EQ(WideText(definition->mLibraryFile->NativePath()), path);
    EXPECT_FALSE(definition->libraryIsTemporary);
    EXPECT_EQ(definition->package, nullptr);
    for (int32_t target = 0; target < kTargetCount; ++target)
        EXPECT_EQ(definition->IsTarget(target), target == kWindows) << target;
    EXPECT_EQ(definition->sdkVersion, 0);
    // The library registers nothing when its entry runs, so each list has to be empty.
    for (uint32_t count :
         {definition->classes.Count(), definition->controls.Count(), definition->interfaces.Count(),
          definition->methods.Count(), definition->structures.Count(), definition->enums.Count(),
          definition->modules.Count(), definition->classExtensions.Count(),
          definition->databaseEngines.Count(), definition->dataSourceInterfaces.Count(),
          definition->dataSources.Count(), definition->databaseConnections.Count()})
        EXPECT_EQ(count, 0u);
    // Loading in place must leave no copy behind, and both markers of the current load must be
    // cleared again once it ends.
    EXPECT_THAT(FilesIn(PluginTempFolder()), IsEmpty());
    EXPECT_EQ(sCurrentPluginDefinition, nullptr);
    EXPECT_EQ(sCurrentPortage, nullptr);
}

TEST_F(LibraryLoadingTest, ALibraryWithoutTheEntryIsFreedAtOnceAndNothingIsAdded)
{
    const std::wstring path = BinPath(L"NoEntry.dll");
    FolderItemImp* file = FileItem(path);
    EXPECT_FALSE(LoadLibraryFile(&mLoader, file));
    EXPECT_EQ(mLoader.definitions.Count(), 0u);
    // No handle for the path means the module was unloaded again, even though Windows had loaded
    // it without trouble. That is also why no error text is expected below.
    EXPECT_EQ(GetModuleHandleW(path.c_str()), nullptr);
    EXPECT_THAT(tarnhost::DebugOutput(), IsEmpty());

    // LoadLibraryFile adds no definition on failure, so StartLibrary is called directly to see
    // that the definition is not left with a handle to the freed module.
    Counted<PluginDefinition> definition(new PluginDefinition);
    EXPECT_FALSE(StartLibrary(&mLoader, file, definition.Get()));
    EXPECT_EQ(definition->module, nullptr);
    definition.Reset();
    delete file;
}

TEST_F(LibraryLoadingTest, AFailedLoadWritesTheWindowsErrorTextToTheDebugger)
{
    for (const std::wstring& path : {BinPath(L"NotALibrary.dll"), BinPath(L"NoSuchLibrary.dll")}) {
        // Cleared for each path, because the comparison below expects exactly one message.
        tarnhost::ClearDebugOutput();
        FolderItemImp* file = FileItem(path);
        EXPECT_FALSE(LoadLibraryFile(&mLoader, file));
        delete file;

        // The text Windows itself gives for the same failure, naming the library where it has a
        // place for a name.
        SetLastError(0);
        EXPECT_EQ(LoadLibraryW(path.c_str()), nullptr);
        wchar_t* text = nullptr;
        // IGNORE_INSERTS leaves placeholders such as %1 in the text, since no arguments are given
        // to fill them; FillInserts then puts the path there. With ALLOCATE_BUFFER Windows stores
        // the address of a new buffer in text, hence the cast and the LocalFree.
        FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_IGNORE_INSERTS |
                           FORMAT_MESSAGE_FROM_SYSTEM,
                       nullptr, GetLastError(), 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
        ASSERT_NE(text, nullptr);
        EXPECT_THAT(tarnhost::DebugOutput(), ElementsAre(Utf8Of(FillInserts(text, path))));
        LocalFree(text);
        // A percent sign left in the message would mean that a placeholder reached the debugger
        // unfilled.
        EXPECT_EQ(tarnhost::DebugOutput().front().find('%'), std::string::npos);
    }
    EXPECT_EQ(mLoader.definitions.Count(), 0u);
}

TEST_F(LibraryLoadingTest, ALibraryWindowsRefusesToLoadWritesThatErrorsTextToTheDebugger)
{
    FolderItemImp* file = FileItem(BinPath(L"EmptyPlugin.dll"));
    {
        // The block limits the refusal to this one load.
        SystemCallOverride failing("LoadLibraryW", Refuse::LoadLibraryW);
        EXPECT_FALSE(LoadLibraryFile(&mLoader, file));
    }
    wchar_t* text = nullptr;
    // The expected text is that of ERROR_NOT_ENOUGH_MEMORY, the error the load must report. It is
    // compared as it stands, without filling in a path.
    FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_IGNORE_INSERTS |
                       FORMAT_MESSAGE_FROM_SYSTEM,
                   nullptr, ERROR_NOT_ENOUGH_MEMORY, 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
    ASSERT_NE(text, nullptr);
    EXPECT_THAT(tarnhost::DebugOutput(), ElementsAre(Utf8Of(text)));
    LocalFree(text);
    EXPECT_EQ(mLoader.definitions.Count(), 0u);
    delete file;
}

TEST_F(LibraryLoadingTest, StartingWhileAnotherLoadIsCurrentIsReported)
{
    FolderItemImp* file = FileItem(BinPath(L"EmptyPlugin.dll"));
    Counted<PluginDefinition> outer(new PluginDefinition);
    PortageLoader outerLoader;
    // Sets both markers by hand to look as if another load were still under way.
    sCurrentPluginDefinition = outer.Get();
    sCurrentPortage = &outerLoader;
    Counted<PluginDefinition> definition(new PluginDefinition);
    // The clash is reported but does not stop the load, which still returns true.
    EXPECT_TRUE(StartLibrary(&mLoader, file, definition.Get()));
    EXPECT_THAT(AssertConditions(),
                ElementsAre("sCurrentPortage == nullptr", "sCurrentPluginDefinition == nullptr"));
    // The markers end up null rather than back at the outer load's values, so a load started
    // inside another one also ends the outer one's claim to them.
    EXPECT_EQ(sCurrentPluginDefinition, nullptr);
    EXPECT_EQ(sCurrentPortage, nullptr);
    EXPECT_EQ(tarnhost::AssertReports()[0].source, "Source\\PortageClass");

    // A missing file is refused with a report of its own, which comes last in the list.
    EXPECT_FALSE(StartLibrary(&mLoader, nullptr, outer.Get()));
    EXPECT_EQ(AssertConditions().back(), "file");
    definition.Reset();
    outer.Reset();
    delete file;
}

TEST_F(LibraryLoadingTest, APlainPackageNeedsNoCopy)
{
    const std::wstring path = BinPath(L"EmptyPlugin.dll");
    FolderItemImp* file = FileItem(path);
    // Starts as true so that the false expected below must have been written by the call.
    bool needsCleanup = true;
    FolderItemImp* copy = PrepareDiskCopy(file, mPlain.Get(), &needsCleanup);
    ASSERT_NE(copy, nullptr);
    // The result is a separate item even when nothing is copied, so the caller owns and deletes
    // both.
    EXPECT_NE(copy, file);
    EXPECT_EQ(WideText(copy->NativePath()), path);
    EXPECT_FALSE(needsCleanup);
    // The temporary folder must not even be created when no copy is needed.
    EXPECT_FALSE(Exists(PluginTempFolder()));
    delete copy;
    delete file;
}

TEST_F(LibraryLoadingTest, CopiesOutOfAPackageGetTheirOwnNamesInTheCleanedFolder)
{
    // Left by an earlier process: gone with the first copy, while one put there afterwards stays.
    CreateDirectoryW(PluginTempFolder().c_str(), nullptr);
    WriteFile(PluginTempFolder() + L"stale.dll", "old");

    const std::wstring path = BinPath(L"BridgeProbe.dll");
    FolderItemImp* file = FileItem(path);
    bool firstCleanup = false, secondCleanup = false;
    FolderItemImp* first = PrepareDiskCopy(file, mExtracted.Get(), &firstCleanup);
    // Written between the two copies: if the second copy emptied the folder again, this file would
    // be missing from the list below.
    WriteFile(PluginTempFolder() + L"later.dll", "new");
    FolderItemImp* second = PrepareDiskCopy(file, mExtracted.Get(), &secondCleanup);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_TRUE(firstCleanup);
    EXPECT_TRUE(secondCleanup);

    const std::wstring firstPath = WideText(first->NativePath());
    const std::wstring secondPath = WideText(second->NativePath());
    EXPECT_NE(firstPath, secondPath);
    std::vector<std::wstring> files = FilesIn(PluginTempFolder());
    // The two copies and later.dll; stale.dll was removed with the first copy. Its name sorts
    // ahead of the copies, which start with qzx.
    ASSERT_THAT(files, SizeIs(3));
    EXPECT_EQ(files[0], L"later.dll");
    for (const std::wstring& copyPath : {firstPath, secondPath}) {
        // Searching backwards from position 0 can only match at the very start, so this asks
        // whether the path begins with the temporary folder.
        EXPECT_EQ(copyPath.rfind(PluginTempFolder(), 0), 0u);
        EXPECT_THAT(Utf8Of(copyPath.substr(PluginTempFolder().size())), StartsWith("qzx"));
        EXPECT_EQ(ReadAll(copyPath), ReadAll(path));
    }
    EXPECT_THAT(tarnhost::AssertReports(), IsEmpty());
    delete first;
    delete second;
    delete file;
}

TEST_F(LibraryLoadingTest, TwoCopiesLoadAsTwoModulesAndEachDefinitionRemovesItsOwn)
{
    FolderItemImp* file = FileItem(BinPath(L"EmptyPlugin.dll"));
    Counted<PluginDefinition> first = StartCopy(file);
    Counted<PluginDefinition> second = StartCopy(file);
    // One reference from the fixture and one from each definition. The count falls to 2 and then
    // to 1 as the definitions go.
    EXPECT_EQ(mExtracted->ReferenceCount(), 3);
    ASSERT_NE(first->module, nullptr);
    ASSERT_NE(second->module, nullptr);
    // Windows returns the module it already has when the same path is loaded twice, so two
    // separate modules are possible only because each copy has its own file name.
    EXPECT_NE(first->module, second->module);
    EXPECT_TRUE(first->libraryIsTemporary);

    // The paths are copied out now, because the items they come from are destroyed along with
    // their definitions.
    const std::wstring firstPath = WideText(first->mLibraryFile->NativePath());
    const std::wstring secondPath = WideText(second->mLibraryFile->NativePath());
    // Windows does not delete a library file while it is loaded, so the module has to be freed
    // before the file can be removed. The second copy must not be touched by this.
    first.Reset();
    EXPECT_EQ(GetModuleHandleW(firstPath.c_str()), nullptr);
    EXPECT_FALSE(Exists(firstPath));
    EXPECT_TRUE(Exists(secondPath));
    EXPECT_EQ(mExtracted->ReferenceCount(), 2);
    second.Reset();
    EXPECT_FALSE(Exists(secondPath));
    EXPECT_EQ(mExtracted->ReferenceCount(), 1);
    EXPECT_THAT(FilesIn(PluginTempFolder()), IsEmpty());
    delete file;
}

TEST_F(LibraryLoadingTest, ACopyThatCannotBeReadIsNotMade)
{
    FolderItemImp* missing = FileItem(mTempRoot + L"missing.dll");
    bool needsCleanup = false;
    // The missing file is reported, nothing is returned, and the flag stays false, so a caller has
    // nothing to clean up.
    EXPECT_EQ(PrepareDiskCopy(missing, mExtracted.Get(), &needsCleanup), nullptr);
    EXPECT_FALSE(needsCleanup);
    EXPECT_THAT(AssertConditions(), ElementsAre("file->Exists()"));
    delete missing;

    FolderItemImp* folder = FileItem(mTempRoot);
    // Only the report is checked for a folder. Whatever comes back is deleted below, which does
    // nothing if it is null.
    FolderItemImp* copy = PrepareDiskCopy(folder, mPlain.Get(), &needsCleanup);
    EXPECT_EQ(AssertConditions().back(), "!file->IsDirectory()");
    delete copy;
    delete folder;
}

TEST_F(LibraryLoadingTest, ACopyIsNotMadeWhenWindowsRefusesAStep)
{
    // Each case names one Windows call to refuse and the conditions that must be reported, in
    // order. An empty list means the failure shows only in the null result.
    struct Case {
        const char* call;
        void* replacement;
        std::vector<std::string> reports;
    };
    // Refusing the folder gives two reports, the second because no temporary name can then be made
    // inside it. That case comes before those that let the folder be created.
    const Case cases[] = {
        // Nothing is made, emptied or written relative to the current folder.
        {"GetTempPathW", reinterpret_cast<void*>(Refuse::GetTempPathW), {"0 != pathLength"}},
        {"CreateDirectoryW",
         reinterpret_cast<void*>(Refuse::CreateDirectoryW),
         {"ERROR_ALREADY_EXISTS == ::GetLastError()", "0 != id"}},
        {"GetTempFileNameW", reinterpret_cast<void*>(Refuse::GetTempFileNameW), {"0 != id"}},
        {"CreateFileW", reinterpret_cast<void*>(Refuse::CreateFileW), {}},
    };
    FolderItemImp* file = FileItem(BinPath(L"EmptyPlugin.dll"));
    // The current folder is noted because an unusable temporary path could turn into a relative
    // one; the last check in the loop looks for a plug-in folder made there.
    wchar_t current[MAX_PATH] = {};
    GetCurrentDirectoryW(MAX_PATH, current);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.call);
        // Reports pile up over the whole test, so only those added by this case are compared. The
        // first case leaves one, so the second starts at index 1.
        const size_t earlier = AssertConditions().size();
        bool needsCleanup = false;
        {
            // The override ends with this block, so the checks that follow use the real Windows
            // calls again.
            SystemCallOverride failing(c.call, c.replacement);
            EXPECT_EQ(PrepareDiskCopy(file, mExtracted.Get(), &needsCleanup), nullptr);
        }
        EXPECT_FALSE(needsCleanup);
        const std::vector<std::string> conditions = AssertConditions();
        EXPECT_EQ(std::vector<std::string>(conditions.begin() + earlier, conditions.end()), c.reports);
        EXPECT_FALSE(Exists(std::wstring(current) + L"\\TarnIDEPlugins"));
    }
    delete file;
}

TEST_F(LibraryLoadingTest, MissingArgumentsAreReportedInOrderAndGiveNoCopy)
{
    // With all three arguments missing, each one is reported; the check does not stop at the
    // first.
    EXPECT_EQ(PrepareDiskCopy(nullptr, nullptr, nullptr), nullptr);
    EXPECT_THAT(AssertConditions(), ElementsAre("file", "diskPlugin", "outNeedsCleanup"));
    for (const auto& report : tarnhost::AssertReports())
        EXPECT_EQ(report.source, "Source\\PortageClass");
}

TEST_F(LibraryLoadingTest, ATemporaryDefinitionWithoutItsFileReportsIt)
{
    Counted<PluginDefinition> definition(new PluginDefinition);
    // The flag promises a file to remove, but none was set. Dropping the only reference must
    // report this once instead of using the missing item.
    definition->libraryIsTemporary = true;
    definition.Reset();
    ASSERT_THAT(tarnhost::AssertReports(), SizeIs(1));
    EXPECT_EQ(tarnhost::AssertReports()[0].source, "Source\\PluginDefinition");
    EXPECT_EQ(tarnhost::AssertReports()[0].condition, "mLibraryFile");
}

// A file item that says when it is destroyed.
class WatchedItem : public FolderItemImp {
public:
    // Keeps a reference to the caller's flag, so the flag has to outlive the item.
    explicit WatchedItem(bool& destroyed) : mDestroyed(destroyed) {}
    ~WatchedItem() override { mDestroyed = true; }
    // The test hands its items straight to a definition and needs no copies of them.
    FolderItemImp* Clone() override { return nullptr; }

private:
    bool& mDestroyed;
};

TEST_F(LibraryLoadingTest, ADefinitionDestroysTheItemsItHolds)
{
    bool libraryFileDestroyed = false, pluginFolderDestroyed = false;
    Counted<PluginDefinition> definition(new PluginDefinition);
    // The definition takes ownership of the bare pointer, so the test must not delete it.
    definition->mLibraryFile.reset(new WatchedItem(libraryFileDestroyed));
    definition->mPluginFolder.reset(new WatchedItem(pluginFolderDestroyed));
    // Shares the same definition rather than copying it. Dropping one of the two references must
    // leave the items alone; dropping the last one destroys both.
    Counted<PluginDefinition> second = definition;
    second.Reset();
    EXPECT_FALSE(libraryFileDestroyed);
    definition.Reset();
    EXPECT_TRUE(libraryFileDestroyed);
    EXPECT_TRUE(pluginFolderDestroyed);
}

TEST(PluginDefinitionTargets, EachTargetNumberHasItsOwnFlag)
{
    // Flag order in the record: Carbon, Classic, Linux, Mach-O, Mach-O Universal, Windows, Cocoa.
    const int slotOfTarget[kTargetCount] = {1, 5, 0, 3, 2, 6, 4};
    for (int32_t target = 0; target < kTargetCount; ++target) {
        // A new definition for each target, so that a flag set in an earlier round cannot hide a
        // wrong one.
        Counted<PluginDefinition> definition(new PluginDefinition);
        definition->SetTarget(target, true);
        for (int slot = 0; slot < kTargetCount; ++slot)
            EXPECT_EQ(definition->targetFlags[slot], slot == slotOfTarget[target]) << target << " " << slot;
        for (int32_t other = 0; other < kTargetCount; ++other)
            EXPECT_EQ(definition->IsTarget(other), other == target);
        definition.Reset();
    }
    Counted<PluginDefinition> definition(new PluginDefinition);
    // 7 and -1 lie just outside the valid range of 0 to 6. Setting them must change no flag, and
    // asking about them must give false.
    definition->SetTarget(7, true);
    definition->SetTarget(-1, true);
    for (bool flag : definition->targetFlags)
        EXPECT_FALSE(flag);
    EXPECT_FALSE(definition->IsTarget(7));
    EXPECT_FALSE(definition->IsTarget(-1));
    definition.Reset();
}

}  // namespace

#include "LoaderFixture.h"

#include <windows.h>
#include <shellapi.h>

#include <algorithm>
#include <fstream>
#include <iterator>

#include "FolderItemImp/FolderItemImpWin32.h"
#include "HostErrors.h"
#include "HostServices.h"
#include "PluginRuntimeError.h"
#include "TULEstring.h"
#include "WideText.h"

namespace {

// Stands in for Portage's own class when Portage's code runs inside the test program.
ClassRecord gPortageException = {.version = 11, .name = "PortageException", .superclass = "RuntimeException"};

void DeleteTree(const std::wstring& folder)
{
    std::wstring from = folder;
    // SHFileOperationW reads pFrom as a list of paths closed by an empty one. c_str() supplies one
    // null and this supplies the second; without it the call would read on past the path.
    from.push_back(L'\0');
    SHFILEOPSTRUCTW operation = {};
    operation.wFunc = FO_DELETE;
    operation.pFrom = from.c_str();
    operation.fFlags = FOF_SILENT | FOF_NOCONFIRMATION | FOF_NOERRORUI;
    SHFileOperationW(&operation);
}

}  // namespace

void LoaderTest::SetUp()
{
    HostFixture::SetUp();
    SetHostResolver(tarnhost::HostResolver());
    SetAssertionReporter(ReportToTarnAssert);

    wchar_t realTemp[MAX_PATH] = {};
    GetTempPathW(MAX_PATH, realTemp);
    // Gives for example "C:\T\loader-test-4242\". The process number keeps tests running side by
    // side apart, and the backslash at the end lets names be appended directly.
    mTempRoot = std::wstring(realTemp) + L"loader-test-" + std::to_wstring(GetCurrentProcessId()) + L"\\";
    // A folder of a crashed run whose process number came round again must not look like ours.
    DeleteTree(mTempRoot.substr(0, mTempRoot.size() - 1));
    CreateDirectoryW(mTempRoot.c_str(), nullptr);
    // GetTempPathW looks at TMP first and TEMP next, so code in this process that asks for the
    // temporary folder now gets this one.
    SetEnvironmentVariableW(L"TMP", mTempRoot.c_str());
    SetEnvironmentVariableW(L"TEMP", mTempRoot.c_str());
}

void LoaderTest::RegisterPortageException()
{
    using Register = void (*)(ClassRecord*);
    reinterpret_cast<Register>(tarnhost::HostResolver()("PluginRegisterClass"))(&gPortageException);
}

void LoaderTest::TearDown()
{
    // The base class finishes while resolver and reporter are still set, so its work can still
    // reach the host.
    HostFixture::TearDown();
    SetHostResolver(nullptr);
    SetAssertionReporter(nullptr);
    const std::wstring folder = mTempRoot.substr(0, mTempRoot.size() - 1);
    DeleteTree(folder);
    EXPECT_EQ(GetFileAttributesW(folder.c_str()), INVALID_FILE_ATTRIBUTES) << "temporary folder left behind";
}

FolderItemImp* LoaderTest::FileItem(const std::wstring& path)
{
    std::string utf8 = Utf8Of(path);
    return new FolderItemImpWin32(EncodedString::Create(utf8.data(), kEncodingUTF8, utf8.size()), false);
}

std::wstring LoaderTest::PluginTempFolder() const { return mTempRoot + L"TarnIDEPlugins\\"; }

std::vector<std::wstring> LoaderTest::FilesIn(const std::wstring& folder)
{
    std::vector<std::wstring> names;
    WIN32_FIND_DATAW found;
    HANDLE search = FindFirstFileW((folder + L"*").c_str(), &found);
    // A folder that does not exist gives an empty list, the same as one without files.
    if (search == INVALID_HANDLE_VALUE)
        return names;
    do {
        if (!(found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY))
            names.push_back(found.cFileName);
    } while (FindNextFileW(search, &found));
    FindClose(search);
    std::sort(names.begin(), names.end());
    return names;
}

std::wstring LoaderTest::WideText(const EncodedString& utf8) { return WideOf({utf8.Data(), utf8.Length()}); }

std::string LoaderTest::ReadAll(const std::wstring& path)
{
    std::ifstream in(path.c_str(), std::ios::binary);
    // A file that cannot be opened reads as empty text.
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::vector<std::string> LoaderTest::AssertConditions()
{
    std::vector<std::string> conditions;
    for (const auto& report : tarnhost::AssertReports())
        conditions.push_back(report.condition);
    return conditions;
}

void PortageObjectTest::SetUp()
{
    LoaderTest::SetUp();
    std::string error;
    ASSERT_TRUE(tarnhost::LoadPlugin(BinPath(L"Portage.dll"), &error)) << error;
    mPortage = tarnhost::NewObject("Portage");
    ASSERT_NE(mPortage, nullptr);
}

void PortageObjectTest::TearDown()
{
    // The object must go before the base TearDown, which checks the leak ledger.
    tarnhost::Release(mPortage);
    LoaderTest::TearDown();
}

TULEobject PortageObjectTest::FolderItem(const std::wstring& path)
{
    TULEobject item = tarnhost::NewObject("FolderItem");
    TULEstring text = tarnhost::NewString(Utf8Of(path));
    tarnhost::Call<void>(tarnhost::FindMethod(item, "Constructor(path as string, type as integer)"), item,
                         text, int32_t{3});
    // This gives up the test's own reference to the path string; the item is the caller's to
    // release.
    tarnhost::ReleaseString(text);
    return item;
}

bool PortageObjectTest::LoadPlugin(TULEobject location)
{
    auto load = tarnhost::FindMethod(mPortage, "LoadPlugin( location as FolderItem ) as Boolean");
    return tarnhost::Call<bool>(load, mPortage, location);
}

bool PortageObjectTest::LoadPlugin(const std::wstring& path)
{
    TULEobject location = FolderItem(path);
    bool loaded = LoadPlugin(location);
    tarnhost::Release(location);
    return loaded;
}

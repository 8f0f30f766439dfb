#include "LibraryLoading.h"

#include <windows.h>
#include <shellapi.h>

#include <cwchar>
#include <string>

#include "BridgeResolver.h"
#include "DataFile.h"
#include "FolderItemImp/FolderItemImp.h"
#include "FolderItemImp/FolderItemImpWin32.h"
#include "PluginDefinitionRecord.h"
#include "PluginPackage.h"
#include "PluginRuntimeError.h"
#include "PortageLoader.h"
#include "ReportSources.h"
#include "SystemCalls.h"
#include "TextEncodingUtil.h"
#include "WindowsMessage.h"

namespace {

constexpr const char* kSource = kPortageClassSource;

// Set until the first clean-up of the temporary plug-in folder in this process.
bool sTempFolderAwaitsCleanup = true;

// The temporary plug-in folder as GetTempPathW named it, and its long-name form, found once: a
// copy's file item is then made from it without asking Windows about every folder of its path
// for each copy, which cost more than the copy itself.
std::wstring sTempDirAsNamed;
std::wstring sTempDirLongForm;

// The file item of a file just created in tempDir.
FolderItemImp* TempFileItem(const wchar_t* tempDir, const wchar_t* name)
{
    if (sTempDirAsNamed != tempDir) {
        wchar_t longForm[MAX_PATH] = {};
        const DWORD length = GetLongPathNameW(tempDir, longForm, MAX_PATH);
        sTempDirLongForm = length > 0 && length < MAX_PATH ? longForm : L"";
        sTempDirAsNamed = sTempDirLongForm.empty() ? L"" : tempDir;
    }
    const size_t dirLength = wcslen(tempDir);
    if (sTempDirLongForm.empty() || wcsncmp(name, tempDir, dirLength) != 0) {
        EncodedString widePath = EncodedString::CreateUTF16(name, static_cast<uint32_t>(wcslen(name)));
        return new FolderItemImpWin32(ToUTF8(widePath), false);
    }
    const std::wstring path = sTempDirLongForm + (name + dirLength);
    return FolderItemImpWin32::ForLongPath(
        EncodedString::CreateUTF16(path.c_str(), static_cast<uint32_t>(path.size())));
}

void Check(bool condition, int line, const char* text)
{
    if (!condition)
        PluginRuntimeError(kSource, line, text);
}

// Why the library at path did not load, as the debugger output shows it.
void ReportLoadError(DWORD error, const wchar_t* path)
{
    const std::wstring text = WindowsMessage(error, path ? path : L"");
    if (!text.empty())
        OutputDebugStringW(text.c_str());
}

}  // namespace

bool LoadLibraryFile(PortageLoader* loader, FolderItemImp* file)
{
    Counted<PluginDefinition> definition(new PluginDefinition);
    if (!StartLibrary(loader, file, definition.Get()))
        return false;
    definition->mLibraryFile.reset(file->Clone());
    definition->SetTarget(kWindows, true);
    loader->definitions.Append(std::move(definition));
    return true;
}

bool StartLibrary(PortageLoader* loader, FolderItemImp* file, PluginDefinition* definition)
{
    Check(file != nullptr, __LINE__, "file");
    Check(!file || !file->IsVirtual(), __LINE__, "!file->IsVirtual()");
    Check(sCurrentPortage == nullptr, __LINE__, "sCurrentPortage == nullptr");
    Check(sCurrentPluginDefinition == nullptr, __LINE__, "sCurrentPluginDefinition == nullptr");

    sCurrentPluginDefinition = definition;
    sCurrentPortage = loader;

    EncodedString path = file ? ToUTF16(file->NativePath()) : EncodedString();
    bool started = false;
    if (HMODULE module = SystemCall::LoadLibraryW(path.WideData())) {
        auto entry = reinterpret_cast<TULEPluginMainFunction>(GetProcAddress(module, "TULEPluginMain"));
        if (entry) {
            entry(BridgeResolver);
            definition->module = module;
            started = true;
        } else {
            FreeLibrary(module);
        }
    } else {
        ReportLoadError(GetLastError(), path.WideData());
    }

    sCurrentPortage = nullptr;
    sCurrentPluginDefinition = nullptr;
    return started;
}

FolderItemImp* PrepareDiskCopy(FolderItemImp* file, PluginPackage* diskPlugin, bool* outNeedsCleanup)
{
    Check(file != nullptr, __LINE__, "file");
    Check(diskPlugin != nullptr, __LINE__, "diskPlugin");
    Check(outNeedsCleanup != nullptr, __LINE__, "outNeedsCleanup");
    // Each check reports and goes on, but nothing below can work without all three.
    if (!file || !diskPlugin || !outNeedsCleanup)
        return nullptr;
    Check(!file->IsDirectory(), __LINE__, "!file->IsDirectory()");
    Check(file->Exists(), __LINE__, "file->Exists()");

    if (!diskPlugin->NeedsExtraction()) {
        *outNeedsCleanup = false;
        return file->Clone();
    }

    FolderItemImp* copy = nullptr;
    ByteStream* writer = nullptr;
    if (!CreateTempLibraryFile(copy, writer))
        return nullptr;
    ByteStream* reader = file->OpenStream(1);
    const bool copied = reader && CopyStream(*reader, *writer);
    delete reader;
    delete writer;
    // A copy short of even one byte of the library, or with one byte wrong, must never be loaded.
    if (!copied) {
        if (reader)
            copy->Delete();
        delete copy;
        return nullptr;
    }
    *outNeedsCleanup = true;
    return copy;
}

bool CreateTempLibraryFile(FolderItemImp*& file, ByteStream*& stream)
{
    delete file;
    file = nullptr;
    delete stream;
    stream = nullptr;

    wchar_t tempDir[MAX_PATH] = {};
    DWORD pathLength = SystemCall::GetTempPathW(MAX_PATH, tempDir);
    Check(0 != pathLength, __LINE__, "0 != pathLength");
    // Without the temporary folder the folder below would be taken relative to the current
    // folder, to be emptied and written into: no copy is made instead.
    if (0 == pathLength)
        return false;
    Check(0 == wcscat_s(tempDir, MAX_PATH, L"TarnIDEPlugins\\"), __LINE__,
          "0 == wcscat_s(tempDir, L\"TarnIDEPlugins\\\\\")");
    CleanTempFolderOnce(tempDir);
    if (!SystemCall::CreateDirectoryW(tempDir, nullptr))
        Check(ERROR_ALREADY_EXISTS == GetLastError(), __LINE__, "ERROR_ALREADY_EXISTS == ::GetLastError()");

    wchar_t name[MAX_PATH] = {};
    UINT id = SystemCall::GetTempFileNameW(tempDir, L"qzx", 0, name);
    Check(0 != id, __LINE__, "0 != id");
    HANDLE handle = SystemCall::CreateFileW(name, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                            FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE)
        return false;

    stream = WrapHandle(handle);
    file = TempFileItem(tempDir, name);
    return true;
}

void CleanTempFolderOnce(const wchar_t* tempDirToClean)
{
    if (!sTempFolderAwaitsCleanup)
        return;
    sTempFolderAwaitsCleanup = false;

    // SHFileOperationW takes a list of names ending in an empty one: the zero-filled buffer
    // leaves two zero characters after the path.
    wchar_t tempDir[MAX_PATH + 1] = {};
    Check(0 == wcscat_s(tempDir, MAX_PATH + 1, tempDirToClean), __LINE__,
          "0 == wcscat_s(tempDir, tempDirToClean)");
    SHFILEOPSTRUCTW operation = {};
    operation.hwnd = nullptr;
    operation.wFunc = FO_DELETE;
    operation.pFrom = tempDir;
    operation.pTo = nullptr;
    operation.fFlags = 0x0614;  // silent, no confirmation, no directory confirmation, no error UI
    SHFileOperationW(&operation);
}

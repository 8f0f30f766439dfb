#include "HelpExtraction.h"

#include <windows.h>

#include <memory>
#include <string>

#include "FolderItemImp/FolderItemImp.h"
#include "FolderItemImp/FolderItemImpWin32.h"
#include "PluginPackage.h"
#include "PortageLoader.h"
#include "Win32Path.h"

namespace {

char UpperASCII(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

// Windows opens these as devices in every folder, whatever extension follows.
bool IsReservedDeviceName(const std::string& name)
{
    std::string stem = name.substr(0, name.find('.'));
    while (!stem.empty() && stem.back() == ' ')
        stem.pop_back();
    for (char& c : stem)
        c = UpperASCII(c);
    if (stem == "CON" || stem == "PRN" || stem == "AUX" || stem == "NUL")
        return true;
    return stem.size() == 4 && (stem.compare(0, 3, "COM") == 0 || stem.compare(0, 3, "LPT") == 0) &&
           stem[3] >= '1' && stem[3] <= '9';
}

// The full path Windows makes of an item's path; empty when it has none.
std::wstring FullPath(FolderItemImp* item)
{
    EncodedString wide = WidePath(item->NativePath(), true);
    if (wide.IsEmpty())
        return {};
    std::wstring path(wide.WideData(), wide.Length() / sizeof(wchar_t));
    DWORD size = GetFullPathNameW(path.c_str(), 0, nullptr, nullptr);
    if (size == 0)
        return {};
    std::wstring full(size, L'\0');
    DWORD written = GetFullPathNameW(path.c_str(), size, full.data(), nullptr);
    if (written == 0 || written >= size)
        return {};
    full.resize(written);
    while (!full.empty() && full.back() == L'\\')
        full.pop_back();
    return full;
}

void CopyFileBytes(FolderItemImp* source, FolderItemImp* target)
{
    std::unique_ptr<ByteStream> reader(source->OpenStream(1));
    if (!reader)
        return;
    std::unique_ptr<ByteStream> writer(target->CreateBinaryFile(EncodedString()));
    if (!writer)
        return;
    CopyStream(*reader, *writer);
}

}  // namespace

bool IsWritableEntryName(const EncodedString& name)
{
    const std::string text(name.Data(), name.Length());
    if (text.empty() || text == "." || text == "..")
        return false;
    for (unsigned char c : text)
        if (c < 0x20 || c == 0x7F || c == '\\' || c == '/' || c == ':')
            return false;
    if (text.back() == '.' || text.back() == ' ')
        return false;
    return !IsReservedDeviceName(text);
}

bool LiesInside(FolderItemImp* child, FolderItemImp* folder)
{
    if (!child || !folder)
        return false;
    const std::wstring inner = FullPath(child);
    const std::wstring outer = FullPath(folder);
    if (inner.empty() || outer.empty() || inner.size() <= outer.size() + 1 ||
        inner[outer.size()] != L'\\')
        return false;
    return CompareStringOrdinal(inner.c_str(), static_cast<int>(outer.size()), outer.c_str(),
                                static_cast<int>(outer.size()), TRUE) == CSTR_EQUAL;
}

FolderItemImp* ExtractHelpFolder(PortageLoader* loader)
{
    if (!loader->helpFolder)
        return nullptr;
    // The help may come from a package whose load failed, which the loader does not keep: help
    // that is no native folder is inside an archive whatever the loader's package is.
    const bool inArchive = (loader->package && loader->package->needsExtraction) ||
                           !dynamic_cast<FolderItemImpWin32*>(loader->helpFolder);
    if (inArchive && !loader->extractedHelp) {
        if (!IsWritableEntryName(loader->name))
            return nullptr;
        std::unique_ptr<FolderItemImp> temporary(TemporaryFolder());
        if (!temporary)
            return nullptr;
        std::unique_ptr<FolderItemImp> copy(temporary->Child(loader->name, kResolveAliases));
        if (!copy || !LiesInside(copy.get(), temporary.get()))
            return nullptr;
        copy->CreateAsFolder();
        if (!copy->Exists())
            return nullptr;
        CopyFolderContents(loader->helpFolder, copy.get());
        loader->extractedHelp = copy.release();
        return loader->extractedHelp->Clone();
    }
    return (loader->extractedHelp ? loader->extractedHelp : loader->helpFolder)->Clone();
}

void CopyFolderContents(FolderItemImp* source, FolderItemImp* destination)
{
    const int32_t count = source->Count();
    for (int32_t i = 0; i < count; ++i) {
        std::unique_ptr<FolderItemImp> item(source->Item(i, kResolveAliases));
        if (!item || !item->Exists())
            continue;
        EncodedString name = item->Name();
        if (!IsWritableEntryName(name))
            continue;
        std::unique_ptr<FolderItemImp> target(destination->Child(name, kResolveAliases));
        if (!target || !LiesInside(target.get(), destination))
            continue;
        if (item->IsDirectory()) {
            if (target->CreateAsFolder())
                CopyFolderContents(item.get(), target.get());
        } else {
            CopyFileBytes(item.get(), target.get());
        }
    }
}

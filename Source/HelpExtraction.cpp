#include "HelpExtraction.h"

#include <windows.h>

#include <memory>
#include <string>
#include <vector>

#include "FolderItemImp/FolderItemImp.h"
#include "FolderItemImp/FolderItemImpWin32.h"
#include "PluginPackage.h"
#include "PortageLoader.h"
#include "TextEncodingUtil.h"
#include "Win32Path.h"

namespace {

wchar_t UpperASCII(wchar_t c) { return c >= L'a' && c <= L'z' ? wchar_t(c - L'a' + L'A') : c; }

// The digits Windows takes after COM and LPT: 1 to 9 and the superscripts one, two and three.
bool IsDevicePortDigit(wchar_t c) { return (c >= L'1' && c <= L'9') || c == 0xB9 || c == 0xB2 || c == 0xB3; }

// Windows opens these as devices in every folder, whatever extension follows. The name is taken
// as the UTF-16 text it becomes in a path.
bool IsReservedDeviceName(const EncodedString& name)
{
    const EncodedString wide = ToUTF16(name);
    std::wstring stem(wide.WideData(), wide.Length() / sizeof(wchar_t));
    stem = stem.substr(0, stem.find(L'.'));
    while (!stem.empty() && stem.back() == L' ')
        stem.pop_back();
    for (wchar_t& c : stem)
        c = UpperASCII(c);
    if (stem == L"CON" || stem == L"PRN" || stem == L"AUX" || stem == L"NUL")
        return true;
    return stem.size() == 4 && (stem.compare(0, 3, L"COM") == 0 || stem.compare(0, 3, L"LPT") == 0) &&
           IsDevicePortDigit(stem[3]);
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
    return !IsReservedDeviceName(name);
}

bool LiesInside(FolderItemImp* child, FolderItemImp* folder)
{
    if (!child || !folder)
        return false;
    const std::wstring inner = FullPath(child);
    const std::wstring outer = FullPath(folder);
    if (inner.empty() || outer.empty() || inner.size() <= outer.size() + 1 || inner[outer.size()] != L'\\')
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
    const bool inArchive = (loader->package && loader->package->NeedsExtraction()) ||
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
        if (!copy->Exists() || !CopyFolderContents(loader->helpFolder, copy.get()))
            return nullptr;
        loader->extractedHelp = copy.release();
        return loader->extractedHelp->Clone();
    }
    return (loader->extractedHelp ? loader->extractedHelp : loader->helpFolder)->Clone();
}

bool CopyFolderContents(FolderItemImp* source, FolderItemImp* destination)
{
    // The folders being copied, innermost last, each with the index of its next entry: a list
    // instead of recursion, because the package decides how deep its folders go.
    struct Level {
        std::unique_ptr<FolderItemImp> source;
        std::unique_ptr<FolderItemImp> destination;
        int32_t count;
        int32_t next;
    };
    std::unique_ptr<FolderItemImp> sourceCopy(source->Clone()), destinationCopy(destination->Clone());
    if (!sourceCopy || !destinationCopy)
        return false;
    bool whole = true;
    std::vector<Level> levels;
    levels.push_back({std::move(sourceCopy), std::move(destinationCopy), source->Count(), 0});
    while (!levels.empty()) {
        Level& level = levels.back();
        if (level.next >= level.count) {
            levels.pop_back();
            continue;
        }
        std::unique_ptr<FolderItemImp> item(level.source->Item(level.next++, kResolveAliases));
        if (!item || !item->Exists()) {
            whole = false;
            continue;
        }
        EncodedString name = item->Name();
        if (!IsWritableEntryName(name))
            continue;
        std::unique_ptr<FolderItemImp> target(level.destination->Child(name, kResolveAliases));
        if (!target || !LiesInside(target.get(), level.destination.get()))
            continue;
        if (item->IsDirectory()) {
            // A folder an earlier copy made is copied into again.
            if (target->CreateAsFolder() || target->IsDirectory()) {
                const int32_t count = item->Count();
                levels.push_back({std::move(item), std::move(target), count, 0});
            } else {
                whole = false;
            }
        } else if (target->IsDirectory() || !item->CopyTo(target.get())) {
            whole = false;
        }
    }
    return whole;
}

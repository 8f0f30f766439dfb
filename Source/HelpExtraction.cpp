#include "HelpExtraction.h"

#include <windows.h>

#include <memory>
#include <string>
#include <vector>

#include "FolderItemImp/FolderItemImp.h"
#include "FolderItemImp/FolderItemImpWin32.h"
#include "PluginPackage.h"
#include "PortageLoader.h"
#include "Win32Path.h"

namespace {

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
                           !dynamic_cast<FolderItemImpWin32*>(loader->helpFolder.get());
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
        if (!copy->Exists() || !CopyFolderContents(loader->helpFolder.get(), copy.get()))
            return nullptr;
        loader->extractedHelp = std::move(copy);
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

#include "PackageLayout.h"

#include <algorithm>
#include <string>

#include "DateImp/DateImpWin32.h"
#include "FolderItemImp/FolderItemImp.h"
#include "FolderItemImp/FolderItemImpVirtual.h"
#include "FolderItemImp/FolderItemImpZip.h"
#include "LibraryLoading.h"
#include "PluginDefinitionRecord.h"
#include "PluginPackage.h"
#include "PortageLoader.h"

namespace {

struct TargetFolder {
    int32_t target;
    const char* name;
};

// The targets in the order a plug-in folder is scanned.
constexpr TargetFolder kScannedTargets[] = {
    {kMachOUniversal, "Mac Carbon Mach-O Universal"},
    {kMachO, "Mac Carbon Mach-O"},
    {kMacCarbon, "Mac Carbon"},
    {kMacCocoa, "Mac Cocoa"},
    {kWindows, "Windows"},
    {kLinuxX86, "Linux X86"},
};

char LowerASCII(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool EndsWithNoCase(const EncodedString& name, const char* suffix)
{
    const uint32_t suffixLength = static_cast<uint32_t>(std::char_traits<char>::length(suffix));
    if (name.Length() < suffixLength)
        return false;
    const char* tail = name.Data() + name.Length() - suffixLength;
    for (uint32_t i = 0; i < suffixLength; ++i)
        if (LowerASCII(tail[i]) != LowerASCII(suffix[i]))
            return false;
    return true;
}

bool IsDirectory(FolderItemImp* item) { return item && item->IsDirectory(); }

// The root of a zip archive's plug-in folders: the archive's root itself, or the one folder that
// wraps them (an archive made by zipping a package folder), beside which only a "__MACOSX" folder
// may stand. Takes over archiveRoot.
FolderItemImp* ZipPackageRoot(FolderItemImp* archiveRoot)
{
    ItemPointer root(archiveRoot);
    if (HasBuildResources(root.get()))
        return root.release();
    const int32_t count = root->Count();
    if (count <= 0 || count > 2)
        return nullptr;
    ItemPointer chosen;
    for (int32_t i = 0; i < count; ++i) {
        ItemPointer entry(root->Item(i, kResolveAliases));
        if (!IsDirectory(entry.get()))
            continue;
        EncodedString name = entry->Name();
        if (name.Length() == 8 && EndsWithNoCase(name, "__MACOSX"))  // the whole name
            continue;
        if (HasBuildResources(entry.get()))
            chosen = std::move(entry);
    }
    return chosen.release();
}

// The definition of the library at a listing position: the one made for that position in an
// earlier target folder, or a new one for this package.
PluginDefinition* DefinitionAt(std::vector<PluginDefinition*>& definitions, int32_t position,
                               PluginPackage* package)
{
    for (PluginDefinition* definition : definitions)
        if (definition->libraryIndex == position)
            return definition;
    auto* definition = new PluginDefinition();
    package->Retain();
    definition->package = package;
    definition->libraryIndex = position;
    definitions.push_back(definition);
    return definition;
}

// A virtual-volume package: file's stream, checked for the volume signature, becomes the volume the
// package owns. A volume that does not open is no package.
PluginPackage* OpenVolumePackage(FolderItemImp* file)
{
    ByteStream* stream = file->OpenStream(1);
    if (!stream)
        return nullptr;
    stream->SetBigEndian();
    stream->swapsDoubles = true;
    int32_t signature = 0;
    if (!stream->ReadInt32(signature) || signature != kVolumeSignature) {
        stream->Close();
        delete stream;
        return nullptr;
    }
    auto* volume = VHFS::Open(stream, CurrentSeconds);
    if (!volume->IsOpen()) {
        delete volume;
        return nullptr;
    }
    auto* package =
        new PluginPackage(file->Clone(), new FolderItemImpVirtual(volume, volume->RootRecord()), true);
    package->ownsVolume = true;
    package->volume = volume;
    return package;
}

}  // namespace

ItemPointer ChildOf(FolderItemImp* folder, const char* name)
{
    return ItemPointer(folder ? folder->Child(EncodedString::CreateFromCString(name), kResolveAliases)
                              : nullptr);
}

const char* TargetFolderName(int32_t target)
{
    static constexpr const char* kNames[kTargetCount] = {
        "Mac Classic",
        "Windows",
        "Mac Carbon",
        "Mac Carbon Mach-O",
        "Linux X86",
        "Mac Cocoa",
        "Mac Carbon Mach-O Universal",
    };
    return target >= 0 && target < kTargetCount ? kNames[target] : nullptr;
}

PluginPackage* OpenPluginPackage(FolderItemImp* file)
{
    if (!file || !file->Exists())
        return nullptr;
    EncodedString name = file->Name();
    if (file->IsDirectory()) {
        if (!EndsWithNoCase(name, ".tarn_plugin") || !HasBuildResources(file))
            return nullptr;
        return new PluginPackage(file->Clone(), file->Clone(), false);
    }
    if (EndsWithNoCase(name, ".tarn_plugin")) {
        FolderItemImp* archiveRoot = OpenZipArchive(file);
        if (!archiveRoot)
            return nullptr;
        FolderItemImp* root = ZipPackageRoot(archiveRoot);
        if (!root)
            return nullptr;
        return new PluginPackage(file->Clone(), root, true);
    }
    if (EndsWithNoCase(name, ".qzx"))
        return OpenVolumePackage(file);
    return nullptr;
}

bool LoadPluginPackage(PortageLoader* loader, FolderItemImp* file)
{
    PluginPackage* package = OpenPluginPackage(file);
    if (!package)
        return false;
    bool loaded = false;
    for (int32_t i = 0; i < package->root->Count(); ++i) {
        ItemPointer entry(package->root->Item(i, kResolveAliases));
        if (IsDirectory(entry.get()) && LoadPackageFolder(loader, entry.get(), package))
            loaded = true;
    }
    if (loaded) {
        if (loader->package)
            loader->package->Release();
        loader->package = package;
    } else {
        package->Release();
    }
    return loaded;
}

bool HasBuildResources(FolderItemImp* folder)
{
    if (!folder)
        return false;
    for (int32_t i = 0; i < folder->Count(); ++i) {
        ItemPointer entry(folder->Item(i, kResolveAliases));
        if (!IsDirectory(entry.get()))
            continue;
        ItemPointer buildResources = ChildOf(entry.get(), "Build Resources");
        if (buildResources && buildResources->Exists() && buildResources->IsDirectory())
            return true;
    }
    return false;
}

ItemList OrderedListing(FolderItemImp* folder, const PluginPackage& package)
{
    ItemList entries;
    if (!folder)
        return entries;
    const int32_t count = folder->Count();
    for (int32_t i = 0; i < count; ++i) {
        ItemPointer entry(folder->Item(i, kResolveAliases));
        if (!entry)
            continue;
        if (!package.ownsVolume) {
            EncodedString name = entry->Name();
            if (!entry->Visible() || (name.Length() > 0 && name.Data()[0] == '.'))
                continue;
        }
        entries.push_back(std::move(entry));
    }
    if (!package.ownsVolume) {
        // A merge sort, because names compared without regard to case need not form a strict
        // order (texts with zero bytes), and a partitioning sort may then run past the list.
        std::stable_sort(entries.begin(), entries.end(), [](const auto& a, const auto& b) {
            return CompareNoCase(a->Name(), b->Name()) < 0;
        });
    }
    return entries;
}

bool LoadPackageFolder(PortageLoader* loader, FolderItemImp* folder, PluginPackage* package)
{
    loader->name = folder->Name();
    ItemPointer buildResources = ChildOf(folder, "Build Resources");
    if (!IsDirectory(buildResources.get()))
        return false;

    std::vector<PluginDefinition*> definitions;
    bool windowsLoaded = false;
    for (const TargetFolder& targetFolder : kScannedTargets) {
        ItemPointer target = ChildOf(buildResources.get(), targetFolder.name);
        if (!IsDirectory(target.get()))
            continue;
        const bool load = targetFolder.target == kWindows && !windowsLoaded;
        const bool present =
            LoadTargetFolder(loader, target.get(), package, definitions, targetFolder.target, load);
        if (load)
            windowsLoaded = present;
    }
    for (PluginDefinition* definition : definitions) {
        definition->mPluginFolder = folder->Clone();
        loader->definitions.Append(definition);
    }

    ItemPointer resources = ChildOf(folder, "IDE Resources");
    if (IsDirectory(resources.get())) {
        ItemPointer help = ChildOf(resources.get(), "Help");
        if (IsDirectory(help.get())) {
            ItemPointer index = ChildOf(help.get(), "index.html");
            if (index && index->Exists()) {
                // A copy made of the help held before is not this folder's help.
                delete loader->helpFolder;
                delete loader->extractedHelp;
                loader->extractedHelp = nullptr;
                loader->helpFolder = help.release();
            }
        }
    }
    return loader->definitions.Count() > 0 && windowsLoaded;
}

bool LoadTargetFolder(PortageLoader* loader, FolderItemImp* folder, PluginPackage* package,
                      std::vector<PluginDefinition*>& definitions, int32_t target, bool load)
{
    bool anyPresent = false;
    ItemList entries = OrderedListing(folder, *package);
    for (size_t position = 0; position < entries.size(); ++position) {
        FolderItemImp* entry = entries[position].get();
        if (entry->IsDirectory())
            continue;
        PluginDefinition* definition = DefinitionAt(definitions, static_cast<int32_t>(position), package);
        bool present = true;
        if (load) {
            definition->mLibraryFile = PrepareDiskCopy(entry, package, &definition->libraryIsTemporary);
            // A library that could not be copied out whole did not load, as one Windows refused.
            present = definition->mLibraryFile && StartLibrary(loader, definition->mLibraryFile, definition);
        }
        definition->SetTarget(target, present);
        anyPresent = anyPresent || present;
    }
    return anyPresent;
}

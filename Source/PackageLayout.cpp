/*
 * Opens a folder, zip archive or virtual volume as a plug-in package and turns its libraries into
 * definitions on a PortageLoader. OpenPackage chooses by kind and gives either a package or the
 * reason for refusing. LoadPluginPackage then hands each folder at the package root to
 * LoadPackageFolder, which scans the target folders under "Build Resources". One library's builds
 * for several targets share a definition, matched by position in OrderedListing, so the listing
 * order is part of the format. Only Windows libraries are copied out and started; the others are
 * just recorded.
 */
#include "PackageLayout.h"

#include <windows.h>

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
#include "TextEncodingUtil.h"
#include "VirtualVolumes/VHFS.h"
#include "WindowsMessage.h"

namespace {

// Ties a target number to its folder name under "Build Resources". "Mac Classic" has a name in
// TargetFolderName but no row in the scan list, so libraries in such a folder get no definition.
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

bool IsDirectory(FolderItemImp* item) { return item && item->IsDirectory(); }

// The root of a zip archive's plug-in folders: the archive's root itself, or the one folder that
// wraps them (an archive made by zipping a package folder), beside which only a "__MACOSX" folder
// may stand. Takes over archiveRoot.
FolderItemImp* ZipPackageRoot(FolderItemImp* archiveRoot)
{
    // Holding the root here destroys it on each path that does not release it. archiveRoot must
    // not be null, which OpenZipPackage ensures.
    ItemPointer root(archiveRoot);
    if (HasBuildResources(root.get()))
        return root.release();
    // Two entries are the limit: the wrapping folder and "__MACOSX". An archive with three entries
    // at its root is refused unless one of them is itself a plug-in folder.
    const int32_t count = root->Count();
    if (count <= 0 || count > 2)
        return nullptr;
    ItemPointer chosen;
    for (int32_t i = 0; i < count; ++i) {
        ItemPointer entry(root->Item(i, kResolveAliases));
        if (!IsDirectory(entry.get()) || IsMacArchiveFolder(entry.get()))
            continue;
        // This looks one level deeper than the test on the root. "Demo/Build Resources" makes the
        // archive's root the package root, while "Wrap/Demo/Build Resources" makes it "Wrap".
        if (HasBuildResources(entry.get()))
            chosen = std::move(entry);
    }
    return chosen.release();
}

// The definition of the library at a listing position: the one made for that position in an
// earlier target folder, or a new one for this package.
PluginDefinition* DefinitionAt(std::vector<Counted<PluginDefinition>>& definitions, int32_t position,
                               const Counted<PluginPackage>& package)
{
    // Positions, not names, identify a library across targets, as its file is usually named
    // differently on each platform. The vector's reference keeps the returned pointer valid.
    for (const Counted<PluginDefinition>& definition : definitions)
        if (definition->libraryIndex == position)
            return definition.Get();
    Counted<PluginDefinition> definition(new PluginDefinition());
    definition->package = package;
    definition->libraryIndex = position;
    definitions.push_back(definition);
    return definition.Get();
}

// Why file, which exists, cannot be read: the Windows error its stream left behind.
std::string FileSystemReason(FolderItemImp* file)
{
    const EncodedString path = ToUTF16(file->NativePath());
    return "the file cannot be read: " +
           WindowsReason(static_cast<uint32_t>(file->LastErrorCode), path.WideData() ? path.WideData() : L"");
}

PackageOpening Refused(PackageKind kind, std::string reason) { return {kind, nullptr, std::move(reason)}; }

// Refused for what the layout of a file read as its kind lacks.
PackageOpening NoPluginFolder(PackageKind kind, std::string reason)
{
    return {kind, nullptr, std::move(reason), true};
}

constexpr char kNoPluginFolder[] = "no plug-in folder in it holds a \"Build Resources\" folder";

// A virtual-volume package: file's stream becomes the volume the package owns.
PackageOpening OpenVolumePackage(FolderItemImp* file)
{
    ByteStream* stream = file->OpenStream(1);
    if (!stream)
        return Refused(PackageKind::kVolume, FileSystemReason(file));
    std::unique_ptr<VHFS> volume(VHFS::Open(stream, CurrentSeconds));
    // Open hands back a volume object even when it fails, because OpenProblem is asked of that
    // object for the reason.
    if (!volume->IsOpen())
        return Refused(PackageKind::kVolume,
                       std::string("the volume does not open: ") + volume->Core().OpenProblem());
    // The root item is built on the volume's raw pointer before the volume moves into the package.
    // The move changes the owner but not the address, so the pointer stays good while the package
    // holds the volume.
    Counted<PluginPackage> package(new PluginPackage(
        PackageKind::kVolume, file->Clone(), new FolderItemImpVirtual(volume.get(), volume->RootRecord())));
    package->volume = std::move(volume);
    return {PackageKind::kVolume, package, {}};
}

// A zip package: the archive's root, or the one folder wrapping the plug-in folders.
PackageOpening OpenZipPackage(FolderItemImp* file)
{
    ZipRejection rejection = ZipRejection::kNone;
    FolderItemImp* archiveRoot = OpenZipArchive(file, &rejection);
    // Without a stream, the Windows error on the file says more than the zip reader could; other
    // rejections have texts of their own.
    if (!archiveRoot)
        return Refused(PackageKind::kZip, rejection == ZipRejection::kNoStream ? FileSystemReason(file)
                                                                               : ZipRejectionText(rejection));
    FolderItemImp* root = ZipPackageRoot(archiveRoot);
    if (!root)
        return NoPluginFolder(PackageKind::kZip,
                              std::string(kNoPluginFolder) +
                                  ", at the archive's root or inside the one folder wrapping it");
    return {PackageKind::kZip,
            Counted<PluginPackage>(new PluginPackage(PackageKind::kZip, file->Clone(), root)),
            {}};
}

}  // namespace

// A null folder gives a null item, which lets lookups be chained. Callers test Exists or
// IsDirectory before relying on the result.
ItemPointer ChildOf(FolderItemImp* folder, const char* name)
{
    return ItemPointer(folder ? folder->Child(EncodedString::CreateFromCString(name), kResolveAliases)
                              : nullptr);
}

// The target number is the index into the table, so the names must stay in the order of the target
// constants. Target 1 gives "Windows" and -1 gives null.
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

PackageOpening OpenPackage(FolderItemImp* file)
{
    // The kind is determined before the null test, so that a refusal for a missing location
    // carries one too.
    const PackageKind kind = PackageKindOf(file);
    if (!file)
        return Refused(kind, "there is no location to open");
    if (!file->Exists())
        return Refused(kind, "nothing exists at this path");
    switch (kind) {
    case PackageKind::kFolder:
        if (!HasBuildResources(file))
            return NoPluginFolder(kind, kNoPluginFolder);
        // A folder is both the package's file and its root, so it is cloned twice; the caller
        // keeps its own item.
        return {kind, Counted<PluginPackage>(new PluginPackage(kind, file->Clone(), file->Clone())), {}};
    case PackageKind::kZip:
        return OpenZipPackage(file);
    case PackageKind::kVolume:
        return OpenVolumePackage(file);
    case PackageKind::kBareLibrary:
        return Refused(kind, "a bare library is loaded on its own, not opened as a package");
    case PackageKind::kNotPackage:
        break;
    }
    return Refused(kind, file->IsDirectory()
                             ? "a folder is a package only when its name ends in \".tarn_plugin\""
                             : "its name ends in none of \".tarn_plugin\", \".qzx\" and \".dll\"");
}

Counted<PluginPackage> OpenPluginPackage(FolderItemImp* file) { return OpenPackage(file).package; }

bool LoadPluginPackage(PortageLoader* loader, FolderItemImp* file)
{
    Counted<PluginPackage> package = OpenPluginPackage(file);
    if (!package)
        return false;
    // One folder that loads is enough for success, but the loop goes on so that the others add
    // their definitions too. The loader's name ends up as that of the last folder tried.
    bool loaded = false;
    for (int32_t i = 0; i < package->root->Count(); ++i) {
        ItemPointer entry(package->root->Item(i, kResolveAliases));
        if (IsDirectory(entry.get()) && LoadPackageFolder(loader, entry.get(), package))
            loaded = true;
    }
    // The loader takes the package only on success. Definitions hold references of their own, so
    // they do not depend on this one.
    if (loaded)
        loader->package = std::move(package);
    return loaded;
}

bool IsMacArchiveFolder(FolderItemImp* item)
{
    return IsDirectory(item) &&
           CompareNoCase(item->Name(), EncodedString::CreateFromCString("__MACOSX")) == 0;
}

// Looks two levels down, for folder/X/"Build Resources", and stops at the first X that has one.
// The folder's own "Build Resources" child does not count.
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

// Volumes keep their stored order and all their entries. Elsewhere hidden and dot-named entries
// are dropped and the rest sorted, so "b.dll", ".DS_Store", "A.dll" become "A.dll" at 0 and
// "b.dll" at 1. A stray system file in one target folder thus cannot shift the positions that
// DefinitionAt matches.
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
        if (package.kind != PackageKind::kVolume) {
            EncodedString name = entry->Name();
            if (!entry->Visible() || (name.Length() > 0 && name.Data()[0] == '.'))
                continue;
        }
        entries.push_back(std::move(entry));
    }
    if (package.kind != PackageKind::kVolume) {
        // A merge sort, because names compared without regard to case need not form a strict
        // order (texts with zero bytes), and a partitioning sort may then run past the list.
        std::stable_sort(entries.begin(), entries.end(), [](const auto& a, const auto& b) {
            return CompareNoCase(a->Name(), b->Name()) < 0;
        });
    }
    return entries;
}

bool LoadPackageFolder(PortageLoader* loader, FolderItemImp* folder, const Counted<PluginPackage>& package)
{
    loader->name = folder->Name();
    ItemPointer buildResources = ChildOf(folder, "Build Resources");
    if (!IsDirectory(buildResources.get()))
        return false;

    // Shared by all the target folders of this plug-in: the first file under both "Windows" and
    // "Linux X86" becomes one definition with two targets set.
    std::vector<Counted<PluginDefinition>> definitions;
    bool windowsLoaded = false;
    for (const TargetFolder& targetFolder : kScannedTargets) {
        ItemPointer target = ChildOf(buildResources.get(), targetFolder.name);
        if (!IsDirectory(target.get()))
            continue;
        // Libraries for other targets are never started, and their result is kept out of
        // windowsLoaded, since for them being present means only that a file is there.
        const bool load = targetFolder.target == kWindows && !windowsLoaded;
        const bool present =
            LoadTargetFolder(loader, target.get(), package, definitions, targetFolder.target, load);
        if (load)
            windowsLoaded = present;
    }
    // Appending waits until every target folder has been scanned, because later folders may still
    // add targets to a definition. It happens even when no Windows library started.
    for (Counted<PluginDefinition>& definition : definitions) {
        definition->mPluginFolder.reset(folder->Clone());
        loader->definitions.Append(std::move(definition));
    }

    // Help is optional and does not affect the result. It counts only when "index.html" exists,
    // and a later plug-in folder with help replaces that of an earlier one.
    ItemPointer resources = ChildOf(folder, "IDE Resources");
    if (IsDirectory(resources.get())) {
        ItemPointer help = ChildOf(resources.get(), "Help");
        if (IsDirectory(help.get())) {
            ItemPointer index = ChildOf(help.get(), "index.html");
            if (index && index->Exists()) {
                // A copy made of the help held before is not this folder's help.
                loader->extractedHelp.reset();
                loader->helpFolder = std::move(help);
            }
        }
    }
    // A started Windows library is required: a folder with only Mac or Linux libraries gives
    // false.
    return loader->definitions.Count() > 0 && windowsLoaded;
}

bool LoadTargetFolder(PortageLoader* loader, FolderItemImp* folder, const Counted<PluginPackage>& package,
                      std::vector<Counted<PluginDefinition>>& definitions, int32_t target, bool load)
{
    bool anyPresent = false;
    ItemList entries = OrderedListing(folder, *package);
    for (size_t position = 0; position < entries.size(); ++position) {
        FolderItemImp* entry = entries[position].get();
        // Subfolders are skipped but still use up a position: in a listing of a folder and then
        // two files, the files have positions 1 and 2.
        if (entry->IsDirectory())
            continue;
        PluginDefinition* definition = DefinitionAt(definitions, static_cast<int32_t>(position), package);
        bool present = true;
        if (load) {
            definition->mLibraryFile.reset(
                PrepareDiskCopy(entry, package.Get(), &definition->libraryIsTemporary));
            // A library that could not be copied out whole did not load, as one Windows refused.
            present =
                definition->mLibraryFile && StartLibrary(loader, definition->mLibraryFile.get(), definition);
        }
        // A library that failed to start is still recorded, with false for this target. If the
        // first of two fails and the second starts, both have definitions and the method returns
        // true.
        definition->SetTarget(target, present);
        anyPresent = anyPresent || present;
    }
    return anyPresent;
}

/*
 * Sorts a file item into a package kind by its name and folder state, and holds the items of a
 * package once it is opened. The extension picks the candidate kind, then the folder test settles
 * or rejects it. A PluginPackage keeps the kind it is given for life, and NeedsExtraction answers
 * from that alone.
 */
#include "PluginPackage.h"

#include "FolderItemImp/FolderItemImp.h"
#include "VirtualVolumes/VHFS.h"

namespace {

struct KindName {
    PackageKind kind;
    const char* name;
};

constexpr KindName kKindNames[] = {
    {PackageKind::kNotPackage, "none"}, {PackageKind::kFolder, "folder"},       {PackageKind::kZip, "zip"},
    {PackageKind::kVolume, "volume"},   {PackageKind::kBareLibrary, "library"},
};

}  // namespace

const char* PackageKindName(PackageKind kind)
{
    for (const KindName& entry : kKindNames)
        if (entry.kind == kind)
            return entry.name;
    // A value outside the table reads as "none".
    return kKindNames[0].name;
}

PackageKind PackageKindOf(FolderItemImp* item)
{
    if (!item)
        return PackageKind::kNotPackage;
    const EncodedString name = item->Name();
    if (EndsWithIgnoringAsciiCase(name, ".tarn_plugin")) {
        if (item->IsDirectory())
            return PackageKind::kFolder;
        return item->Exists() ? PackageKind::kZip : PackageKind::kNotPackage;
    }
    const bool isVolume = EndsWithIgnoringAsciiCase(name, ".qzx");
    if (!isVolume && !EndsWithIgnoringAsciiCase(name, ".dll"))
        return PackageKind::kNotPackage;
    // A folder named "x.dll" or "x.qzx" ends here, unlike one named "x.tarn_plugin".
    if (item->IsDirectory())
        return PackageKind::kNotPackage;
    return isVolume ? PackageKind::kVolume : PackageKind::kBareLibrary;
}

PluginPackage::PluginPackage(PackageKind kind, FolderItemImp* location, FolderItemImp* root)
    : kind(kind), location(location), root(root)
{}

// Defined here, where VHFS is a complete type, because the unique_ptr member needs that to destroy
// the volume.
PluginPackage::~PluginPackage() = default;

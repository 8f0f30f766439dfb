#include "PluginPackage.h"

#include <string>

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

}  // namespace

const char* PackageKindName(PackageKind kind)
{
    for (const KindName& entry : kKindNames)
        if (entry.kind == kind)
            return entry.name;
    return kKindNames[0].name;
}

PackageKind PackageKindOf(FolderItemImp* item)
{
    if (!item)
        return PackageKind::kNotPackage;
    const EncodedString name = item->Name();
    if (EndsWithNoCase(name, ".tarn_plugin")) {
        if (item->IsDirectory())
            return PackageKind::kFolder;
        return item->Exists() ? PackageKind::kZip : PackageKind::kNotPackage;
    }
    const bool isVolume = EndsWithNoCase(name, ".qzx");
    if (!isVolume && !EndsWithNoCase(name, ".dll"))
        return PackageKind::kNotPackage;
    if (item->IsDirectory())
        return PackageKind::kNotPackage;
    return isVolume ? PackageKind::kVolume : PackageKind::kBareLibrary;
}

PluginPackage::PluginPackage(PackageKind kind, FolderItemImp* location, FolderItemImp* root)
    : kind(kind), location(location), root(root)
{}

PluginPackage::~PluginPackage()
{
    delete volume;
    delete root;
    delete location;
}

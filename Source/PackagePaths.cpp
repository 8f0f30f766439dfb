/*
 * Both functions rest on a definition's libraryIndex, its position in the ordered listing of a
 * target folder. One walks the plug-in folder again to reach the file at that position for a
 * chosen target, the other writes the position into a textual identifier. Nothing is cached, so a
 * lookup sees the folders as they are at the time of the call.
 */
#include "PackagePaths.h"

#include <memory>
#include <string>

#include "FolderItemImp/FolderItemImp.h"
#include "PackageLayout.h"
#include "PluginDefinitionRecord.h"
#include "PluginPackage.h"
#include "PluginRuntimeError.h"
#include "ReportSources.h"
#include "TextEncodingUtil.h"

namespace {

constexpr const char* kSource = kPluginDefinitionSource;

std::string UTF8Text(const EncodedString& s)
{
    EncodedString utf8 = ToUTF8(s);
    return std::string(utf8.Data(), utf8.Length());
}

}  // namespace

FolderItemImp* PackageLibraryEntry(const PluginDefinition& definition, int32_t target)
{
    const char* targetFolder = TargetFolderName(target);
    if (!definition.package || !targetFolder)
        return nullptr;
    if (!definition.mPluginFolder) {
        PluginRuntimeError(kSource, __LINE__, "mPluginFolder");
        return nullptr;
    }
    ItemPointer buildResources = ChildOf(definition.mPluginFolder.get(), "Build Resources");
    if (!buildResources || !buildResources->IsDirectory())
        return nullptr;
    ItemPointer folder = ChildOf(buildResources.get(), targetFolder);
    ItemList entries = OrderedListing(folder.get(), *definition.package);
    // The cast turns a negative index into a huge one, -1 into 4294967295, so the single
    // comparison below refuses both ends.
    const auto index = static_cast<uint32_t>(definition.libraryIndex);
    return index < entries.size() ? entries[index].release() : nullptr;
}

EncodedString DefinitionID(const PluginDefinition& definition)
{
    std::string id = "plugin:";
    // A package root named "Tools" with libraryIndex 2 gives "plugin:Tools:2".
    if (definition.package && definition.package->root)
        id += UTF8Text(definition.package->root->Name()) + ":" + std::to_string(definition.libraryIndex);
    else if (definition.mLibraryFile)
        id += UTF8Text(definition.mLibraryFile->Name()) + ":0";
    else
        id += "0";
    return EncodedString::Create(id.data(), kEncodingUTF8, static_cast<int32_t>(id.size()));
}

/*
 * Presents a PortageLoader to the IDE as a host class. The constructor puts a loader into the
 * object's instance data, LoadPlugin fills it, and the other methods and properties read what has
 * gathered there. Every entry fetches the loader through LoaderSlot and copes with a null one,
 * answering zero, false or nil. The tables at the end tie these functions to the names and
 * declarations the IDE sees.
 */
#include "Portage.h"

#include <iterator>
#include <memory>
#include <new>

#include "FolderItemImp/FolderItemImp.h"
#include "HelpExtraction.h"
#include "HostEntry.h"
#include "HostFolderItem.h"
#include "HostObjectFields.h"
#include "HostServices.h"
#include "LibraryLoading.h"
#include "PackageLayout.h"
#include "PluginDefinitionRecord.h"
#include "PortageCatalogue.h"
#include "PortageLoader.h"

namespace {

// The instance data is a single pointer. The host sets dataOffset at registration, so the address
// is worked out on each access and not kept. Returning a reference lets the constructor and
// destructor assign the slot.
PortageLoader*& LoaderSlot(TULEobject portage)
{
    return *reinterpret_cast<PortageLoader**>(reinterpret_cast<char*>(portage) + sPortageClass.dataOffset);
}

// Without memory for the loader the slot stays null and the object behaves as one with nothing
// loaded.
void ConstructPortage(TULEobject self) { LoaderSlot(self) = new (std::nothrow) PortageLoader(); }

// Deleting a null loader does nothing, which covers an object whose loader could not be allocated.
// Definitions already handed to the IDE hold their own references and survive this.
void DestroyPortage(TULEobject self)
{
    delete LoaderSlot(self);
    LoaderSlot(self) = nullptr;
}

// Indexes from the IDE are compared unsigned, so negative ones are out of range too.
bool InRange(int32_t index, uint32_t count) { return static_cast<uint32_t>(index) < count; }

// The unnamed second argument is the parameter word of the property entry, which none of the four
// getters here needs.
int32_t PortageCount(TULEobject self, int32_t)
{
    PortageLoader* loader = LoaderSlot(self);
    return loader ? static_cast<int32_t>(loader->definitions.Count()) : 0;
}

// True once a help folder is recorded, whether or not it has been copied to disk; ExtractHelp can
// therefore still return nil after this says true.
bool PortageHasHelp(TULEobject self, int32_t)
{
    PortageLoader* loader = LoaderSlot(self);
    return loader && loader->helpFolder != nullptr;
}

// The name's bytes as UTF-8 whatever its own tag; nil when empty.
TULEstring PortagePluginName(TULEobject self, int32_t)
{
    PortageLoader* loader = LoaderSlot(self);
    auto build = HostService::TULEBuildStringWithEncoding();
    if (!loader || loader->name.IsEmpty() || !build)
        return nullptr;
    const EncodedString& name = loader->name;
    return build(name.Data(), name.Length(), kEncodingUTF8);
}

int32_t PortageDependencyCount(TULEobject self, int32_t)
{
    PortageLoader* loader = LoaderSlot(self);
    return loader ? static_cast<int32_t>(loader->dependencies.Count()) : 0;
}

// Each call makes a new host object, so asking twice for index 0 gives two objects that share one
// definition. The index is checked before the object is made, so a bad one costs no allocation.
TULEobject GetPluginDefinition(TULEobject self, int32_t index)
{
    static HostLookupOnce sDefinitionClass(HostLookupOnce::Kind::ClassReference, "PluginDefinition");
    PortageLoader* loader = LoaderSlot(self);
    if (!loader || !InRange(index, loader->definitions.Count()))
        return nullptr;
    // The assignment below takes a further counted reference into the new object's data, which
    // lets the definition outlive the loader.
    TULEobject object = NewHostObject(sDefinitionClass);
    if (!object)
        return nullptr;
    *ObjectData<Counted<PluginDefinition>>(object, sPluginDefinitionClass) =
        loader->definitions.ElementAt(static_cast<uint32_t>(index));
    return object;
}

// Results add up over calls: loading a second plug-in appends its definitions after those of the
// first, so earlier indexes stay valid.
bool LoadPlugin(TULEobject self, TULEobject location)
{
    PortageLoader* loader = LoaderSlot(self);
    if (!loader || !location)
        return false;
    // This function owns the converted item and deletes it after the load, whatever the outcome.
    FolderItemImp* file = HostFolderItemToFile(location);
    if (!file)
        return false;
    // Only a bare library takes the first route. An item that PackageKindOf calls no package still
    // goes to LoadPluginPackage, whose result becomes the answer.
    const bool loaded = PackageKindOf(file) == PackageKind::kBareLibrary ? LoadLibraryFile(loader, file)
                                                                         : LoadPluginPackage(loader, file);
    delete file;
    return loaded;
}

// The help folder on disk (copied out of an archive once), as a host FolderItem; nil when the
// plug-in has no help or the copy could not be made.
TULEobject ExtractHelp(TULEobject self)
{
    PortageLoader* loader = LoaderSlot(self);
    if (!loader)
        return nullptr;
    // The pointer may be null, and it frees the item on return, after the host FolderItem has been
    // made from it.
    std::unique_ptr<FolderItemImp> help(ExtractHelpFolder(loader));
    return help && help->Exists() ? FileToHostFolderItem(help.get()) : nullptr;
}

// Nil for an index outside the list.
TULEstring GetDependency(TULEobject self, int32_t index)
{
    PortageLoader* loader = LoaderSlot(self);
    if (!loader || !InRange(index, loader->dependencies.Count()))
        return nullptr;
    return LockedString(loader->dependencies.ElementAt(static_cast<uint32_t>(index)).Get());
}

// The entries give a getter and no setter.
const PropertyEntry kPortageProperties[] = {
    {.name = "Count", .type = "Integer", .getter = HostEntryAddress<PortageCount>()},
    {.name = "HasHelp", .type = "Boolean", .getter = HostEntryAddress<PortageHasHelp>()},
    {.name = "PluginName", .type = "String", .getter = HostEntryAddress<PortagePluginName>()},
    {.name = "DependencyCount", .type = "Integer", .getter = HostEntryAddress<PortageDependencyCount>()},
};

// Each declaration must agree with its function in parameters and result, since the compiler
// cannot check the text against the C++ signature.
const MethodEntry kPortageMethods[] = {
    {.function = HostEntryAddress<GetPluginDefinition>(),
     .declaration = "GetPluginDefinition( index as integer ) as PluginDefinition"},
    {.function = HostEntryAddress<LoadPlugin>(),
     .declaration = "LoadPlugin( location as FolderItem ) as Boolean"},
    {.function = HostEntryAddress<GetDependency>(),
     .declaration = "GetDependency( index as Integer ) as String"},
    {.function = HostEntryAddress<ExtractHelp>(), .declaration = "ExtractHelp() as FolderItem"},
};

}  // namespace

// The 4 bytes of data are the one loader pointer that LoaderSlot reaches, which fits a build with
// 4-byte pointers.
ClassRecord sPortageClass = {.version = kPortageRecordVersion,
                             .name = "Portage",
                             .dataSize = 4,
                             .constructor = HostEntry<ConstructPortage>,
                             .destructor = HostEntry<DestroyPortage>,
                             .properties = kPortageProperties,
                             .propertyCount = std::size(kPortageProperties),
                             .methods = kPortageMethods,
                             .methodCount = std::size(kPortageMethods)};

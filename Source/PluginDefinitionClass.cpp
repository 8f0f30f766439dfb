// PluginDefinition, the host class: hands one loaded plug-in library's definition record to the
// IDE. Its instance data is one handle on the record (the size of a pointer), holding one
// reference on it.
#include <iterator>
#include <memory>

#include "EncodedHostString.h"
#include "FolderItemImp/FolderItemImp.h"
#include "HostErrors.h"
#include "HostObjectFields.h"
#include "PortageCatalogue.h"
#include "ItemBytes.h"
#include "PluginClass.h"
#include "PluginControl.h"
#include "PluginDataSources.h"
#include "PluginDefinitionRecord.h"
#include "PackagePaths.h"
#include "PalettePicture.h"
#include "PluginEnum.h"
#include "PluginInterface.h"
#include "PluginMethod.h"
#include "PluginModule.h"
#include "PluginRuntimeError.h"
#include "PluginStructure.h"
#include "ReportSources.h"
#include "ViewEntries.h"

namespace {

// Identifies this source in the reports made by LibraryFileOf.
constexpr const char* kSource = kPluginDefinitionSource;

// The handle is built directly in the host object's data, so a larger one would write past it. The
// class record below states the same 4.
static_assert(sizeof(Counted<PluginDefinition>) == 4, "the handle fills the 4 bytes of instance data");

// Gives the handle in place, not a copy, so no reference is added. It may be empty; Definition
// covers that case for readers.
Counted<PluginDefinition>& DefinitionOf(TULEobject self)
{
    return *ObjectData<Counted<PluginDefinition>>(self, sPluginDefinitionClass);
}

void ConstructPluginDefinition(TULEobject self)
{
    // The host supplies raw bytes. Building an empty handle in them first is what makes later
    // assignments and the destructor valid.
    new (ObjectData<Counted<PluginDefinition>>(self, sPluginDefinitionClass)) Counted<PluginDefinition>();
}

// Called by hand because the host frees the bytes without knowing their C++ type. This drops the
// object's reference on the record.
void DestroyPluginDefinition(TULEobject self) { DefinitionOf(self).~Counted(); }

// An object the IDE made itself, bound to no record, reads as a definition that holds nothing.
PluginDefinition& Definition(TULEobject self)
{
    // Made once, on first use, and never deleted, so it is shared by all unbound objects and stays
    // valid until the process ends.
    static PluginDefinition* const sNothing = new PluginDefinition;
    const Counted<PluginDefinition>& definition = DefinitionOf(self);
    return definition ? *definition : *sNothing;
}

// The list numbers the one count getter takes.
enum ListNumber : int32_t {
    // Numbered from 0 in this order. The property table stores the number and GetCount switches on
    // it, so both follow if an entry moves.
    kClassesList,
    kControlsList,
    kInterfacesList,
    kMethodsList,
    kModulesList,
    kClassExtensionsList,
    kDatabaseEnginesList,
    kDataSourceInterfacesList,
    kDataSourcesList,
    kEnumsList,
    kStructuresList,
    kDatabaseConnectionsList,
};

// Serves all twelve count properties; the property table supplies which. Reading ClassCount, for
// example, arrives here with 0.
int32_t GetCount(TULEobject self, int32_t which)
{
    const PluginDefinition& d = Definition(self);
    // Remains the answer for a number that matches no list.
    uint32_t count = 0;
    switch (which) {
    case kClassesList:
        count = d.classes.Count();
        break;
    case kControlsList:
        count = d.controls.Count();
        break;
    case kInterfacesList:
        count = d.interfaces.Count();
        break;
    case kMethodsList:
        count = d.methods.Count();
        break;
    case kModulesList:
        count = d.modules.Count();
        break;
    case kClassExtensionsList:
        count = d.classExtensions.Count();
        break;
    case kDatabaseEnginesList:
        count = d.databaseEngines.Count();
        break;
    case kDataSourceInterfacesList:
        count = d.dataSourceInterfaces.Count();
        break;
    case kDataSourcesList:
        count = d.dataSources.Count();
        break;
    case kEnumsList:
        count = d.enums.Count();
        break;
    case kStructuresList:
        count = d.structures.Count();
        break;
    case kDatabaseConnectionsList:
        count = d.databaseConnections.Count();
        break;
    }
    return static_cast<int32_t>(count);
}

// The target number is passed on unchecked; it is one of those listed in kConstants.
bool GetIsTarget(TULEobject self, int32_t target) { return Definition(self).IsTarget(target); }

// The second argument is the number from the property entry, which has no meaning for an ID.
TULEstring GetID(TULEobject self, int32_t) { return ToHostString(DefinitionID(Definition(self))); }

// Passes the handle's own pointer as owner, not the result of Definition. For an unbound object
// that is null, so the shared empty definition does not become an owner. The closing true marks a
// full class, where GetClassExtension passes false.
TULEobject GetClass(TULEobject self, int32_t index)
{
    return NewPluginClass(Definition(self).classes.At(index), DefinitionOf(self).Get(), true);
}

TULEobject GetControl(TULEobject self, int32_t index)
{
    const PluginDefinition& d = Definition(self);
    ControlRecord* record = d.controls.At(index);
    // Stops before any pictures are loaded, since they are looked up through the record.
    if (!record)
        return nullptr;
    // Loaded afresh on each call and handed to the new object along with its record.
    ControlPalettePictures pictures = LoadControlPalettePictures(d, *record);
    return NewPluginControl(record, DefinitionOf(self).Get(), pictures.icon, pictures.mask);
}

TULEobject GetInterface(TULEobject self, int32_t index)
{
    return NewPluginInterface(Definition(self).interfaces.At(index), DefinitionOf(self).Get());
}

// Entries registered one at a time have the attribute fields only when the plug-in announced a
// version that has them; a global method's flags word is never read.
bool SdkHasAttributes(const PluginDefinition& d) { return d.sdkVersion >= kVersionAttributes; }

TULEobject GetMethod(TULEobject self, int32_t index)
{
    const PluginDefinition& d = Definition(self);
    // The mask tells NewPluginMethod which fields it may read. For an older SDK the attribute
    // fields do not exist in the plug-in's record, and reading them would run past its end.
    uint32_t parts = SdkHasAttributes(d) ? kMethodFunctions | kMethodAttributes : kMethodFunctions;
    return NewPluginMethod(d.methods.At(index), parts, false);
}

TULEobject GetStructure(TULEobject self, int32_t index)
{
    const PluginDefinition& d = Definition(self);
    // The same version test as for methods, passed as a flag: without it, fields the plug-in never
    // supplied would be read.
    return NewPluginStructure(d.structures.At(index), SdkHasAttributes(d));
}

TULEobject GetEnum(TULEobject self, int32_t index)
{
    const PluginDefinition& d = Definition(self);
    return NewPluginEnum(d.enums.At(index), SdkHasAttributes(d));
}

TULEobject GetModule(TULEobject self, int32_t index)
{
    return NewPluginModule(Definition(self).modules.At(index), DefinitionOf(self).Get());
}

TULEobject GetClassExtension(TULEobject self, int32_t index)
{
    return NewPluginClass(Definition(self).classExtensions.At(index), DefinitionOf(self).Get(), false);
}

TULEobject GetDataSourceInterface(TULEobject self, int32_t index)
{
    const PluginDefinition& d = Definition(self);
    // The cast covers both ends with one test: -1 becomes 4294967295, which is never below the
    // count, so a negative index gives nil.
    if (static_cast<uint32_t>(index) >= d.dataSourceInterfaces.Count())
        return nullptr;
    return NewPluginDataSourceInterface(d.dataSourceInterfaces[static_cast<uint32_t>(index)]);
}

TULEobject GetDataSource(TULEobject self, int32_t index)
{
    const PluginDefinition& d = Definition(self);
    // Negative and too large indexes are both turned away here, as in GetDataSourceInterface.
    if (static_cast<uint32_t>(index) >= d.dataSources.Count())
        return nullptr;
    return NewPluginDataSource(d.dataSources[static_cast<uint32_t>(index)]);
}

// Gives a bare pointer with no host object around it, so nothing in the result keeps the
// definition alive.
void* GetDatabaseConnection(TULEobject self, int32_t index)
{
    PluginDefinition& d = Definition(self);
    if (static_cast<uint32_t>(index) >= d.databaseConnections.Count())
        return nullptr;
    return d.databaseConnections.ElementAt(index);
}

// The library file of a target: the entry at the definition's position in the package's target
// folder, or the library loaded on its own. Null when the target has none. Asking for the name
// of a library loaded on its own reports a missing file, and a target other than Windows (whose
// library it still is).
enum class LibraryUse { Bytes, Name };

std::unique_ptr<FolderItemImp> LibraryFileOf(const PluginDefinition& d, int32_t target, LibraryUse use)
{
    if (!d.IsTarget(target))
        return nullptr;
    // A packaged library is settled here, before the reports below, which concern only a library
    // loaded on its own.
    if (d.package)
        return std::unique_ptr<FolderItemImp>(PackageLibraryEntry(d, target));
    // Only a request for the name reports; asking for the bytes goes through the same steps in
    // silence.
    bool reports = use == LibraryUse::Name;
    if (!d.mLibraryFile) {
        if (reports)
            PluginRuntimeError(kSource, __LINE__, "mLibraryFile");
        return nullptr;
    }
    // A report, not a refusal: the file is still returned afterwards.
    if (reports && target != kWindows)
        PluginRuntimeError(kSource, __LINE__, "IsNativeTarget( whichTarget )");
    // The caller owns and deletes what it gets, so it receives a clone and the definition keeps
    // its own file.
    return std::unique_ptr<FolderItemImp>(d.mLibraryFile->Clone());
}

// Reads the whole library file into memory and returns it as a host string. A file that cannot be
// read gives nil, while running out of memory raises an exception in the host, so the IDE can tell
// the two apart.
TULEstring GetLibrary(TULEobject self, int32_t target)
{
    std::unique_ptr<FolderItemImp> file = LibraryFileOf(Definition(self), target, LibraryUse::Bytes);
    ItemBytes bytes;
    switch (bytes.ReadFrom(file.get())) {
    case ItemBytes::Result::Read:
        break;
    case ItemBytes::Result::OutOfMemory: {
        static HostLookupOnce sOutOfMemory(HostLookupOnce::Kind::ClassReference, "OutOfMemoryException");
        // Raising does not leave this function by itself, so a nil result follows it.
        RaiseHostException(sOutOfMemory);
        return nullptr;
    }
    case ItemBytes::Result::NotReadable:
        return nullptr;
    }
    // The length is passed explicitly because a library contains zero bytes, which would otherwise
    // cut the string short.
    auto build = HostService::TULEBuildString();
    return build ? build(reinterpret_cast<const char*>(bytes.Bytes()), bytes.Length()) : nullptr;
}

TULEstring GetLibraryName(TULEobject self, int32_t target)
{
    // Asking with Name turns on the reports in LibraryFileOf. No file gives nil.
    std::unique_ptr<FolderItemImp> file = LibraryFileOf(Definition(self), target, LibraryUse::Name);
    return file ? ToHostString(file->Name()) : nullptr;
}

constexpr auto ViewCount = GetCount;

// Binds a property to GetIsTarget with a fixed target number, so one getter answers for each
// platform.
#define TARGET(name, which) TARN_COMPUTED_PROPERTY(name, "Boolean", GetIsTarget, which)

// The last value of an entry is handed to its getter as the second argument. That is how many
// properties share GetCount and GetIsTarget.
const PropertyEntry kProperties[] = {
    COUNT("ClassCount", kClassesList),
    COUNT("ControlCount", kControlsList),
    COUNT("InterfaceCount", kInterfacesList),
    COUNT("MethodCount", kMethodsList),
    COUNT("StructureCount", kStructuresList),
    COUNT("EnumCount", kEnumsList),
    COUNT("ModuleCount", kModulesList),
    COUNT("ClassExtensionCount", kClassExtensionsList),
    COUNT("DatabaseConnectionCount", kDatabaseConnectionsList),
    COUNT("DatabaseEngineCount", kDatabaseEnginesList),
    COUNT("DataSourceInterfaceCount", kDataSourceInterfacesList),
    COUNT("DataSourceCount", kDataSourcesList),
    TARGET("IsTargetWin32", kWindows),
    TARGET("IsTargetClassic", kMacClassic),
    TARGET("IsTargetCarbon", kMacCarbon),
    TARGET("IsTargetCocoa", kMacCocoa),
    TARGET("IsTargetLinux", kLinuxX86),
    TARGET("IsTargetMachO", kMachO),
    TARGET("IsTargetMachOUniversal", kMachOUniversal),
    TARN_COMPUTED_PROPERTY("ID", "String", GetID, 0),
};

#undef TARGET

// The index parameters count from 0. Each declaration has to match the signature of the function
// beside it.
const MethodEntry kMethods[] = {
    TARN_METHOD("GetClass( index as integer ) as PluginClass", GetClass),
    TARN_METHOD("GetControl( index as integer ) as PluginControl", GetControl),
    TARN_METHOD("GetInterface( index as integer ) as PluginInterface", GetInterface),
    TARN_METHOD("GetMethod( index as integer ) as PluginMethod", GetMethod),
    TARN_METHOD("GetStructure( index as integer ) as PluginStructure", GetStructure),
    TARN_METHOD("GetEnum( index as integer ) as PluginEnum", GetEnum),
    TARN_METHOD("GetModule( index as integer ) as PluginModule", GetModule),
    TARN_METHOD("GetClassExtension( index As Integer ) As PluginClass", GetClassExtension),
    TARN_METHOD("GetDataSourceInterface( index As Integer) as PluginDataSourceInterface",
                GetDataSourceInterface),
    TARN_METHOD("GetDataSource( index As Integer) as PluginDataSource", GetDataSource),
    TARN_METHOD("GetLibrary( whichTarget as integer ) as string", GetLibrary),
    TARN_METHOD("GetLibraryName( whichTarget as integer ) as string", GetLibraryName),
    TARN_METHOD("GetDatabaseConnection( index As Integer ) as Ptr", GetDatabaseConnection),
};

// These are texts for IDE code, separate from the C++ constants of the same names used above. The
// numbers must agree, because GetLibrary and GetLibraryName compare the IDE's value directly with
// the C++ ones.
const ConstantEntry kConstants[] = {
    {"kMacClassic = 0"}, {"kWindows = 1"},  {"kMacCarbon = 2"},      {"kMachO = 3"},
    {"kLinuxX86 = 4"},   {"kMacCocoa = 5"}, {"kMachOUniversal = 6"},
};

}  // namespace

// The constructor and destructor belong together: one builds the handle in the 4 bytes, the other
// releases what it holds.
ClassRecord sPluginDefinitionClass = {.version = kPortageRecordVersion,
                                      .name = "PluginDefinition",
                                      .dataSize = 4,
                                      .constructor = HostEntry<ConstructPluginDefinition>,
                                      .destructor = HostEntry<DestroyPluginDefinition>,
                                      .properties = kProperties,
                                      .propertyCount = std::size(kProperties),
                                      .methods = kMethods,
                                      .methodCount = std::size(kMethods),
                                      .constants = kConstants,
                                      .constantCount = std::size(kConstants)};

// PluginModule: a view over one module record of a loaded plug-in, with its attribute dictionary.
#include "PluginModule.h"

#include <iterator>

#include "DeclarationTexts.h"
#include "PortageCatalogue.h"
#include "PluginClass.h"
#include "PluginConstant.h"
#include "PluginControl.h"
#include "PluginDelegate.h"
#include "PluginEnum.h"
#include "PluginInterface.h"
#include "PluginMethod.h"
#include "PluginProperty.h"
#include "PluginStructure.h"
#include "RecordEntries.h"
#include "RecordViews.h"
#include "ViewEntries.h"

namespace {

struct PluginModuleData {
    // Borrowed from the loaded library, never freed here; the held definition keeps it valid.
    ModuleRecord* record;
    TULEobject attributes;
};
static_assert(sizeof(PluginModuleData) == 8);

constexpr auto Record = ViewedRecord<PluginModuleData, sPluginModuleClass>;

// The count numbers the one count getter takes.
enum CountNumber : int32_t {
    // These numbers tie the property table to CountOf, so a new kind of member needs a value here,
    // a case there and a row in the table.
    kMethods,
    kConstants,
    kStructures,
    kEnums,
    kProperties,
    kDelegates,
    kClasses,
    kModules,
    kInterfaces,
    kControls,
};

// The one place that knows which record version introduced which member. The getters below for
// versioned members take their limit from it, so a count property and its getter agree on what
// exists.
int32_t CountOf(const ModuleRecord& r, int32_t which)
{
    // A record made for an earlier version does not have the later count words, so each is read
    // only after its version test. A version 11 record reports its delegates but gives 0 for
    // classes, modules, interfaces and controls, whatever lies behind it in memory.
    bool since9 = r.version >= kVersionSharedMembers;
    bool since11 = r.version >= kVersionDelegates;
    bool since13 = r.version >= kVersionNestedInModules;
    switch (which) {
    case kMethods:
        return EntryCount(r.methodCount);
    case kConstants:
        return EntryCount(r.constantCount);
    case kStructures:
        return since9 ? EntryCount(r.structureCount) : 0;
    case kEnums:
        return since9 ? EntryCount(r.enumCount) : 0;
    case kProperties:
        return since9 ? EntryCount(r.propertyCount) : 0;
    case kDelegates:
        return since11 ? EntryCount(r.delegateCount) : 0;
    case kClasses:
        return since13 ? EntryCount(r.classCount) : 0;
    case kModules:
        return since13 ? EntryCount(r.moduleCount) : 0;
    case kInterfaces:
        return since13 ? EntryCount(r.interfaceCount) : 0;
    case kControls:
        return since13 ? EntryCount(r.controlCount) : 0;
    }
    // Reached only for a number outside CountNumber.
    return 0;
}

int32_t GetCount(TULEobject self, int32_t which) { return CountOf(Record(self), which); }

// The pointer at index of one of the nested record arrays, which hold record addresses.
template <typename Nested>
Nested* NestedAt(Nested* const* array, const ModuleRecord& r, int32_t which, int32_t index)
{
    // The step is the size of a pointer whatever the record's version, because the array holds
    // addresses and not the records themselves. A record too old for this kind has a count of 0,
    // so no index is in range.
    Nested* const* slot = EntryAt(array, CountOf(r, which), index, sizeof(Nested*));
    // EntryAt gives the address of the slot, which needs one more read to reach the record. A null
    // slot becomes a null record, and the creation functions answer that with null.
    return slot ? *slot : nullptr;
}

TULEobject GetMethod(TULEobject self, int32_t index)
{
    const ModuleRecord& r = Record(self);
    // Takes over every part the version offers, function words included, unlike the methods of an
    // interface. Module methods are always reported as not shared.
    return NewPluginMethod(EntryAt(r.methods, r.methodCount, index, TarnMethodEntryStride(r.version)),
                           MethodPartsOfRecord(r.version), false);
}

TULEobject GetConstant(TULEobject self, int32_t index)
{
    const ModuleRecord& r = Record(self);
    // Methods and constants use the count straight from the record, since CountOf applies no
    // version test to them either.
    return NewPluginConstant(EntryAt(r.constants, r.constantCount, index, TarnConstantEntryStride(r.version)),
                             r.version >= kVersionAttributes);
}

TULEobject GetStructure(TULEobject self, int32_t index)
{
    const ModuleRecord& r = Record(self);
    // The limit comes from CountOf and not from r.structureCount, so a record from before
    // structures were added offers none. The enum, property, delegate and interface getters follow
    // the same pattern.
    return NewPluginStructure(
        EntryAt(r.structures, CountOf(r, kStructures), index, TarnStructureEntryStride(r.version)),
        r.version >= kVersionAttributes);
}

TULEobject GetEnum(TULEobject self, int32_t index)
{
    const ModuleRecord& r = Record(self);
    // The two version checks are separate: a version 9 record has enums but no attribute lists, so
    // its enums are made without one.
    return NewPluginEnum(EntryAt(r.enums, CountOf(r, kEnums), index, TarnEnumEntryStride(r.version)),
                         r.version >= kVersionAttributes);
}

TULEobject GetProperty(TULEobject self, int32_t index)
{
    const ModuleRecord& r = Record(self);
    return NewPluginProperty(
        EntryAt(r.properties, CountOf(r, kProperties), index, TarnPropertyEntryStride(r.version)),
        r.version >= kVersionAttributes, false);
}

TULEobject GetDelegate(TULEobject self, int32_t index)
{
    const ModuleRecord& r = Record(self);
    // No attribute flag is passed because delegates arrived in version 11, after the attribute
    // lists of version 10, so an entry found here has one.
    return NewPluginDelegate(
        EntryAt(r.delegates, CountOf(r, kDelegates), index, TarnDelegateEntryStride(r.version)));
}

TULEobject GetClass(TULEobject self, int32_t index)
{
    const ModuleRecord& r = Record(self);
    // The nested view gets this view's definition as its owner, so the library stays loaded for it
    // even when the module view is destroyed first.
    return NewPluginClass(NestedAt(r.classes, r, kClasses, index), HeldDefinition(self), true);
}

TULEobject GetModule(TULEobject self, int32_t index)
{
    const ModuleRecord& r = Record(self);
    // A nested module becomes a view of the same kind, so deeper levels are reached by calling
    // GetModule again on the result. Views are made one at a time on request, never for the whole
    // tree.
    return NewPluginModule(NestedAt(r.modules, r, kModules, index), HeldDefinition(self));
}

// Interfaces sit inline in the module, one 24-byte record each.
TULEobject GetInterface(TULEobject self, int32_t index)
{
    const ModuleRecord& r = Record(self);
    // EntryAt already yields the record's own address here, so there is no second read through a
    // slot as in NestedAt. The step follows the module's version.
    return NewPluginInterface(
        EntryAt(r.interfaces, CountOf(r, kInterfaces), index, TarnModuleInterfaceStride(r.version)),
        HeldDefinition(self));
}

// Nested controls come without palette pictures.
TULEobject GetControl(TULEobject self, int32_t index)
{
    const ModuleRecord& r = Record(self);
    return NewPluginControl(NestedAt(r.controls, r, kControls, index), HeldDefinition(self), nullptr,
                            nullptr);
}

}  // namespace

TULEobject NewPluginModule(ModuleRecord* record, PluginDefinition* owner)
{
    static HostLookupOnce sClass(HostLookupOnce::Kind::ClassReference, "PluginModule");
    // A null record, as NestedAt gives for an index out of range, ends as a null object.
    return NewRecordView<PluginModuleData, sPluginModuleClass>(sClass, record, owner, true);
}

namespace {

// The COUNT rows name only a title and a number, and this alias supplies the getter they share.
constexpr auto ViewCount = GetCount;
using ViewData = PluginModuleData;

// Not called kProperties, since CountNumber already uses that name, as it does kMethods. Each
// COUNT row carries its number to GetCount as the argument which: ClassCount passes kClasses, 6,
// and so reaches the version 13 test.
const PropertyEntry kPropertyTable[] = {
    COUNT("MethodCount", kMethods),
    COUNT("ConstantCount", kConstants),
    TARN_COMPUTED_PROPERTY("Name", "String", RecordNameProperty<Record>, 0),
    COUNT("StructureCount", kStructures),
    COUNT("EnumCount", kEnums),
    COUNT("PropertyCount", kProperties),
    DIRECT("AttributeList", "Dictionary", attributes),
    COUNT("DelegateCount", kDelegates),
    COUNT("ClassCount", kClasses),
    COUNT("ModuleCount", kModules),
    COUNT("InterfaceCount", kInterfaces),
    COUNT("ControlCount", kControls),
};

// The signature text is what the host goes by, so each must match its C++ function: one Integer
// index in, one object reference out.
const MethodEntry kMethodTable[] = {
    TARN_METHOD("GetMethod( index as integer ) as PluginMethod", GetMethod),
    TARN_METHOD("GetConstant( index As Integer ) As PluginConstant", GetConstant),
    TARN_METHOD("GetStructure( index as Integer ) As PluginStructure", GetStructure),
    TARN_METHOD("GetEnum( index as Integer ) As PluginEnum", GetEnum),
    TARN_METHOD("GetProperty( index as Integer ) As PluginProperty", GetProperty),
    TARN_METHOD("GetDelegate( index as Integer ) As PluginDelegate", GetDelegate),
    TARN_METHOD("GetClass( index as Integer ) As PluginClass", GetClass),
    TARN_METHOD("GetModule( index as Integer ) As PluginModule", GetModule),
    TARN_METHOD("GetInterface( index as Integer ) As PluginInterface", GetInterface),
    TARN_METHOD("GetControl( index as Integer ) As PluginControl", GetControl),
};

void DestroyPluginModule(TULEobject self)
{
    ReleaseInstanceFields<PluginModuleData, sPluginModuleClass, &PluginModuleData::attributes>(self);
    // Must stay the last step, as the definition may go with it and take the library and the
    // viewed record along.
    DropDefinition(self);
}

}  // namespace

ClassRecord sPluginModuleClass = {.version = kPortageRecordVersion,
                                  .name = "PluginModule",
                                  .dataSize = sizeof(PluginModuleData),
                                  .destructor = HostEntry<DestroyPluginModule>,
                                  .properties = kPropertyTable,
                                  .propertyCount = std::size(kPropertyTable),
                                  .methods = kMethodTable,
                                  .methodCount = std::size(kMethodTable)};

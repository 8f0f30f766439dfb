// PluginClass: a view over one class record (also class extensions and classes nested in modules)
// of a loaded plug-in, with its attribute dictionary.
#include "PluginClass.h"

#include <cstddef>
#include <iterator>

#include "DeclarationTexts.h"
#include "PluginClasses.h"
#include "PluginClassInstance.h"
#include "PortageCatalogue.h"
#include "RecordMembers.h"
#include "RecordViews.h"
#include "ViewEntries.h"

namespace {

// The data part of a PluginClass object in the host. The view only points at the record, which
// DestroyPluginClass leaves alone, but it does hold a reference to attributes and gives that up
// there.
struct PluginClassData {
    ClassRecord* record;
    TULEobject attributes;
};
// Holds only where pointers are 4 bytes wide, so a 64-bit build stops here.
static_assert(sizeof(PluginClassData) == 8);

// The one count getter takes a count number: the index into this table.
constexpr MemberKind kCountKinds[] = {
    MemberKind::Events,    MemberKind::Methods,   MemberKind::Properties, MemberKind::Constants,
    MemberKind::NewEvents, MemberKind::Delegates, MemberKind::Enums,
};

// The getters below reach their record through this accessor. It takes sPluginClassClass, the
// record at the end of the file that describes the view's own class.
constexpr auto Record = ViewedRecord<PluginClassData, sPluginClassClass>;

// Tells only whether the record has a constructor entry; nothing is called. The number parameter,
// unused in these getters, is there because count properties share the getter shape and need it.
bool GetHasInitializer(TULEobject self, int32_t) { return Record(self).constructor != nullptr; }
bool GetHasFinalizer(TULEobject self, int32_t) { return Record(self).destructor != nullptr; }
int32_t GetDataSize(TULEobject self, int32_t) { return Record(self).dataSize; }
int32_t GetDataOffset(TULEobject self, int32_t)
{
    // A class's own data follows the object header and the data of its superclass. If
    // ClassDataSize gives 12 for the superclass, the offset is kHostObjectHeaderSize + 12.
    return kHostObjectHeaderSize + ClassDataSize(Record(self).superclass);
}
TULEstring GetSuperclass(TULEobject self, int32_t) { return NewUTF8String(Record(self).superclass); }
TULEstring GetInterfaces(TULEobject self, int32_t) { return NewUTF8String(Record(self).interfaces); }

TULEobject Create(TULEobject self)
{
    // Passes on the definition this view holds, so the instance is tied to the same loaded plug-in
    // as the class it was made from.
    return NewPluginClassInstance(ObjectData<PluginClassData>(self, sPluginClassClass)->record,
                                  HeldDefinition(self));
}

}  // namespace

TULEobject NewPluginClass(ClassRecord* record, PluginDefinition* owner, bool withAttributes)
{
    // Being static, the lookup of the host's class reference is shared by every call instead of
    // being set up for each new view.
    static HostLookupOnce sClass(HostLookupOnce::Kind::ClassReference, "PluginClass");
    return NewRecordView<PluginClassData, sPluginClassClass>(sClass, record, owner, withAttributes);
}

namespace {

using ViewData = PluginClassData;
constexpr auto ViewCount = MemberCountProperty<Record, kCountKinds>;
using ViewRecord = ClassRecord;

// The number in a COUNT row is a position in kCountKinds, not the row's own position:
// NewEventCount stands second but passes 4, which is MemberKind::NewEvents. Reordering kCountKinds
// without changing these numbers would make properties report the counts of other members.
const PropertyEntry kProperties[] = {
    COUNT("EventCount", 0),
    COUNT("NewEventCount", 4),
    COUNT("MethodCount", 1),
    COUNT("PropertyCount", 2),
    COUNT("ConstantCount", 3),
    COUNT("DelegateCount", 5),
    COUNT("EnumCount", 6),
    TARN_COMPUTED_PROPERTY("Name", "String", RecordNameProperty<Record>, 0),
    TARN_COMPUTED_PROPERTY("HasInitializer", "Boolean", GetHasInitializer, 0),
    TARN_COMPUTED_PROPERTY("HasFinalizer", "Boolean", GetHasFinalizer, 0),
    TARN_COMPUTED_PROPERTY("DataSize", "Integer", GetDataSize, 0),
    TARN_COMPUTED_PROPERTY("DataOffset", "Integer", GetDataOffset, 0),
    TARN_COMPUTED_PROPERTY("Superclass", "String", GetSuperclass, 0),
    TARN_COMPUTED_PROPERTY("CompatibilityFlags", "String", RecordCompatibilityProperty<Record>, 0),
    TARN_COMPUTED_PROPERTY("Interfaces", "String", GetInterfaces, 0),
    DIRECT("AttributeList", "Dictionary", attributes),
};

// Each row pairs a declaration text with the function behind it, so a change to a function's
// parameters or result has to be made in its text too.
const MethodEntry kMethods[] = {
    TARN_METHOD("Create() as PluginClassInstance", Create),
    MEMBER("GetEvent( index as integer ) as PluginMethod", RecordEvent),
    MEMBER("GetNewEvent( index as integer ) as PluginMethod", RecordNewEvent),
    MEMBER("GetMethod( index as integer ) as PluginMethod", RecordMethod),
    MEMBER("GetProperty( index as integer ) as PluginProperty", RecordProperty),
    MEMBER("GetConstant( index As Integer ) As PluginConstant", RecordConstant),
    MEMBER("GetEnum( index as Integer ) As PluginEnum", RecordEnum),
    MEMBER("GetDelegate( index as Integer ) As PluginDelegate", RecordDelegate),
};

// Undoes what the view holds: first the reference to its attributes, then its hold on the
// definition. A further object field added to PluginClassData would have to be released here as
// well.
void DestroyPluginClass(TULEobject self)
{
    ReleaseInstanceFields<PluginClassData, sPluginClassClass, &PluginClassData::attributes>(self);
    DropDefinition(self);
}

}  // namespace

// Describes PluginClass with the same ClassRecord type that its views expose for plug-in classes.
// The counts come from std::size, so rows can be added to the tables without touching this record,
// and dataSize follows the struct in the same way.
ClassRecord sPluginClassClass = {.version = kPortageRecordVersion,
                                 .name = "PluginClass",
                                 .dataSize = sizeof(PluginClassData),
                                 .destructor = HostEntry<DestroyPluginClass>,
                                 .properties = kProperties,
                                 .propertyCount = std::size(kProperties),
                                 .methods = kMethods,
                                 .methodCount = std::size(kMethods)};

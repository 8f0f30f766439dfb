// PluginEnum: one enumeration of a plug-in, its name, type and field texts copied into host
// strings.
#include "PluginEnum.h"

#include <cstddef>
#include <iterator>

#include "DeclarationTexts.h"
#include "FieldListViews.h"
#include "PortageCatalogue.h"
#include "ViewEntries.h"

namespace {

// The asserts below fix this layout: name, type and flags fill bytes 0 to 11, fields 12 to 27,
// fieldCount starts at 28 and attributes at 32, which makes 36 bytes.
struct PluginEnumData {
    TULEstring name;
    TULEstring type;
    uint32_t flags;
    FieldTexts fields;
    int32_t fieldCount;
    TULEobject attributes;
};
static_assert(offsetof(PluginEnumData, fields) == 12);
static_assert(offsetof(PluginEnumData, fieldCount) == 28);
static_assert(sizeof(PluginEnumData) == 36);

PluginEnumData* Data(TULEobject self) { return ObjectData<PluginEnumData>(self, sPluginEnumClass); }

// The type is the one string field beyond those every field-list view has.
void Destruct(TULEobject self)
{
    ReleaseStringField(Data(self)->type);
    DestructFieldListView<PluginEnumData, sPluginEnumClass>(self);
}

}  // namespace

TULEobject NewPluginEnum(const EnumEntry* entry, bool withAttributes)
{
    static HostLookupOnce sClass(HostLookupOnce::Kind::ClassReference, "PluginEnum");
    // The shared helper handles a null entry and a failed creation alike by returning null.
    TULEobject object = NewFieldListView<PluginEnumData, sPluginEnumClass>(sClass, entry, withAttributes);
    // A non-null object implies a non-null entry, so the order of this test protects the read of
    // entry->type. An entry without a type leaves the field as the constructor made it.
    if (object && entry->type)
        SetStringField(Data(object)->type, NewUTF8String(entry->type));
    return object;
}

namespace {

using ViewData = PluginEnumData;

// Scope is worked out from the flags word on each read; its getter receives the offset of that
// word, 8 in this layout. The other rows expose their fields directly.
const PropertyEntry kProperties[] = {
    DIRECT("Name", "String", name),
    DIRECT("Type", "String", type),
    DIRECT("FieldCount", "Integer", fieldCount),
    TARN_COMPUTED_PROPERTY("Scope", "String", ScopeOfFlagsField<sPluginEnumClass>,
                           offsetof(PluginEnumData, flags)),
    DIRECT("AttributeList", "Dictionary", attributes),
};

const MethodEntry kMethods[] = {
    TARN_METHOD("GetField( index as Integer ) as String",
                (FieldTextMethod<PluginEnumData, sPluginEnumClass>)),
};

}  // namespace

// The constructor is the shared one for field-list views, while the destructor is this file's own
// because the type string needs its own release.
ClassRecord sPluginEnumClass = {.version = kPortageRecordVersion,
                                .name = "PluginEnum",
                                .dataSize = sizeof(PluginEnumData),
                                .constructor =
                                    HostEntry<ConstructFieldListView<PluginEnumData, sPluginEnumClass>>,
                                .destructor = HostEntry<Destruct>,
                                .properties = kProperties,
                                .propertyCount = std::size(kProperties),
                                .methods = kMethods,
                                .methodCount = std::size(kMethods)};

// PluginStructure: one structure of a plug-in, its name and field texts copied into host strings.
#include "PluginStructure.h"

#include <cstddef>
#include <iterator>

#include "DeclarationTexts.h"
#include "FieldListViews.h"
#include "PortageCatalogue.h"
#include "ViewEntries.h"

namespace {

// The instance data of one structure object. The name, flags, fields, count and attributes are
// managed by the shared field-list templates, which take this type and the class record as
// arguments, so the member names are part of that agreement.
struct PluginStructureData {
    TULEstring name;
    uint32_t flags;
    FieldTexts fields;
    int32_t fieldCount;
    TULEobject attributes;
};
// With 4-byte pointers, name and flags fill the first 8 bytes, fields takes the next 16, and
// fieldCount and attributes add 4 each, giving 32.
static_assert(offsetof(PluginStructureData, fields) == 8);
static_assert(offsetof(PluginStructureData, fieldCount) == 24);
static_assert(sizeof(PluginStructureData) == 32);

}  // namespace

TULEobject NewPluginStructure(const StructureEntry* entry, bool withAttributes)
{
    static HostLookupOnce sClass(HostLookupOnce::Kind::ClassReference, "PluginStructure");
    return NewFieldListView<PluginStructureData, sPluginStructureClass>(sClass, entry, withAttributes);
}

namespace {

using ViewData = PluginStructureData;

// Scope is worked out from the flags word on each read; its getter receives the byte offset of
// that word, 4 here, as its parameter.
const PropertyEntry kProperties[] = {
    DIRECT("Name", "String", name),
    DIRECT("FieldCount", "Integer", fieldCount),
    TARN_COMPUTED_PROPERTY("Scope", "String", ScopeOfFlagsField<sPluginStructureClass>,
                           offsetof(PluginStructureData, flags)),
    DIRECT("AttributeList", "Dictionary", attributes),
};

// The extra parentheses keep the comma between the template arguments from splitting the macro
// argument in two.
const MethodEntry kMethods[] = {
    TARN_METHOD("GetField( index as Integer ) as String",
                (FieldTextMethod<PluginStructureData, sPluginStructureClass>)),
};

}  // namespace

// Constructor and destructor come from the same template family and must be given the same data
// type and record, since both find the fields through them.
ClassRecord sPluginStructureClass = {
    .version = kPortageRecordVersion,
    .name = "PluginStructure",
    .dataSize = sizeof(PluginStructureData),
    .constructor = HostEntry<ConstructFieldListView<PluginStructureData, sPluginStructureClass>>,
    .destructor = HostEntry<DestructFieldListView<PluginStructureData, sPluginStructureClass>>,
    .properties = kProperties,
    .propertyCount = std::size(kProperties),
    .methods = kMethods,
    .methodCount = std::size(kMethods)};

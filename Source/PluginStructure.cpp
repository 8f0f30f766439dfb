// PluginStructure: one structure of a plug-in, its name and field texts copied into host strings.
#include "PluginStructure.h"

#include <cstddef>
#include <iterator>
#include <new>

#include "AttributeDictionary.h"
#include "DeclarationTexts.h"
#include "FieldTexts.h"
#include "HostObjectFields.h"
#include "PortageCatalogue.h"

namespace {

struct PluginStructureData {
    TULEstring name;
    uint32_t flags;
    FieldTexts fields;
    int32_t fieldCount;
    TULEobject attributes;
};
static_assert(offsetof(PluginStructureData, fields) == 8);
static_assert(offsetof(PluginStructureData, fieldCount) == 24);
static_assert(sizeof(PluginStructureData) == 32);

PluginStructureData* Data(TULEobject self)
{
    return ObjectData<PluginStructureData>(self, sPluginStructureClass);
}

void Construct(TULEobject self) { new (Data(self)) PluginStructureData{}; }

void Destruct(TULEobject self)
{
    PluginStructureData* data = Data(self);
    ReleaseStringField(data->name);
    ReleaseObjectField(data->attributes);
    data->~PluginStructureData();
}

TULEstring GetField(TULEobject self, int32_t index) { return Data(self)->fields.At(index); }

}  // namespace

TULEobject NewPluginStructure(const StructureEntry* entry, bool withAttributes)
{
    static HostLookupOnce sClass(HostLookupOnce::Kind::ClassReference, "PluginStructure");
    TULEobject object = entry ? NewHostObject(sClass) : nullptr;
    if (!object)
        return nullptr;
    PluginStructureData* data = Data(object);
    SetStringField(data->name, NewUTF8String(entry->name));
    data->flags = entry->flags;
    data->fields.Fill(entry->fields, entry->fieldCount);
    data->fieldCount = data->fields.Count();
    if (withAttributes && entry->attributeCount > 0)
        SetObjectField(data->attributes, MakeAttributeDictionary(entry->attributes, entry->attributeCount));
    return object;
}

namespace {

#define DIRECT(name, type, field) TARN_DIRECT_PROPERTY(PluginStructureData, name, type, field)

const PropertyEntry kProperties[] = {
    DIRECT("Name", "String", name),
    DIRECT("FieldCount", "Integer", fieldCount),
    TARN_COMPUTED_PROPERTY("Scope", "String", ScopeOfFlagsField<sPluginStructureClass>,
                           offsetof(PluginStructureData, flags)),
    DIRECT("AttributeList", "Dictionary", attributes),
};

#undef DIRECT

const MethodEntry kMethods[] = {
    TARN_METHOD("GetField( index as Integer ) as String", GetField),
};

}  // namespace

ClassRecord sPluginStructureClass = {
    .version = kPortageRecordVersion,
    .name = "PluginStructure",
    .dataSize = 32,
    .constructor = Construct,
    .destructor = Destruct,
    .properties = kProperties,
    .propertyCount = std::size(kProperties),
    .methods = kMethods,
    .methodCount = std::size(kMethods)};

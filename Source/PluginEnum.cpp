// PluginEnum: one enumeration of a plug-in, its name, type and field texts copied into host
// strings.
#include "PluginEnum.h"

#include <cstddef>
#include <iterator>
#include <new>

#include "AttributeDictionary.h"
#include "DeclarationTexts.h"
#include "FieldTexts.h"
#include "HostObjectFields.h"
#include "PortageCatalogue.h"

namespace {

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

void Construct(TULEobject self) { new (Data(self)) PluginEnumData{}; }

void Destruct(TULEobject self)
{
    PluginEnumData* data = Data(self);
    ReleaseStringField(data->name);
    ReleaseStringField(data->type);
    ReleaseObjectField(data->attributes);
    data->~PluginEnumData();
}

TULEstring GetField(TULEobject self, int32_t index) { return Data(self)->fields.At(index); }

}  // namespace

TULEobject NewPluginEnum(const EnumEntry* entry, bool withAttributes)
{
    static HostLookupOnce sClass(HostLookupOnce::Kind::ClassReference, "PluginEnum");
    TULEobject object = entry ? NewHostObject(sClass) : nullptr;
    if (!object)
        return nullptr;
    PluginEnumData* data = Data(object);
    SetStringField(data->name, NewUTF8String(entry->name));
    if (entry->type)
        SetStringField(data->type, NewUTF8String(entry->type));
    data->flags = entry->flags;
    data->fields.Fill(entry->fields, entry->fieldCount);
    data->fieldCount = data->fields.Count();
    if (withAttributes && entry->attributeCount > 0)
        SetObjectField(data->attributes, MakeAttributeDictionary(entry->attributes, entry->attributeCount));
    return object;
}

namespace {

#define DIRECT(name, type, field) TARN_DIRECT_PROPERTY(PluginEnumData, name, type, field)

const PropertyEntry kProperties[] = {
    DIRECT("Name", "String", name),
    DIRECT("Type", "String", type),
    DIRECT("FieldCount", "Integer", fieldCount),
    TARN_COMPUTED_PROPERTY("Scope", "String", ScopeOfFlagsField<sPluginEnumClass>,
                           offsetof(PluginEnumData, flags)),
    DIRECT("AttributeList", "Dictionary", attributes),
};

#undef DIRECT

const MethodEntry kMethods[] = {
    TARN_METHOD("GetField( index as Integer ) as String", GetField),
};

}  // namespace

ClassRecord sPluginEnumClass = {
    .version = kPortageRecordVersion,
    .name = "PluginEnum",
    .dataSize = 36,
    .constructor = Construct,
    .destructor = Destruct,
    .properties = kProperties,
    .propertyCount = std::size(kProperties),
    .methods = kMethods,
    .methodCount = std::size(kMethods)};

// PluginConstant: one constant of a plug-in, its texts copied into host strings it owns.
#include "PluginConstant.h"

#include <cstddef>
#include <iterator>
#include <cstring>

#include "AttributeDictionary.h"
#include "DeclarationTexts.h"
#include "HostObjectFields.h"
#include "PortageCatalogue.h"
#include "ViewEntries.h"

namespace {

struct PluginConstantData {
    TULEstring name;
    TULEstring declaration;
    TULEstring value;
    TULEobject attributes;
    uint32_t flags;
};
static_assert(sizeof(PluginConstantData) == 20);

PluginConstantData* Data(TULEobject self)
{
    return ObjectData<PluginConstantData>(self, sPluginConstantClass);
}

// The text after the first "=", without the spaces and tab-to-carriage-return characters that
// lead it; empty when there is no "=".
const char* ValueText(const char* declaration)
{
    const char* equals = std::strchr(declaration, '=');
    if (!equals)
        return "";
    const char* value = equals + 1;
    while (*value == ' ' || (*value >= '\t' && *value <= '\r'))
        ++value;
    return value;
}

}  // namespace

TULEobject NewPluginConstant(const ConstantEntry* entry, bool withAttributes)
{
    static HostLookupOnce sClass(HostLookupOnce::Kind::ClassReference, "PluginConstant");
    TULEobject object = entry ? NewHostObject(sClass) : nullptr;
    if (!object)
        return nullptr;
    PluginConstantData* data = Data(object);
    data->flags = entry->flags;
    if (entry->declaration) {
        SetStringField(data->name, DeclarationName(entry->declaration));
        SetStringField(data->declaration, NewUTF8String(entry->declaration));
        SetStringField(data->value, NewUTF8String(ValueText(entry->declaration)));
    }
    if (withAttributes)
        SetObjectField(data->attributes, AttributeDictionaryOf(*entry));
    return object;
}

namespace {

using ViewData = PluginConstantData;

const PropertyEntry kProperties[] = {
    DIRECT("Name", "String", name),
    DIRECT("Declaration", "String", declaration),
    DIRECT("Value", "String", value),
    TARN_COMPUTED_PROPERTY("Scope", "String", ScopeOfFlagsField<sPluginConstantClass>,
                           offsetof(PluginConstantData, flags)),
    DIRECT("AttributeList", "Dictionary", attributes),
};

constexpr auto DestroyPluginConstant =
    ReleaseInstanceFields<PluginConstantData, sPluginConstantClass, &PluginConstantData::name,
                          &PluginConstantData::declaration, &PluginConstantData::value,
                          &PluginConstantData::attributes>;

}  // namespace

ClassRecord sPluginConstantClass = {.version = kPortageRecordVersion,
                                    .name = "PluginConstant",
                                    .dataSize = sizeof(PluginConstantData),
                                    .constructor = HostEntry<ZeroInstanceData<sPluginConstantClass>>,
                                    .destructor = HostEntry<DestroyPluginConstant>,
                                    .properties = kProperties,
                                    .propertyCount = std::size(kProperties)};

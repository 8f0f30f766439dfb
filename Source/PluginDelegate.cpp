// PluginDelegate: one delegate of a plug-in, its texts copied into host strings it owns.
#include "PluginDelegate.h"

#include <cstddef>
#include <iterator>
#include <cstring>

#include "AttributeDictionary.h"
#include "DeclarationTexts.h"
#include "HostObjectFields.h"
#include "PortageCatalogue.h"
#include "PluginMethod.h"

namespace {

struct PluginDelegateData {
    DeclarationFields texts;
    TULEobject attributes;
    uint32_t flags;
};
static_assert(sizeof(PluginDelegateData) == 24);

PluginDelegateData* Data(TULEobject self)
{
    return ObjectData<PluginDelegateData>(self, sPluginDelegateClass);
}

}  // namespace

TULEobject NewPluginDelegate(const DelegateEntry* entry)
{
    static HostLookupOnce sClass(HostLookupOnce::Kind::ClassReference, "PluginDelegate");
    TULEobject object = entry ? NewHostObject(sClass) : nullptr;
    if (!object)
        return nullptr;
    PluginDelegateData* data = Data(object);
    FillDeclarationFields(data->texts, entry->declaration);
    // The entry's own flags word, so that a delegate reports its real scope and compatibility.
    data->flags = entry->flags;
    SetObjectField(data->attributes, AttributeDictionaryOf(*entry));
    return object;
}

namespace {

#define DIRECT(name, type, field) TARN_DIRECT_PROPERTY(PluginDelegateData, name, type, field)
#define COMPUTED(name, type, getter) \
    TARN_COMPUTED_PROPERTY(name, type, getter<sPluginDelegateClass>, offsetof(PluginDelegateData, flags))

const PropertyEntry kProperties[] = {
    DIRECT("Name", "String", texts.name),
    DIRECT("Parameters", "String", texts.parameters),
    DIRECT("ReturnType", "String", texts.returnType),
    DIRECT("Declaration", "String", texts.declaration),
    COMPUTED("CompatibilityFlags", "String", CompatibilityOfFlagsField),
    COMPUTED("Scope", "String", ScopeOfFlagsField),
    DIRECT("AttributeList", "Dictionary", attributes),
};

#undef DIRECT
#undef COMPUTED

void DestroyPluginDelegate(TULEobject self) { ReleaseInstanceFields(self, sPluginDelegateClass, {0, 4, 8, 12}, {16}); }

}  // namespace

ClassRecord sPluginDelegateClass = {
    .version = kPortageRecordVersion,
    .name = "PluginDelegate",
    .dataSize = 24,
    .constructor = HostEntry<ZeroInstanceData<sPluginDelegateClass>>,
    .destructor = HostEntry<DestroyPluginDelegate>,
    .properties = kProperties,
    .propertyCount = std::size(kProperties)};

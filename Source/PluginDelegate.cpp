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
#include "ViewEntries.h"

namespace {

struct PluginDelegateData {
    // Filled as one group by FillDeclarationFields and released as one group by the destructor.
    DeclarationFields texts;
    TULEobject attributes;
    uint32_t flags;
};
// Four text references take 16 bytes, the dictionary reference and the flags word 4 each. The sum
// holds only with 32-bit pointers.
static_assert(sizeof(PluginDelegateData) == 24);

PluginDelegateData* Data(TULEobject self)
{
    return ObjectData<PluginDelegateData>(self, sPluginDelegateClass);
}

}  // namespace

TULEobject NewPluginDelegate(const DelegateEntry* entry)
{
    static HostLookupOnce sClass(HostLookupOnce::Kind::ClassReference, "PluginDelegate");
    // A null entry never reaches the host, so the single test below covers both a missing entry
    // and a failed creation.
    TULEobject object = entry ? NewHostObject(sClass) : nullptr;
    if (!object)
        return nullptr;
    PluginDelegateData* data = Data(object);
    // This releases the old field values before storing new ones, so it relies on the constructor
    // having zeroed the instance data.
    FillDeclarationFields(data->texts, entry->declaration);
    // The entry's own flags word, so that a delegate reports its real scope and compatibility.
    data->flags = entry->flags;
    // Unlike NewPluginMethod, nothing here says which words the entry has, so a caller must pass
    // only entries that carry an attribute list.
    SetObjectField(data->attributes, AttributeDictionaryOf(*entry));
    return object;
}

namespace {

using ViewData = PluginDelegateData;
constexpr ClassRecord& kViewClass = sPluginDelegateClass;

const PropertyEntry kProperties[] = {
    DIRECT("Name", "String", texts.name),
    DIRECT("Parameters", "String", texts.parameters),
    DIRECT("ReturnType", "String", texts.returnType),
    DIRECT("Declaration", "String", texts.declaration),
    COMPUTED("CompatibilityFlags", "String", CompatibilityOfFlagsField, flags),
    COMPUTED("Scope", "String", ScopeOfFlagsField, flags),
    DIRECT("AttributeList", "Dictionary", attributes),
};

// The four texts count as one field here, through the ReleaseField overload for DeclarationFields.
// The flags word holds no reference and needs no release.
constexpr auto DestroyPluginDelegate =
    ReleaseInstanceFields<PluginDelegateData, sPluginDelegateClass, &PluginDelegateData::texts,
                          &PluginDelegateData::attributes>;

}  // namespace

ClassRecord sPluginDelegateClass = {.version = kPortageRecordVersion,
                                    .name = "PluginDelegate",
                                    .dataSize = sizeof(PluginDelegateData),
                                    .constructor = HostEntry<ZeroInstanceData<sPluginDelegateClass>>,
                                    .destructor = HostEntry<DestroyPluginDelegate>,
                                    .properties = kProperties,
                                    .propertyCount = std::size(kProperties)};

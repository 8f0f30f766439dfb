// PluginClassInstance: a design-time object of a plug-in class, inside which the plug-in's class
// finds its instance data where its code expects it.
#include "PluginClassInstance.h"

#include <windows.h>

#include <iterator>
#include <string>

#include "AsciiCase.h"
#include "DefinitionHolds.h"
#include "HostObjectFields.h"
#include "HostReferences.h"
#include "HostServices.h"
#include "HostStringData.h"
#include "InstanceMembers.h"
#include "PluginClasses.h"
#include "PortageCatalogue.h"
#include "RecordEntries.h"

namespace {

constexpr int32_t kPluginDataLimit = 4096;
constexpr int32_t kPluginDataStart = 8;

struct PluginClassInstanceData {
    ClassRecord* record;
    int32_t reserved;
    char pluginData[kPluginDataLimit];
};
static_assert(offsetof(PluginClassInstanceData, pluginData) == kPluginDataStart);
static_assert(sizeof(PluginClassInstanceData) == 4104);

PluginClassInstanceData* Data(TULEobject self)
{
    return reinterpret_cast<PluginClassInstanceData*>(reinterpret_cast<char*>(self) +
                                                      sPluginClassInstanceClass.dataOffset);
}

HostLookupOnce& InstanceClass()
{
    static HostLookupOnce sClass(HostLookupOnce::Kind::ClassReference, "PluginClassInstance");
    return sClass;
}

void ReportOversized(const ClassRecord& record)
{
    const std::string message = std::string("Couldn't create instance of ") +
                                (record.name ? record.name : "") +
                                "because the instance data is more than 4K.";
    OutputDebugStringA(message.c_str());
}

TULEobject GetProp(TULEobject self, TULEstring propertyName)
{
    const ClassRecord* record = ClassInstanceRecord(self);
    if (!record)
        return nullptr;
    HostStringData name(propertyName);
    const char* wanted = name.String() && name.Bytes() ? name.Bytes() : "";
    for (uint32_t i = 0; const PropertyEntry* property = OwnPropertyAt(*record, i); ++i) {
        if (!EqualsIgnoringAsciiCase(property->name, wanted))
            continue;
        return property->getter
                   ? PropertyVariant(self, ClassInstanceData(self), *property, PropertyTypes::Class)
                   : nullptr;
    }
    return nullptr;
}

void SetProp(TULEobject self, TULEstring propertyName, TULEobject value)
{
    const ClassRecord* record = ClassInstanceRecord(self);
    if (!record)
        return;
    for (uint32_t i = 0; const PropertyEntry* property = OwnPropertyAt(*record, i); ++i) {
        if (!MatchesByStrComp(property->name, propertyName))
            continue;
        if (!property->setter ||
            !StorePropertyVariant(self, ClassInstanceData(self), *property, value, PropertyTypes::Class))
            return;
    }
}

// An own property's type names a class when the plug-in or the host knows a class of that name.
bool NamesAClass(const char* type)
{
    if (!type || !*type)
        return false;
    auto objectType = HostService::pluginObjectType();
    return FindPluginClass(type) || (objectType && objectType(type));
}

// What the instance owns: every string and object stored directly in its own properties.
void ReleaseDirectValues(TULEobject self, const ClassRecord& record)
{
    char* data = ClassInstanceData(self);
    for (uint32_t i = 0; const PropertyEntry* property = OwnPropertyAt(record, i); ++i) {
        if (!IsDirect(property->getter) && !IsDirect(property->setter))
            continue;
        if (property->param < 0 || property->param > kPluginDataLimit - 4)
            continue;
        if (EqualsIgnoringAsciiCase(property->type, "string")) {
            ReleaseHostString(ReadAt<TULEstring>(data, property->param));
            WriteAt<TULEstring>(data, property->param, nullptr);
        } else if (NamesAClass(property->type)) {
            ReleaseHostObject(ReadAt<TULEobject>(data, property->param));
            WriteAt<TULEobject>(data, property->param, nullptr);
        }
    }
}

void DestroyPluginClassInstance(TULEobject self)
{
    if (ClassRecord* record = ClassInstanceRecord(self)) {
        if (record->destructor)
            record->destructor(self);
        ReleaseDirectValues(self, *record);
        Data(self)->record = nullptr;
    }
    DropDefinition(self);
}

const MethodEntry kMethods[] = {
    {HostEntryAddress<GetProp>(), HostEntryAddress<SetProp>(), "Prop( propertyName as string ) as Variant"},
};

}  // namespace

TULEobject NewPluginClassInstance(ClassRecord* record, PluginDefinition* owner)
{
    if (!record)
        return nullptr;
    record->dataOffset = sPluginClassInstanceClass.dataOffset + kPluginDataStart;
    if (record->dataSize > kPluginDataLimit) {
        ReportOversized(*record);
        return nullptr;
    }
    TULEobject instance = NewHostObject(InstanceClass());
    if (!instance)
        return nullptr;
    Data(instance)->record = record;
    HoldDefinition(instance, owner);
    if (record->constructor)
        record->constructor(instance);
    return instance;
}

bool IsPluginClassInstance(TULEobject object)
{
    auto isa = HostService::RuntimeObjectIsa();
    void* instanceClass = InstanceClass().Get();
    return object && isa && instanceClass && isa(object, instanceClass);
}

ClassRecord* ClassInstanceRecord(TULEobject instance) { return instance ? Data(instance)->record : nullptr; }

char* ClassInstanceData(TULEobject instance) { return Data(instance)->pluginData; }

ClassRecord sPluginClassInstanceClass = {.version = kPortageRecordVersion,
                                         .name = "PluginClassInstance",
                                         .dataSize = 4104,
                                         .destructor = HostEntry<DestroyPluginClassInstance>,
                                         .methods = kMethods,
                                         .methodCount = std::size(kMethods)};

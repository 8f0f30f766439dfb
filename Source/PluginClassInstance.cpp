// PluginClassInstance: a design-time object of a plug-in class, inside which the plug-in's class
// finds its instance data where its code expects it.
#include "PluginClassInstance.h"

#include <windows.h>

#include <iterator>
#include <string>

#include "BridgeResolver.h"
#include "DefinitionHolds.h"
#include "HostObjectFields.h"
#include "HostReferences.h"
#include "HostServices.h"
#include "HostStringData.h"
#include "InstanceMembers.h"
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
    const std::string message = std::string("Couldn't create instance of ") + (record.name ? record.name : "") +
                                "because the instance data is more than 4K.";
    OutputDebugStringA(message.c_str());
}

// The value of an own property as a new Variant; nil when it cannot be read.
TULEobject VariantOf(TULEobject self, const PropertyEntry& property)
{
    const char* data = ClassInstanceData(self);
    const bool direct = IsDirect(property.getter);
    const char* type = property.type;
    const int32_t param = property.param;
    auto read32 = [&] { return direct ? ReadAt<uint32_t>(data, param) : CallGetter<uint32_t>(property.getter, self, param); };
    if (EqualsIgnoringAsciiCase(type, "integer")) {
        auto toVariant = HostService::Int32ToVariant();
        return toVariant ? toVariant(static_cast<int32_t>(read32())) : nullptr;
    }
    if (EqualsIgnoringAsciiCase(type, "double")) {
        auto toVariant = HostService::DoubleToVariant();
        if (!toVariant)
            return nullptr;
        return toVariant(direct ? ReadAt<double>(data, param) : CallGetter<double>(property.getter, self, param));
    }
    if (EqualsIgnoringAsciiCase(type, "boolean")) {
        auto toVariant = HostService::BooleanToVariant();
        return toVariant ? toVariant((read32() & 0xFF) != 0) : nullptr;
    }
    if (EqualsIgnoringAsciiCase(type, "string")) {
        auto toVariant = HostService::StringToVariant();
        if (!toVariant)
            return nullptr;
        if (direct)
            return toVariant(ReadAt<TULEstring>(data, param));
        HostStringReference returned(CallGetter<TULEstring>(property.getter, self, param));
        return toVariant(returned.Get());
    }
    if (EqualsIgnoringAsciiCase(type, "color")) {
        auto toVariant = HostService::ColorToVariant();
        return toVariant ? toVariant(read32()) : nullptr;
    }
    return nullptr;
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
        return property->getter ? VariantOf(self, *property) : nullptr;
    }
    return nullptr;
}

// Stores value into one property; false when the Variant could not be read, which ends the set.
bool SetOne(TULEobject self, const PropertyEntry& property, TULEobject value)
{
    char* data = ClassInstanceData(self);
    const bool direct = IsDirect(property.setter);
    const char* type = property.type;
    const int32_t param = property.param;
    if (EqualsIgnoringAsciiCase(type, "integer") || EqualsIgnoringAsciiCase(type, "color")) {
        int32_t v = 0;
        auto get = HostService::TULEGetPropValueInt();
        if (!get || !get(value, "IntegerValue", &v))
            return false;
        direct ? WriteAt(data, param, v) : CallSetter(property.setter, self, param, v);
    } else if (EqualsIgnoringAsciiCase(type, "double")) {
        double v = 0;
        auto get = HostService::TULEGetPropValueDouble();
        if (!get || !get(value, "DoubleValue", &v))
            return false;
        direct ? WriteAt(data, param, v) : CallSetter(property.setter, self, param, v);
    } else if (EqualsIgnoringAsciiCase(type, "boolean")) {
        bool v = false;
        auto get = HostService::TULEGetPropValueBool();
        if (!get || !get(value, "BooleanValue", &v))
            return false;
        direct ? WriteAt<uint8_t>(data, param, v ? 1 : 0) : CallSetter(property.setter, self, param, v);
    } else if (EqualsIgnoringAsciiCase(type, "string")) {
        TULEstring v = nullptr;
        auto get = HostService::TULEGetPropValueString();
        if (!get || !get(value, "StringValue", &v))
            return false;
        if (direct) {
            ReleaseHostString(ReadAt<TULEstring>(data, param));
            WriteAt(data, param, v);
        } else {
            CallSetter(property.setter, self, param, v);
            ReleaseHostString(v);
        }
    }
    return true;
}

void SetProp(TULEobject self, TULEstring propertyName, TULEobject value)
{
    const ClassRecord* record = ClassInstanceRecord(self);
    if (!record)
        return;
    for (uint32_t i = 0; const PropertyEntry* property = OwnPropertyAt(*record, i); ++i) {
        if (!MatchesByStrComp(property->name, propertyName))
            continue;
        if (!property->setter || !SetOne(self, *property, value))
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

ClassRecord sPluginClassInstanceClass = {
    .version = kPortageRecordVersion,
    .name = "PluginClassInstance",
    .dataSize = 4104,
    .destructor = HostEntry<DestroyPluginClassInstance>,
    .methods = kMethods,
    .methodCount = std::size(kMethods)};

// PluginControlInstance: a design-time instance of a plug-in control on a parent window.
#include "PluginControlInstance.h"

#include <cstdlib>
#include <iterator>

#include "BridgeResolver.h"
#include "DefinitionHolds.h"
#include "HostObjectFields.h"
#include "HostReferences.h"
#include "HostServices.h"
#include "HostText.h"
#include "InstanceMembers.h"
#include "PluginRuntimeError.h"
#include "PortageCatalogue.h"
#include "SimpleVector.h"
#include "intmap.h"

namespace {

constexpr const char* kSource = "Source\\PluginControl";
// The block holds the header (20 bytes), the base area (S + 28) and the control data.
constexpr int32_t kBaseAreaExtra = 28;
// Far above any real control; keeps a damaged record from asking for an absurd block.
constexpr int64_t kLargestBlock = 64 * 1024 * 1024;

struct PluginControlInstanceData {
    ControlRecord* record;
    int32_t reserved[3];
    char* block;
};
static_assert(sizeof(PluginControlInstanceData) == 20);

PluginControlInstanceData* Data(TULEobject self)
{
    return ObjectData<PluginControlInstanceData>(self, sPluginControlInstanceClass);
}

// ---- The live-instance registry ----

struct Registry {
    SimpleVector<void*> instances;  // creation order
    intmap<TULEobject> objects;     // instance pointer -> its PluginControlInstance
};

Registry& Live()
{
    static Registry* registry = new Registry;
    return *registry;
}

uint32_t KeyOf(void* instance) { return static_cast<uint32_t>(reinterpret_cast<uintptr_t>(instance)); }

void Register(void* instance, TULEobject object)
{
    Live().instances.Append(instance);
    Live().objects.Insert(KeyOf(instance), object);
}

void Unregister(void* instance)
{
    SimpleVector<void*>& instances = Live().instances;
    for (uint32_t i = 0; i < instances.Count(); ++i)
        if (instances.ElementAt(i) == instance) {
            Live().objects.Remove(KeyOf(instance));
            instances.RemoveAt(i);
            return;
        }
}

TULEobject ObjectOfInstance(void* instance)
{
    TULEobject object = nullptr;
    return IsControlInstance(instance) && Live().objects.Find(KeyOf(instance), object) ? object : nullptr;
}

// ---- Instance parts ----

void* InstanceOf(TULEobject self)
{
    char* block = Data(self)->block;
    return block ? block + sizeof(ControlInstanceHeader) : nullptr;
}

char* ControlData(void* instance, const ControlRecord& record) { return static_cast<char*>(instance) + record.dataOffset; }

const ControlBehaviour* BehaviourOf(void* instance) { return HeaderOfInstance(instance)->record->behaviour; }

bool TypeIsSingle(const char* type)
{
    return EqualsIgnoringAsciiCase(type, "single") || EqualsIgnoringAsciiCase(type, "float");
}

// ---- Properties ----

// The value of one own property as a new Variant; nil when it cannot be read.
TULEobject VariantOf(void* instance, const ControlRecord& record, const PropertyEntry& property)
{
    const char* data = ControlData(instance, record);
    const bool direct = IsDirect(property.getter);
    const char* type = property.type;
    const int32_t param = property.param;
    auto read32 = [&] {
        return direct ? ReadAt<uint32_t>(data, param) : CallGetter<uint32_t>(property.getter, instance, param);
    };
    if (EqualsIgnoringAsciiCase(type, "integer")) {
        auto toVariant = HostService::Int32ToVariant();
        return toVariant ? toVariant(static_cast<int32_t>(read32())) : nullptr;
    }
    if (EqualsIgnoringAsciiCase(type, "double")) {
        auto toVariant = HostService::DoubleToVariant();
        if (!toVariant)
            return nullptr;
        return toVariant(direct ? ReadAt<double>(data, param) : CallGetter<double>(property.getter, instance, param));
    }
    if (TypeIsSingle(type)) {
        auto toVariant = HostService::SingleToVariant();
        if (!toVariant)
            return nullptr;
        return toVariant(direct ? ReadAt<float>(data, param) : CallGetter<float>(property.getter, instance, param));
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
        HostStringReference returned(CallGetter<TULEstring>(property.getter, instance, param));
        return toVariant(returned.Get());
    }
    if (EqualsIgnoringAsciiCase(type, "color")) {
        auto toVariant = HostService::ColorToVariant();
        return toVariant ? toVariant(read32()) : nullptr;
    }
    if (EqualsIgnoringAsciiCase(type, "FontUnits")) {
        auto toVariant = HostService::Int32ToVariant();
        return toVariant ? toVariant(static_cast<int32_t>(read32() & 0xFF)) : nullptr;
    }
    // A picture is its own Variant; a getter's result already carries the caller's reference.
    if (EqualsIgnoringAsciiCase(type, "picture"))
        return direct ? LockedObject(ReadAt<TULEobject>(data, param))
                      : CallGetter<TULEobject>(property.getter, instance, param);
    return nullptr;
}

TULEobject GetProperty(void* instance, TULEstring name)
{
    const ControlRecord& record = *HeaderOfInstance(instance)->record;
    for (uint32_t i = 0; const PropertyEntry* property = OwnPropertyAt(record, i); ++i) {
        if (!MatchesByStrComp(property->name, name))
            continue;
        return property->getter ? VariantOf(instance, record, *property) : nullptr;
    }
    // Without a property of its own, "Enabled" reads the block's enabled byte, as it is written.
    auto toVariant = HostService::BooleanToVariant();
    if (MatchesByStrComp("Enabled", name) && toVariant)
        return toVariant(HeaderOfInstance(instance)->enabled != 0);
    return nullptr;
}

// A value read from a Variant for one of the types a control property can store.
template <typename Value, auto Service>
bool ReadVariant(TULEobject variant, const char* name, Value* value)
{
    auto read = Service();
    return read && read(variant, name, value);
}

template <typename Value>
void Store(void* instance, char* data, const PropertyEntry& property, Value value)
{
    if (IsDirect(property.setter))
        WriteAt(data, property.param, value);
    else
        CallSetter(property.setter, instance, property.param, value);
}

// Stores value into one property; false when the Variant could not be read, which ends the set.
bool SetOne(void* instance, const ControlRecord& record, const PropertyEntry& property, TULEobject value)
{
    char* data = ControlData(instance, record);
    const char* type = property.type;
    const bool direct = IsDirect(property.setter);
    if (EqualsIgnoringAsciiCase(type, "integer") || EqualsIgnoringAsciiCase(type, "color") ||
        EqualsIgnoringAsciiCase(type, "FontUnits")) {
        int32_t v = 0;
        if (!ReadVariant<int32_t, HostService::TULEGetPropValueInt>(value, "IntegerValue", &v))
            return false;
        if (direct && EqualsIgnoringAsciiCase(type, "FontUnits"))
            WriteAt<uint8_t>(data, property.param, static_cast<uint8_t>(v));
        else
            Store(instance, data, property, v);
    } else if (EqualsIgnoringAsciiCase(type, "double")) {
        double v = 0;
        if (!ReadVariant<double, HostService::TULEGetPropValueDouble>(value, "DoubleValue", &v))
            return false;
        Store(instance, data, property, v);
    } else if (TypeIsSingle(type)) {
        float v = 0;
        if (!ReadVariant<float, HostService::TULEGetPropValueSingle>(value, "SingleValue", &v))
            return false;
        Store(instance, data, property, v);
    } else if (EqualsIgnoringAsciiCase(type, "boolean")) {
        bool v = false;
        if (!ReadVariant<bool, HostService::TULEGetPropValueBool>(value, "BooleanValue", &v))
            return false;
        if (direct)
            WriteAt<uint8_t>(data, property.param, v ? 1 : 0);
        else
            CallSetter(property.setter, instance, property.param, v);
    } else if (EqualsIgnoringAsciiCase(type, "string")) {
        TULEstring v = nullptr;
        if (!ReadVariant<TULEstring, HostService::TULEGetPropValueString>(value, "StringValue", &v))
            return false;
        if (direct) {
            ReleaseHostString(ReadAt<TULEstring>(data, property.param));
            WriteAt(data, property.param, v);
        } else {
            CallSetter(property.setter, instance, property.param, v);
            ReleaseHostString(v);
        }
    } else if (EqualsIgnoringAsciiCase(type, "picture")) {
        TULEobject v = nullptr;
        if (!ReadVariant<TULEobject, HostService::TULEGetPropValueObject>(value, "ObjectValue", &v))
            return false;
        if (direct) {
            ReleaseHostObject(ReadAt<TULEobject>(data, property.param));
            WriteAt(data, property.param, v);
        } else {
            CallSetter(property.setter, instance, property.param, v);
            ReleaseHostObject(v);
        }
    }
    return true;
}

void SetProperty(void* instance, TULEstring name, TULEobject value)
{
    ControlInstanceHeader* header = HeaderOfInstance(instance);
    bool enabled = false;
    if (MatchesByStrComp("Enabled", name) &&
        ReadVariant<bool, HostService::TULEGetPropValueBool>(value, "BooleanValue", &enabled))
        header->enabled = enabled ? 1 : 0;
    const ControlRecord& record = *header->record;
    for (uint32_t i = 0; const PropertyEntry* property = OwnPropertyAt(record, i); ++i) {
        if (!MatchesByStrComp(property->name, name))
            continue;
        if (!property->setter || !SetOne(instance, record, *property, value))
            return;
    }
}

// What the instance owns: the strings and pictures stored directly in its own properties.
void ReleaseDirectValues(void* instance, const ControlRecord& record)
{
    char* data = ControlData(instance, record);
    for (uint32_t i = 0; const PropertyEntry* property = OwnPropertyAt(record, i); ++i) {
        if (!IsDirect(property->getter) && !IsDirect(property->setter))
            continue;
        if (EqualsIgnoringAsciiCase(property->type, "string")) {
            ReleaseHostString(ReadAt<TULEstring>(data, property->param));
            WriteAt<TULEstring>(data, property->param, nullptr);
        } else if (EqualsIgnoringAsciiCase(property->type, "picture")) {
            ReleaseHostObject(ReadAt<TULEobject>(data, property->param));
            WriteAt<TULEobject>(data, property->param, nullptr);
        }
    }
}

// ---- Host methods ----

TULEobject GetProp(TULEobject self, TULEstring name)
{
    void* instance = InstanceOf(self);
    return instance ? GetProperty(instance, name) : nullptr;
}

void SetProp(TULEobject self, TULEstring name, TULEobject value)
{
    if (void* instance = InstanceOf(self))
        SetProperty(instance, name, value);
}

void Draw(TULEobject self, TULEobject graphics)
{
    void* instance = InstanceOf(self);
    const ControlBehaviour* behaviour = instance ? BehaviourOf(instance) : nullptr;
    if (!behaviour)
        return;
    if (behaviour->draw) {
        behaviour->draw(static_cast<TULEobject>(instance), graphics);
        return;
    }
    if (!behaviour->redraw)
        return;
    // The plug-in draws at its place in the parent; the picture lands at the top-left of g.
    auto getOrigin = HostService::TULEGetGraphicsOrigin();
    auto setOrigin = HostService::TULESetGraphicsOrigin();
    int32_t x = 0, y = 0;
    if (getOrigin && setOrigin) {
        getOrigin(graphics, &x, &y);
        const ControlInstanceHeader* header = HeaderOfInstance(instance);
        setOrigin(graphics, -header->left, -header->top);
    }
    behaviour->redraw(static_cast<TULEobject>(instance), graphics);
    if (getOrigin && setOrigin)
        setOrigin(graphics, x, y);
}

void Move(TULEobject self, int32_t x, int32_t y, int32_t width, int32_t height)
{
    void* instance = InstanceOf(self);
    if (!instance)
        return;
    ControlInstanceHeader* header = HeaderOfInstance(instance);
    header->top = static_cast<int16_t>(y);
    header->left = static_cast<int16_t>(x);
    header->bottom = static_cast<int16_t>(y + height);
    header->right = static_cast<int16_t>(x + width);
}

void DestroyPluginControlInstance(TULEobject self)
{
    PluginControlInstanceData* data = Data(self);
    if (void* instance = InstanceOf(self)) {
        const ControlRecord& record = *HeaderOfInstance(instance)->record;
        if (const ControlBehaviour* behaviour = record.behaviour) {
            if (behaviour->close)
                behaviour->close(static_cast<TULEobject>(instance));
            if (behaviour->destructor)
                behaviour->destructor(static_cast<TULEobject>(instance));
        }
        Unregister(instance);
        ReleaseDirectValues(instance, record);
        std::free(data->block);
        data->block = nullptr;
    }
    DropDefinition(self);
}

const MethodEntry kMethods[] = {
    {HostEntryAddress<GetProp>(), HostEntryAddress<SetProp>(), "Prop( propertyName as string ) as Variant"},
    TARN_METHOD("Draw( g as Graphics )", Draw),
    TARN_METHOD("Move( x as integer, y as integer, width as integer, height as integer )", Move),
};

}  // namespace

TULEobject NewPluginControlInstance(ControlRecord* record, PluginDefinition* owner, TULEobject parent)
{
    static HostLookupOnce sClass(HostLookupOnce::Kind::ClassReference, "PluginControlInstance");
    if (!record)
        return nullptr;
    TULEobject object = NewHostObject(sClass);
    if (!object)
        return nullptr;
    PluginControlInstanceData* data = Data(object);
    data->record = record;
    const int32_t base = ClassDataSize("Control");
    record->dataOffset = base + kBaseAreaExtra;
    const int64_t size = int64_t(sizeof(ControlInstanceHeader)) + base + kBaseAreaExtra + record->dataSize;
    char* block = record->dataSize >= 0 && base >= 0 && size <= kLargestBlock
                      ? static_cast<char*>(std::calloc(1, static_cast<size_t>(size)))
                      : nullptr;
    if (!block) {
        ReleaseHostObject(object);
        return nullptr;
    }
    auto* header = reinterpret_cast<ControlInstanceHeader*>(block);
    *header = {record, 0, 0, static_cast<int16_t>(record->defaultHeight), static_cast<int16_t>(record->defaultWidth),
               1, 1, 0, parent};
    data->block = block;
    void* instance = block + sizeof(ControlInstanceHeader);
    Register(instance, object);
    HoldDefinition(object, owner);
    if (const ControlBehaviour* behaviour = record->behaviour) {
        if (behaviour->constructor)
            behaviour->constructor(static_cast<TULEobject>(instance));
        if (behaviour->open)
            behaviour->open(static_cast<TULEobject>(instance));
    }
    return object;
}

bool IsControlInstance(void* instance)
{
    const SimpleVector<void*>& instances = Live().instances;
    for (uint32_t i = 0; instance && i < instances.Count(); ++i)
        if (instances.ElementAt(i) == instance)
            return true;
    return false;
}

TULEobject GetControlInstanceProperty(void* instance, const char* name, bool* found)
{
    if (!found) {
        PluginRuntimeError(kSource, __LINE__, "result");
        return nullptr;
    }
    *found = ObjectOfInstance(instance) != nullptr;
    if (!*found)
        return nullptr;
    HostStringReference text(NewUTF8String(name ? name : ""));
    return GetProperty(instance, text.Get());
}

bool SetControlInstanceProperty(void* instance, const char* name, TULEobject value)
{
    if (!ObjectOfInstance(instance))
        return false;
    HostStringReference text(NewUTF8String(name ? name : ""));
    SetProperty(instance, text.Get(), value);
    return true;
}

ClassRecord sPluginControlInstanceClass = {
    .version = kPortageRecordVersion,
    .name = "PluginControlInstance",
    .dataSize = 20,
    .destructor = HostEntry<DestroyPluginControlInstance>,
    .methods = kMethods,
    .methodCount = std::size(kMethods)};

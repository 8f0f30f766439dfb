// PluginControlInstance: a design-time instance of a plug-in control on a parent window.
#include "PluginControlInstance.h"

#include <iterator>

#include "AsciiCase.h"
#include "DefinitionHolds.h"
#include "HostObjectFields.h"
#include "HostReferences.h"
#include "HostServices.h"
#include "HostText.h"
#include "InstanceMembers.h"
#include "PluginClasses.h"
#include "PluginRuntimeError.h"
#include "PortageCatalogue.h"
#include "ReportSources.h"
#include "SimpleVector.h"
#include "SystemCalls.h"
#include "intmap.h"

namespace {

constexpr const char* kSource = kPluginControlSource;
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

char* ControlData(void* instance, const ControlRecord& record)
{
    return static_cast<char*>(instance) + record.dataOffset;
}

const ControlBehaviour* BehaviourOf(void* instance) { return HeaderOfInstance(instance)->record->behaviour; }

// ---- Properties ----

TULEobject GetProperty(void* instance, TULEstring name)
{
    const ControlRecord& record = *HeaderOfInstance(instance)->record;
    for (uint32_t i = 0; const PropertyEntry* property = OwnPropertyAt(record, i); ++i) {
        if (!MatchesByStrComp(property->name, name))
            continue;
        return property->getter ? PropertyVariant(instance, ControlData(instance, record), *property,
                                                  PropertyTypes::Control)
                                : nullptr;
    }
    // Without a property of its own, "Enabled" reads the block's enabled byte, as it is written.
    auto toVariant = HostService::BooleanToVariant();
    if (MatchesByStrComp("Enabled", name) && toVariant)
        return toVariant(HeaderOfInstance(instance)->enabled != 0);
    return nullptr;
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
        if (!property->setter || !StorePropertyVariant(instance, ControlData(instance, record), *property,
                                                       value, PropertyTypes::Control))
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
        SystemCall::Free(data->block);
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
    HostObjectReference object(NewHostObject(sClass));
    if (!object)
        return nullptr;
    PluginControlInstanceData* data = Data(object.Get());
    data->record = record;
    const int32_t base = ClassDataSize("Control");
    record->dataOffset = base + kBaseAreaExtra;
    const int64_t size = int64_t(sizeof(ControlInstanceHeader)) + base + kBaseAreaExtra + record->dataSize;
    char* block = record->dataSize >= 0 && base >= 0 && size <= kLargestBlock
                      ? static_cast<char*>(SystemCall::AllocateZeroed(1, static_cast<size_t>(size)))
                      : nullptr;
    if (!block)
        return nullptr;
    auto* header = reinterpret_cast<ControlInstanceHeader*>(block);
    *header = {record,
               0,
               0,
               static_cast<int16_t>(record->defaultHeight),
               static_cast<int16_t>(record->defaultWidth),
               1,
               1,
               0,
               parent};
    data->block = block;
    void* instance = block + sizeof(ControlInstanceHeader);
    Register(instance, object.Get());
    HoldDefinition(object.Get(), owner);
    if (const ControlBehaviour* behaviour = record->behaviour) {
        if (behaviour->constructor)
            behaviour->constructor(static_cast<TULEobject>(instance));
        if (behaviour->open)
            behaviour->open(static_cast<TULEobject>(instance));
    }
    return object.Take();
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

ClassRecord sPluginControlInstanceClass = {.version = kPortageRecordVersion,
                                           .name = "PluginControlInstance",
                                           .dataSize = 20,
                                           .destructor = HostEntry<DestroyPluginControlInstance>,
                                           .methods = kMethods,
                                           .methodCount = std::size(kMethods)};

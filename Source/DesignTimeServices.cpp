#include "DesignTimeServices.h"

#include "DeclarationTexts.h"
#include "HostReferences.h"
#include "HostServices.h"
#include "InstanceMembers.h"
#include "PluginClassInstance.h"
#include "PluginControlInstance.h"
#include "Portage.h"
#include "TULEstring.h"

namespace {

// The IDE's own service of a name, asked at each use; null when the IDE has none.
template <typename Function>
Function IdeService(const char* name)
{
    HostResolver host = StoredHostResolver();
    return host ? reinterpret_cast<Function>(host(name)) : nullptr;
}

// The header of a live design-time control instance; null for any other pointer.
ControlInstanceHeader* LiveHeader(void* instance)
{
    return IsControlInstance(instance) ? HeaderOfInstance(instance) : nullptr;
}

// ---- Properties ----

// What the property services of one value type share: the type word of a matching class
// property (null: any type), the Variant wrapper and property, and the IDE's own services.
struct IntKind {
    using Value = int32_t;
    static constexpr const char* kType = "integer";
    static constexpr const char* kVariantProperty = "IntegerValue";
    static TULEobject Wrap(Value v)
    {
        auto wrap = HostService::Int32ToVariant();
        return wrap ? wrap(v) : nullptr;
    }
    static auto IdeGet() { return HostService::TULEGetPropValueInt(); }
    static auto IdeSet() { return HostService::TULESetPropValueInt(); }
    static Value Direct(const char* data, int32_t param) { return ReadAt<Value>(data, param); }
    static void StoreDirect(char* data, int32_t param, Value v) { WriteAt(data, param, v); }
    static Value FromGetter(TarnFunction getter, TULEobject o, int32_t param)
    {
        return CallGetter<Value>(getter, o, param);
    }
};

struct DoubleKind {
    using Value = double;
    static constexpr const char* kType = "double";
    static constexpr const char* kVariantProperty = "DoubleValue";
    static TULEobject Wrap(Value v)
    {
        auto wrap = HostService::DoubleToVariant();
        return wrap ? wrap(v) : nullptr;
    }
    static auto IdeGet() { return HostService::TULEGetPropValueDouble(); }
    static auto IdeSet() { return HostService::TULESetPropValueDouble(); }
    static Value Direct(const char* data, int32_t param) { return ReadAt<Value>(data, param); }
    static void StoreDirect(char* data, int32_t param, Value v) { WriteAt(data, param, v); }
    static Value FromGetter(TarnFunction getter, TULEobject o, int32_t param)
    {
        return CallGetter<Value>(getter, o, param);
    }
};

struct BoolKind {
    using Value = bool;
    static constexpr const char* kType = "boolean";
    static constexpr const char* kVariantProperty = "BooleanValue";
    static TULEobject Wrap(Value v)
    {
        auto wrap = HostService::BooleanToVariant();
        return wrap ? wrap(v) : nullptr;
    }
    static auto IdeGet() { return HostService::TULEGetPropValueBool(); }
    static auto IdeSet() { return HostService::TULESetPropValueBoolean(); }
    static Value Direct(const char* data, int32_t param) { return ReadAt<uint8_t>(data, param) != 0; }
    static void StoreDirect(char* data, int32_t param, Value v) { WriteAt<uint8_t>(data, param, v ? 1 : 0); }
    static Value FromGetter(TarnFunction getter, TULEobject o, int32_t param)
    {
        return (CallGetter<uint32_t>(getter, o, param) & 0xFF) != 0;
    }
};

struct StringKind {
    using Value = TULEstring;
    static constexpr const char* kType = "string";
    static constexpr const char* kVariantProperty = "StringValue";
    static TULEobject Wrap(Value v)
    {
        auto wrap = HostService::StringToVariant();
        return wrap ? wrap(v) : nullptr;
    }
    static auto IdeGet() { return HostService::TULEGetPropValueString(); }
    static auto IdeSet() { return HostService::TULESetPropValueString(); }
    static Value Direct(const char* data, int32_t param) { return LockedString(ReadAt<Value>(data, param)); }
    static void StoreDirect(char* data, int32_t param, Value v)
    {
        RetainHostString(v);
        ReleaseHostString(ReadAt<Value>(data, param));
        WriteAt(data, param, v);
    }
    static Value FromGetter(TarnFunction getter, TULEobject o, int32_t param)
    {
        return CallGetter<Value>(getter, o, param);
    }
};

struct ObjectKind {
    using Value = TULEobject;
    static constexpr const char* kType = nullptr;
    static constexpr const char* kVariantProperty = nullptr;
    static TULEobject Wrap(Value v) { return v; }
    static auto IdeGet() { return HostService::TULEGetPropValueObject(); }
    static auto IdeSet() { return HostService::TULESetPropValueObject(); }
    static Value Direct(const char* data, int32_t param) { return LockedObject(ReadAt<Value>(data, param)); }
    static void StoreDirect(char* data, int32_t param, Value v)
    {
        RetainHostObject(v);
        ReleaseHostObject(ReadAt<Value>(data, param));
        WriteAt(data, param, v);
    }
    static Value FromGetter(TarnFunction getter, TULEobject o, int32_t param)
    {
        return CallGetter<Value>(getter, o, param);
    }
};

// The first own property of a class instance's record with that name and, unless typeWord is
// null, that type; both compared with ASCII case folded.
const PropertyEntry* ClassProperty(TULEobject object, const char* name, const char* typeWord)
{
    const ClassRecord* record = ClassInstanceRecord(object);
    for (uint32_t i = 0; record; ++i) {
        const PropertyEntry* property = OwnPropertyAt(*record, i);
        if (!property)
            break;
        if (EqualsIgnoringAsciiCase(property->name, name) &&
            (!typeWord || EqualsIgnoringAsciiCase(property->type, typeWord)))
            return property;
    }
    return nullptr;
}

template <typename Kind>
bool GetProperty(TULEobject object, const char* name, typename Kind::Value* out)
{
    using Value = typename Kind::Value;
    if (!out)
        return false;
    if (IsControlInstance(object)) {
        bool found = false;
        TULEobject variant = GetControlInstanceProperty(object, name, &found);
        if (!found)
            return false;
        if constexpr (std::is_same_v<Kind, ObjectKind>) {
            *out = variant;
            return true;
        } else {
            *out = Value{};
            bool read = true;
            if (variant) {
                auto get = Kind::IdeGet();
                read = get && get(variant, Kind::kVariantProperty, out);
                ReleaseHostObject(variant);
            }
            return read;
        }
    }
    if (IsPluginClassInstance(object)) {
        if (const PropertyEntry* property = ClassProperty(object, name, Kind::kType)) {
            if (!property->getter)
                return false;
            *out = IsDirect(property->getter) ? Kind::Direct(ClassInstanceData(object), property->param)
                                              : Kind::FromGetter(property->getter, object, property->param);
            return true;
        }
    }
    auto get = Kind::IdeGet();
    return get && get(object, name, out);
}

template <typename Kind>
bool SetProperty(TULEobject object, const char* name, typename Kind::Value value)
{
    if (IsControlInstance(object)) {
        TULEobject variant = Kind::Wrap(value);
        const bool set = SetControlInstanceProperty(object, name, variant);
        if constexpr (!std::is_same_v<Kind, ObjectKind>)
            ReleaseHostObject(variant);
        return set;
    }
    if (IsPluginClassInstance(object)) {
        const PropertyEntry* property = ClassProperty(object, name, Kind::kType);
        if (!property || !property->setter)
            return false;
        if (IsDirect(property->setter))
            Kind::StoreDirect(ClassInstanceData(object), property->param, value);
        else
            CallSetter(property->setter, object, property->param, value);
        return true;
    }
    auto set = Kind::IdeSet();
    return set && set(object, name, value);
}

// ---- Methods ----

bool SameText(const EncodedString& a, const EncodedString& b) { return CompareNoCase(a, b) == 0; }

template <typename Record>
TarnFunction FindMethod(const Record& record, const char* declaration)
{
    const EncodedString name = DeclarationNameText(declaration);
    const EncodedString result = DeclarationReturnTypeText(declaration);
    SimpleVector<EncodedString> types;
    ParameterTypes(declaration, &types);
    SimpleVector<EncodedString> entryTypes;
    const uint32_t stride = TarnMethodEntryStride(record.version);
    for (uint32_t i = 0; const MethodEntry* entry = EntryAt(record.methods, record.methodCount, i, stride);
         ++i) {
        if (!SameText(DeclarationNameText(entry->declaration), name) ||
            !SameText(DeclarationReturnTypeText(entry->declaration), result))
            continue;
        ParameterTypes(entry->declaration, &entryTypes);
        bool same = entryTypes.Count() == types.Count();
        for (uint32_t t = 0; same && t < types.Count(); ++t)
            same = SameText(entryTypes.ElementAt(t), types.ElementAt(t));
        if (same)
            return entry->function;
    }
    return nullptr;
}

}  // namespace

void DesignGetControlBounds(void* instance, ControlBounds* bounds)
{
    const ControlInstanceHeader* header = LiveHeader(instance);
    if (!header) {
        if (auto ide = IdeService<void (*)(void*, ControlBounds*)>("GetControlBounds"))
            ide(instance, bounds);
        return;
    }
    if (bounds)
        *bounds = {header->top, header->left, header->bottom, header->right};
}

int32_t DesignControlPositionGetter(void* instance, int32_t which)
{
    const ControlInstanceHeader* header = LiveHeader(instance);
    if (!header) {
        auto ide = IdeService<int32_t (*)(void*, int32_t)>("ctlPosGetter");
        return ide ? ide(instance, which) : 0;
    }
    switch (which) {
    case 0:
        return header->left;
    case 1:
        return header->top;
    case 2:
        return header->right - header->left;
    case 3:
        return header->bottom - header->top;
    default:
        return 0;
    }
}

void DesignControlPositionSetter(void* instance, int32_t which, int32_t value)
{
    ControlInstanceHeader* header = LiveHeader(instance);
    if (!header) {
        if (auto ide = IdeService<void (*)(void*, int32_t, int32_t)>("ctlPosSetter"))
            ide(instance, which, value);
        return;
    }
    const auto v = static_cast<int16_t>(value);
    switch (which) {
    case 0:
        header->right = static_cast<int16_t>(header->right + v - header->left);
        header->left = v;
        break;
    case 1:
        header->bottom = static_cast<int16_t>(header->bottom + v - header->top);
        header->top = v;
        break;
    case 2:
        header->right = static_cast<int16_t>(header->left + v);
        break;
    case 3:
        header->bottom = static_cast<int16_t>(header->top + v);
        break;
    default:
        break;
    }
}

uint8_t DesignGetControlVisible(void* instance)
{
    const ControlInstanceHeader* header = LiveHeader(instance);
    if (!header) {
        auto ide = IdeService<uint8_t (*)(void*)>("GetControlVisible");
        return ide ? ide(instance) : 0;
    }
    return header->visible;
}

void DesignSetControlVisible(void* instance, int32_t value)
{
    ControlInstanceHeader* header = LiveHeader(instance);
    if (!header) {
        if (auto ide = IdeService<void (*)(void*, int32_t)>("SetControlVisible"))
            ide(instance, value);
        return;
    }
    header->visible = value != 0 ? 1 : 0;
}

uint8_t DesignGetControlEnabled(void* instance)
{
    const ControlInstanceHeader* header = LiveHeader(instance);
    if (!header) {
        auto ide = IdeService<uint8_t (*)(void*)>("TULEGetControlEnabled");
        return ide ? ide(instance) : 0;
    }
    return header->enabled;
}

void DesignControlEnabledSetter(void* instance, int32_t unused, int32_t value)
{
    ControlInstanceHeader* header = LiveHeader(instance);
    if (!header) {
        if (auto ide = IdeService<void (*)(void*, int32_t, int32_t)>("controlEnabledSetter"))
            ide(instance, unused, value);
        return;
    }
    header->enabled = (value & 0xFF) != 0 ? 1 : 0;
}

TULEobject DesignGetControlWindow(void* instance)
{
    const ControlInstanceHeader* header = LiveHeader(instance);
    if (!header) {
        auto ide = IdeService<TULEobject (*)(void*)>("getControlWindow");
        return ide ? ide(instance) : nullptr;
    }
    return header->parent;
}

uint32_t DesignGetControlHandle(void* instance)
{
    const ControlInstanceHeader* header = LiveHeader(instance);
    if (!header) {
        auto ide = IdeService<uint32_t (*)(void*)>("TULEGetControlHandle");
        return ide ? ide(instance) : 0;
    }
    const ControlBehaviour* behaviour = header->record->behaviour;
    if (behaviour && behaviour->handle)
        if (uint32_t handle = behaviour->handle(static_cast<TULEobject>(instance)))
            return handle;
    auto windowHandle = HostService::TULEGetWindowHandle();
    return windowHandle ? static_cast<uint32_t>(reinterpret_cast<uintptr_t>(windowHandle(header->parent)))
                        : 0;
}

uint8_t DesignInDebugMode() { return 1; }
uint8_t DesignInRuntime() { return 0; }
TULEobject DesignGetProjectFolder() { return LockedObject(PortageProjectFolder()); }
TULEstring DesignDefaultControlFont() { return LockedString(PortageDefaultFontName()); }
int32_t DesignDefaultControlFontSize() { return PortageDefaultFontSize(); }

bool DesignGetPropValueInt(TULEobject o, const char* n, int32_t* v) { return GetProperty<IntKind>(o, n, v); }
bool DesignGetPropValueDouble(TULEobject o, const char* n, double* v)
{
    return GetProperty<DoubleKind>(o, n, v);
}
bool DesignGetPropValueBool(TULEobject o, const char* n, bool* v) { return GetProperty<BoolKind>(o, n, v); }
bool DesignGetPropValueString(TULEobject o, const char* n, TULEstring* v)
{
    return GetProperty<StringKind>(o, n, v);
}
bool DesignGetPropValueObject(TULEobject o, const char* n, TULEobject* v)
{
    return GetProperty<ObjectKind>(o, n, v);
}
bool DesignSetPropValueInt(TULEobject o, const char* n, int32_t v) { return SetProperty<IntKind>(o, n, v); }
bool DesignSetPropValueDouble(TULEobject o, const char* n, double v)
{
    return SetProperty<DoubleKind>(o, n, v);
}
bool DesignSetPropValueBoolean(TULEobject o, const char* n, bool v) { return SetProperty<BoolKind>(o, n, v); }
bool DesignSetPropValueString(TULEobject o, const char* n, TULEstring v)
{
    return SetProperty<StringKind>(o, n, v);
}
bool DesignSetPropValueObject(TULEobject o, const char* n, TULEobject v)
{
    return SetProperty<ObjectKind>(o, n, v);
}

TarnFunction DesignLoadObjectMethod(TULEobject object, const char* declaration)
{
    static HostLookupOnce sInstanceClass(HostLookupOnce::Kind::ClassReference, "PluginClassInstance");
    auto ide = HostService::TULELoadObjectMethod();
    auto forward = [&] { return ide ? ide(object, declaration) : nullptr; };
    if (!HostService::RuntimeObjectIsa() || !sInstanceClass.Get())
        return forward();
    if (IsControlInstance(object))
        return FindMethod(*HeaderOfInstance(object)->record, declaration);
    if (IsPluginClassInstance(object)) {
        const ClassRecord* record = ClassInstanceRecord(object);
        return record ? FindMethod(*record, declaration) : nullptr;
    }
    return forward();
}

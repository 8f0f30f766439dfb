/*
 * Answers a plug-in's questions about controls, properties and methods from design-time data, and
 * hands objects it does not recognise to the IDE's own services. The control services turn the
 * instance into its header through one shared lookup and then read or change that header in place.
 * The typed property services are thin wrappers over two templates, which a per-type description
 * steers to a control instance, a class instance or the IDE, tested in that order. Method lookup
 * parses the wanted declaration and compares it with the entries of the instance's record. An IDE
 * service may be absent, so its pointer is tested before each call.
 */
#include "DesignTimeServices.h"

#include "AsciiCase.h"
#include "DeclarationTexts.h"
#include "HostReferences.h"
#include "HostServices.h"
#include "InstanceMembers.h"
#include "PluginClassInstance.h"
#include "PluginControlInstance.h"
#include "PortageSettings.h"
#include "TULEstring.h"

namespace {

// The header of a live design-time control instance; null for any other pointer.
ControlInstanceHeader* LiveHeader(TULEobject instance)
{
    // The test comes first, so no header address is derived from a foreign pointer. Callers take
    // null as the signal to forward the request to the IDE.
    return IsControlInstance(instance) ? HeaderOfInstance(instance) : nullptr;
}

// ---- Properties ----

// Type words of class properties and the variant properties of the host's Variant.
constexpr char kIntegerWord[] = "integer";
constexpr char kDoubleWord[] = "double";
constexpr char kBooleanWord[] = "boolean";
constexpr char kStringWord[] = "string";
constexpr char kIntegerValue[] = "IntegerValue";
constexpr char kDoubleValue[] = "DoubleValue";
constexpr char kBooleanValue[] = "BooleanValue";
constexpr char kStringValue[] = "StringValue";

// What the property services of one value type share: the type word of a matching class
// property (null: any type), the IDE's reader and writer, the Variant wrapper and the variant
// property a value is read back from (neither for objects: an object is its own variant), and
// how a direct property keeps the value in instance data (a flag in one byte; a string or object
// with a reference of its own).
template <typename V, const char* TypeWord, HostServiceId IdeGetId, HostServiceId IdeSetId,
          HostServiceId WrapId, const char* VariantProperty>
struct PropertyKind {
    using Value = V;
    static constexpr bool kIsObject = std::is_same_v<V, TULEobject>;
    static constexpr bool kIsString = std::is_same_v<V, TULEstring>;
    static constexpr const char* kType = TypeWord;
    static constexpr const char* kVariantProperty = VariantProperty;

    // May be null when the host lacks the service; GetProperty and SetProperty test it before
    // calling.
    static auto IdeGet() { return HostService::Bound<IdeGetId>(); }
    static auto IdeSet() { return HostService::Bound<IdeSetId>(); }
    static TULEobject Wrap(Value v)
    {
        if constexpr (kIsObject) {
            // No reference is added here, which is why SetProperty releases the wrapper only for
            // the other kinds.
            return v;
        } else {
            auto wrap = HostService::Bound<WrapId>();
            return wrap ? wrap(v) : nullptr;
        }
    }
    // Reads the value at offset param of the instance data. Strings and objects come back with a
    // reference for the caller, so the data keeps its own.
    static Value Direct(const char* data, int32_t param)
    {
        if constexpr (std::is_same_v<V, bool>)
            return ReadAt<uint8_t>(data, param) != 0;
        else if constexpr (kIsString)
            return LockedString(ReadAt<Value>(data, param));
        else if constexpr (kIsObject)
            return LockedObject(ReadAt<Value>(data, param));
        else
            return ReadAt<Value>(data, param);
    }
    static void StoreDirect(char* data, int32_t param, Value v)
    {
        if constexpr (std::is_same_v<V, bool>) {
            // The flag is normalised to 0 or 1 in a single byte, and the return skips the general
            // write below.
            WriteAt<uint8_t>(data, param, v ? 1 : 0);
            return;
        } else if constexpr (kIsString) {
            // Retain before release: if v is the string already stored and the data holds its last
            // reference, releasing first would destroy it before it is written back.
            RetainHostString(v);
            ReleaseHostString(ReadAt<Value>(data, param));
        } else if constexpr (kIsObject) {
            // Same order as for strings, so storing the object that is already there is harmless.
            RetainHostObject(v);
            ReleaseHostObject(ReadAt<Value>(data, param));
        }
        // For strings and objects the data now owns the reference retained above; the old value's
        // reference has already been given up.
        WriteAt(data, param, v);
    }
    // A flag getter's result counts by its low byte only.
    static Value FromGetter(TarnFunction getter, TULEobject o, int32_t param)
    {
        // The getter is called as returning 32 bits and then masked, so leftover upper bits do not
        // matter: 0x1200 reads as false, 0x1201 as true.
        if constexpr (std::is_same_v<V, bool>)
            return (CallGetter<uint32_t>(getter, o, param) & 0xFF) != 0;
        else
            return CallGetter<Value>(getter, o, param);
    }
};

using Id = HostServiceId;
using IntKind = PropertyKind<int32_t, kIntegerWord, Id::TULEGetPropValueInt, Id::TULESetPropValueInt,
                             Id::Int32ToVariant, kIntegerValue>;
using DoubleKind = PropertyKind<double, kDoubleWord, Id::TULEGetPropValueDouble, Id::TULESetPropValueDouble,
                                Id::DoubleToVariant, kDoubleValue>;
using BoolKind = PropertyKind<bool, kBooleanWord, Id::TULEGetPropValueBool, Id::TULESetPropValueBoolean,
                              Id::BooleanToVariant, kBooleanValue>;
using StringKind = PropertyKind<TULEstring, kStringWord, Id::TULEGetPropValueString,
                                Id::TULESetPropValueString, Id::StringToVariant, kStringValue>;
// Any type word; no wrapper: the object is handed on as it is.
using ObjectKind = PropertyKind<TULEobject, nullptr, Id::TULEGetPropValueObject, Id::TULESetPropValueObject,
                                Id::Count, nullptr>;

// The first own property of a class instance's record with that name and, unless typeWord is
// null, that type; both compared with ASCII case folded.
const PropertyEntry* ClassProperty(TULEobject object, const char* name, const char* typeWord)
{
    const ClassRecord* record = ClassInstanceRecord(object);
    // A null record skips the loop altogether. There is no count to test: OwnPropertyAt ends the
    // walk by returning null.
    for (uint32_t i = 0; record; ++i) {
        const PropertyEntry* property = OwnPropertyAt(*record, i);
        if (!property)
            break;
        // A matching name with another type does not stop the search. Asked for an integer "Size",
        // the loop passes over a "Size" of type double and goes on to later entries.
        if (EqualsIgnoringAsciiCase(property->name, name) &&
            (!typeWord || EqualsIgnoringAsciiCase(property->type, typeWord)))
            return property;
    }
    return nullptr;
}

// Reads a property into out and returns whether it could be read. A control instance is answered
// here for good, found or not; a class instance without a matching property still falls through to
// the IDE's reader.
template <typename Kind>
bool GetProperty(TULEobject object, const char* name, typename Kind::Value* out)
{
    using Value = typename Kind::Value;
    if (!out)
        return false;
    if (IsControlInstance(object)) {
        // Kept apart from the variant because a property can exist and hold null, which must not
        // be mistaken for an unknown name.
        bool found = false;
        TULEobject variant = GetControlInstanceProperty(object, name, &found);
        if (!found)
            return false;
        // The reference that the other branch releases is passed on to the caller here.
        if constexpr (Kind::kIsObject) {
            *out = variant;
            return true;
        } else {
            *out = Value{};
            // A null variant counts as a successful read and leaves the default set above: 0,
            // false or a null string.
            bool read = true;
            if (variant) {
                // The IDE's reader unpacks the variant through its typed property, for example
                // IntegerValue for an integer. The variant is released afterwards even when the
                // reader is absent or fails.
                auto get = Kind::IdeGet();
                read = get && get(variant, Kind::kVariantProperty, out);
                ReleaseHostObject(variant);
            }
            return read;
        }
    }
    if (IsPluginClassInstance(object)) {
        if (const PropertyEntry* property = ClassProperty(object, name, Kind::kType)) {
            // A matching property without a getter fails at once and is not offered to the IDE.
            if (!property->getter)
                return false;
            *out = IsDirect(property->getter) ? Kind::Direct(ClassInstanceData(object), property->param)
                                              : Kind::FromGetter(property->getter, object, property->param);
            return true;
        }
    }
    // Reached by objects that are no design-time instance and by class instances whose own
    // properties did not match.
    auto get = Kind::IdeGet();
    return get && get(object, name, out);
}

// Writes a property and returns whether it was accepted. Unlike GetProperty, a class instance
// without a matching property gets false here and is not passed on to the IDE.
template <typename Kind>
bool SetProperty(TULEobject object, const char* name, typename Kind::Value value)
{
    if (IsControlInstance(object)) {
        TULEobject variant = Kind::Wrap(value);
        const bool set = SetControlInstanceProperty(object, name, variant);
        // The wrapper was made for this call and is released once the property is set; an object
        // value is the caller's own, so its reference is left alone.
        if constexpr (!Kind::kIsObject)
            ReleaseHostObject(variant);
        return set;
    }
    if (IsPluginClassInstance(object)) {
        const PropertyEntry* property = ClassProperty(object, name, Kind::kType);
        if (!property || !property->setter)
            return false;
        // A direct property is written straight into instance data, with its reference counting
        // done by StoreDirect; otherwise the plug-in's setter receives the value and param.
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

// Serves both control and class records, which share the version, methods and methodCount fields
// used here. The first entry that matches in name, return type and parameter types wins, so
// overloads are told apart by their types.
template <typename Record>
TarnFunction FindMethod(const Record& record, const char* declaration)
{
    const EncodedString name = DeclarationNameText(declaration);
    const EncodedString result = DeclarationReturnTypeText(declaration);
    SimpleVector<EncodedString> types;
    ParameterTypes(declaration, &types);
    SimpleVector<EncodedString> entryTypes;
    // The distance between entries depends on the record's version, so the array must be walked
    // with this stride and not by plain indexing.
    const uint32_t stride = TarnMethodEntryStride(record.version);
    for (uint32_t i = 0; const MethodEntry* entry = EntryAt(record.methods, record.methodCount, i, stride);
         ++i) {
        // Name and return type are compared first, so parameter lists are parsed only for entries
        // that can still match.
        if (!SameText(DeclarationNameText(entry->declaration), name) ||
            !SameText(DeclarationReturnTypeText(entry->declaration), result))
            continue;
        ParameterTypes(entry->declaration, &entryTypes);
        // Equal counts are required before any element is compared, which keeps ElementAt in range
        // for both lists. One wanted parameter against an entry with two fails here.
        bool same = entryTypes.Count() == types.Count();
        for (uint32_t t = 0; same && t < types.Count(); ++t)
            same = SameText(entryTypes.ElementAt(t), types.ElementAt(t));
        if (same)
            return entry->function;
    }
    return nullptr;
}

}  // namespace

void DesignGetControlBounds(TULEobject instance, ControlBounds* bounds)
{
    const ControlInstanceHeader* header = LiveHeader(instance);
    if (!header) {
        if (auto ide = HostService::GetControlBounds())
            ide(instance, bounds);
        return;
    }
    // A null bounds is ignored for a live control. The values are filled in the order top, left,
    // bottom, right.
    if (bounds)
        *bounds = {header->top, header->left, header->bottom, header->right};
}

int32_t DesignControlPositionGetter(TULEobject instance, int32_t which)
{
    const ControlInstanceHeader* header = LiveHeader(instance);
    if (!header) {
        auto ide = HostService::ctlPosGetter();
        return ide ? ide(instance, which) : 0;
    }
    switch (which) {
    case 0:
        return header->left;
    case 1:
        return header->top;
    case 2:
        // The header stores edges, not sizes: left 10 and right 110 give a width of 100.
        return header->right - header->left;
    case 3:
        return header->bottom - header->top;
    default:
        return 0;
    }
}

void DesignControlPositionSetter(TULEobject instance, int32_t which, int32_t value)
{
    ControlInstanceHeader* header = LiveHeader(instance);
    if (!header) {
        if (auto ide = HostService::ctlPosSetter())
            ide(instance, which, value);
        return;
    }
    // Only the low 16 bits are kept, so 70000 becomes 4464.
    const auto v = static_cast<int16_t>(value);
    switch (which) {
    case 0:
        // The right edge must be moved while header->left still holds the old value. With left 10,
        // right 110 and v 30, right becomes 130 and then left 30, keeping the width of 100; the
        // other order would leave right at 110.
        header->right = static_cast<int16_t>(header->right + v - header->left);
        header->left = v;
        break;
    case 1:
        // Same order for the vertical edges: bottom needs the old top, so that the height survives
        // the move.
        header->bottom = static_cast<int16_t>(header->bottom + v - header->top);
        header->top = v;
        break;
    case 2:
        // A new width moves only the right edge: left 10 and v 50 give right 60.
        header->right = static_cast<int16_t>(header->left + v);
        break;
    case 3:
        header->bottom = static_cast<int16_t>(header->top + v);
        break;
    default:
        break;
    }
}

uint8_t DesignGetControlVisible(TULEobject instance)
{
    const ControlInstanceHeader* header = LiveHeader(instance);
    if (!header) {
        auto ide = HostService::GetControlVisible();
        return ide ? ide(instance) : 0;
    }
    return header->visible;
}

void DesignSetControlVisible(TULEobject instance, int32_t value)
{
    ControlInstanceHeader* header = LiveHeader(instance);
    if (!header) {
        if (auto ide = HostService::SetControlVisible())
            ide(instance, value);
        return;
    }
    // The whole value counts here, so 0x100 makes the control visible, whereas the enabled setter
    // reads the same number as 0.
    header->visible = value != 0 ? 1 : 0;
}

uint8_t DesignGetControlEnabled(TULEobject instance)
{
    const ControlInstanceHeader* header = LiveHeader(instance);
    if (!header) {
        auto ide = HostService::TULEGetControlEnabled();
        return ide ? ide(instance) : 0;
    }
    return header->enabled;
}

// The unused argument matters only to the IDE's service, which receives it unchanged.
void DesignControlEnabledSetter(TULEobject instance, int32_t unused, int32_t value)
{
    ControlInstanceHeader* header = LiveHeader(instance);
    if (!header) {
        if (auto ide = HostService::controlEnabledSetter())
            ide(instance, unused, value);
        return;
    }
    // 0x100 has a zero low byte and disables the control; 0x101 enables it. The field holds only 0
    // or 1 after this.
    header->enabled = (value & 0xFF) != 0 ? 1 : 0;
}

TULEobject DesignGetControlWindow(TULEobject instance)
{
    const ControlInstanceHeader* header = LiveHeader(instance);
    if (!header) {
        auto ide = HostService::getControlWindow();
        return ide ? ide(instance) : nullptr;
    }
    return header->parent;
}

uint32_t DesignGetControlHandle(TULEobject instance)
{
    const ControlInstanceHeader* header = LiveHeader(instance);
    if (!header) {
        auto ide = HostService::TULEGetControlHandle();
        return ide ? ide(instance) : 0;
    }
    const ControlBehaviour* behaviour = header->record->behaviour;
    // A handle of 0 from the control counts as no answer, and the parent window's handle is used
    // instead.
    if (behaviour && behaviour->handle)
        if (uint32_t handle = behaviour->handle(instance))
            return handle;
    auto windowHandle = HostService::TULEGetWindowHandle();
    // The pointer goes through uintptr_t because it must become an integer of its own size before
    // it can be narrowed to 32 bits.
    return windowHandle ? static_cast<uint32_t>(reinterpret_cast<uintptr_t>(windowHandle(header->parent)))
                        : 0;
}

// Fixed answers: design-time code is told that it is in debug mode and not in a running
// application.
uint8_t DesignInDebugMode() { return 1; }
uint8_t DesignInRuntime() { return 0; }
TULEobject DesignGetProjectFolder() { return LockedObject(PortageProjectFolder()); }
TULEstring DesignDefaultControlFont() { return LockedString(PortageDefaultFontName()); }
int32_t DesignDefaultControlFontSize() { return PortageDefaultFontSize(); }

// The typed entry points only choose the kind, which fixes the type word a class property must
// have and the IDE service used as fallback.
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

// Finds a method by its declaration. For a recognised instance the record's answer is final, so a
// null from FindMethod is returned without asking the IDE.
TarnFunction DesignLoadObjectMethod(TULEobject object, const char* declaration)
{
    static HostLookupOnce sInstanceClass(HostLookupOnce::Kind::ClassReference, "PluginClassInstance");
    auto ide = HostService::TULELoadObjectMethod();
    auto forward = [&] { return ide ? ide(object, declaration) : nullptr; };
    // This precedes the instance tests, so while the host's type test or the class is missing,
    // even a control instance is forwarded to the IDE.
    if (!HostService::RuntimeObjectIsa() || !sInstanceClass.Get())
        return forward();
    if (IsControlInstance(object))
        return FindMethod(*HeaderOfInstance(object)->record, declaration);
    if (IsPluginClassInstance(object)) {
        const ClassRecord* record = ClassInstanceRecord(object);
        // A class instance without a record has no methods to offer, and the result is null.
        return record ? FindMethod(*record, declaration) : nullptr;
    }
    return forward();
}

/*
 * Moves property values between plug-in instances and host Variants, choosing the conversion by
 * the property's type word. PropertyVariant reads and StorePropertyVariant writes. Both first ask
 * whether the accessor word means direct storage, and then either touch the instance data at param
 * or call the plug-in's accessor. References are the delicate part: a string or picture has one
 * owner at each step, so the direct and accessor branches release different things.
 * MatchesByStrComp is separate and compares names by the host's own rules.
 */
#include "InstanceMembers.h"

#include "AsciiCase.h"
#include "HostReferences.h"
#include "HostServices.h"
#include "HostText.h"

namespace {

// Asked only after the control test, so a class instance treats both words as unknown types.
bool TypeIsSingle(const char* type)
{
    return EqualsIgnoringAsciiCase(type, "single") || EqualsIgnoringAsciiCase(type, "float");
}

// A direct write covers sizeof(Value) bytes, so a field narrower than its Variant value must not
// come through here. StorePropertyVariant writes direct booleans and "FontUnits" itself for that
// reason.
template <typename Value>
void Store(void* instance, char* data, const PropertyEntry& property, Value value)
{
    if (IsDirect(property.setter))
        WriteAt(data, property.param, value);
    else
        CallSetter(property.setter, instance, property.param, value);
}

}  // namespace

bool MatchesByStrComp(const char* entryName, TULEstring name)
{
    static HostLookupOnce sStrComp(
        HostLookupOnce::Kind::GlobalMethod,
        "StrComp(lhs as string, rhs as string, compareMode as integer) as integer");
    auto strComp = reinterpret_cast<int32_t (*)(TULEstring, TULEstring, int32_t)>(sStrComp.Get());
    if (!strComp)
        return false;
    // The entry's name has to become a host string first, since StrComp takes no C strings; the
    // holder keeps it alive during the call.
    HostStringReference entry(NewUTF8String(entryName ? entryName : ""));
    return strComp(entry.Get(), name, 1) == 0;
}

// Where a type needs a conversion service, that service is fetched before the value. A missing one
// therefore gives nil without running the plug-in's getter, whose side effects or returned string
// would otherwise be wasted.
TULEobject PropertyVariant(void* instance, const char* data, const PropertyEntry& property,
                           PropertyTypes types)
{
    const bool control = types == PropertyTypes::Control;
    const bool direct = IsDirect(property.getter);
    const char* type = property.type;
    const int32_t param = property.param;
    auto read32 = [&] {
        return direct ? ReadAt<uint32_t>(data, param)
                      : CallGetter<uint32_t>(property.getter, instance, param);
    };
    if (EqualsIgnoringAsciiCase(type, "integer")) {
        auto toVariant = HostService::Int32ToVariant();
        return toVariant ? toVariant(static_cast<int32_t>(read32())) : nullptr;
    }
    if (EqualsIgnoringAsciiCase(type, "double")) {
        auto toVariant = HostService::DoubleToVariant();
        if (!toVariant)
            return nullptr;
        return toVariant(direct ? ReadAt<double>(data, param)
                                : CallGetter<double>(property.getter, instance, param));
    }
    if (control && TypeIsSingle(type)) {
        auto toVariant = HostService::SingleToVariant();
        if (!toVariant)
            return nullptr;
        return toVariant(direct ? ReadAt<float>(data, param)
                                : CallGetter<float>(property.getter, instance, param));
    }
    if (EqualsIgnoringAsciiCase(type, "boolean")) {
        auto toVariant = HostService::BooleanToVariant();
        // Only the low byte decides. A bool getter need not clear the rest of the return register,
        // and a direct read takes in three neighbouring bytes: 0x00000100 is false, 0x00000101 is
        // true.
        return toVariant ? toVariant((read32() & 0xFF) != 0) : nullptr;
    }
    if (EqualsIgnoringAsciiCase(type, "string")) {
        auto toVariant = HostService::StringToVariant();
        if (!toVariant)
            return nullptr;
        // A directly stored string still belongs to the instance, so it is converted without being
        // released; a getter's result goes into a holder instead.
        if (direct)
            return toVariant(ReadAt<TULEstring>(data, param));
        HostStringReference returned(CallGetter<TULEstring>(property.getter, instance, param));
        return toVariant(returned.Get());
    }
    if (EqualsIgnoringAsciiCase(type, "color")) {
        auto toVariant = HostService::ColorToVariant();
        return toVariant ? toVariant(read32()) : nullptr;
    }
    if (control && EqualsIgnoringAsciiCase(type, "FontUnits")) {
        auto toVariant = HostService::Int32ToVariant();
        // "FontUnits" occupies one byte, so the upper 24 bits are dropped: 0x00000302 gives 2.
        return toVariant ? toVariant(static_cast<int32_t>(read32() & 0xFF)) : nullptr;
    }
    // A picture is its own Variant; a getter's result already carries the caller's reference.
    if (control && EqualsIgnoringAsciiCase(type, "picture"))
        return direct ? LockedObject(ReadAt<TULEobject>(data, param))
                      : CallGetter<TULEobject>(property.getter, instance, param);
    return nullptr;
}

// Each branch reads the Variant completely before it touches the instance, so a failed read leaves
// the old value in place and calls no setter.
bool StorePropertyVariant(void* instance, char* data, const PropertyEntry& property, TULEobject value,
                          PropertyTypes types)
{
    const bool control = types == PropertyTypes::Control;
    const char* type = property.type;
    const bool direct = IsDirect(property.setter);
    const bool fontUnits = control && EqualsIgnoringAsciiCase(type, "FontUnits");
    if (EqualsIgnoringAsciiCase(type, "integer") || EqualsIgnoringAsciiCase(type, "color") || fontUnits) {
        int32_t v = 0;
        if (!ReadVariant<int32_t, HostService::TULEGetPropValueInt>(value, "IntegerValue", &v))
            return false;
        // Writing one byte keeps the three bytes after the field intact; a value of 258 is stored
        // as 2.
        if (direct && fontUnits)
            WriteAt<uint8_t>(data, property.param, static_cast<uint8_t>(v));
        else
            Store(instance, data, property, v);
    } else if (EqualsIgnoringAsciiCase(type, "double")) {
        double v = 0;
        if (!ReadVariant<double, HostService::TULEGetPropValueDouble>(value, "DoubleValue", &v))
            return false;
        Store(instance, data, property, v);
    } else if (control && TypeIsSingle(type)) {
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
            // The new string is already held when the old one is released, so assigning a property
            // its own current string does not free it in between. The reference in v then passes
            // to the field and is not released here.
            ReleaseHostString(ReadAt<TULEstring>(data, property.param));
            WriteAt(data, property.param, v);
        } else {
            CallSetter(property.setter, instance, property.param, v);
            ReleaseHostString(v);
        }
    } else if (control && EqualsIgnoringAsciiCase(type, "picture")) {
        TULEobject v = nullptr;
        if (!ReadVariant<TULEobject, HostService::TULEGetPropValueObject>(value, "ObjectValue", &v))
            return false;
        if (direct) {
            ReleaseHostObject(ReadAt<TULEobject>(data, property.param));
            WriteAt(data, property.param, v);
        } else {
            // The setter only borrows the picture: v's reference is given back after the call,
            // whereas the direct branch leaves it in the field.
            CallSetter(property.setter, instance, property.param, v);
            ReleaseHostObject(v);
        }
    }
    return true;
}

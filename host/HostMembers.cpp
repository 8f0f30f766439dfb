// Members: method lookup, property access by name, event handlers.
#include "HostInternal.h"

#include <cstring>

namespace tarnhost::detail {
namespace {

// Lets plug-ins and the embedding program reach methods, properties and event handlers by name.
// Lookups walk a class chain from the object's class towards its superclasses. A property access
// first resolves the name to a definition plus the data of the class that declares it, then goes
// through a built-in accessor, a direct copy of storage or a plug-in function. The service
// functions are published by name in a table, and the tarnhost functions at the end call the same
// services with std::string arguments. References to strings and objects are counted, so the
// reading and writing paths must agree on who holds one.
constexpr uint32_t kDirectAccess = 0xFFFFFFFF;

}  // namespace

// Compares names in lower case and starts at cls, so a property redeclared in a subclass hides the
// inherited one. *owner is written on success alone; a null cls simply finds nothing.
const PropertyDef* FindProperty(HostClass* cls, const std::string& name, HostClass** owner)
{
    std::string wanted = Lower(name);
    for (; cls; cls = cls->superclass)
        for (const PropertyDef& property : cls->properties)
            if (Lower(property.name) == wanted) {
                *owner = cls;
                return &property;
            }
    return nullptr;
}

namespace {

// Matches whole parsed signatures rather than names, so overloads stay apart. The nearest class
// wins, which is how an override replaces the superclass's method.
AnyFunction FindInClass(HostClass* cls, const Signature& wanted)
{
    for (; cls; cls = cls->superclass)
        for (const MethodDef& method : cls->methods)
            if (method.signature == wanted)
                return method.function;
    return nullptr;
}

AnyFunction ServiceLoadObjectMethod(TULEobject object, const char* declaration)
{
    ObjectHeader* header = Header(object);
    if (!header || !declaration)
        return nullptr;
    return FindInClass(header->cls, ParseDeclaration(declaration));
}

// The object parameter is ignored; it keeps the same shape as the object lookup. The list is
// searched in order, so the first of two equal signatures is returned.
AnyFunction ServiceLoadGlobalMethod(TULEobject, const char* declaration)
{
    if (!declaration)
        return nullptr;
    Signature wanted = ParseDeclaration(declaration);
    for (const MethodDef& method : State().globals)
        if (method.signature == wanted)
            return method.function;
    return nullptr;
}

// The property `name` of object's class chain, with the object's data for the owning class.
struct PropertyAccess {
    const PropertyDef* property = nullptr;
    uint8_t* data = nullptr;
};

// Leaves both fields null when the object has no header, the name is null or no class in the chain
// has the property. Callers therefore test property before they touch data.
PropertyAccess Access(TULEobject object, const char* name)
{
    ObjectHeader* header = Header(object);
    HostClass* owner = nullptr;
    if (!header || !name)
        return {};
    const PropertyDef* property = FindProperty(header->cls, name, &owner);
    // Uses the data of the declaring class, not of the object's own class, because param counts
    // from there. If Derived inherits a property with param 8 from Base, the slot is 8 bytes into
    // Base's part of the object.
    return property ? PropertyAccess{property, DataOf(object, owner)} : PropertyAccess{};
}

// Valid just for a found property whose getter or setter word is kDirectAccess: then param is a
// byte offset, while for accessor functions it is an argument passed through to them.
template <typename T>
T* DirectSlot(const PropertyAccess& access)
{
    return reinterpret_cast<T*>(access.data + access.property->param);
}

// Reads a value of type T: built-in accessor, direct storage or the plug-in's getter.
template <typename T>
bool GetValue(TULEobject object, const char* name, T* out, bool (*fromValue)(const Value&, T*))
{
    PropertyAccess access = Access(object, name);
    if (!access.property || !out)
        return false;
    const PropertyDef& property = *access.property;
    // A built-in accessor takes precedence over the getter word. The read fails if either the
    // accessor or the conversion to T refuses.
    if (property.nativeGet) {
        Value value;
        return property.nativeGet(object, value) && fromValue(value, out);
    }
    if (property.getterWord == 0)
        return false;
    // The word has three meanings: 0 for not readable, all bits set for storage in the object,
    // anything else for the address of a getter. The declared type is not consulted, so T must
    // match what the property really holds. The copy by memcpy puts no alignment demand on the
    // offset.
    if (property.getterWord == kDirectAccess)
        std::memcpy(out, DirectSlot<T>(access), sizeof(T));
    else
        *out = reinterpret_cast<T (*)(TULEobject, int32_t)>(property.getterWord)(object, property.param);
    return true;
}

// Takes the new value twice: as a Value for built-in setters and as a plain T for storage or a
// plug-in setter, whose argument must have the exact type. The two must carry the same content.
template <typename T>
bool SetValue(TULEobject object, const char* name, T in, Value value)
{
    PropertyAccess access = Access(object, name);
    if (!access.property)
        return false;
    const PropertyDef& property = *access.property;
    if (property.nativeSet)
        return property.nativeSet(object, value);
    if (property.setterWord == 0)
        return false;
    if (property.setterWord == kDirectAccess)
        std::memcpy(DirectSlot<T>(access), &in, sizeof(T));
    else
        reinterpret_cast<void (*)(TULEobject, int32_t, T)>(property.setterWord)(object, property.param, in);
    return true;
}

// Widest of the converters: colours count as integers and true becomes 1. On an unsupported type
// it returns false and leaves *out alone.
bool IntFromValue(const Value& value, int32_t* out)
{
    switch (value.type) {
    case Value::Type::Integer:
    case Value::Type::Color:
        *out = value.integer;
        return true;
    case Value::Type::Boolean:
        *out = value.boolean ? 1 : 0;
        return true;
    // The cast drops the fraction towards zero: 2.9 gives 2 and -2.9 gives -2.
    case Value::Type::Double:
    case Value::Type::Single:
        *out = static_cast<int32_t>(value.real);
        return true;
    default:
        return false;
    }
}

// Booleans are refused here, although IntFromValue takes them. An int32_t fits a double exactly,
// so the integer case loses nothing.
bool DoubleFromValue(const Value& value, double* out)
{
    switch (value.type) {
    case Value::Type::Double:
    case Value::Type::Single:
        *out = value.real;
        return true;
    case Value::Type::Integer:
    case Value::Type::Color:
        *out = value.integer;
        return true;
    default:
        return false;
    }
}

bool SingleFromValue(const Value& value, float* out)
{
    // Goes through a double so that both converters accept the same types; narrowing to float may
    // round.
    double real;
    if (!DoubleFromValue(value, &real))
        return false;
    *out = static_cast<float>(real);
    return true;
}

bool BoolFromValue(const Value& value, bool* out)
{
    if (value.type == Value::Type::Boolean)
        *out = value.boolean;
    else if (value.type == Value::Type::Integer)
        *out = value.integer != 0;
    else
        return false;
    return true;
}

// Locks the string before handing it out, so the caller receives a reference to release.
bool StringFromValue(const Value& value, TULEstring* out)
{
    if (value.type != Value::Type::String)
        return false;
    LockString(value.string);
    *out = value.string;
    return true;
}

bool ObjectFromValue(const Value& value, TULEobject* out)
{
    if (value.type != Value::Type::Object)
        return false;
    LockObject(value.object);
    *out = value.object;
    return true;
}

bool ServiceGetInt(TULEobject o, const char* n, int32_t* v) { return GetValue(o, n, v, IntFromValue); }
bool ServiceGetDouble(TULEobject o, const char* n, double* v) { return GetValue(o, n, v, DoubleFromValue); }
bool ServiceGetSingle(TULEobject o, const char* n, float* v) { return GetValue(o, n, v, SingleFromValue); }
bool ServiceGetBool(TULEobject o, const char* n, bool* v) { return GetValue(o, n, v, BoolFromValue); }

// Strings and objects read from direct storage get a reference for the caller, as from a getter.
template <typename Handle>
bool GetReferenced(TULEobject o, const char* n, Handle* v, bool (*fromValue)(const Value&, Handle*),
                   void (*lock)(Handle))
{
    PropertyAccess access = Access(o, n);
    bool got = GetValue(o, n, v, fromValue);
    // A built-in value was already locked by its converter, and a plug-in getter hands over a
    // reference itself. A direct read merely copied the handle, so the lock is added here. Testing
    // got first also guarantees that access.property is not null.
    if (got && access.property->getterWord == kDirectAccess)
        lock(*v);
    return got;
}

bool ServiceGetString(TULEobject o, const char* n, TULEstring* v)
{
    return GetReferenced(o, n, v, StringFromValue, LockString);
}

// Every object stands for a Variant holding itself.
bool ServiceGetObject(TULEobject o, const char* n, TULEobject* v)
{
    // A declared property of that name takes precedence; this fallback applies when the class
    // chain has none. The object returned is o itself with one more reference, so the caller
    // releases it as after any other read.
    if (v && n && Header(o) && !Access(o, n).property && Lower(n) == "objectvalue") {
        LockObject(o);
        *v = o;
        return true;
    }
    return GetReferenced(o, n, v, ObjectFromValue, LockObject);
}

bool ServiceSetInt(TULEobject o, const char* n, int32_t v)
{
    Value value;
    value.type = Value::Type::Integer;
    value.integer = v;
    return SetValue(o, n, v, value);
}

bool ServiceSetDouble(TULEobject o, const char* n, double v)
{
    Value value;
    value.type = Value::Type::Double;
    value.real = v;
    return SetValue(o, n, v, value);
}

bool ServiceSetBoolean(TULEobject o, const char* n, bool v)
{
    Value value;
    value.type = Value::Type::Boolean;
    value.boolean = v;
    return SetValue(o, n, v, value);
}

// Directly stored strings and objects keep a reference of their own.
template <typename Handle>
bool SetReferenced(TULEobject o, const char* n, Handle v, Value value, void (*lock)(Handle),
                   void (*unlock)(Handle))
{
    PropertyAccess access = Access(o, n);
    // The new handle is locked before the old one is unlocked. When both are the same object with
    // a single reference, the reverse order would destroy it just before it is stored again.
    // SetValue then overwrites the slot without touching counts; setters that are functions get
    // the handle as it is.
    if (access.property && access.property->setterWord == kDirectAccess && !access.property->nativeSet) {
        lock(v);
        unlock(*DirectSlot<Handle>(access));
    }
    return SetValue(o, n, v, value);
}

bool ServiceSetString(TULEobject o, const char* n, TULEstring v)
{
    Value value;
    value.type = Value::Type::String;
    value.string = v;
    return SetReferenced(o, n, v, value, LockString, UnlockString);
}

bool ServiceSetObject(TULEobject o, const char* n, TULEobject v)
{
    Value value;
    value.type = Value::Type::Object;
    value.object = v;
    return SetReferenced(o, n, v, value, LockObject, UnlockObject);
}

// Handlers are keyed by the pair of control and event id, so two controls of one class can have
// different handlers. Null means none was set.
AnyFunction ServiceGetEventInstance(TULEobject control, int32_t eventId)
{
    auto& handlers = State().eventHandlers;
    auto found = handlers.find({control, eventId});
    return found == handlers.end() ? nullptr : found->second;
}

}  // namespace

// The casts erase the signatures, so a plug-in must call through the exact matching function type.
// Changing a parameter of a service means changing its callers too.
void AddMemberServices(ServiceTable& table)
{
    table["TULELoadObjectMethod"] = reinterpret_cast<void*>(ServiceLoadObjectMethod);
    table["TULELoadGlobalMethod"] = reinterpret_cast<void*>(ServiceLoadGlobalMethod);
    table["TULEGetPropValueInt"] = reinterpret_cast<void*>(ServiceGetInt);
    table["TULEGetPropValueDouble"] = reinterpret_cast<void*>(ServiceGetDouble);
    table["TULEGetPropValueSingle"] = reinterpret_cast<void*>(ServiceGetSingle);
    table["TULEGetPropValueBool"] = reinterpret_cast<void*>(ServiceGetBool);
    table["TULEGetPropValueString"] = reinterpret_cast<void*>(ServiceGetString);
    table["TULEGetPropValueObject"] = reinterpret_cast<void*>(ServiceGetObject);
    table["TULESetPropValueInt"] = reinterpret_cast<void*>(ServiceSetInt);
    table["TULESetPropValueDouble"] = reinterpret_cast<void*>(ServiceSetDouble);
    table["TULESetPropValueBoolean"] = reinterpret_cast<void*>(ServiceSetBoolean);
    table["TULESetPropValueString"] = reinterpret_cast<void*>(ServiceSetString);
    table["TULESetPropValueObject"] = reinterpret_cast<void*>(ServiceSetObject);
    table["GetEventInstance"] = reinterpret_cast<void*>(ServiceGetEventInstance);
}

}  // namespace tarnhost::detail

namespace tarnhost {

using namespace detail;

AnyFunction FindMethod(TULEobject object, const std::string& declaration)
{
    return ServiceLoadObjectMethod(object, declaration.c_str());
}

AnyFunction FindGlobalMethod(const std::string& declaration)
{
    return ServiceLoadGlobalMethod(nullptr, declaration.c_str());
}

bool GetInt(TULEobject object, const std::string& name, int32_t* value)
{
    return ServiceGetInt(object, name.c_str(), value);
}

// The service returns a reference, which is dropped once the text has been copied out as UTF-8. On
// failure *utf8 keeps its old content.
bool GetString(TULEobject object, const std::string& name, std::string* utf8)
{
    TULEstring s = nullptr;
    if (!ServiceGetString(object, name.c_str(), &s))
        return false;
    *utf8 = Utf8(s);
    UnlockString(s);
    return true;
}

// The reference passes to the caller, who must unlock the string.
bool GetOwnedString(TULEobject object, const std::string& name, TULEstring* owned)
{
    return ServiceGetString(object, name.c_str(), owned);
}

bool GetBool(TULEobject object, const std::string& name, bool* value)
{
    return ServiceGetBool(object, name.c_str(), value);
}

bool GetDouble(TULEobject object, const std::string& name, double* value)
{
    return ServiceGetDouble(object, name.c_str(), value);
}

bool GetOwnedObject(TULEobject object, const std::string& name, TULEobject* owned)
{
    return ServiceGetObject(object, name.c_str(), owned);
}

bool SetInt(TULEobject object, const std::string& name, int32_t value)
{
    return ServiceSetInt(object, name.c_str(), value);
}

bool SetBool(TULEobject object, const std::string& name, bool value)
{
    return ServiceSetBoolean(object, name.c_str(), value);
}

bool SetObject(TULEobject object, const std::string& name, TULEobject value)
{
    return ServiceSetObject(object, name.c_str(), value);
}

// The new string's own reference is released whether or not the set succeeded; a directly stored
// property has taken its own by then.
bool SetString(TULEobject object, const std::string& name, const std::string& utf8)
{
    TULEstring s = NewString(utf8);
    bool set = ServiceSetString(object, name.c_str(), s);
    UnlockString(s);
    return set;
}

int32_t EventId(const std::string& className, const std::string& eventName)
{
    // Only the wanted name is lowered, so the match relies on ParseDeclaration giving names in
    // lower case. The result 0 means that neither the class nor its superclasses have the event.
    std::string wanted = Lower(eventName);
    for (HostClass* cls = FindClass(className); cls; cls = cls->superclass)
        for (const EventDef& event : cls->events)
            if (ParseDeclaration(event.declaration).name == wanted)
                return event.id;
    return 0;
}

// Replaces an earlier handler for the same pair. The control is stored as a bare key and is not
// locked here.
void SetEventHandler(TULEobject control, int32_t eventId, AnyFunction handler)
{
    State().eventHandlers[{control, eventId}] = handler;
}

}  // namespace tarnhost

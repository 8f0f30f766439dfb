// Inside the stand-in host: the class and object model shared by the host's own files.
// A new host feature goes in a file of its own with an Install function (called from Install())
// and, when it answers services, an Add...Services function (called from the resolver's table).
#pragma once

#include "TarnHost.h"

#include <windows.h>

#include <deque>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace tarnhost::detail {

constexpr uint32_t kObjectHeaderSize = 24;

// The value types, each with the type name VariantType gives it ("" for none): one list for both.
#define TARNHOST_VALUE_TYPES(X)                                                                              \
    X(None, "")                                                                                              \
    X(Integer, "Integer")                                                                                    \
    X(Double, "Double")                                                                                      \
    X(Boolean, "Boolean")                                                                                    \
    X(String, "String")                                                                                      \
    X(Object, "Object")                                                                                      \
    X(Single, "Single")                                                                                      \
    X(Color, "Color")

// A value passed through built-in property accessors. Strings and objects are borrowed.
struct Value {
    enum class Type {
#define TARNHOST_VALUE_TYPE(name, text) name,
        TARNHOST_VALUE_TYPES(TARNHOST_VALUE_TYPE)
#undef TARNHOST_VALUE_TYPE
    };
    Type type = Type::None;
    int32_t integer = 0;
    double real = 0;
    bool boolean = false;
    TULEstring string = nullptr;
    TULEobject object = nullptr;
};

inline Value IntegerValue(int32_t integer)
{
    Value value;
    value.type = Value::Type::Integer;
    value.integer = integer;
    return value;
}

inline Value BooleanValue(bool boolean)
{
    Value value;
    value.type = Value::Type::Boolean;
    value.boolean = boolean;
    return value;
}

inline Value StringValue(TULEstring s)
{
    Value value;
    value.type = Value::Type::String;
    value.string = s;
    return value;
}

inline Value ObjectValue(TULEobject object)
{
    Value value;
    value.type = Value::Type::Object;
    value.object = object;
    return value;
}

// An integer or a colour, as integer-typed built-in setters accept it; false for other values.
inline bool IntegerOf(const Value& value, int32_t* integer)
{
    if (value.type != Value::Type::Integer && value.type != Value::Type::Color)
        return false;
    *integer = value.integer;
    return true;
}

using NativeGetter = bool (*)(TULEobject self, Value& out);
using NativeSetter = bool (*)(TULEobject self, const Value& in);

struct PropertyDef {
    std::string name;
    std::string type;
    NativeGetter nativeGet = nullptr;  // built-in classes
    NativeSetter nativeSet = nullptr;
    uint32_t getterWord = 0;  // registered classes: 0, 0xFFFFFFFF or a function
    uint32_t setterWord = 0;
    int32_t param = 0;
};

// A declaration taken apart: lower-case name, parameter types (with "assigns " and "()" kept),
// result type; compared as a whole.
struct Signature {
    std::string name;
    std::vector<std::string> parameters;
    std::string result;
    bool operator==(const Signature&) const = default;
};
Signature ParseDeclaration(const std::string& declaration);

struct MethodDef {
    Signature signature;
    std::string declaration;
    AnyFunction function;
};

struct EventDef {
    std::string declaration;
    int32_t id;
};

// What "pluginObjectType" hands out: the fourth word is the object size including the header.
struct ClassReferenceWords {
    uint32_t magic;
    uint32_t reserved[2];
    uint32_t objectSize;
};

struct HostClass {
    ClassReferenceWords reference{};
    std::string name;
    std::string superclassName;
    HostClass* superclass = nullptr;
    int32_t dataSize = 0;
    int32_t dataOffset = 0;
    int32_t objectSize = 0;
    void (*constructor)(TULEobject) = nullptr;
    void (*destructor)(TULEobject) = nullptr;
    std::vector<PropertyDef> properties;
    std::vector<MethodDef> methods;
    std::vector<EventDef> events;
    const uint8_t* controlBehaviour = nullptr;  // registered controls: slots 0, 1, 9, 10 are used
    bool builtin = true;
};

struct ObjectHeader {
    uint32_t magic;
    HostClass* cls;
    int32_t references;
    uint32_t serial;
    uint32_t reserved[2];
};
static_assert(sizeof(ObjectHeader) == kObjectHeaderSize);

struct HostString {
    uint32_t magic;
    int32_t references;
    uint32_t encoding;
    uint32_t length;
    char bytes[4];  // length bytes follow, then four zero bytes
};

// The 20-byte string data record of "PluginGetStringData".
struct PluginStringDataWords {
    char* bytes;
    uint32_t length;
    uint32_t encoding;
    uint32_t host[2];
};
static_assert(sizeof(PluginStringDataWords) == 20);

struct RegisteredEntry {
    Registered info;
    HostClass* cls = nullptr;
};

struct HostState {
    std::vector<std::unique_ptr<HostClass>> classes;
    std::map<std::string, HostClass*> classesByName;  // lower-case names
    std::deque<RegisteredEntry> registrations;        // stable references while nested records register
    std::vector<MethodDef> globals;
    std::set<ObjectHeader*> objects;
    std::set<HostString*> strings;
    std::set<std::string> withheld;
    std::map<std::string, int> lookups;
    std::vector<HMODULE> libraries;
    std::vector<AssertReport> asserts;
    std::vector<TULEobject> raised;
    std::vector<std::string> misuses;
    std::map<std::pair<TULEobject, int32_t>, AnyFunction> eventHandlers;
    int announcedVersion = -1;
    int32_t nextEventId = 1;
    uint32_t nextSerial = 1;
};
HostState& State();
// Whether State() has made the state yet; EndState() deletes it, and the next State() starts afresh.
bool StateExists();
void EndState();

// Notes a call the real host would not survive (a handle that is not, or no longer, alive).
void ReportMisuse(const std::string& what);

// text with ASCII letters made small: the host's own fold for names, which it compares without
// regard to ASCII case. The host keeps this rather than share the product's ASCII helpers
// (Universal/AsciiCase.h): it is the second implementation the product is tested against, so a
// fault in the product's folding must not be copied into the host's.
std::string Lower(std::string text);

// Classes.
HostClass* FindClass(const std::string& name);
HostClass* DefineClass(const std::string& name, const std::string& superclass, int32_t dataSize,
                       void (*constructor)(TULEobject), void (*destructor)(TULEobject));
void AddNativeProperty(HostClass* cls, const std::string& name, const std::string& type, NativeGetter get,
                       NativeSetter set);
void AddMethod(HostClass* cls, const std::string& declaration, AnyFunction function);
// The assigning form of a method declared as declaration: its parameters and then "assigns" of
// its result type, found as "Name( ..., assigns value as Type )".
void AddAssigningMethod(HostClass* cls, const std::string& declaration, AnyFunction setter);
void AddGlobal(const std::string& declaration, AnyFunction function);

// Objects.
ObjectHeader* Header(TULEobject object);  // null (and nothing read) for a non-object
TULEobject CreateObject(HostClass* cls);
void LockObject(TULEobject object);
void UnlockObject(TULEobject object);
uint8_t* DataOf(TULEobject object, const HostClass* cls);

// Built-in classes keep their C++ state behind a pointer in their instance data.
struct NativeState {
    virtual ~NativeState() = default;
};
template <typename T>
T* StateOf(TULEobject object, const HostClass* cls)
{
    if (!object || !cls)
        return nullptr;
    return static_cast<T*>(*reinterpret_cast<NativeState**>(DataOf(object, cls)));
}
template <typename T>
void CreateState(TULEobject object, const HostClass* cls)
{
    *reinterpret_cast<NativeState**>(DataOf(object, cls)) = new T();
}
void DestroyState(TULEobject object, const HostClass* cls);

// Constructor, destructor and state access of a built-in class whose data is one State pointer.
template <typename State, HostClass** Cls>
struct NativeClass {
    static void Construct(TULEobject self) { CreateState<State>(self, *Cls); }
    static void Destroy(TULEobject self) { DestroyState(self, *Cls); }
    static State* Of(TULEobject self) { return StateOf<State>(self, *Cls); }
    // Null unless self is an object of the class or of a subclass.
    static State* IfA(TULEobject self)
    {
        ObjectHeader* header = Header(self);
        for (HostClass* cls = header ? header->cls : nullptr; cls; cls = cls->superclass)
            if (cls == *Cls)
                return Of(self);
        return nullptr;
    }
};

// Strings.
HostString* StringOf(TULEstring s);  // null for a non-string
TULEstring MakeString(const char* bytes, uint32_t length, uint32_t encoding);
void LockString(TULEstring s);
void UnlockString(TULEstring s);
TULEstring ConvertString(TULEstring s, uint32_t encoding);  // new string or null
std::wstring Wide(TULEstring s);
std::string WideToUtf8(const std::wstring& text);

// Values and variants.
TULEobject MakeVariant(const Value& value);  // owned; takes its own references
const Value* VariantValue(TULEobject variant);
bool SameKey(const Value& a, const Value& b);

// Properties of any class in the chain, as the services see them.
const PropertyDef* FindProperty(HostClass* cls, const std::string& name, HostClass** owner);

// The service table.
using ServiceTable = std::map<std::string, void*>;
void AddObjectServices(ServiceTable& table);
void AddStringServices(ServiceTable& table);
void AddRegistrationServices(ServiceTable& table);
void AddMemberServices(ServiceTable& table);
void AddBuiltinServices(ServiceTable& table);
void AddArrayServices(ServiceTable& table);
void AddPictureServices(ServiceTable& table);
void AddGraphicsServices(ServiceTable& table);
void AddWindowServices(ServiceTable& table);
void AddDesktopServices(ServiceTable& table);

// Installers run by Install(), in order.
void InstallBuiltins();
void InstallDebugOutput();
void InstallGraphics();
void InstallPicture();
void InstallWindows();
void InstallDesktop();
void InstallRect();
void RemoveDebugOutput();

}  // namespace tarnhost::detail

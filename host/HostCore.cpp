/*
 * Keeps the registry of host classes and the reference-counted life of their objects, for plug-ins
 * through the service table and for embedding code through the tarnhost functions. An object is
 * one zeroed block, a header followed by the data of its classes from root to most derived, and
 * membership in State().objects decides whether a handle is alive. CreateObject registers the
 * block before constructors run, and the UnlockObject that drops the last reference runs
 * destructors before it unregisters and frees. A superclass must be defined before its subclasses,
 * because layout is fixed at definition. Reset tears all this down, and its order matters.
 */
#include "HostInternal.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace tarnhost::detail {

namespace {

constexpr uint32_t kObjectMagic = 0x4F424A54;  // "TJBO"
constexpr uint32_t kClassMagic = 0x534C4354;   // "TCLS"

using Callback = void (*)(TULEobject);

// A control's behaviour slot (0 constructor, 1 destructor, 9 open, 10 close), null when empty.
Callback BehaviourSlot(const HostClass* cls, int slot)
{
    if (!cls->controlBehaviour)
        return nullptr;
    Callback callback;
    // The table is a run of 4-byte entries, so slot 9 is read from byte 36. This relies on 32-bit
    // function pointers, which the size assertion on ObjectHeader also demands.
    std::memcpy(&callback, cls->controlBehaviour + 4 * slot, sizeof callback);
    return callback;
}

void RunConstructors(TULEobject object, HostClass* cls)
{
    if (!cls)
        return;
    // Recursing first runs the root class first, so each constructor finds the inherited data
    // already set up.
    RunConstructors(object, cls->superclass);
    if (cls->constructor)
        cls->constructor(object);
    for (int slot : {0, 9})
        if (Callback callback = BehaviourSlot(cls, slot))
            callback(object);
}

void RunDestructors(TULEobject object, HostClass* cls)
{
    for (; cls; cls = cls->superclass) {
        // Mirrors construction: close comes before the destructor slot, then the native
        // destructor, and a subclass is finished before its superclass.
        for (int slot : {10, 1})
            if (Callback callback = BehaviourSlot(cls, slot))
                callback(object);
        if (cls->destructor)
            cls->destructor(object);
    }
}

}  // namespace

HostClass* FindClass(const std::string& name)
{
    auto& byName = State().classesByName;
    auto found = byName.find(Lower(name));
    return found == byName.end() ? nullptr : found->second;
}

// Offsets build on the superclass: a root class with 8 data bytes starts at 24 and has size 32,
// and a subclass adding 4 starts at 32 and has size 36.
HostClass* DefineClass(const std::string& name, const std::string& superclass, int32_t dataSize,
                       void (*constructor)(TULEobject), void (*destructor)(TULEobject))
{
    auto cls = std::make_unique<HostClass>();
    cls->name = name;
    cls->superclassName = superclass;
    // An unknown superclass name leaves the pointer null, so the class is laid out as a root,
    // though superclassName keeps the text.
    cls->superclass = superclass.empty() ? nullptr : FindClass(superclass);
    cls->dataSize = std::max<int32_t>(dataSize, 0);
    cls->dataOffset = cls->superclass ? cls->superclass->objectSize : static_cast<int32_t>(kObjectHeaderSize);
    cls->objectSize = cls->dataOffset + cls->dataSize;
    cls->constructor = constructor;
    cls->destructor = destructor;
    cls->reference = {kClassMagic, {0, 0}, static_cast<uint32_t>(cls->objectSize)};
    HostClass* raw = cls.get();
    State().classes.push_back(std::move(cls));
    // Defining a name again redirects lookups to the new class; the old one stays in classes, so
    // its objects keep a valid cls pointer.
    State().classesByName[Lower(name)] = raw;
    return raw;
}

void AddNativeProperty(HostClass* cls, const std::string& name, const std::string& type, NativeGetter get,
                       NativeSetter set)
{
    PropertyDef property;
    property.name = name;
    property.type = type;
    property.nativeGet = get;
    property.nativeSet = set;
    cls->properties.push_back(property);
}

void AddMethod(HostClass* cls, const std::string& declaration, AnyFunction function)
{
    cls->methods.push_back({ParseDeclaration(declaration), declaration, function});
}

void AddAssigningMethod(HostClass* cls, const std::string& declaration, AnyFunction setter)
{
    Signature signature = ParseDeclaration(declaration);
    // "Item(i as Integer) as String" becomes parameters "integer" and "assigns string" with no
    // result, the same form ParseDeclaration gives an explicit assigns parameter.
    signature.parameters.push_back("assigns " + signature.result);
    signature.result.clear();
    cls->methods.push_back({signature, declaration, setter});
}

void AddGlobal(const std::string& declaration, AnyFunction function)
{
    State().globals.push_back({ParseDeclaration(declaration), declaration, function});
}

ObjectHeader* Header(TULEobject object)
{
    auto* header = reinterpret_cast<ObjectHeader*>(object);
    // The address is only looked up, not read, so a stale or foreign pointer can be passed here.
    if (!header || !State().objects.count(header))
        return nullptr;
    return header;
}

TULEobject CreateObject(HostClass* cls)
{
    if (!cls)
        return nullptr;
    // Zeroed memory matters: state pointers in the instance data are null until a constructor
    // fills them.
    auto* header = static_cast<ObjectHeader*>(std::calloc(1, static_cast<size_t>(cls->objectSize)));
    if (!header)
        return nullptr;
    header->magic = kObjectMagic;
    header->cls = cls;
    header->references = 1;
    header->serial = State().nextSerial++;
    // Must precede the constructors, which reach their own object through Header.
    State().objects.insert(header);
    auto object = reinterpret_cast<TULEobject>(header);
    RunConstructors(object, cls);
    return object;
}

void LockObject(TULEobject object)
{
    if (ObjectHeader* header = Header(object))
        ++header->references;
    else if (object)
        ReportMisuse("TULELockObject of an object that is not alive");
}

void UnlockObject(TULEobject object)
{
    ObjectHeader* header = Header(object);
    if (!header && object)
        ReportMisuse("TULEUnlockObject of an object that is not alive");
    if (!header || --header->references > 0)
        return;
    // The object is still registered here, so destructors can use Header and their state.
    RunDestructors(object, header->cls);
    // Handlers are keyed by address; any left behind would attach to a later object allocated at
    // the same place.
    for (auto it = State().eventHandlers.begin(); it != State().eventHandlers.end();)
        it = it->first.first == object ? State().eventHandlers.erase(it) : std::next(it);
    State().objects.erase(header);
    header->magic = 0;
    std::free(header);
}

uint8_t* DataOf(TULEobject object, const HostClass* cls)
{
    return reinterpret_cast<uint8_t*>(object) + cls->dataOffset;
}

void DestroyState(TULEobject object, const HostClass* cls)
{
    auto** slot = reinterpret_cast<NativeState**>(DataOf(object, cls));
    // Deletes through the virtual destructor of NativeState, so the derived state is destroyed
    // whole. A null slot is harmless.
    delete *slot;
    *slot = nullptr;
}

namespace {

void* ServicePluginObjectType(const char* className)
{
    HostClass* cls = className ? FindClass(className) : nullptr;
    return cls ? &cls->reference : nullptr;
}

HostClass* ClassOfReference(void* reference)
{
    // Matches by address alone, so an unknown reference is not read. The addresses hold because
    // each class is allocated separately.
    for (auto& cls : State().classes)
        if (&cls->reference == reference)
            return cls.get();
    return nullptr;
}

TULEobject ServiceCreateInstance(void* reference) { return CreateObject(ClassOfReference(reference)); }

TULEobject ServicePluginNewInstance(const char* className)
{
    return className ? CreateObject(FindClass(className)) : nullptr;
}

bool ServiceRuntimeObjectIsa(TULEobject object, void* reference)
{
    ObjectHeader* header = Header(object);
    HostClass* wanted = ClassOfReference(reference);
    for (HostClass* cls = header ? header->cls : nullptr; cls && wanted; cls = cls->superclass)
        if (cls == wanted)
            return true;
    return false;
}

void ServiceRuntimeRaiseException(TULEobject exception)
{
    if (!Header(exception)) {
        ReportMisuse("RuntimeRaiseException without a live exception object");
        return;
    }
    // The list holds its own reference, so the exception outlives the caller's. Raising only
    // records it and returns; no stack is unwound.
    LockObject(exception);
    State().raised.push_back(exception);
}

void ServiceRegisterPluginVersion(int32_t version) { State().announcedVersion = version; }

void ServiceTarnAssert(const char* source, int32_t line, const char* condition, const char*, const char*)
{
    State().asserts.push_back({source ? source : "", line, condition ? condition : ""});
}

}  // namespace

void AddObjectServices(ServiceTable& table)
{
    table["pluginObjectType"] = reinterpret_cast<void*>(ServicePluginObjectType);
    table["CreateInstance"] = reinterpret_cast<void*>(ServiceCreateInstance);
    table["PluginNewInstance"] = reinterpret_cast<void*>(ServicePluginNewInstance);
    // Plug-ins get the same functions the host uses, so both sides share one count and one misuse
    // report.
    table["TULELockObject"] = reinterpret_cast<void*>(LockObject);
    table["TULEUnlockObject"] = reinterpret_cast<void*>(UnlockObject);
    table["RuntimeObjectIsa"] = reinterpret_cast<void*>(ServiceRuntimeObjectIsa);
    table["RuntimeRaiseException"] = reinterpret_cast<void*>(ServiceRuntimeRaiseException);
    table["RegisterPluginVersion"] = reinterpret_cast<void*>(ServiceRegisterPluginVersion);
    table["TarnAssert"] = reinterpret_cast<void*>(ServiceTarnAssert);
}

}  // namespace tarnhost::detail

namespace tarnhost {

using namespace detail;

void Reset()
{
    if (!StateExists())
        return;
    ReleaseRaisedExceptions();
    // Starts from the beginning each time, because destroying one object can release others and
    // invalidate an iterator.
    while (!State().objects.empty()) {
        // Whatever is left leaked; destroy it so the next host starts clean.
        ObjectHeader* header = *State().objects.begin();
        // Forces the count to one so that the single unlock below destroys the object however many
        // references leaked.
        header->references = 1;
        UnlockObject(reinterpret_cast<TULEobject>(header));
    }
    while (!State().strings.empty()) {
        HostString* string = *State().strings.begin();
        string->references = 1;
        UnlockString(reinterpret_cast<TULEstring>(string));
    }
    // Libraries go after the objects, whose destructors may be code inside them.
    for (HMODULE library : State().libraries)
        FreeLibrary(library);
    RemoveDebugOutput();
    EndState();
}

int AnnouncedVersion() { return State().announcedVersion; }

void* ClassReference(const std::string& className)
{
    HostClass* cls = FindClass(className);
    return cls ? &cls->reference : nullptr;
}

TULEobject NewObject(const std::string& className) { return CreateObject(FindClass(className)); }
void Retain(TULEobject object) { LockObject(object); }
void Release(TULEobject object) { UnlockObject(object); }

std::string ClassNameOf(TULEobject object)
{
    ObjectHeader* header = Header(object);
    return header ? header->cls->name : std::string();
}

bool IsA(TULEobject object, const std::string& className)
{
    ObjectHeader* header = Header(object);
    // Compares folded names rather than class pointers, so an object of an earlier class with the
    // same name still matches.
    for (HostClass* cls = header ? header->cls : nullptr; cls; cls = cls->superclass)
        if (Lower(cls->name) == Lower(className))
            return true;
    return false;
}

// Gives the part of the block that className itself adds, not the start of the object; null if the
// class is not in the chain.
void* InstanceData(TULEobject object, const std::string& className)
{
    ObjectHeader* header = Header(object);
    for (HostClass* cls = header ? header->cls : nullptr; cls; cls = cls->superclass)
        if (Lower(cls->name) == Lower(className))
            return DataOf(object, cls);
    return nullptr;
}

int32_t ReferenceCount(TULEobject object)
{
    ObjectHeader* header = Header(object);
    return header ? header->references : 0;
}

// The reference is into the host state and dies with it at Reset, unlike the copy RaisedExceptions
// returns.
const std::vector<AssertReport>& AssertReports() { return State().asserts; }

std::vector<TULEobject> RaisedExceptions() { return State().raised; }

const std::vector<std::string>& Misuses() { return State().misuses; }

void ReleaseRaisedExceptions()
{
    std::vector<TULEobject> raised;
    // Emptying the list first means an exception raised by a destructor joins a fresh list instead
    // of changing the one being walked.
    raised.swap(State().raised);
    for (TULEobject exception : raised)
        UnlockObject(exception);
}

std::vector<std::string> Leaks()
{
    std::vector<std::string> leaks;
    std::vector<ObjectHeader*> objects(State().objects.begin(), State().objects.end());
    // The set is ordered by address; sorting by serial lists leaked objects in creation order.
    std::sort(objects.begin(), objects.end(),
              [](ObjectHeader* a, ObjectHeader* b) { return a->serial < b->serial; });
    for (ObjectHeader* header : objects)
        leaks.push_back("object " + header->cls->name + " (" + std::to_string(header->references) +
                        " references)");
    for (HostString* string : State().strings)
        leaks.push_back("string \"" + std::string(string->bytes, string->length) + "\" (" +
                        std::to_string(string->references) + " references)");
    return leaks;
}

}  // namespace tarnhost

// Registration: the host's own reading of the plug-in records, word by word at their offsets.
#include "HostInternal.h"

#include <cstring>

namespace tarnhost::detail {
namespace {

// Turns the binary records that plug-ins pass in into host classes, global methods and a list of
// registrations. An entry point checks for null, a reader checks the version and adds a
// registration, and a MemberReader then walks the member arrays, filling the registration and,
// where there is one, the host class. Array positions and entry sizes depend on the record's
// version, so that is read first. Some results, such as data offsets and event ids, are written
// back into the plug-in's record. Modules can nest further records, which go through the same
// readers.
constexpr int32_t kHighestVersion = 13;

// Copying with memcpy avoids alignment and aliasing trouble when reading a word from raw bytes.
uint32_t Word(const uint8_t* record, uint32_t offset)
{
    uint32_t value;
    std::memcpy(&value, record + offset, 4);
    return value;
}

int32_t Int(const uint8_t* record, uint32_t offset) { return static_cast<int32_t>(Word(record, offset)); }

// Record pointers are 32-bit words, widened here to the size of a host pointer; a zero word
// becomes null.
const uint8_t* Pointer(const uint8_t* record, uint32_t offset)
{
    return reinterpret_cast<const uint8_t*>(static_cast<uintptr_t>(Word(record, offset)));
}

// A null pointer reads as an empty string, so optional texts need no check by the caller. The text
// is copied.
std::string Text(const uint8_t* record, uint32_t offset)
{
    auto* text = reinterpret_cast<const char*>(Pointer(record, offset));
    return text ? std::string(text) : std::string();
}

void WriteWord(uint8_t* record, uint32_t offset, int32_t value) { std::memcpy(record + offset, &value, 4); }

// The strides are the distance in bytes between neighbouring entries. Later versions have longer
// entries, so a wrong version would misplace everything after the first one.
uint32_t PropertyStride(int32_t version) { return version >= 10 ? 48 : 40; }
// Has three sizes, so the third method starts at byte 24 before version 7, at 32 from version 7
// and at 48 from version 10.
uint32_t MethodStride(int32_t version) { return version >= 10 ? 24 : version >= 7 ? 16 : 12; }
uint32_t EventStride(int32_t version) { return version >= 10 ? 16 : 8; }
uint32_t ConstantStride(int32_t version) { return version >= 10 ? 20 : 12; }
uint32_t EnumStride(int32_t version) { return version >= 10 ? 28 : 20; }
uint32_t StructureStride(int32_t version) { return version >= 10 ? 24 : 16; }
constexpr uint32_t kHandlerStride = 8;
constexpr uint32_t kDelegateStride = 16;
constexpr uint32_t kInterfaceStride = 24;

// Visits each entry of the array whose pointer is at `arrayOffset` and count right after it.
template <typename Visit>
void ForEachEntry(const uint8_t* record, uint32_t arrayOffset, uint32_t stride, Visit visit)
{
    // A null array is skipped whatever its count says, and a count of zero or less visits nothing.
    // Entries are passed as writable because the event reader stores ids in them.
    const uint8_t* entries = Pointer(record, arrayOffset);
    int32_t count = Int(record, arrayOffset + 4);
    for (int32_t i = 0; entries && i < count; ++i)
        visit(const_cast<uint8_t*>(entries + static_cast<uint32_t>(i) * stride));
}

// Works on references into the registration list, so it must be used while that entry stays in
// place. With a null cls the members are still listed in info but are attached to no class.
struct MemberReader {
    Registered& info;
    HostClass* cls;  // null for modules and interfaces

    void Properties(const uint8_t* record, uint32_t offset, int32_t version, const char* kind)
    {
        ForEachEntry(record, offset, PropertyStride(version), [&](uint8_t* entry) {
            PropertyDef property;
            property.name = Text(entry, 4);
            property.type = Text(entry, 8);
            // Both words are kept raw; property access later reads them as absent, direct storage
            // or a function address. The parameter is likewise an offset or an argument, depending
            // on them.
            property.getterWord = Word(entry, 16);
            property.setterWord = Word(entry, 20);
            property.param = Int(entry, 24);
            if (cls)
                cls->properties.push_back(property);
            info.members.push_back({kind, property.name + " As " + property.type});
        });
    }

    void Methods(const uint8_t* record, uint32_t offset, int32_t version, const char* kind)
    {
        ForEachEntry(record, offset, MethodStride(version), [&](uint8_t* entry) {
            std::string declaration = Text(entry, 8);
            auto function = reinterpret_cast<AnyFunction>(Pointer(entry, 0));
            // A second function in the entry handles assignment. It is added to the class under
            // the same declaration, while the registration lists the method once, with its main
            // function.
            auto setter = reinterpret_cast<AnyFunction>(Pointer(entry, 4));
            if (cls)
                AddMethod(cls, declaration, function);
            if (cls && setter)
                AddAssigningMethod(cls, declaration, setter);
            info.members.push_back({kind, declaration, function});
        });
    }

    void Events(const uint8_t* record, uint32_t offset, int32_t version)
    {
        ForEachEntry(record, offset, EventStride(version), [&](uint8_t* entry) {
            // One counter serves all registrations, so ids do not repeat between classes. The id
            // is written into the entry, where the plug-in can read it, and the class gets the
            // same number for lookups by event name.
            int32_t id = State().nextEventId++;
            WriteWord(entry, 4, id);
            if (cls)
                cls->events.push_back({Text(entry, 0), id});
            info.members.push_back({"event", Text(entry, 0)});
        });
    }

    // For members that the host merely lists: the text is recorded, with no function and nothing
    // added to the class.
    void Texts(const uint8_t* record, uint32_t offset, uint32_t stride, uint32_t textOffset, const char* kind)
    {
        ForEachEntry(record, offset, stride, [&](uint8_t* entry) {
            info.members.push_back({kind, Text(entry, textOffset)});
        });
    }

    // Text arrays (fields of structures and enumerations): one pointer per text.
    void Fields(const uint8_t* entry, uint32_t offset) { Texts(entry, offset, 4, 0, "field"); }

    // Where a class or control record keeps its member arrays.
    struct ClassLikeLayout {
        // These are byte offsets of array pointers, with the count in the following word. For
        // example, class properties have their pointer at 28 and their count at 32.
        uint32_t properties, methods, events, handlers, constants;
        // A version number, unlike its neighbours, which are offsets.
        int32_t sharedFromVersion;
        uint32_t sharedProperties, sharedMethods, delegates, enums;
    };

    void ClassLikeMembers(const uint8_t* record, int32_t version, const ClassLikeLayout& at)
    {
        Properties(record, at.properties, version, "property");
        Methods(record, at.methods, version, "method");
        Events(record, at.events, version);
        Texts(record, at.handlers, kHandlerStride, 0, "eventHandler");
        // Older records lack the later fields, so each group is read from the version that
        // introduced it; reading earlier would take unrelated memory for a pointer and a count.
        if (version >= 6)
            Texts(record, at.constants, ConstantStride(version), 0, "constant");
        if (version >= at.sharedFromVersion) {
            // Shared members also go into the class's ordinary lists, so lookups on an object find
            // them. Their kind text sets them apart in the registration, and FindSharedMethod
            // matches on "sharedMethod".
            Properties(record, at.sharedProperties, version, "sharedProperty");
            Methods(record, at.sharedMethods, version, "sharedMethod");
        }
        if (version >= 11) {
            Texts(record, at.delegates, kDelegateStride, 0, "delegate");
            Texts(record, at.enums, EnumStride(version), 0, "enum");
        }
    }
};

// Controls have shared members only from version 11, and their arrays sit further on.
constexpr MemberReader::ClassLikeLayout kClassMembers = {.properties = 28,
                                                         .methods = 36,
                                                         .events = 44,
                                                         .handlers = 52,
                                                         .constants = 72,
                                                         .sharedFromVersion = 9,
                                                         .sharedProperties = 84,
                                                         .sharedMethods = 92,
                                                         .delegates = 100,
                                                         .enums = 108};
constexpr MemberReader::ClassLikeLayout kControlMembers = {.properties = 32,
                                                           .methods = 40,
                                                           .events = 48,
                                                           .handlers = 64,
                                                           .constants = 84,
                                                           .sharedFromVersion = 11,
                                                           .sharedProperties = 92,
                                                           .sharedMethods = 100,
                                                           .delegates = 108,
                                                           .enums = 116};

// Returns the stored copy, so that callers can go on filling it in. The record is kept as a
// pointer, not copied, and must stay valid for as long as it is read through the registration.
RegisteredEntry& AddRegistration(Kind kind, const std::string& name, int32_t version, const void* record)
{
    RegisteredEntry entry;
    entry.info.kind = kind;
    entry.info.name = name;
    entry.info.version = version;
    entry.info.record = record;
    State().registrations.push_back(entry);
    return State().registrations.back();
}

// Must follow DefineClass, because the size and offset figures are taken from the finished class.
void FillClassInfo(RegisteredEntry& entry, HostClass* cls)
{
    entry.cls = cls;
    entry.info.superclass = cls->superclassName;
    entry.info.dataSize = cls->dataSize;
    entry.info.dataOffset = cls->dataOffset;
    entry.info.objectSize = cls->objectSize;
}

void RegisterClassRecord(uint8_t* record, bool extension)
{
    int32_t version = Int(record, 0);
    // A record newer than the host understands is dropped without a report, before anything is
    // registered.
    if (version > kHighestVersion)
        return;
    std::string name = Text(record, 4);
    HostClass* cls = nullptr;
    RegisteredEntry& entry =
        AddRegistration(extension ? Kind::ClassExtension : Kind::Class, name, version, record);
    if (extension) {
        // An extension adds members to a class that must already be defined. If the name is
        // unknown, cls stays null and the members are merely listed.
        cls = FindClass(name);
    } else {
        auto constructor = reinterpret_cast<void (*)(TULEobject)>(Pointer(record, 20));
        auto destructor = reinterpret_cast<void (*)(TULEobject)>(Pointer(record, 24));
        const std::string superclass = Text(record, 8);
        // The missing superclass is reported, but the class is still defined.
        if (!superclass.empty() && !FindClass(superclass))
            ReportMisuse("class " + name + " names the unknown superclass " + superclass);
        cls = DefineClass(name, superclass, Int(record, 12), constructor, destructor);
        cls->builtin = false;
        // Tells the plug-in where its own data begins inside an object.
        WriteWord(record, 16, cls->dataOffset);
        FillClassInfo(entry, cls);
        entry.info.hasConstructor = constructor != nullptr;
        entry.info.hasDestructor = destructor != nullptr;
    }
    MemberReader{entry.info, cls}.ClassLikeMembers(record, version, kClassMembers);
}

void RegisterControlRecord(uint8_t* record)
{
    int32_t version = Int(record, 0);
    if (version > kHighestVersion)
        return;
    std::string name = Text(record, 4);
    RegisteredEntry& entry = AddRegistration(Kind::Control, name, version, record);
    // The superclass is fixed as "Control", and no constructor or destructor is passed on, since
    // those belong to the behaviour table picked up below. The data size sits at 8 here, not at 12
    // as in a class record.
    HostClass* cls = DefineClass(name, "Control", Int(record, 8), nullptr, nullptr);
    cls->builtin = false;
    cls->controlBehaviour = Pointer(record, 56);
    WriteWord(record, 60, cls->dataOffset);
    FillClassInfo(entry, cls);
    // The first two words of the behaviour table hold the constructor and destructor; a missing
    // table or a zero word counts as having none.
    entry.info.hasConstructor = cls->controlBehaviour && Word(cls->controlBehaviour, 0);
    entry.info.hasDestructor = cls->controlBehaviour && Word(cls->controlBehaviour, 4);
    MemberReader{entry.info, cls}.ClassLikeMembers(record, version, kControlMembers);
}

void RegisterInterfaceRecord(uint8_t* record)
{
    int32_t version = Int(record, 0);
    if (version > kHighestVersion)
        return;
    RegisteredEntry& entry = AddRegistration(Kind::Interface, Text(record, 4), version, record);
    // An interface has no host class, so its methods are listed but cannot be found through an
    // object.
    MemberReader{entry.info, nullptr}.Methods(record, 8, version, "method");
}

void RegisterModuleRecord(uint8_t* record)
{
    int32_t version = Int(record, 0);
    if (version > kHighestVersion)
        return;
    RegisteredEntry& entry = AddRegistration(Kind::Module, Text(record, 4), version, record);
    // Module methods belong to no class; FindModuleMethod finds them later through the list built
    // here.
    MemberReader members{entry.info, nullptr};
    members.Methods(record, 8, version, "method");
    members.Texts(record, 16, ConstantStride(version), 0, "constant");
    if (version >= 9) {
        members.Properties(record, 24, version, "property");
        members.Texts(record, 32, StructureStride(version), 0, "structure");
        members.Texts(record, 40, EnumStride(version), 0, "enum");
    }
    if (version >= 11)
        members.Texts(record, 56, kDelegateStride, 0, "delegate");
    // Nested records come last, after the final use of entry, because registering them appends to
    // the same list. Each carries its own version, which its reader checks anew.
    if (version >= 13) {
        ForEachEntry(record, 64, 4, [](uint8_t* slot) {
            // Classes, modules and controls are arrays of 4-byte pointers, in which empty slots
            // are skipped.
            if (uint8_t* nested = const_cast<uint8_t*>(Pointer(slot, 0)))
                RegisterClassRecord(nested, false);
        });
        // Interfaces are stored inline, so the entry itself is the record and the stride is the
        // full 24 bytes.
        ForEachEntry(record, 72, kInterfaceStride, RegisterInterfaceRecord);
        ForEachEntry(record, 80, 4, [](uint8_t* slot) {
            if (uint8_t* nested = const_cast<uint8_t*>(Pointer(slot, 0)))
                RegisterModuleRecord(nested);
        });
        ForEachEntry(record, 88, 4, [](uint8_t* slot) {
            if (uint8_t* nested = const_cast<uint8_t*>(Pointer(slot, 0)))
                RegisterControlRecord(nested);
        });
    }
}

// A registration entry point: a null record is not read.
template <void (*Register)(uint8_t*)>
void IgnoringNull(uint8_t* record)
{
    if (record)
        Register(record);
    else
        ReportMisuse("registration of a null record");
}

void RegisterClassOnly(uint8_t* record) { RegisterClassRecord(record, false); }
void RegisterClassExtension(uint8_t* record) { RegisterClassRecord(record, true); }

void ServiceRegisterMethod(uint8_t* entry)
{
    if (!entry) {
        ReportMisuse("registration of a null entry");
        return;
    }
    std::string declaration = Text(entry, 8);
    // A single entry carries no version of its own, so the one announced earlier is recorded. The
    // whole declaration serves as the name.
    AddRegistration(Kind::GlobalMethod, declaration, State().announcedVersion, entry);
    AddGlobal(declaration, reinterpret_cast<AnyFunction>(Pointer(entry, 0)));
}

void ServiceRegisterStructure(uint8_t* entry)
{
    if (!entry) {
        ReportMisuse("registration of a null entry");
        return;
    }
    RegisteredEntry& registered =
        AddRegistration(Kind::Structure, Text(entry, 0), State().announcedVersion, entry);
    // Field texts start from the array at 8 here, but at 12 in an enumeration.
    MemberReader{registered.info, nullptr}.Fields(entry, 8);
}

void ServiceRegisterEnum(uint8_t* entry)
{
    if (!entry) {
        ReportMisuse("registration of a null entry");
        return;
    }
    RegisteredEntry& registered =
        AddRegistration(Kind::Enum, Text(entry, 0), State().announcedVersion, entry);
    MemberReader{registered.info, nullptr}.Fields(entry, 12);
}

}  // namespace

// Each name must lead to the reader for its record layout, since the casts remove all type
// checking between them.
void AddRegistrationServices(ServiceTable& table)
{
    table["PluginRegisterClass"] = reinterpret_cast<void*>(IgnoringNull<RegisterClassOnly>);
    table["PluginRegisterClassExtension"] = reinterpret_cast<void*>(IgnoringNull<RegisterClassExtension>);
    table["PluginRegisterControl"] = reinterpret_cast<void*>(IgnoringNull<RegisterControlRecord>);
    table["PluginRegisterInterface"] = reinterpret_cast<void*>(IgnoringNull<RegisterInterfaceRecord>);
    table["PluginRegisterModule"] = reinterpret_cast<void*>(IgnoringNull<RegisterModuleRecord>);
    table["PluginRegisterMethod"] = reinterpret_cast<void*>(ServiceRegisterMethod);
    table["PluginRegisterStructure"] = reinterpret_cast<void*>(ServiceRegisterStructure);
    table["PluginRegisterEnum"] = reinterpret_cast<void*>(ServiceRegisterEnum);
}

}  // namespace tarnhost::detail

namespace tarnhost {

const char* KindName(Kind kind)
{
    switch (kind) {
#define TARNHOST_KIND_NAME(name, text)                                                                       \
    case Kind::name:                                                                                         \
        return text;
        // Expands to one case per listed kind, so the names stay in step with the list. A value
        // outside it falls through to the empty text.
        TARNHOST_KINDS(TARNHOST_KIND_NAME)
#undef TARNHOST_KIND_NAME
    }
    return "";
}

// Returns copies, so later registrations do not disturb the result; the record pointers inside
// still refer to the plug-in's memory.
std::vector<Registered> Registrations()
{
    std::vector<Registered> all;
    for (const auto& entry : detail::State().registrations)
        all.push_back(entry.info);
    return all;
}

// Kind is part of the match because a class and its extension share a name. The first match wins,
// ignoring case, and the pointer leads into the live list rather than to a copy.
const Registered* FindRegistered(Kind kind, const std::string& name)
{
    for (const auto& entry : detail::State().registrations)
        if (entry.info.kind == kind && detail::Lower(entry.info.name) == detail::Lower(name))
            return &entry.info;
    return nullptr;
}

}  // namespace tarnhost

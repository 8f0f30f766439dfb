// PluginMethod: one method, event, event handler, interface method or global method of a
// plug-in, its texts copied into host strings it owns.
#include "PluginMethod.h"

#include <cstddef>
#include <iterator>
#include <cstring>

#include "AttributeDictionary.h"
#include "DeclarationTexts.h"
#include "HostObjectFields.h"
#include "PortageCatalogue.h"
#include "RecordEntries.h"
#include "ViewEntries.h"

namespace {

// Serves several kinds of entry. Whatever a source does not supply keeps the zero from the
// constructor, so an object made from an event has no getter, setter or flags.
struct PluginMethodData {
    DeclarationFields texts;
    int32_t getter;
    int32_t setter;
    TULEobject attributes;
    uint32_t flags;
    uint8_t isShared;
};
// Four 4-byte texts put getter at 16, setter at 20, attributes at 24, flags at 28 and isShared at
// 32. The single byte at the end is padded, which gives 36.
static_assert(offsetof(PluginMethodData, getter) == 16);
static_assert(offsetof(PluginMethodData, attributes) == 24);
static_assert(offsetof(PluginMethodData, isShared) == 32);
static_assert(sizeof(PluginMethodData) == 36);

PluginMethodData* Data(TULEobject self) { return ObjectData<PluginMethodData>(self, sPluginMethodClass); }

TULEobject NewObject()
{
    // Kept in one place so that the three creation functions share a single class lookup.
    static HostLookupOnce sClass(HostLookupOnce::Kind::ClassReference, "PluginMethod");
    return NewHostObject(sClass);
}

}  // namespace

void FillDeclarationFields(DeclarationFields& fields, const char* declaration)
{
    // Releasing before the null test lets the same fields be filled again without losing
    // references, and leaves all four null when there is no declaration. The fields must hold null
    // or a valid reference on entry, never uninitialised memory.
    ReleaseDeclarationFields(fields);
    if (!declaration)
        return;
    // From "GetMethod( index as integer ) as PluginMethod" the name is GetMethod and the return
    // type PluginMethod, while the whole text is kept as the declaration.
    fields.name = DeclarationName(declaration);
    fields.parameters = DeclarationParameters(declaration);
    fields.returnType = DeclarationReturnType(declaration);
    fields.declaration = NewUTF8String(declaration);
}

void ReleaseDeclarationFields(DeclarationFields& fields)
{
    ReleaseStringField(fields.name);
    ReleaseStringField(fields.parameters);
    ReleaseStringField(fields.returnType);
    ReleaseStringField(fields.declaration);
}

uint32_t MethodPartsOfRecord(int32_t version)
{
    // The result is a bit set: version 6 gives 4, version 7 gives 5 and version 10 gives 7. It
    // keeps NewPluginMethod from reading words that the entries of an older record do not have.
    uint32_t parts = kMethodFunctions;
    if (version >= kVersionFlags)
        parts |= kMethodFlags;
    if (version >= kVersionAttributes)
        parts |= kMethodAttributes;
    return parts;
}

TULEobject NewPluginMethod(const MethodEntry* entry, uint32_t parts, bool isShared)
{
    TULEobject object = entry ? NewObject() : nullptr;
    if (!object)
        return nullptr;
    PluginMethodData* data = Data(object);
    FillDeclarationFields(data->texts, entry->declaration);
    if (parts & kMethodFunctions) {
        // The addresses are shown to the host as Integer values. Pointers are 32 bits wide here,
        // so no bits are lost, but an address from 0x80000000 upward appears as a negative number.
        data->getter = static_cast<int32_t>(reinterpret_cast<uintptr_t>(entry->function));
        data->setter = static_cast<int32_t>(reinterpret_cast<uintptr_t>(entry->setter));
    }
    // Without this part the flags stay 0, and Scope and CompatibilityFlags are worked out from
    // that 0.
    if (parts & kMethodFlags)
        data->flags = entry->flags;
    if (parts & kMethodAttributes)
        SetObjectField(data->attributes, AttributeDictionaryOf(*entry));
    data->isShared = isShared ? 1 : 0;
    return object;
}

TULEobject NewPluginMethodFromEvent(const EventEntry* entry, bool withAttributes)
{
    TULEobject object = entry ? NewObject() : nullptr;
    if (!object)
        return nullptr;
    PluginMethodData* data = Data(object);
    FillDeclarationFields(data->texts, entry->declaration);
    // The caller decides this from the record's version, since the entry does not tell whether it
    // has an attribute list.
    if (withAttributes)
        SetObjectField(data->attributes, AttributeDictionaryOf(*entry));
    return object;
}

TULEobject NewPluginMethodFromHandler(const EventHandlerEntry* entry)
{
    TULEobject object = entry ? NewObject() : nullptr;
    if (!object)
        return nullptr;
    // The name goes through the same splitting as a full declaration, so a bare name ends up in
    // both Name and Declaration, with no return type.
    FillDeclarationFields(Data(object)->texts, entry->name);
    return object;
}

namespace {

using ViewData = PluginMethodData;
constexpr ClassRecord& kViewClass = sPluginMethodClass;

const PropertyEntry kProperties[] = {
    DIRECT("Name", "String", texts.name),
    DIRECT("Parameters", "String", texts.parameters),
    DIRECT("ReturnType", "String", texts.returnType),
    DIRECT("Getter", "Integer", getter),
    DIRECT("Setter", "Integer", setter),
    DIRECT("Declaration", "String", texts.declaration),
    COMPUTED("CompatibilityFlags", "String", CompatibilityOfFlagsField, flags),
    COMPUTED("IsShared", "Boolean", ByteFieldIsSet, isShared),
    COMPUTED("Scope", "String", ScopeOfFlagsField, flags),
    DIRECT("AttributeList", "Dictionary", attributes),
};

// Only the texts and the dictionary hold host references; getter, setter, flags and isShared are
// plain values.
constexpr auto DestroyPluginMethod =
    ReleaseInstanceFields<PluginMethodData, sPluginMethodClass, &PluginMethodData::texts,
                          &PluginMethodData::attributes>;

}  // namespace

// The zeroing constructor is required: FillDeclarationFields releases the old values first, and
// the destructor also runs on objects whose fields were only partly filled.
ClassRecord sPluginMethodClass = {.version = kPortageRecordVersion,
                                  .name = "PluginMethod",
                                  .dataSize = sizeof(PluginMethodData),
                                  .constructor = HostEntry<ZeroInstanceData<sPluginMethodClass>>,
                                  .destructor = HostEntry<DestroyPluginMethod>,
                                  .properties = kProperties,
                                  .propertyCount = std::size(kProperties)};

// PluginProperty: one property of a plug-in, its texts copied into host strings it owns.
#include "PluginProperty.h"

#include <cstddef>
#include <cstring>
#include <iterator>

#include "AttributeDictionary.h"
#include "DeclarationTexts.h"
#include "HostObjectFields.h"
#include "PortageCatalogue.h"
#include "RecordEntries.h"
#include "SystemCalls.h"
#include "ViewEntries.h"

namespace {

// The instance data behind each host object of this class. Each non-null text, enumeration slot
// and the attribute dictionary holds one reference, which Destruct gives back; the getter and
// setter are plain words and own nothing.
struct PluginPropertyData {
    TULEstring* enumEntries;  // owned, enumCount strings
    int32_t enumCount;
    TULEstring group;
    TULEstring name;
    int32_t param;
    TULEstring type;
    TULEobject attributes;
    int32_t getter;
    int32_t setter;
    uint32_t flags;
    uint8_t isShared;
};
// These offsets hold only with 4-byte pointers: four 4-byte fields put param at 16, three more put
// getter at 28, and isShared at 40 is padded to a total of 44. Moving or inserting a field stops
// the build here.
static_assert(offsetof(PluginPropertyData, param) == 16);
static_assert(offsetof(PluginPropertyData, getter) == 28);
static_assert(offsetof(PluginPropertyData, isShared) == 40);
static_assert(sizeof(PluginPropertyData) == 44);

constexpr uint32_t kInvalidatesControl = 0x1;
constexpr uint32_t kRuntimeOnly = 0x2;

PluginPropertyData* Data(TULEobject self)
{
    return ObjectData<PluginPropertyData>(self, sPluginPropertyClass);
}

// Leaves the pointer null and the count zero together, so a later call loops over nothing. It also
// runs on a fresh object, whose zeroed data already has that state.
void ReleaseEnumEntries(PluginPropertyData* data)
{
    for (int32_t i = 0; i < data->enumCount; ++i)
        ReleaseStringField(data->enumEntries[i]);
    SystemCall::Free(data->enumEntries);
    data->enumEntries = nullptr;
    data->enumCount = 0;
}

// Rebuilds the enumeration texts, one slot per text of the entry; none when the copy cannot be
// allocated.
void FillEnumEntries(PluginPropertyData* data, const PropertyEntry* entry)
{
    ReleaseEnumEntries(data);
    if (!entry->enumEntries || entry->enumCount <= 0)
        return;
    // Built in a local array first. If the allocation fails, the object keeps the empty list left
    // by the release above, so the count never promises slots that do not exist.
    auto* entries =
        static_cast<TULEstring*>(SystemCall::AllocateZeroed(entry->enumCount, sizeof(TULEstring)));
    if (!entries)
        return;
    for (int32_t i = 0; i < entry->enumCount; ++i)
        entries[i] = NewUTF8String(entry->enumEntries[i]);
    // Array and count are stored together once every slot is filled; GetEnum and the release loop
    // both trust the count.
    data->enumEntries = entries;
    data->enumCount = entry->enumCount;
}

// Fields that were never filled are still null from the constructor, so an object with only some
// of its fields set takes this same path.
void Destruct(TULEobject self)
{
    PluginPropertyData* data = Data(self);
    ReleaseEnumEntries(data);
    ReleaseStringField(data->group);
    ReleaseStringField(data->name);
    ReleaseStringField(data->type);
    ReleaseObjectField(data->attributes);
}

// The second argument is a mask from the property table, not a bit number: with flags 0x3 and bit
// 0x2 the result is true, with flags 0x1 and bit 0x2 it is false.
bool GetFlag(TULEobject self, int32_t bit) { return (Data(self)->flags & static_cast<uint32_t>(bit)) != 0; }

TULEstring GetEnum(TULEobject self, int32_t index)
{
    PluginPropertyData* data = Data(self);
    // One unsigned comparison covers both ends. An index of -1 becomes 4294967295 and fails, and
    // with a count of 0 every index fails, so the null array is not touched.
    if (static_cast<uint32_t>(index) >= static_cast<uint32_t>(data->enumCount))
        return nullptr;
    return LockedString(data->enumEntries[index]);
}

}  // namespace

TULEobject NewPluginProperty(const PropertyEntry* entry, bool withAttributes, bool isShared)
{
    // The class reference is kept between calls. A null entry skips the object creation
    // altogether, and both kinds of failure leave through the one test below.
    static HostLookupOnce sClass(HostLookupOnce::Kind::ClassReference, "PluginProperty");
    TULEobject object = entry ? NewHostObject(sClass) : nullptr;
    if (!object)
        return nullptr;
    PluginPropertyData* data = Data(object);
    SetStringField(data->name, NewUTF8String(entry->name));
    SetStringField(data->type, NewUTF8String(entry->type));
    data->param = entry->param;
    // The entry point is kept as a 32-bit number for the "Getter" property, declared as an
    // Integer. The narrowing keeps the whole address because the layout checks above already
    // demand 4-byte pointers.
    data->getter = static_cast<int32_t>(reinterpret_cast<uintptr_t>(entry->getter));
    data->setter = static_cast<int32_t>(reinterpret_cast<uintptr_t>(entry->setter));
    SetStringField(data->group, NewUTF8String(entry->group));
    FillEnumEntries(data, entry);
    data->flags = entry->flags;
    // Without attributes the field stays null, as the constructor left it.
    if (withAttributes)
        SetObjectField(data->attributes, AttributeDictionaryOf(*entry));
    data->isShared = isShared ? 1 : 0;
    return object;
}

namespace {

using ViewData = PluginPropertyData;
constexpr ClassRecord& kViewClass = sPluginPropertyClass;

// The last argument of a computed entry tells its getter what to look at: a mask for the two
// GetFlag entries, a field of the instance data for the COMPUTED ones.
const PropertyEntry kProperties[] = {
    DIRECT("EnumCount", "Integer", enumCount),
    DIRECT("Group", "String", group),
    DIRECT("Name", "String", name),
    DIRECT("ParameterValue", "Integer", param),
    DIRECT("ReturnType", "String", type),
    DIRECT("Getter", "Integer", getter),
    DIRECT("Setter", "Integer", setter),
    TARN_COMPUTED_PROPERTY("IsRuntimeOnly", "Boolean", GetFlag, kRuntimeOnly),
    COMPUTED("CompatibilityFlags", "String", CompatibilityOfFlagsField, flags),
    COMPUTED("IsShared", "Boolean", ByteFieldIsSet, isShared),
    COMPUTED("Scope", "String", ScopeOfFlagsField, flags),
    DIRECT("AttributeList", "Dictionary", attributes),
    TARN_COMPUTED_PROPERTY("InvalidatesControl", "Boolean", GetFlag, kInvalidatesControl),
};

const MethodEntry kMethods[] = {
    TARN_METHOD("GetEnum( index As Integer ) As String", GetEnum),
};

}  // namespace

// The zeroing constructor matters to NewPluginProperty: its field setters and FillEnumEntries deal
// with the old contents first, and must find nulls there rather than stray bytes.
ClassRecord sPluginPropertyClass = {.version = kPortageRecordVersion,
                                    .name = "PluginProperty",
                                    .dataSize = sizeof(PluginPropertyData),
                                    .constructor = HostEntry<ZeroInstanceData<sPluginPropertyClass>>,
                                    .destructor = HostEntry<Destruct>,
                                    .properties = kProperties,
                                    .propertyCount = std::size(kProperties),
                                    .methods = kMethods,
                                    .methodCount = std::size(kMethods)};

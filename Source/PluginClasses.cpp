#include "PluginClasses.h"

#include <cstring>

#include "HostServices.h"
#include "PluginRuntimeError.h"
#include "ReportSources.h"
#include "TULEstring.h"
#include "stringmap.h"

namespace {

constexpr const char* kSource = kPortageClassSource;
constexpr char kFauxPrefix[] = "fauxcref";
constexpr size_t kFauxPrefixLength = sizeof(kFauxPrefix) - 1;

struct PluginClass {
    PluginDefinition* owner;  // null once the owner is destroyed, and null reads as absent
    ClassRecord* record;
    // "fauxcref" + name, allocated once per registration and never freed; null with the owner.
    char* faux;
};

stringmap<PluginClass> sPluginClasses;

EncodedString ClassKey(const char* name) { return EncodedString::Create(name, kEncodingUTF8, name ? -1 : 0); }

PluginClass LookupLive(const char* name)
{
    PluginClass found{};
    if (!sPluginClasses.Lookup(ClassKey(name), found))
        return {};
    return found;
}

}  // namespace

void RememberPluginClass(ClassRecord* record, PluginDefinition* definition)
{
    const EncodedString key = ClassKey(record->name);
    PluginClass known{};
    sPluginClasses.Lookup(key, known);
    const size_t nameLength = record->name ? strlen(record->name) : 0;
    char* faux = new char[kFauxPrefixLength + nameLength + 1];
    memcpy(faux, kFauxPrefix, kFauxPrefixLength);
    memcpy(faux + kFauxPrefixLength, record->name ? record->name : "", nameLength + 1);
    sPluginClasses.Insert(key, {definition, known.owner == definition ? known.record : record, faux});
}

PluginDefinition* PluginClassOwner(const char* name) { return LookupLive(name).owner; }

ClassRecord* FindPluginClass(const char* name)
{
    return LookupLive(name).owner ? LookupLive(name).record : nullptr;
}

void* FauxClassReference(const char* name) { return LookupLive(name).faux; }

const char* FauxReferenceClassName(const void* reference)
{
    const char* text = static_cast<const char*>(reference);
    return memcmp(text, kFauxPrefix, kFauxPrefixLength) == 0 ? text + kFauxPrefixLength : nullptr;
}

int32_t ClassDataSize(const char* name)
{
    // A plug-in whose superclasses name each other would never reach a host class; the walk
    // stops after more links than any real hierarchy has.
    constexpr int kLongestChain = 1024;
    int32_t total = 0;
    for (int links = 0; name && *name; ++links) {
        if (links == kLongestChain) {
            PluginRuntimeError(kSource, __LINE__, "superclass chain ends in a host class");
            return total;
        }
        if (ClassRecord* record = FindPluginClass(name)) {
            total += record->dataSize;
            name = record->superclass;
            continue;
        }
        auto hostObjectType = HostService::pluginObjectType();
        const int32_t* hostClass =
            static_cast<const int32_t*>(hostObjectType ? hostObjectType(name) : nullptr);
        return hostClass ? total + hostClass[3] - kHostObjectHeaderSize : total;
    }
    return total;
}

void ForgetPluginClasses(PluginDefinition* definition)
{
    for (auto& entry : sPluginClasses) {
        if (entry.value.owner == definition)
            entry.value = {};
    }
}

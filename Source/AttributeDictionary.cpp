/*
 * Fills a host object through host calls looked up at run time: first the class and the creator,
 * then the instance, then its assigning method, which is called once per named pair. A missing
 * class or creator ends in null, while anything missing after creation still hands the caller an
 * object to own.
 */
#include "AttributeDictionary.h"

#include "HostReferences.h"
#include "HostServices.h"
#include "HostText.h"

namespace {
HostLookupOnce sDictionaryClass(HostLookupOnce::Kind::ClassReference, "Dictionary");

using AssignValue = void (*)(TULEobject dictionary, TULEobject key, TULEobject value);
}  // namespace

TULEobject MakeAttributeDictionary(const AttributeEntry* pairs, int32_t count)
{
    void* dictionaryClass = sDictionaryClass.Get();
    auto create = HostService::CreateInstance();
    if (!dictionaryClass || !create)
        return nullptr;
    TULEobject dictionary = create(dictionaryClass);
    if (!dictionary)
        return nullptr;
    auto loadMethod = HostService::TULELoadObjectMethod();
    auto assign = loadMethod ? reinterpret_cast<AssignValue>(
                                   loadMethod(dictionary, "Value(key As Variant, assigns value As Variant)"))
                             : nullptr;
    auto toVariant = HostService::StringToVariant();
    if (!assign || !toVariant || !pairs)
        return dictionary;
    for (int32_t i = 0; i < count; ++i) {
        // A pair without a name is passed over and the loop goes on, so {"a","1"}, {null,"2"},
        // {"b","3"} makes two assignments.
        if (!pairs[i].name)
            continue;
        HostStringReference key(NewUTF8String(pairs[i].name));
        HostStringReference value(NewUTF8String(pairs[i].value));
        HostObjectReference keyVariant(toVariant(key.Get()));
        HostObjectReference valueVariant(toVariant(value.Get()));
        assign(dictionary, keyVariant.Get(), valueVariant.Get());
    }
    return dictionary;
}

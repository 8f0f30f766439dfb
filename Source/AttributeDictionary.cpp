#include "AttributeDictionary.h"

#include <cstring>

#include "EncodedHostString.h"
#include "HostServices.h"

namespace {
HostLookupOnce sDictionaryClass(HostLookupOnce::Kind::ClassReference, "Dictionary");

using AssignValue = void (*)(TULEobject dictionary, TULEobject key, TULEobject value);

TULEstring UTF8Text(const char* text)
{
    return text ? HostStringFromBytes(text, static_cast<uint32_t>(std::strlen(text)), kEncodingUTF8)
                : nullptr;
}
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
    auto assign = loadMethod ? reinterpret_cast<AssignValue>(loadMethod(
                                   dictionary, "Value(key As Variant, assigns value As Variant)"))
                             : nullptr;
    auto toVariant = HostService::StringToVariant();
    if (!assign || !toVariant || !pairs)
        return dictionary;
    auto unlockString = HostService::TULEUnlockString();
    auto unlockObject = HostService::TULEUnlockObject();
    for (int32_t i = 0; i < count; ++i) {
        if (!pairs[i].name)
            continue;
        TULEstring key = UTF8Text(pairs[i].name);
        TULEstring value = UTF8Text(pairs[i].value);
        TULEobject keyVariant = toVariant(key);
        TULEobject valueVariant = toVariant(value);
        assign(dictionary, keyVariant, valueVariant);
        if (unlockString) {
            if (key)
                unlockString(key);
            if (value)
                unlockString(value);
        }
        if (unlockObject) {
            if (keyVariant)
                unlockObject(keyVariant);
            if (valueVariant)
                unlockObject(valueVariant);
        }
    }
    return dictionary;
}

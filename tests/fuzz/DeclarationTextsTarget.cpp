// The declaration helpers on any text, with a stand-in host that only makes and frees strings and
// checks that every string made is freed once.
#include <cstdlib>
#include <cstring>
#include <string>

#include "DeclarationTexts.h"
#include "FuzzTarget.h"
#include "HostServices.h"

namespace {

// The block behind each string handle; the text runs on past bytes[1] into the extra space malloc
// was asked for.
struct FakeString {
    int32_t references;
    uint32_t length;
    char bytes[1];
};

// Strings made and not yet freed. It carries over from one input to the next, so each run has to
// bring it back to 0.
int32_t sLiveStrings = 0;

TULEstring BuildString(const char* bytes, uint32_t length, uint32_t)
{
    // No terminating zero is written, so length alone marks the end.
    auto* s = static_cast<FakeString*>(std::malloc(sizeof(FakeString) + length));
    s->references = 1;
    s->length = length;
    std::memcpy(s->bytes, bytes, length);
    ++sLiveStrings;
    return reinterpret_cast<TULEstring>(s);
}

void UnlockString(TULEstring string)
{
    auto* s = reinterpret_cast<FakeString*>(string);
    // Null is let through, so the target can unlock a result without testing it.
    if (s && --s->references == 0) {
        std::free(s);
        --sLiveStrings;
    }
}

void LockString(TULEstring string)
{
    if (string)
        ++reinterpret_cast<FakeString*>(string)->references;
}

void* Resolve(const char* name)
{
    if (std::strcmp(name, "TULEBuildStringWithEncoding") == 0)
        return reinterpret_cast<void*>(BuildString);
    if (std::strcmp(name, "TULEUnlockString") == 0)
        return reinterpret_cast<void*>(UnlockString);
    if (std::strcmp(name, "TULELockString") == 0)
        return reinterpret_cast<void*>(LockString);
    return nullptr;
}

}  // namespace

TARN_FUZZ_TARGET(declaration_texts)
{
    // Compared on every input, because the resolver is stored outside this target and may have
    // been replaced since the last run.
    if (StoredHostResolver() != Resolve)
        SetHostResolver(Resolve);
    const std::string declaration(reinterpret_cast<const char*>(data), size);
    // c_str() ends at the first zero byte: "int\0x" is read as "int".
    UnlockString(DeclarationName(declaration.c_str()));
    UnlockString(DeclarationParameters(declaration.c_str()));
    UnlockString(DeclarationReturnType(declaration.c_str()));
    SimpleVector<EncodedString> types;
    ParameterTypes(declaration.c_str(), &types);
    // types is still in scope here, so a host string held by one of its elements would count as
    // live.
    if (sLiveStrings != 0)
        __builtin_trap();
}

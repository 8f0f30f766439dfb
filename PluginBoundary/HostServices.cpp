/*
 * Finds host services by name on first use and keeps two caches: an address table indexed by
 * HostServiceId and a linked list of one-time lookups. Both hold answers from the stored resolver,
 * so storing another clears them together. A lookup asks through the table itself, so one made
 * before a resolver is stored keeps null until the next reset.
 */
#include "HostServices.h"

namespace {

struct HostServiceSlot {
    const char* name;
    void* address;
};

HostResolver sHostResolver = nullptr;

HostServiceSlot sHostServices[] = {
#define TARN_SERVICE_SLOT(name, result, parameters) {#name, nullptr},
    TARN_HOST_SERVICES(TARN_SERVICE_SLOT)
#undef TARN_SERVICE_SLOT
};
static_assert(sizeof(sHostServices) / sizeof(sHostServices[0]) ==
              static_cast<unsigned>(HostServiceId::Count));

// Constant-initialized, so it is already null when static lookups in other source files link
// themselves in.
HostLookupOnce* sLookupsOnce = nullptr;

}  // namespace

void SetHostResolver(HostResolver resolver)
{
    sHostResolver = resolver;
    for (HostServiceSlot& slot : sHostServices)
        slot.address = nullptr;
    HostLookupOnce::ForgetAll();
}

HostResolver StoredHostResolver() { return sHostResolver; }

void* BindHostService(HostServiceId id)
{
    HostServiceSlot& slot = sHostServices[static_cast<unsigned>(id)];
    if (!slot.address && sHostResolver)
        slot.address = sHostResolver(slot.name);
    return slot.address;
}

HostLookupOnce::HostLookupOnce(Kind kind, const char* text) : mKind(kind), mText(text), mNext(sLookupsOnce)
{
    sLookupsOnce = this;
}

HostLookupOnce::~HostLookupOnce()
{
    // Walks the links rather than the nodes, so unlinking the head needs no special case.
    for (HostLookupOnce** link = &sLookupsOnce; *link; link = &(*link)->mNext)
        if (*link == this) {
            *link = mNext;
            break;
        }
}

void* HostLookupOnce::Get()
{
    if (mLookedUp)
        return mValue;
    mLookedUp = true;
    if (mKind == Kind::ClassReference) {
        if (auto objectType = HostService::pluginObjectType())
            mValue = objectType(mText);
    } else if (auto loadGlobal = HostService::TULELoadGlobalMethod()) {
        mValue = reinterpret_cast<void*>(loadGlobal(nullptr, mText));
    }
    return mValue;
}

void HostLookupOnce::ForgetAll()
{
    // Entries stay linked; only their answers are cleared.
    for (HostLookupOnce* lookup = sLookupsOnce; lookup; lookup = lookup->mNext) {
        lookup->mLookedUp = false;
        lookup->mValue = nullptr;
    }
}

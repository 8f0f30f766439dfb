/*
 * Makes new host objects from a looked-up class reference, and turns flags words into host strings
 * for the computed-property getters of the header.
 */
#include "HostObjectFields.h"

TULEobject NewHostObject(HostLookupOnce& classReference)
{
    void* reference = classReference.Get();
    auto create = HostService::CreateInstance();
    // Both lookups come before the test, so a missing class and a missing service end alike in
    // null and the host is not called.
    if (!reference || !create)
        return nullptr;
    return create(reference);
}

TULEstring ScopeStringOf(uint32_t flags) { return NewUTF8String(ScopeText(flags)); }

TULEstring CompatibilityStringOf(uint32_t flags) { return NewUTF8String(CompatibilityText(flags)); }

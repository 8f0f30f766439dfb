/*
 * Creates the exception, sets its text if there is one and raises it, while two owning handles
 * give back this library's references on return.
 */
#include "HostMessageException.h"

#include "HostReferences.h"
#include "HostText.h"

void RaiseHostExceptionWithMessage(HostLookupOnce& exceptionClass, const char* utf8Message)
{
    void* classReference = exceptionClass.Get();
    auto create = HostService::CreateInstance();
    if (!classReference || !create)
        return;
    HostObjectReference exception(create(classReference));
    if (!exception)
        return;
    HostStringReference message(NewUTF8String(utf8Message));
    // Tests the text pointer, not the handle, so a null message string is still written.
    if (utf8Message)
        if (auto setString = HostService::TULESetPropValueString())
            setString(exception.Get(), "Message", message.Get());
    if (auto raise = HostService::RuntimeRaiseException())
        raise(exception.Get());
}

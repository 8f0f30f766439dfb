#include "HostMessageException.h"

#include <cstring>

namespace {

constexpr uint32_t kEncodingUTF8 = 0x08000100;

}  // namespace

void RaiseHostExceptionWithMessage(HostLookupOnce& exceptionClass, const char* utf8Message)
{
    void* classReference = exceptionClass.Get();
    auto create = HostService::CreateInstance();
    if (!classReference || !create)
        return;
    TULEobject exception = create(classReference);
    if (!exception)
        return;
    TULEstring message = nullptr;
    if (utf8Message) {
        if (auto build = HostService::TULEBuildStringWithEncoding())
            message = build(utf8Message, static_cast<uint32_t>(std::strlen(utf8Message)), kEncodingUTF8);
        if (auto setString = HostService::TULESetPropValueString())
            setString(exception, "Message", message);
    }
    if (auto raise = HostService::RuntimeRaiseException())
        raise(exception);
    if (utf8Message)
        if (auto unlock = HostService::TULEUnlockString())
            unlock(message);
    if (auto unlock = HostService::TULEUnlockObject())
        unlock(exception);
}

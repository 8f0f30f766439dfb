#include "HostErrors.h"

void RaiseHostException(HostLookupOnce& exceptionClass)
{
    void* classReference = exceptionClass.Get();
    auto create = HostService::CreateInstance();
    if (!classReference || !create)
        return;
    TULEobject exception = create(classReference);
    if (!exception)
        return;
    if (auto raise = HostService::RuntimeRaiseException())
        raise(exception);
    if (auto unlock = HostService::TULEUnlockObject())
        unlock(exception);
}

void ReportToTarnAssert(const char* source, int line, const char* condition)
{
    if (auto tarnAssert = HostService::TarnAssert())
        tarnAssert(source, line, condition, "", "");
}

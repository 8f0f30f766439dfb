/*
 * Both reports end quietly when a host service is missing, and raising without a text is the
 * message path given null.
 */
#include "HostErrors.h"

#include "HostMessageException.h"

void RaiseHostException(HostLookupOnce& exceptionClass)
{
    RaiseHostExceptionWithMessage(exceptionClass, nullptr);
}

void ReportToTarnAssert(const char* source, int line, const char* condition)
{
    if (auto tarnAssert = HostService::TarnAssert())
        tarnAssert(source, line, condition, "", "");
}

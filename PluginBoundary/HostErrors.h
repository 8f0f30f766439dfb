// Failures reported to the host: raising a host exception by class name, and sending a failed
// internal check to the host's "TarnAssert".
#pragma once

#include "HostServices.h"

// Creates an instance of the exception class (looked up once through `exceptionClass`, kept even
// when null) and raises it in the calling host code with "RuntimeRaiseException". The raise holds
// its own reference, so this library's reference is released afterwards. Nothing is raised when
// the class or a service is missing. The exception carries no message.
void RaiseHostException(HostLookupOnce& exceptionClass);

// Passes (source, line, condition, "", "") to "TarnAssert" and returns; nothing happens when the
// host lacks it. Shaped as Universal's assertion reporter so a product can install it there.
void ReportToTarnAssert(const char* source, int line, const char* condition);

// Raising a host exception that carries a text in its "Message" property.
#pragma once

#include "HostServices.h"

// Creates an instance of the exception class (looked up once through `exceptionClass`), sets its
// "Message" to the UTF-8 text with "TULESetPropValueString", raises it with
// "RuntimeRaiseException" and releases this library's references to the message and the
// instance. Nothing is raised when the class or "CreateInstance" is missing; a null text, or a
// missing message service, leaves the exception without its text.
void RaiseHostExceptionWithMessage(HostLookupOnce& exceptionClass, const char* utf8Message);

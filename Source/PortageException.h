// PortageException: Portage's own exception class (a "RuntimeException" without members), and
// raising it into the host code that called Portage.
#pragma once

#include "PluginRecords.h"

extern ClassRecord sPortageExceptionClass;

// Raises a new PortageException, without a message, with "RuntimeRaiseException". The class
// reference is asked of the host once per process and kept even when null; nothing is raised when
// the class or a service is missing.
void RaisePortageException();

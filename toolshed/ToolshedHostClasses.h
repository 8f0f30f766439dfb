// Host classes Toolshed looks up by name. TULEPluginMain asks for each at its place in the
// start-up sequence; afterwards the answer (class reference or null) is kept for the process.
#pragma once

#include "HostServices.h"

extern HostLookupOnce sUnsupportedFormatException;
extern HostLookupOnce sBrumeRect;
extern HostLookupOnce sNilObjectException;

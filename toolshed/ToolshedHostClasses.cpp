/*
 * Defines the process-wide lookups, each holding the kind and name with which the host is asked.
 */
#include "ToolshedHostClasses.h"

HostLookupOnce sUnsupportedFormatException(HostLookupOnce::Kind::ClassReference,
                                           "UnsupportedFormatException");
HostLookupOnce sBrumeRect(HostLookupOnce::Kind::ClassReference, "Brume.Rect");
HostLookupOnce sNilObjectException(HostLookupOnce::Kind::ClassReference, "NilObjectException");

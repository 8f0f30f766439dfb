#include "PortageException.h"

#include "HostErrors.h"
#include "PortageCatalogue.h"

ClassRecord sPortageExceptionClass = {
    .version = kPortageRecordVersion, .name = "PortageException", .superclass = "RuntimeException"};

namespace {

HostLookupOnce sPortageExceptionReference(HostLookupOnce::Kind::ClassReference, "PortageException");

}  // namespace

void RaisePortageException() { RaiseHostException(sPortageExceptionReference); }

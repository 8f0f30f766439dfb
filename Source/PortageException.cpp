/*
 * Defines an exception class and raises it through a reference looked up under the same name
 * constant, so the registered and requested names cannot drift apart.
 */
#include "PortageException.h"

#include "HostErrors.h"
#include "PortageCatalogue.h"
#include "ReportSources.h"

ClassRecord sPortageExceptionClass = {
    .version = kPortageRecordVersion, .name = kPortageExceptionClass, .superclass = "RuntimeException"};

namespace {

HostLookupOnce sPortageExceptionReference(HostLookupOnce::Kind::ClassReference, kPortageExceptionClass);

}  // namespace

void RaisePortageException() { RaiseHostException(sPortageExceptionReference); }

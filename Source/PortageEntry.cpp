/*
 * Prepares Portage in three steps, with the resolver first because registration looks up its host
 * services through it.
 */
#include "PortageEntry.h"

#include "HostErrors.h"
#include "HostServices.h"
#include "PluginRuntimeError.h"
#include "PortageCatalogue.h"

void StartPortage(HostResolver resolver)
{
    SetHostResolver(resolver);
    SetAssertionReporter(ReportToTarnAssert);
    RegisterPortageCatalogue();
}

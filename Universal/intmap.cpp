/*
 * Passes the condition that failed in intmap::Remove to PluginRuntimeError.
 */
#include "intmap.h"
#include "PluginRuntimeError.h"
#include "UniversalReportSources.h"

void IntMapReportInconsistentRemove(int line)
{
    PluginRuntimeError(kIntmapSource, line, "foundInHash == foundInOrder");
}

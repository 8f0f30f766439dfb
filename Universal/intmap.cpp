#include "intmap.h"
#include "PluginRuntimeError.h"

void IntMapReportInconsistentRemove(int line)
{
    PluginRuntimeError("Universal\\intmap", line, "foundInHash == foundInOrder");
}

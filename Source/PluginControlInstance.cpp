// PluginControlInstance: a design-time instance of a plug-in control on a parent window.
#include "PortageCatalogue.h"

ClassRecord sPluginControlInstanceClass = {
    .version = kPortageRecordVersion,
    .name = "PluginControlInstance",
    .dataSize = 20};

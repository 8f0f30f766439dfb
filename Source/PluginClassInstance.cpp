// PluginClassInstance: a design-time object of a plug-in class, inside which the plug-in's class
// finds its instance data where its code expects it.
#include "PortageCatalogue.h"

ClassRecord sPluginClassInstanceClass = {
    .version = kPortageRecordVersion,
    .name = "PluginClassInstance",
    .dataSize = 4104};

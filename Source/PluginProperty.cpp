// PluginProperty: one property of a plug-in, its texts copied into host strings it owns.
#include "PortageCatalogue.h"

ClassRecord sPluginPropertyClass = {
    .version = kPortageRecordVersion,
    .name = "PluginProperty",
    .dataSize = 44,
    .constructor = ZeroInstanceData<sPluginPropertyClass>};

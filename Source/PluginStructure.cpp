// PluginStructure: one structure of a plug-in, its name and field texts copied into host strings.
#include "PortageCatalogue.h"

ClassRecord sPluginStructureClass = {
    .version = kPortageRecordVersion,
    .name = "PluginStructure",
    .dataSize = 32,
    .constructor = ZeroInstanceData<sPluginStructureClass>};

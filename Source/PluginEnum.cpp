// PluginEnum: one enumeration of a plug-in, its name, type and field texts copied into host
// strings.
#include "PortageCatalogue.h"

ClassRecord sPluginEnumClass = {
    .version = kPortageRecordVersion,
    .name = "PluginEnum",
    .dataSize = 36,
    .constructor = ZeroInstanceData<sPluginEnumClass>};

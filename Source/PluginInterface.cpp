// PluginInterface: a view over one interface record of a loaded plug-in, with its attribute
// dictionary.
#include "PortageCatalogue.h"

namespace {

void DestroyPluginInterface(TULEobject self) { ReleaseInstanceFields(self, sPluginInterfaceClass, {}, {4}); }

}  // namespace

ClassRecord sPluginInterfaceClass = {
    .version = kPortageRecordVersion,
    .name = "PluginInterface",
    .dataSize = 8,
    .destructor = DestroyPluginInterface};

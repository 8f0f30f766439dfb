// PluginModule: a view over one module record of a loaded plug-in, with its attribute dictionary.
#include "PortageCatalogue.h"

namespace {

void DestroyPluginModule(TULEobject self) { ReleaseInstanceFields(self, sPluginModuleClass, {}, {4}); }

}  // namespace

ClassRecord sPluginModuleClass = {
    .version = kPortageRecordVersion,
    .name = "PluginModule",
    .dataSize = 8,
    .destructor = DestroyPluginModule};

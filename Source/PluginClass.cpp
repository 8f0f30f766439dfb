// PluginClass: a view over one class record (also class extensions and classes nested in modules)
// of a loaded plug-in, with its attribute dictionary.
#include "PortageCatalogue.h"

namespace {

void DestroyPluginClass(TULEobject self) { ReleaseInstanceFields(self, sPluginClassClass, {}, {4}); }

}  // namespace

ClassRecord sPluginClassClass = {
    .version = kPortageRecordVersion,
    .name = "PluginClass",
    .dataSize = 8,
    .destructor = DestroyPluginClass};

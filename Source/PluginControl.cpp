// PluginControl: a view over one control record of a loaded plug-in, with its palette icon, icon
// mask and attribute dictionary.
#include "PortageCatalogue.h"

namespace {

void DestroyPluginControl(TULEobject self) { ReleaseInstanceFields(self, sPluginControlClass, {}, {4, 8, 12}); }

}  // namespace

ClassRecord sPluginControlClass = {
    .version = kPortageRecordVersion,
    .name = "PluginControl",
    .dataSize = 16,
    .destructor = DestroyPluginControl};

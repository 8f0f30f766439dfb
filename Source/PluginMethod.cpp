// PluginMethod: one method, event, event handler, interface method or global method of a
// plug-in, its texts copied into host strings it owns.
#include "PortageCatalogue.h"

namespace {

void DestroyPluginMethod(TULEobject self) { ReleaseInstanceFields(self, sPluginMethodClass, {0, 4, 8, 12}, {24}); }

}  // namespace

ClassRecord sPluginMethodClass = {
    .version = kPortageRecordVersion,
    .name = "PluginMethod",
    .dataSize = 36,
    .constructor = ZeroInstanceData<sPluginMethodClass>,
    .destructor = DestroyPluginMethod};

// PluginDelegate: one delegate of a plug-in, its texts copied into host strings it owns.
#include "PortageCatalogue.h"

namespace {

void DestroyPluginDelegate(TULEobject self) { ReleaseInstanceFields(self, sPluginDelegateClass, {0, 4, 8, 12}, {16}); }

}  // namespace

ClassRecord sPluginDelegateClass = {
    .version = kPortageRecordVersion,
    .name = "PluginDelegate",
    .dataSize = 24,
    .constructor = ZeroInstanceData<sPluginDelegateClass>,
    .destructor = DestroyPluginDelegate};

// PluginConstant: one constant of a plug-in, its texts copied into host strings it owns.
#include "PortageCatalogue.h"

namespace {

void DestroyPluginConstant(TULEobject self) { ReleaseInstanceFields(self, sPluginConstantClass, {0, 4, 8}, {12}); }

}  // namespace

ClassRecord sPluginConstantClass = {
    .version = kPortageRecordVersion,
    .name = "PluginConstant",
    .dataSize = 20,
    .constructor = ZeroInstanceData<sPluginConstantClass>,
    .destructor = DestroyPluginConstant};

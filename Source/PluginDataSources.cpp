// Database engines and data sources registered by plug-ins, as host objects, and the interface and
// module through which the IDE's database dialogs talk to Portage.
#include "PortageCatalogue.h"

namespace {

void DestroyPluginDatabaseEngine(TULEobject self) { ReleaseInstanceFields(self, sPluginDatabaseEngineClass, {}, {4}); }

}  // namespace

ClassRecord sPluginDataSourceInterfaceClass = {
    .version = kPortageRecordVersion,
    .name = "PluginDataSourceInterface",
    .dataSize = 8,
    .constructor = HostEntry<ZeroInstanceData<sPluginDataSourceInterfaceClass>>};

ClassRecord sPluginDataSourceClass = {
    .version = kPortageRecordVersion,
    .name = "PluginDataSource",
    .dataSize = 12,
    .constructor = HostEntry<ZeroInstanceData<sPluginDataSourceClass>>};

ClassRecord sPluginDatabaseEngineClass = {
    .version = kPortageRecordVersion,
    .name = "PluginDatabaseEngine",
    .dataSize = 12,
    .destructor = HostEntry<DestroyPluginDatabaseEngine>};

InterfaceRecord sPluginDBDialogDelegateInterface = {.version = kPortageRecordVersion, .name = "PluginDBDialogDelegate"};

ModuleRecord sPluginDatabaseDelegateModule = {.version = kPortageRecordVersion, .name = "PluginDatabaseDelegate"};

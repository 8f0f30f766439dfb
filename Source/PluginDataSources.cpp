// Database engines and data sources registered by plug-ins, as host objects, and the interface and
// module through which the IDE's database dialogs talk to Portage.
#include "PortageCatalogue.h"

namespace {

struct PluginDatabaseEngineData {
    int32_t options;
    TULEobject supportedTypes;  // a Collection
    void* engine;               // the plug-in's engine record
};
static_assert(sizeof(PluginDatabaseEngineData) == 12);

constexpr auto DestroyPluginDatabaseEngine =
    ReleaseInstanceFields<PluginDatabaseEngineData, sPluginDatabaseEngineClass, &PluginDatabaseEngineData::supportedTypes>;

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
    .dataSize = sizeof(PluginDatabaseEngineData),
    .destructor = HostEntry<DestroyPluginDatabaseEngine>};

InterfaceRecord sPluginDBDialogDelegateInterface = {.version = kPortageRecordVersion, .name = "PluginDBDialogDelegate"};

ModuleRecord sPluginDatabaseDelegateModule = {.version = kPortageRecordVersion, .name = "PluginDatabaseDelegate"};

// PluginDefinition, the host class: hands one loaded plug-in library's definition record to the
// IDE. Its instance data is one pointer to the record, holding one reference on it.
#include "PluginDefinitionRecord.h"
#include "PortageCatalogue.h"

namespace {

PluginDefinition*& DefinitionOf(TULEobject self)
{
    return *reinterpret_cast<PluginDefinition**>(reinterpret_cast<char*>(self) +
                                                 sPluginDefinitionClass.dataOffset);
}

void ConstructPluginDefinition(TULEobject self) { DefinitionOf(self) = nullptr; }

void DestroyPluginDefinition(TULEobject self)
{
    if (PluginDefinition* definition = DefinitionOf(self))
        definition->Release();
    DefinitionOf(self) = nullptr;
}

}  // namespace

ClassRecord sPluginDefinitionClass = {
    .version = kPortageRecordVersion,
    .name = "PluginDefinition",
    .dataSize = 4,
    .constructor = ConstructPluginDefinition,
    .destructor = DestroyPluginDefinition};

#include "PortageLoader.h"

#include "FolderItemImp/FolderItemImp.h"
#include "HostServices.h"
#include "PluginDefinitionRecord.h"
#include "PluginPackage.h"

PortageLoader::~PortageLoader()
{
    for (uint32_t i = 0; i < definitions.Count(); ++i)
        definitions.ElementAt(i)->Release();
    if (auto unlock = HostService::TULEUnlockString()) {
        for (uint32_t i = 0; i < dependencies.Count(); ++i)
            unlock(dependencies.ElementAt(i));
    }
    if (package)
        package->Release();
    delete helpFolder;
    delete extractedHelp;
}

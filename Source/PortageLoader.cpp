#include "PortageLoader.h"

#include "FolderItemImp/FolderItemImp.h"
#include "HostReferences.h"
#include "PluginDefinitionRecord.h"
#include "PluginPackage.h"

PortageLoader::~PortageLoader()
{
    for (uint32_t i = 0; i < definitions.Count(); ++i)
        definitions.ElementAt(i)->Release();
    for (uint32_t i = 0; i < dependencies.Count(); ++i)
        ReleaseHostString(dependencies.ElementAt(i));
    if (package)
        package->Release();
    delete helpFolder;
    delete extractedHelp;
}

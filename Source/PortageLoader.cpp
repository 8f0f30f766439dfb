#include "PortageLoader.h"

#include "FolderItemImp/FolderItemImp.h"
#include "HostReferences.h"

PortageLoader::~PortageLoader()
{
    for (uint32_t i = 0; i < dependencies.Count(); ++i)
        ReleaseHostString(dependencies.ElementAt(i));
    delete helpFolder;
    delete extractedHelp;
}

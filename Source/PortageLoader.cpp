#include "PortageLoader.h"

#include "FolderItemImp/FolderItemImp.h"

PortageLoader::~PortageLoader()
{
    delete helpFolder;
    delete extractedHelp;
}

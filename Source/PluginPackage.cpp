#include "PluginPackage.h"

#include "FolderItemImp/FolderItemImp.h"

PluginPackage::PluginPackage(FolderItemImp* location, FolderItemImp* root, bool needsExtraction)
    : location(location), root(root), needsExtraction(needsExtraction)
{
}

void PluginPackage::Release()
{
    if (--refCount == 0)
        delete this;
}

PluginPackage::~PluginPackage()
{
    delete root;
    delete location;
}

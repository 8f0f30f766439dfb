#include "PluginPackage.h"

#include "FolderItemImp/FolderItemImp.h"
#include "VirtualVolumes/VHFS.h"

PluginPackage::PluginPackage(FolderItemImp* location, FolderItemImp* root, bool needsExtraction)
    : location(location), root(root), needsExtraction(needsExtraction)
{}

void PluginPackage::Release()
{
    if (--refCount == 0)
        delete this;
}

PluginPackage::~PluginPackage()
{
    if (ownsVolume)
        delete volume;
    delete root;
    delete location;
}

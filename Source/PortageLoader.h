// PortageLoader: what one Portage object has loaded. Every LoadPlugin adds to it — definitions
// and the class names the plug-ins asked for while starting accumulate, the name and help folder
// take the values of the plug-in folder processed last — and nothing is removed until the loader
// is destroyed.
//
// Ownership: one reference on each definition (definitions handed to the IDE hold their own and
// may outlive the loader), one on each dependency string and on the package; the help folder
// items are owned. Destroying the loader releases all of it; nothing on disk is removed.
#pragma once

#include "Counted.h"
#include "FolderItemImp/FolderItemImp.h"
#include "HostReferences.h"
#include "PluginDefinitionRecord.h"
#include "PluginPackage.h"
#include "PluginRecords.h"
#include "SimpleVector.h"
#include "TULEstring.h"

class PortageLoader {
public:
    PortageLoader() = default;
    PortageLoader(const PortageLoader&) = delete;
    PortageLoader& operator=(const PortageLoader&) = delete;
    ~PortageLoader();

    EncodedString name;                              // the plug-in folder processed last; empty at first
    ItemPointer helpFolder;                          // the package's "Help" folder holding "index.html"
    ItemPointer extractedHelp;                       // the plain-disk copy of the help folder, once made
    Counted<PluginPackage> package;                  // the package of the latest successful package load
    SimpleVector<HostStringReference> dependencies;  // class names asked for while starting, in call order
    SimpleVector<Counted<PluginDefinition>> definitions;  // in load order
};

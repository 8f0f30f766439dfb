// Conversion between the IDE's FolderItem objects and native file items.
#pragma once

#include "PluginRecords.h"

class FolderItemImp;

// A native file item for the host FolderItem's "NativePath"; null when location is nil or the
// path cannot be read. The caller owns the result.
FolderItemImp* HostFolderItemToFile(TULEobject location);

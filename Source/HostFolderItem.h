// Conversion between the IDE's FolderItem objects and native file items.
#pragma once

#include "PluginRecords.h"

class FolderItemImp;

// A native file item for the host FolderItem's "NativePath"; null when location is nil or the
// path cannot be read. The caller owns the result.
FolderItemImp* HostFolderItemToFile(TULEobject location);

// A new host FolderItem for file's AlternatePath, owned by the caller; nil when file is null or
// the host cannot make one. A FolderItem class without its path constructor is reported
// ("constructor") and gives nil too.
TULEobject FileToHostFolderItem(FolderItemImp* file);

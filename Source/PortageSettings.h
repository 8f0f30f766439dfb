// The two global methods through which the IDE tells Portage its project folder and default
// control font ("PortageSetProjFolder", "PortageSetDefaultFontAndSize"; registered with the
// catalogue, PortageCatalogue.h), and what they stored, which the design-time services hand to
// plug-ins. Each stored value holds one reference, released when it is replaced. Main thread only.
#pragma once

#include "PluginRecords.h"

// What the global methods stored: the project folder (a host FolderItem) and the default control
// font name, borrowed (null until set), and the font size (0 until set).
TULEobject PortageProjectFolder();
TULEstring PortageDefaultFontName();
int32_t PortageDefaultFontSize();

// Portage, the host class through which the IDE loads plug-ins: each object owns one
// PortageLoader, made by the class constructor and destroyed by its destructor. Also the two
// global methods through which the IDE tells Portage its project folder and default control font.
#pragma once

#include "PluginRecords.h"

extern ClassRecord sPortageClass;

// What the global methods stored: the project folder (a host FolderItem) and the default control
// font name, borrowed (null until set), and the font size (0 until set).
TULEobject PortageProjectFolder();
TULEstring PortageDefaultFontName();
int32_t PortageDefaultFontSize();

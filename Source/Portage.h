// Portage, the host class through which the IDE loads plug-ins: each object owns one
// PortageLoader, made by the class constructor and destroyed by its destructor. The two global
// methods that set the project folder and default control font are in PortageSettings.h.
#pragma once

#include "PluginRecords.h"

extern ClassRecord sPortageClass;

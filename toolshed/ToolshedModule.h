// The `Toolshed` module: the phone-tools entry points (which do nothing on Windows) and the
// backslash-escape codec methods that encode any string to printable ASCII and decode it back.
#pragma once

#include "PluginRecords.h"

ModuleRecord* ToolshedModuleRecord();

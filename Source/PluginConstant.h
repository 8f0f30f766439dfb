// PluginConstant: the host object describing one constant of a loaded plug-in's class, control
// or module: its name, its whole declaration ("kWindows = 1"), the value text after the "=" and
// its scope.
#pragma once

#include "PluginRecords.h"

// A new PluginConstant owned by the caller, with the entry's attribute list when withAttributes
// and the list is not empty; null for a null entry or when the host cannot make the object.
TULEobject NewPluginConstant(const ConstantEntry* entry, bool withAttributes);

// Definition holds: which plug-in definition a host object of Portage's keeps alive. Type views
// (PluginClass, PluginControl, PluginModule, PluginInterface) and design-time instances point into
// a loaded library's records and call its code, so each holds one reference on the definition
// that loaded the library, and the library stays loaded while any of them lives. Their instance
// data has a fixed size with no room for it, so one process-wide table keyed by object address
// keeps the references; an object's destructor drops its hold. Main thread only.
#pragma once

#include "PluginRecords.h"

class PluginDefinition;

// Takes one reference on definition for object; a null definition or object holds nothing. A
// second hold for the same object replaces (and releases) the first.
void HoldDefinition(TULEobject object, PluginDefinition* definition);
// The definition object holds; null when it holds none.
PluginDefinition* HeldDefinition(TULEobject object);
// Releases object's hold, if any (possibly the definition's last reference, which unloads the
// library: call it after the object's last call into plug-in code).
void DropDefinition(TULEobject object);

// PluginModule: the host view of one module record of a loaded plug-in, registered on its own or
// nested in another module. It keeps the record's address and attribute dictionary, reads the
// record by its version and hands out its members, and from version 13 the classes, interfaces,
// modules and controls nested in it, as fresh objects.
#pragma once

#include "PluginRecords.h"

class PluginDefinition;

// A new PluginModule bound to record, owned by the caller, carrying the record's attribute list
// (from version 10, when not empty). Null for a null record or when the host cannot make the
// object.
TULEobject NewPluginModule(ModuleRecord* record, PluginDefinition* owner);

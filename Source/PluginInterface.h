// PluginInterface: the host view of one interface record of a loaded plug-in, registered on its
// own or held inline by a module: its name, attribute dictionary and method declarations.
#pragma once

#include "PluginRecords.h"

class PluginDefinition;

// A new PluginInterface bound to record, owned by the caller, carrying the record's attribute
// list (from version 10, when not empty). Null for a null record or when the host cannot make the
// object.
TULEobject NewPluginInterface(const InterfaceRecord* record, PluginDefinition* owner);

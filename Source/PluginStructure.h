// PluginStructure: the host object describing one structure of a loaded plug-in (registered on
// its own or held by a module): its name, scope, field declarations and attributes.
#pragma once

#include "PluginRecords.h"

// A new PluginStructure owned by the caller, with the entry's attribute list when withAttributes
// and the list is not empty; null for a null entry or when the host cannot make the object.
TULEobject NewPluginStructure(const StructureEntry* entry, bool withAttributes);

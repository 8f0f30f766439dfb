// PluginProperty: the host object describing one property of a loaded plug-in's class, control
// or module. It copies the entry's texts (name, type, group and the enumeration texts offered for
// the property) into host strings, with the getter and setter words and the flags word.
#pragma once

#include "PluginRecords.h"

// A new PluginProperty owned by the caller, with the entry's attribute list when withAttributes
// and the list is not empty; null for a null entry or when the host cannot make the object.
TULEobject NewPluginProperty(const PropertyEntry* entry, bool withAttributes, bool isShared);

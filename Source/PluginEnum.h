// PluginEnum: the host object describing one enumeration of a loaded plug-in (registered on its
// own or held by a class, control or module): its name, underlying type, scope, member texts and
// attributes.
#pragma once

#include "PluginRecords.h"

// A new PluginEnum owned by the caller, with the entry's attribute list when withAttributes and
// the list is not empty; null for a null entry or when the host cannot make the object.
TULEobject NewPluginEnum(const EnumEntry* entry, bool withAttributes);

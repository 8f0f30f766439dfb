// PluginControl: the host view of one control record of a loaded plug-in. Like PluginClass it
// keeps the record's address and its attribute dictionary and reads the record by its version;
// it also holds the control's two palette pictures (icon and mask), loaded when it was made.
#pragma once

#include "PluginRecords.h"

class PluginDefinition;

// A new PluginControl bound to record, owned by the caller, keeping owner (whose library holds the
// record) alive, carrying the record's attribute list
// (from version 10, when not empty) and the two palette pictures given (each may be nil; the
// object takes over their references). Null for a null record or when the host cannot make the
// object; the pictures are released then.
TULEobject NewPluginControl(ControlRecord* record, PluginDefinition* owner, TULEobject icon,
                            TULEobject iconMask);

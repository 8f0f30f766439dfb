// PluginClass: the host view of one class record of a loaded plug-in (a class, a class extension
// or a class nested in a module). It keeps the record's address and, where wanted, a ready-built
// attribute dictionary, and answers every question by reading the record at the offsets and
// strides its version dictates; members are handed out as fresh member objects. The record lives
// in the plug-in's library, which its definition keeps loaded.
#pragma once

#include "PluginRecords.h"

class PluginDefinition;

// A new PluginClass bound to record, owned by the caller, keeping owner (whose library holds the
// record) alive; with withAttributes it carries the record's attribute list (from version 10,
// when not empty). Null for a null record or when the host cannot make the object.
TULEobject NewPluginClass(ClassRecord* record, PluginDefinition* owner, bool withAttributes);

// PluginDelegate: the host object describing one delegate type of a loaded plug-in's class,
// control or module: its declaration taken apart, its flags word and its attributes.
#pragma once

#include "PluginRecords.h"

// A new PluginDelegate owned by the caller; null for a null entry or when the host cannot make
// the object.
TULEobject NewPluginDelegate(const DelegateEntry* entry);

// PluginClassInstance: a design-time object of a plug-in class. Its instance data is the plug-in's
// ClassRecord pointer, a zero word and 4096 bytes where the plug-in class finds its own instance
// data: before each creation the record's dataOffset is set so that the object's address plus
// dataOffset lands on those bytes, and the plug-in's constructor, getters and setters run on the
// object unchanged. Classes with more than 4096 bytes of data cannot be made; the debugger output
// says so. "Prop( name )" reads and writes the plug-in's own properties through host Variants.
//
// An instance keeps the definition that loaded its class alive (DefinitionHolds.h). Its
// destructor runs the plug-in class's destructor and then releases every string and object its
// own properties store directly, which the instance owns.
#pragma once

#include "PluginRecords.h"

class PluginDefinition;

// A new instance of the plug-in class record (whose library owner holds), owned by the caller;
// nil for a null or oversized record or when the host makes no object.
TULEobject NewPluginClassInstance(ClassRecord* record, PluginDefinition* owner);

// Whether object is a PluginClassInstance ("RuntimeObjectIsa"; false when the host cannot tell).
bool IsPluginClassInstance(TULEobject object);
// The record a PluginClassInstance is bound to; null when unbound.
ClassRecord* ClassInstanceRecord(TULEobject instance);
// Where the plug-in's instance data of a PluginClassInstance begins.
char* ClassInstanceData(TULEobject instance);

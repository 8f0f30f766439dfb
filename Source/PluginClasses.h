// PluginClasses: which live definition registered each plug-in class, and the fake class
// reference made for it, so that a plug-in can make instances of its own classes at design time.
// One process-wide map, keyed by class name without regard to ASCII case; entries are never
// removed, only cleared: a definition clears its classes when it is destroyed, so the map never
// hands out a destroyed definition, a record of an unloaded library or the reference of a class
// that is gone. Main thread only; nothing is locked.
#pragma once

#include <cstdint>

#include "PluginRecords.h"

class PluginDefinition;

// Notes that definition registered record under the record's name and makes the name's fake
// class reference ("fauxcref" + name). The newest definition to register a name owns it; a
// definition that registers the same name again keeps the record it registered first.
void RememberPluginClass(ClassRecord* record, PluginDefinition* definition);

// The live definition that registered the class of that name; null when none did.
PluginDefinition* PluginClassOwner(const char* name);

// The plug-in class record of that name, from the definition that registered it; null when no
// live definition registered one.
ClassRecord* FindPluginClass(const char* name);

// The fake class reference of a live plug-in class of that name; null when there is none. A
// reference stays readable after its class is gone: plug-ins may keep it.
void* FauxClassReference(const char* name);

// The class name a fake class reference stands for; null for any other reference.
const char* FauxReferenceClassName(const void* reference);

// Bytes of instance data of a class and all its superclasses: plug-in classes add their dataSize,
// the chain ends in a host class, whose object size less its 24-byte header counts. 0 for a null
// or empty name and for a class nobody knows.
int32_t ClassDataSize(const char* name);

// Clears every class of definition; called when it is destroyed.
void ForgetPluginClasses(PluginDefinition* definition);

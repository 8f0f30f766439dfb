// BridgeResolver: the resolver Portage hands to every plug-in library it loads, in place of the
// IDE's. It answers a fixed table of service names with Portage's own functions and passes every
// other name on to the IDE's resolver. Each of those services is one of the host service table
// (HostServices.h), and each replacement has that service's function type, checked at compile time.
//
// The replacements record what the plug-in registers into the definition being loaded (instead
// of registering it with the IDE), and hand out fake class references for the plug-in's own
// classes (PluginClasses.h) so that the plug-in can make instances of them at design time, and
// answer the plug-in's questions about the design-time objects its code runs on
// (DesignTimeServices.h). Registrations count only while a plug-in's entry runs
// (sCurrentPluginDefinition set); the other replacements work at any time, since plug-ins keep the
// addresses they were given. Main thread only; nothing is locked.
#pragma once

#include <cstdint>
#include <span>

#include "PluginRecords.h"

class PluginDefinition;
class PortageLoader;

// The definition being filled and the loader that is loading; both non-null only while one
// plug-in's TULEPluginMain runs.
extern PluginDefinition* sCurrentPluginDefinition;
extern PortageLoader* sCurrentPortage;

// The replacement for a service name (compared without regard to ASCII case), which may be null,
// or else the IDE's answer for the name.
void* BridgeResolver(const char* name);

// One service the bridge answers itself: its name and the address handed out (null for a
// service withheld at design time).
struct BridgeReplacement {
    const char* name;
    void* address;
};

// Every service the bridge answers itself, in the order the table is filled; for tests.
std::span<const BridgeReplacement> BridgeReplacements();

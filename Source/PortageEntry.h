// Portage's start-up: what the exported TULEPluginMain does, in portage_core so that tests can
// run it in-process against the stand-in host.
#pragma once

#include "PluginRecords.h"

// Stores the resolver, routes failed internal checks to the host's "TarnAssert", announces
// version 11 and registers the catalogue.
void StartPortage(HostResolver resolver);

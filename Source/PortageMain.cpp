// The one export of Portage.dll.
#include "HostEntry.h"
#include "PortageEntry.h"

extern "C" void TULEPluginMain(HostResolver resolver) { HostEntry<StartPortage>(resolver); }

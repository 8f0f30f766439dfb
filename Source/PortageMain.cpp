// The one export of Portage.dll.
#include "PortageEntry.h"

extern "C" void TULEPluginMain(HostResolver resolver) { StartPortage(resolver); }

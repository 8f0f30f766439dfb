/* A plug-in whose entry builds a host string and never releases it, so that the host's ledger
 * holds a leak after everything else is released. */
#include "PluginRecords.h"

typedef TULEstring (*BuildString)(const char* bytes, uint32_t length);

void TULEPluginMain(HostResolver resolver)
{
    BuildString build = (BuildString)resolver("TULEBuildString");
    if (build)
        build("kept", 4);
}

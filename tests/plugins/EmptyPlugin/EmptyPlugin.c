/* A plug-in whose entry registers nothing. */
#include "PluginRecords.h"

void TULEPluginMain(HostResolver resolver) { (void)resolver; }

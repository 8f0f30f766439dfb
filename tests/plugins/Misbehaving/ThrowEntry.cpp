// A plug-in in C++ whose entry throws an exception that nothing in the plug-in catches: the
// plug-in's own C++ runtime ends the process through std::terminate and abort.
#include <stdexcept>

#include "PluginRecords.h"

extern "C" void TULEPluginMain(HostResolver resolver)
{
    (void)resolver;
    throw std::runtime_error("thrown by ThrowEntry's entry");
}

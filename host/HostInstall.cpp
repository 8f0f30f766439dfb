// Install(): sets up a fresh host with every built-in feature. Nothing else in the host calls in here.
#include "HostInternal.h"

namespace tarnhost {

using namespace detail;

void Install()
{
    Reset();
    InstallBuiltins();
    InstallDebugOutput();
    InstallGraphics();
    InstallPicture();
    InstallWindows();
    InstallDesktop();
    InstallRect();
}

}  // namespace tarnhost

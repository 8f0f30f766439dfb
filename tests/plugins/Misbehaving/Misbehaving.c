/* Plug-ins that take down or stall the process that loads them, one way each, chosen by a
 * MISBEHAVE_... definition:
 *   MISBEHAVE_CRASH_ENTRY        its entry writes through a null pointer (an access violation)
 *   MISBEHAVE_CRASH_CONSTRUCTOR  registers a class whose constructor writes through a null pointer,
 *                                so only making an instance crashes
 *   MISBEHAVE_HANG_ENTRY         its entry never returns
 *   MISBEHAVE_EXIT_ENTRY         its entry ends the process with ExitProcess(7) */
#include <windows.h>

#include "FixtureEntries.h"

#ifdef MISBEHAVE_CRASH_CONSTRUCTOR
static void Construct(TULEobject instance)
{
    (void)instance;
    *(volatile int*)0 = 1;
}

static ClassRecord gClass = {.version = 12, .name = "CrashingClass", .dataSize = 4, .constructor = Construct};
#endif

void TULEPluginMain(HostResolver resolver)
{
#if defined(MISBEHAVE_CRASH_ENTRY)
    (void)resolver;
    *(volatile int*)0 = 1;
#elif defined(MISBEHAVE_CRASH_CONSTRUCTOR)
    FixtureRegisterVersion(resolver, 12);
    FixtureRegister(resolver, "PluginRegisterClass", &gClass);
#elif defined(MISBEHAVE_HANG_ENTRY)
    (void)resolver;
    for (;;)
        Sleep(INFINITE);
#elif defined(MISBEHAVE_EXIT_ENTRY)
    (void)resolver;
    ExitProcess(7);
#endif
}

/* Plug-ins that take down or stall the process that loads them, one way each, chosen by a
 * MISBEHAVE_... definition:
 *   MISBEHAVE_CRASH_ENTRY        its entry writes through a null pointer (an access violation)
 *   MISBEHAVE_CRASH_CONSTRUCTOR  registers a class whose constructor writes through a null pointer,
 *                                so only making an instance crashes
 *   MISBEHAVE_HANG_ENTRY         its entry never returns
 *   MISBEHAVE_EXIT_ENTRY         its entry ends the process with ExitProcess(7)
 *   MISBEHAVE_STICKY_ENTRY       its entry leaves traces in the process: the variable TARN_STICKY
 *                                set and the current folder changed; the class it registers is
 *                                named for what an earlier plug-in left ("StickyFresh" when the
 *                                variable was not set and the current folder was not "C:\",
 *                                "StickySeen" otherwise)
 *   MISBEHAVE_PINNING_ENTRY      the same, and it keeps itself and Portage.dll loaded for good */
#include <windows.h>

#include "FixtureEntries.h"

#if defined(MISBEHAVE_STICKY_ENTRY) || defined(MISBEHAVE_PINNING_ENTRY)
static ClassRecord gFresh = {.version = 12, .name = "StickyFresh", .dataSize = 4};
static ClassRecord gSeen = {.version = 12, .name = "StickySeen", .dataSize = 4};

static void LeaveTraces(HostResolver resolver)
{
    wchar_t folder[MAX_PATH];
    const DWORD length = GetCurrentDirectoryW(MAX_PATH, folder);
    const BOOL seen = GetEnvironmentVariableW(L"TARN_STICKY", NULL, 0) != 0 ||
                      (length == 3 && lstrcmpiW(folder, L"C:\\") == 0);
    SetEnvironmentVariableW(L"TARN_STICKY", L"1");
    SetCurrentDirectoryW(L"C:\\");
#ifdef MISBEHAVE_PINNING_ENTRY
    HMODULE module;
    GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_PIN | GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS,
                       (LPCWSTR)(void*)LeaveTraces, &module);
    GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_PIN, L"Portage.dll", &module);
#endif
    FixtureRegisterVersion(resolver, 12);
    FixtureRegister(resolver, "PluginRegisterClass", seen ? &gSeen : &gFresh);
}
#endif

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
#elif defined(MISBEHAVE_STICKY_ENTRY) || defined(MISBEHAVE_PINNING_ENTRY)
    LeaveTraces(resolver);
#endif
}

/*
 * Shows progress and state on a window's taskbar button through one shell object shared by the
 * whole process. The host's setters first make sure that object exists, then read the window's
 * native handle, and only then call the public setters, which native code can also call with a
 * handle of its own. The object is created on first need and kept until it is released.
 */
#include "WindowTaskBar.h"

#include "HostErrors.h"
#include "HostServices.h"
#include "ToolshedCatalogue.h"
#include "ToolshedSystemCalls.h"

#include <shobjidl.h>

#include <cmath>
#include <cstdint>

namespace {

// Owns one COM reference; null means not created yet, failed or released.
ITaskbarList3* sTaskBarList = nullptr;

constexpr DWORD kAnyClassContext = 0x17;

// A failure is not remembered: the pointer stays null and the next call tries again.
ITaskbarList3* TaskBarList()
{
    if (!sTaskBarList) {
        CoInitialize(nullptr);
        void* list = nullptr;
        // The object is the call's result only when the call succeeded.
        if (SUCCEEDED(ToolshedSystemCalls().CoCreateInstance(CLSID_TaskbarList, nullptr, kAnyClassContext,
                                                             IID_ITaskbarList3, &list)))
            sTaskBarList = static_cast<ITaskbarList3*>(list);
    }
    return sTaskBarList;
}

// Drops the fraction without capping at 100: 42.9 gives 42, 0.5 gives 0 and 150 gives 150.
ULONGLONG CompletedCount(double percent)
{
    if (!(percent > 0))
        return 0;  // also NaN
    // The bound is 2^64, the first double too large for the result type; converting it or anything
    // above would be undefined. Positive infinity also ends here.
    if (percent >= 18446744073709551616.0)
        return UINT64_MAX;
    return static_cast<ULONGLONG>(std::trunc(percent));
}

// The window's native handle from its "Handle" property; a failed read is reported.
bool ReadWindowHandle(TULEobject win, HWND* window)
{
    // On failure *window is left unset, so callers may use it only after true.
    int32_t handle = 0;
    auto getInt = HostService::TULEGetPropValueInt();
    if (!getInt || !getInt(win, "Handle", &handle)) {
        ReportToTarnAssert("WindowTaskBar", __LINE__,
                           "TULEGetPropValue(reinterpret_cast<TULEobject>(win), \"Handle\", &handle)");
        return false;
    }
    *window = reinterpret_cast<HWND>(static_cast<uintptr_t>(static_cast<uint32_t>(handle)));
    return true;
}

// A window whose handle cannot be read gets no taskbar call.
void SetProgress(TULEobject w, double percent)
{
    HWND window;
    // The list is tested first, so without one the handle is not read and no failure is reported.
    // window is used only when both tests pass.
    if (TaskBarListAvailable() && ReadWindowHandle(w, &window))
        SetTaskBarProgress(window, percent);
}

void SetState(TULEobject w, int32_t state)
{
    HWND window;
    if (TaskBarListAvailable() && ReadWindowHandle(w, &window))
        SetTaskBarState(window, state);
}

MethodEntry sMethods[] = {
    Method(HostEntryAddress<SetProgress>(), "SetProgress( w As Window, percent As Double )"),
    Method(HostEntryAddress<SetState>(), "SetState( w As Window, state As Integer )"),
    Method(HostEntryAddress<ReleaseTaskBarList>(), "Release()"),
};

// The values equal the shell's TBPFLAG values, which is why SetTaskBarState can cast without a
// mapping.
ConstantEntry sConstants[] = {
    {"NoProgress = 0", 0, kScopePublic, 0, nullptr}, {"Indeterminate = 1", 0, kScopePublic, 0, nullptr},
    {"Normal = 2", 0, kScopePublic, 0, nullptr},     {"Error = 4", 0, kScopePublic, 0, nullptr},
    {"Paused = 8", 0, kScopePublic, 0, nullptr},
};

ModuleRecord sWindowTaskBarModule = {
    .version = kToolshedRecordVersion,
    .name = "WindowTaskBar",
    .methods = sMethods,
    .methodCount = std::size(sMethods),
    .constants = sConstants,
    .constantCount = std::size(sConstants),
};

}  // namespace

ModuleRecord* WindowTaskBarModuleRecord() { return &sWindowTaskBarModule; }

bool TaskBarListAvailable() { return TaskBarList() != nullptr; }

void SetTaskBarProgress(HWND window, double percent)
{
    if (ITaskbarList3* list = TaskBarList())
        list->SetProgressValue(window, CompletedCount(percent), 100);
}

void SetTaskBarState(HWND window, int state)
{
    if (ITaskbarList3* list = TaskBarList())
        list->SetProgressState(window, static_cast<TBPFLAG>(state));
}

void ReleaseTaskBarList()
{
    if (!sTaskBarList)
        return;
    sTaskBarList->Release();
    // Cleared so that the next setter creates a new object instead of using the released one, and
    // a second release does nothing.
    sTaskBarList = nullptr;
}

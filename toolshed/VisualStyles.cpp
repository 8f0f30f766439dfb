/*
 * Keeps one library handle, its use count and its table of entry points as file-level state that
 * all callers share.
 */
#include "VisualStyles.h"

namespace {

VisualStylesLoadLibrary sLoadLibrary = LoadLibraryA;
VisualStylesFreeLibrary sFreeLibrary = FreeLibrary;
HMODULE sLibrary = nullptr;
int sUseCount = 0;
VisualStylesApi sApi = {};

void BindEntryPoints()
{
// For OpenThemeData this looks up "OpenThemeData" and casts the address to that member's own type;
// a name the library lacks leaves null.
#define TOOLSHED_VISUAL_STYLES_BIND(name)                                                                    \
    sApi.name = reinterpret_cast<decltype(sApi.name)>(GetProcAddress(sLibrary, #name));
    TOOLSHED_VISUAL_STYLES_ENTRY_POINTS(TOOLSHED_VISUAL_STYLES_BIND)
#undef TOOLSHED_VISUAL_STYLES_BIND
}

}  // namespace

void AcquireVisualStyles()
{
    ++sUseCount;
    if (sLibrary)
        return;
    sLibrary = sLoadLibrary("uxtheme.dll");
    if (sLibrary)
        BindEntryPoints();
}

void ReleaseVisualStyles()
{
    const int previousCount = sUseCount--;
    if (previousCount <= 1 && sLibrary) {
        sFreeLibrary(sLibrary);
        sLibrary = nullptr;
        // Once the library is freed the old addresses point at unloaded code, so they are cleared
        // together with the handle.
        sApi = {};
        sUseCount = 0;
    }
}

const VisualStylesApi& VisualStyles() { return sApi; }

HMODULE VisualStylesLibrary() { return sLibrary; }

int VisualStylesUseCount() { return sUseCount; }

void SetVisualStylesLoader(VisualStylesLoadLibrary load, VisualStylesFreeLibrary free)
{
    // Changes later calls only: a library already loaded is freed by whichever function is set
    // when its last use ends.
    sLoadLibrary = load ? load : LoadLibraryA;
    sFreeLibrary = free ? free : FreeLibrary;
}

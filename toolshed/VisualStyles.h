// The visual styles binding shared by every WindowRenderer instance. Each instance takes one use
// of it while it lives. The first use loads "uxtheme.dll" by name and looks its 21 entry points up
// by name; the last release frees the library. Any entry point may be null (no library, or an old
// one without it), so every caller tests the pointer before calling. Not locked: all calls arrive
// on the host's main thread.
#pragma once

#include <windows.h>
#include <uxtheme.h>

#define TOOLSHED_VISUAL_STYLES_ENTRY_POINTS(X)                                                               \
    X(OpenThemeData)                                                                                         \
    X(CloseThemeData) X(GetThemeSysColor) X(GetThemeSysColorBrush) X(GetThemeColor) X(IsAppThemed)           \
        X(IsThemeActive) X(IsThemePartDefined) X(DrawThemeBackground) X(DrawThemeEdge)                       \
            X(GetCurrentThemeName) X(GetThemeMetric) X(GetThemePartSize) X(GetThemeSysSize)                  \
                X(SetThemeAppProperties) X(GetThemeRect) X(DrawThemeText) X(DrawThemeParentBackground)       \
                    X(DrawThemeBorder) X(GetThemeBackgroundContentRect)                                      \
                        X(IsThemeBackgroundPartiallyTransparent)

namespace visual_styles_signatures {
// Exported by every version of the library but left out of the SDK headers.
HRESULT WINAPI DrawThemeBorder(HTHEME theme, HDC dc, int stateId, const RECT* rect);

#define TOOLSHED_VISUAL_STYLES_SIGNATURE(name) using name##Proc = decltype(&name);
TOOLSHED_VISUAL_STYLES_ENTRY_POINTS(TOOLSHED_VISUAL_STYLES_SIGNATURE)
#undef TOOLSHED_VISUAL_STYLES_SIGNATURE
}  // namespace visual_styles_signatures

struct VisualStylesApi {
#define TOOLSHED_VISUAL_STYLES_MEMBER(name) visual_styles_signatures::name##Proc name;
    TOOLSHED_VISUAL_STYLES_ENTRY_POINTS(TOOLSHED_VISUAL_STYLES_MEMBER)
#undef TOOLSHED_VISUAL_STYLES_MEMBER
};

// Adds one use; loads and binds the library when it is not loaded. The use counts even when the
// library cannot be loaded, and the next acquisition tries again.
void AcquireVisualStyles();

// Drops one use; the last one (count 1 or less) frees a loaded library, nulls every entry point
// and resets the count to 0.
void ReleaseVisualStyles();

// The bound entry points; all null while the library is not loaded.
const VisualStylesApi& VisualStyles();

HMODULE VisualStylesLibrary();
int VisualStylesUseCount();

// Test seam: the functions that load and free the library (null restores LoadLibraryA and
// FreeLibrary). A loader that returns null stands for a machine without visual styles.
using VisualStylesLoadLibrary = HMODULE(WINAPI*)(LPCSTR name);
using VisualStylesFreeLibrary = BOOL(WINAPI*)(HMODULE library);
void SetVisualStylesLoader(VisualStylesLoadLibrary load, VisualStylesFreeLibrary free);

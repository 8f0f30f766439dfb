// Placing an input method's composition window for a TextInputCanvas: when composition starts,
// the canvas asks the IDE's code (its SelectedRange, RectForRange, FontNameAtLocation and
// FontSizeAtLocation events) where the selection is and which font it uses, and hands the answer
// to the input method manager: the composition window is forced to the selection rectangle's
// top-left corner, and the composition font gets the reported size and up to 31 characters of
// the font name. With no input context, a closed input method or no selection nothing changes;
// without a rectangle neither position nor font is set; a font name that cannot be had in UTF-16
// leaves the font alone.
#pragma once

#include <windows.h>
#include <imm.h>

#include "PluginRecords.h"

void PlaceComposition(HWND window, TULEobject control);

// The input method manager calls PlaceComposition makes.
struct InputMethodApi {
    decltype(&ImmGetContext) getContext;
    decltype(&ImmReleaseContext) releaseContext;
    decltype(&ImmGetOpenStatus) getOpenStatus;
    decltype(&ImmSetCompositionWindow) setCompositionWindow;
    decltype(&ImmSetCompositionFontW) setCompositionFont;
};

// Test seam: replaces those calls (null restores imm32's), for machines whose input method
// manager gives no context.
void SetInputMethodApi(const InputMethodApi* api);

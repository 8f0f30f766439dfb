/*
 * Positions the input method's composition window and sets its font from answers given by canvas
 * events. PlaceComposition gets the input context, asks for the selection, then its rectangle,
 * then the font at the end of the range, and each step runs only if the one before gave something.
 * The calls to the input method manager go through one replaceable table shared by all canvases.
 */
#include "InputMethodComposition.h"

#include <cstring>

#include "CanvasEvents.h"
#include "EncodingTags.h"
#include "HostReferences.h"
#include "HostServices.h"
#include "HostStringData.h"
#include "TextRange.h"

namespace {

constexpr InputMethodApi kSystemInputMethod = {ImmGetContext, ImmReleaseContext, ImmGetOpenStatus,
                                               ImmSetCompositionWindow, ImmSetCompositionFontW};
InputMethodApi sInputMethod = kSystemInputMethod;

// At most 31 characters of the name, always followed by a zero character.
constexpr uint32_t kFaceNameBytes = 62;
// 31 UTF-16 characters take 62 bytes, and two more hold the closing zero.
static_assert(sizeof(LOGFONTW::lfFaceName) >= kFaceNameBytes + sizeof(wchar_t));

int32_t PropertyOrZero(TULEobject object, const char* name)
{
    int32_t value = 0;
    auto getInt = HostService::TULEGetPropValueInt();
    if (!getInt || !getInt(object, name, &value))
        return 0;
    return value;
}

void PlaceCompositionWindow(HIMC context, TULEobject rectangle)
{
    COMPOSITIONFORM form = {};
    form.dwStyle = CFS_FORCE_POSITION;
    form.ptCurrentPos = POINT{PropertyOrZero(rectangle, "Left"), PropertyOrZero(rectangle, "Top")};
    sInputMethod.setCompositionWindow(context, &form);
}

void SetCompositionFont(HIMC context, TULEobject control, int32_t location)
{
    HostStringReference fontName(
        RaiseCanvasEvent<TULEstring>(control, CanvasEvent::FontNameAtLocation, nullptr, location));
    PluginStringData name = {};
    if (!fontName || !GetHostStringData(fontName.Get(), kEncodingUTF16, &name))
        return;
    LOGFONTW font = {};
    font.lfHeight = RaiseCanvasEvent<int32_t>(control, CanvasEvent::FontSizeAtLocation, 0, location);
    // The structure starts zeroed, so a shorter name ends in zeros; a 40-character name, 80 bytes,
    // is cut at 62.
    std::memcpy(font.lfFaceName, name.bytes, name.length < kFaceNameBytes ? name.length : kFaceNameBytes);
    sInputMethod.setCompositionFont(context, &font);
    DisposeHostStringData(&name);
}

// Sets the composition window from the RectForRange answer for the range, which the handler may
// replace (even with Nil); false when there is no rectangle.
bool PlaceAtRange(HIMC context, TULEobject control, TULEobject& range)
{
    HostObjectReference rectangle(
        RaiseCanvasEvent<TULEobject>(control, CanvasEvent::RectForRange, nullptr, &range));
    if (!rectangle)
        return false;
    PlaceCompositionWindow(context, rectangle.Get());
    return true;
}

}  // namespace

void PlaceComposition(HWND window, TULEobject control)
{
    HIMC context = sInputMethod.getContext(window);
    if (!context)
        return;
    if (sInputMethod.getOpenStatus(context)) {
        TULEobject range = RaiseCanvasEvent<TULEobject>(control, CanvasEvent::SelectedRange, nullptr);
        // The handler may have set range to Nil, hence the second test before its end is read.
        if (range && PlaceAtRange(context, control, range) && range)
            SetCompositionFont(context, control, TextRangeEndLocation(range));
        // Releases what range holds now, which may be the handler's replacement rather than the
        // first answer.
        ReleaseHostObject(range);
    }
    // A context obtained from a window must go back to it, also when the input method is closed.
    sInputMethod.releaseContext(window, context);
}

void SetInputMethodApi(const InputMethodApi* api) { sInputMethod = api ? *api : kSystemInputMethod; }

// Raising a TextInputCanvas event: the handler comes from the host's "GetEventInstance" for the
// control and the identifier the host wrote into the event's entry at registration, and is called
// as handler(control, arguments...). Without the service or a handler the event is not raised
// and the caller's default result stands. Strings and objects passed in stay the caller's;
// strings and objects a handler returns carry a reference for the caller.
#pragma once

#include "PluginRecords.h"

// The canvas's events, numbered as they stand in its record.
enum class CanvasEvent : int32_t {
    BaselineAtIndex,
    CharacterAtPoint,
    DiscardIncompleteText,
    DoCommand,
    FontNameAtLocation,
    FontSizeAtLocation,
    IncompleteTextRange,
    SetIncompleteText,
    InsertText,
    IsEditable,
    KeyFallsThrough,
    Paint,
    RectForRange,
    SelectedRange,
    TextForRange,
    TextLength,
    MouseDown,
    MouseDrag,
    MouseUp,
    GotFocus,
    LostFocus,
    EnableMenuItems,
};

constexpr size_t kCanvasEventCount = static_cast<size_t>(CanvasEvent::EnableMenuItems) + 1;

// The canvas's event entries in CanvasEvent order; the host writes each identifier at registration.
extern EventEntry sCanvasEvents[kCanvasEventCount];

// The handler the IDE's code has for the event on this control; null when none.
TarnFunction CanvasEventHandler(TULEobject control, CanvasEvent event);

// Raises the event and gives the handler's result, or fallback when there is no handler.
template <typename Result, typename... Args>
Result RaiseCanvasEvent(TULEobject control, CanvasEvent event, Result fallback, Args... args)
{
    TarnFunction handler = CanvasEventHandler(control, event);
    if (!handler)
        return fallback;
    return reinterpret_cast<Result (*)(TULEobject, Args...)>(handler)(control, args...);
}

// Raises an event that has no result.
template <typename... Args>
void NotifyCanvasEvent(TULEobject control, CanvasEvent event, Args... args)
{
    if (TarnFunction handler = CanvasEventHandler(control, event))
        reinterpret_cast<void (*)(TULEobject, Args...)>(handler)(control, args...);
}

// Raises DoCommand with the selector as a UTF-8 host string; the handler's answer, false without one.
bool RaiseDoCommand(TULEobject control, const char* selector);

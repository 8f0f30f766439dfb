/*
 * Holds the event table of the text canvas and finds the IDE's handler for one event on one
 * control. A CanvasEvent value is used directly as an index into the table, and the identifier
 * stored there is what the host's lookup takes. The raising templates in the header go through
 * CanvasEventHandler, and RaiseDoCommand builds on them for string commands.
 */
#include "CanvasEvents.h"

#include <iterator>

#include "HostReferences.h"
#include "HostServices.h"
#include "HostText.h"

// Rows stand in CanvasEvent order, so DoCommand, value 3, is the fourth. The declared parameters
// must match what callers pass, since the handler pointer is cast to their argument types
// unchecked.
EventEntry sCanvasEvents[kCanvasEventCount] = {
    {"BaselineAtIndex( index as integer ) as integer", 0, 0, nullptr},
    {"CharacterAtPoint( x as integer, y as integer ) as integer", 0, 0, nullptr},
    {"DiscardIncompleteText()", 0, 0, nullptr},
    {"DoCommand( command as string ) as boolean", 0, 0, nullptr},
    {"FontNameAtLocation( location as integer ) as string", 0, 0, nullptr},
    {"FontSizeAtLocation( location as integer ) as integer", 0, 0, nullptr},
    {"IncompleteTextRange() as TextRange", 0, 0, nullptr},
    {"SetIncompleteText( text as string, replacementRange as TextRange, relativeSelection as "
     "TextRange )",
     0, 0, nullptr},
    {"InsertText( text as string, range as TextRange )", 0, 0, nullptr},
    {"IsEditable() as boolean", 0, 0, nullptr},
    {"KeyFallsThrough( key as string ) as boolean", 0, 0, nullptr},
    {"Paint( g as Graphics, areas() as object )", 0, 0, nullptr},
    {"RectForRange( byref range as TextRange ) as Brume.Rect", 0, 0, nullptr},
    {"SelectedRange() as TextRange", 0, 0, nullptr},
    {"TextForRange( range as TextRange ) as string ", 0, 0, nullptr},
    {"TextLength() as integer", 0, 0, nullptr},
    {"MouseDown(x as Integer, y as Integer) as Boolean", 0, 0, nullptr},
    {"MouseDrag(x as Integer, y as Integer)", 0, 0, nullptr},
    {"MouseUp(x as Integer, y as Integer)", 0, 0, nullptr},
    {"GotFocus()", 0, 0, nullptr},
    {"LostFocus()", 0, 0, nullptr},
    {"EnableMenuItems()", 0, 0, nullptr},
};

TarnFunction CanvasEventHandler(TULEobject control, CanvasEvent event)
{
    auto getHandler = HostService::GetEventInstance();
    const auto index = static_cast<size_t>(event);
    if (!getHandler || index >= std::size(sCanvasEvents))
        return nullptr;
    return getHandler(control, sCanvasEvents[index].eventId);
}

bool RaiseDoCommand(TULEobject control, const char* selector)
{
    // The reference object holds the new string through the call and gives it up afterwards.
    HostStringReference command(NewUTF8String(selector));
    return RaiseCanvasEvent<bool>(control, CanvasEvent::DoCommand, false, command.Get());
}


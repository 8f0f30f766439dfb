/*
 * Defines the TextInputCanvas control: the record given to the host, the callbacks it runs, and a
 * window procedure placed in front of the native window's own. Construct makes a small heap record
 * per control, Open hangs it on the window and installs the procedure, and Close undoes both and
 * frees it. Input arrives two ways: host callbacks bring mouse, focus, paint and command keys,
 * while window messages bring typed characters and the start of input method composition. Both
 * ways end in canvas events raised on the control.
 */
#include "TextInputCanvas.h"

#include "CanvasEvents.h"
#include "CanvasKeys.h"
#include "HostReferences.h"
#include "HostServices.h"
#include "HostText.h"
#include "HostValues.h"
#include "InputMethodComposition.h"
#include "InstanceData.h"
#include "ToolshedCatalogue.h"

#include <windows.h>

#include <new>

namespace {

constexpr uint32_t kCanvasFlags = 0x501;
constexpr int32_t kCanvasDefaultSize = 100;

void InvalidateTextRects(TULEobject instance) {}

void LinuxSelectInputMethod(TULEobject instance) {}

MethodEntry sMethods[] = {
    Method(HostEntryAddress<InvalidateTextRects>(), "InvalidateTextRects()"),
    Method(HostEntryAddress<LinuxSelectInputMethod>(), "LinuxSelectInputMethod()"),
};

// Builds the declaration text from a name and a literal: CmdMoveUp with "moveUp:" becomes
// CmdMoveUp = "moveUp:". The value must be a string literal, since the parts are joined at compile
// time.
#define COMMAND_CONSTANT(name, value)                                                                        \
    ConstantEntry { #name " = \"" value "\"", 0, 0, 0, nullptr }

// IDE code can compare the DoCommand argument with these. Every selector KeySelector can return
// has a constant here, so a new one in the key table needs one too; the list also names commands
// no key gives, such as transpose:.
ConstantEntry sConstants[] = {
    COMMAND_CONSTANT(CmdMoveForward, "moveForward:"),
    COMMAND_CONSTANT(CmdMoveRight, "moveRight:"),
    COMMAND_CONSTANT(CmdMoveBackward, "moveBackward:"),
    COMMAND_CONSTANT(CmdMoveLeft, "moveLeft:"),
    COMMAND_CONSTANT(CmdMoveUp, "moveUp:"),
    COMMAND_CONSTANT(CmdMoveDown, "moveDown:"),
    COMMAND_CONSTANT(CmdMoveWordForward, "moveWordForward:"),
    COMMAND_CONSTANT(CmdMoveWordBackward, "moveWordBackward:"),
    COMMAND_CONSTANT(CmdMoveToBeginningOfLine, "moveToBeginningOfLine:"),
    COMMAND_CONSTANT(CmdMoveToEndOfLine, "moveToEndOfLine:"),
    COMMAND_CONSTANT(CmdMoveToBeginningOfParagraph, "moveToBeginningOfParagraph:"),
    COMMAND_CONSTANT(CmdMoveToEndOfParagraph, "moveToEndOfParagraph:"),
    COMMAND_CONSTANT(CmdMoveToEndOfDocument, "moveToEndOfDocument:"),
    COMMAND_CONSTANT(CmdMoveToBeginningOfDocument, "moveToBeginningOfDocument:"),
    COMMAND_CONSTANT(CmdPageDown, "pageDown:"),
    COMMAND_CONSTANT(CmdPageUp, "pageUp:"),
    COMMAND_CONSTANT(CmdCenterSelectionInVisibleArea, "centerSelectionInVisibleArea:"),
    COMMAND_CONSTANT(CmdMoveBackwardAndModifySelection, "moveBackwardAndModifySelection:"),
    COMMAND_CONSTANT(CmdMoveForwardAndModifySelection, "moveForwardAndModifySelection:"),
    COMMAND_CONSTANT(CmdMoveWordForwardAndModifySelection, "moveWordForwardAndModifySelection:"),
    COMMAND_CONSTANT(CmdMoveWordBackwardAndModifySelection, "moveWordBackwardAndModifySelection:"),
    COMMAND_CONSTANT(CmdMoveUpAndModifySelection, "moveUpAndModifySelection:"),
    COMMAND_CONSTANT(CmdMoveDownAndModifySelection, "moveDownAndModifySelection:"),
    COMMAND_CONSTANT(CmdMoveToBeginningOfLineAndModifySelection, "moveToBeginningOfLineAndModifySelection:"),
    COMMAND_CONSTANT(CmdMoveToEndOfLineAndModifySelection, "moveToEndOfLineAndModifySelection:"),
    COMMAND_CONSTANT(CmdMoveToBeginningOfParagraphAndModifySelection,
                     "moveToBeginningOfParagraphAndModifySelection:"),
    COMMAND_CONSTANT(CmdMoveToEndOfParagraphAndModifySelection, "moveToEndOfParagraphAndModifySelection:"),
    COMMAND_CONSTANT(CmdMoveToEndOfDocumentAndModifySelection, "moveToEndOfDocumentAndModifySelection:"),
    COMMAND_CONSTANT(CmdMoveToBeginningOfDocumentAndModifySelection,
                     "moveToBeginningOfDocumentAndModifySelection:"),
    COMMAND_CONSTANT(CmdPageDownAndModifySelection, "pageDownAndModifySelection:"),
    COMMAND_CONSTANT(CmdPageUpAndModifySelection, "pageUpAndModifySelection:"),
    COMMAND_CONSTANT(CmdMoveParagraphForwardAndModifySelection, "moveParagraphForwardAndModifySelection:"),
    COMMAND_CONSTANT(CmdMoveParagraphBackwardAndModifySelection, "moveParagraphBackwardAndModifySelection:"),
    COMMAND_CONSTANT(CmdMoveWordRight, "moveWordRight:"),
    COMMAND_CONSTANT(CmdMoveWordLeft, "moveWordLeft:"),
    COMMAND_CONSTANT(CmdMoveRightAndModifySelection, "moveRightAndModifySelection:"),
    COMMAND_CONSTANT(CmdMoveLeftAndModifySelection, "moveLeftAndModifySelection:"),
    COMMAND_CONSTANT(CmdMoveWordRightAndModifySelection, "moveWordRightAndModifySelection:"),
    COMMAND_CONSTANT(CmdMoveWordLeftAndModifySelection, "moveWordLeftAndModifySelection:"),
    COMMAND_CONSTANT(CmdMoveToLeftEndOfLine, "moveToLeftEndOfLine:"),
    COMMAND_CONSTANT(CmdMoveToRightEndOfLine, "moveToRightEndOfLine:"),
    COMMAND_CONSTANT(CmdMoveToLeftEndOfLineAndModifySelection, "moveToLeftEndOfLineAndModifySelection:"),
    COMMAND_CONSTANT(CmdMoveToRightEndOfLineAndModifySelection, "moveToRightEndOfLineAndModifySelection:"),
    COMMAND_CONSTANT(CmdScrollPageUp, "scrollPageUp:"),
    COMMAND_CONSTANT(CmdScrollPageDown, "scrollPageDown:"),
    COMMAND_CONSTANT(CmdScrollLineUp, "scrollLineUp:"),
    COMMAND_CONSTANT(CmdScrollLineDown, "scrollLineDown:"),
    COMMAND_CONSTANT(CmdScrollToBeginningOfDocument, "scrollToBeginningOfDocument:"),
    COMMAND_CONSTANT(CmdScrollToEndOfDocument, "scrollToEndOfDocument:"),
    COMMAND_CONSTANT(CmdTranspose, "transpose:"),
    COMMAND_CONSTANT(CmdTransposeWords, "transposeWords:"),
    COMMAND_CONSTANT(CmdSelectAll, "selectAll:"),
    COMMAND_CONSTANT(CmdSelectParagraph, "selectParagraph:"),
    COMMAND_CONSTANT(CmdSelectLine, "selectLine:"),
    COMMAND_CONSTANT(CmdSelectWord, "selectWord:"),
    COMMAND_CONSTANT(CmdIndent, "indent:"),
    COMMAND_CONSTANT(CmdInsertTab, "insertTab:"),
    COMMAND_CONSTANT(CmdInsertBacktab, "insertBacktab:"),
    COMMAND_CONSTANT(CmdInsertNewline, "insertNewline:"),
    COMMAND_CONSTANT(CmdInsertParagraphSeparator, "insertParagraphSeparator:"),
    COMMAND_CONSTANT(CmdInsertNewlineIgnoringFieldEditor, "insertNewlineIgnoringFieldEditor:"),
    COMMAND_CONSTANT(CmdInsertTabIgnoringFieldEditor, "insertTabIgnoringFieldEditor:"),
    COMMAND_CONSTANT(CmdInsertLineBreak, "insertLineBreak:"),
    COMMAND_CONSTANT(CmdInsertContainerBreak, "insertContainerBreak:"),
    COMMAND_CONSTANT(CmdInsertSingleQuoteIgnoringSubstitution, "insertSingleQuoteIgnoringSubstitution:"),
    COMMAND_CONSTANT(CmdInsertDoubleQuoteIgnoringSubstitution, "insertDoubleQuoteIgnoringSubstitution:"),
    COMMAND_CONSTANT(CmdChangeCaseOfLetter, "changeCaseOfLetter"),
    COMMAND_CONSTANT(CmdUppercaseWord, "uppercaseWord:"),
    COMMAND_CONSTANT(CmdLowercaseWord, "lowercaseWord:"),
    COMMAND_CONSTANT(CmdCapitalizeWord, "capitalizeWord:"),
    COMMAND_CONSTANT(CmdDeleteForward, "deleteForward:"),
    COMMAND_CONSTANT(CmdDeleteBackward, "deleteBackward:"),
    COMMAND_CONSTANT(CmdDeleteBackwardByDecomposingPreviousCharacter,
                     "deleteBackwardByDecomposingPreviousCharacter:"),
    COMMAND_CONSTANT(CmdDeleteWordForward, "deleteWordForward:"),
    COMMAND_CONSTANT(CmdDeleteWordBackward, "deleteWordBackward:"),
    COMMAND_CONSTANT(CmdDeleteToBeginningOfLine, "deleteToBeginningOfLine:"),
    COMMAND_CONSTANT(CmdDeleteToEndOfLine, "deleteToEndOfLine:"),
    COMMAND_CONSTANT(CmdDeleteToBeginningOfParagraph, "deleteToBeginningOfParagraph:"),
    COMMAND_CONSTANT(CmdDeleteToEndOfParagraph, "deleteToEndOfParagraph:"),
    COMMAND_CONSTANT(CmdYank, "yank:"),
    COMMAND_CONSTANT(CmdComplete, "complete:"),
    COMMAND_CONSTANT(CmdSetMark, "setMark:"),
    COMMAND_CONSTANT(CmdDeleteToMark, "deleteToMark:"),
    COMMAND_CONSTANT(CmdSelectToMark, "selectToMark:"),
    COMMAND_CONSTANT(CmdSwapWithMark, "swapWithMark:"),
    COMMAND_CONSTANT(CmdCancelOperation, "cancelOperation:"),
    COMMAND_CONSTANT(CmdMakeBaseWritingDirectionNatural, "makeBaseWritingDirectionNatural:"),
    COMMAND_CONSTANT(CmdMakeBaseWritingDirectionLeftToRight, "makeBaseWritingDirectionLeftToRight:"),
    COMMAND_CONSTANT(CmdMakeBaseWritingDirectionRightToLeft, "makeBaseWritingDirectionRightToLeft:"),
    COMMAND_CONSTANT(CmdMakeTextWritingDirectionNatural, "makeTextWritingDirectionNatural:"),
    COMMAND_CONSTANT(CmdMakeTextWritingDirectionLeftToRight, "makeTextWritingDirectionLeftToRight:"),
    COMMAND_CONSTANT(CmdMakeTextWritingDirectionRightToLeft, "makeTextWritingDirectionRightToLeft:"),
    COMMAND_CONSTANT(CmdToggleOverwriteMode, "qzToggleOverwriteMode"),
    COMMAND_CONSTANT(CmdCopy, "qzCopy"),
    COMMAND_CONSTANT(CmdCut, "qzCut"),
    COMMAND_CONSTANT(CmdPaste, "qzPaste"),
    COMMAND_CONSTANT(CmdUndo, "qzUndo"),
};

#undef COMMAND_CONSTANT

// The canvas's window-subclass record, made by the constructor callback and freed by close.
struct CanvasSubclass {
    TULEobject control;
    WNDPROC previous;  // the window's procedure before subclassing; null until opened
};

constexpr wchar_t kSubclassProperty[] = L"TextInputWindow";

// Gives the pointer slot itself, so Construct and Close can change it. Defined at the end because
// it needs the control's record, which in turn refers to the callbacks.
CanvasSubclass*& Subclass(TULEobject instance);

void Construct(TULEobject instance)
{
    // If memory runs out the slot becomes null and Open leaves the window alone, so a failure
    // costs the typed-character events but not the control.
    Subclass(instance) = new (std::nothrow) CanvasSubclass{instance, nullptr};
}

void Redraw(TULEobject instance, TULEobject graphics)
{
    // The array carries no areas, so a Paint handler cannot learn from it which part changed and
    // has to draw everything. The reference to it is given up when this function returns.
    HostObjectReference areas(NewEmptyHostArray(kObjectArrayElements));
    NotifyCanvasEvent(instance, CanvasEvent::Paint, graphics, areas.Get());
}

// The host passes coordinates in its window; the events take them relative to the control.
POINT ControlRelative(TULEobject instance, int32_t x, int32_t y)
{
    ControlBounds bounds = {};
    // Without the service the bounds stay zero and the coordinates pass unchanged.
    if (auto getBounds = HostService::GetControlBounds())
        getBounds(instance, &bounds);
    // For a control at left 20, top 30, the point 25, 42 becomes 5, 12.
    return POINT{x - bounds.left, y - bounds.top};
}

int MouseDown(TULEobject instance, int32_t x, int32_t y)
{
    const POINT at = ControlRelative(instance, x, y);
    // The Boolean answer widens to 1 or 0 for the host; with no handler it is 0. The casts matter
    // because the template calls the handler with exactly the argument types it is given, and
    // POINT holds LONG.
    return RaiseCanvasEvent<bool>(instance, CanvasEvent::MouseDown, false, int32_t(at.x), int32_t(at.y));
}

void MouseDrag(TULEobject instance, int32_t x, int32_t y)
{
    const POINT at = ControlRelative(instance, x, y);
    NotifyCanvasEvent(instance, CanvasEvent::MouseDrag, int32_t(at.x), int32_t(at.y));
}

void MouseUp(TULEobject instance, int32_t x, int32_t y)
{
    const POINT at = ControlRelative(instance, x, y);
    NotifyCanvasEvent(instance, CanvasEvent::MouseUp, int32_t(at.x), int32_t(at.y));
}

void GotFocus(TULEobject instance) { NotifyCanvasEvent(instance, CanvasEvent::GotFocus); }

void LostFocus(TULEobject instance) { NotifyCanvasEvent(instance, CanvasEvent::LostFocus); }

int KeyDown(TULEobject instance, int32_t character, int32_t keyCode, int32_t modifiers)
{
    const char* selector = KeySelector(character, modifiers);
    // A key with a command returns the handler's answer, 0 without a handler. A key without one
    // returns 1 and raises nothing here; printable text is inserted from WM_CHAR instead.
    return selector ? RaiseDoCommand(instance, selector) : true;
}

// The character of a WM_CHAR or WM_IME_CHAR raised as InsertText, in UTF-8 on its own.
void InsertCharacter(TULEobject control, WPARAM character)
{
    char utf8[4];
    const uint32_t length = EncodeUtf8(static_cast<uint32_t>(character), utf8);
    HostStringReference text(HostStringFromBytes(utf8, length, kEncodingUTF8));
    // The Nil range leaves the place of insertion to the handler.
    NotifyCanvasEvent(control, CanvasEvent::InsertText, text.Get(), TULEobject{nullptr});
}

constexpr WPARAM kReturnCharacter = 13;
// Lower codes are control characters such as Backspace, 8, and Tab, 9; they are not inserted as
// text, and KeyDown raises their commands.
constexpr WPARAM kFirstPrintableCharacter = 32;

// Raises the events first and then passes the message to the window's former procedure, except for
// the WM_IME_CHAR cases that return early.
LRESULT HandleCanvasMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    auto* subclass = static_cast<CanvasSubclass*>(GetPropW(window, kSubclassProperty));
    // No record means this window is not, or no longer, attached, and there is no former procedure
    // to call.
    if (!subclass)
        return 0;
    switch (message) {
    case WM_CHAR:
        if (wParam == kReturnCharacter)
            RaiseDoCommand(subclass->control, "insertNewline:");
        else if (wParam >= kFirstPrintableCharacter)
            InsertCharacter(subclass->control, wParam);
        break;
    // Handled characters are not forwarded: the default handling of WM_IME_CHAR sends a WM_CHAR
    // for the same character, which would come back here and raise its event twice.
    case WM_IME_CHAR:
        if (wParam == kReturnCharacter) {
            RaiseDoCommand(subclass->control, "insertNewline:");
            return 0;
        }
        if (wParam >= kFirstPrintableCharacter) {
            InsertCharacter(subclass->control, wParam);
            return 0;
        }
        break;
    case WM_IME_STARTCOMPOSITION:
        // Done before the former procedure sees the message, so the position and font are already
        // set when the default handling opens the composition window.
        PlaceComposition(window, subclass->control);
        break;
    }
    // CallWindowProcW is used rather than a direct call, because the value read by GetWindowLongW
    // can be a handle instead of a plain function address.
    return CallWindowProcW(subclass->previous, window, message, wParam, lParam);
}

// Called by Windows, so nothing thrown inside may leave it (as with every host entry).
LRESULT CALLBACK CanvasWindowProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) noexcept
{
    try {
        return HandleCanvasMessage(window, message, wParam, lParam);
    } catch (...) {
        return 0;
    }
}

HWND NativeWindow(TULEobject instance)
{
    int32_t handle = 0;
    auto getInt = HostService::TULEGetPropValueInt();
    if (!getInt || !getInt(instance, "Handle", &handle))
        return nullptr;
    // Goes through unsigned so that a handle with its top bit set is not sign-extended on the way
    // to pointer size.
    return reinterpret_cast<HWND>(static_cast<uintptr_t>(static_cast<uint32_t>(handle)));
}

// The record is attached before the procedure is installed, so that the first message the new
// procedure sees already finds it.
void Open(TULEobject instance)
{
    CanvasSubclass* subclass = Subclass(instance);
    HWND window = NativeWindow(instance);
    // The test of previous makes a second Open do nothing: reading the procedure again would store
    // CanvasWindowProcedure as its own predecessor, and a forwarded message would call itself
    // without end.
    if (!subclass || !window || subclass->previous)
        return;
    // If the property cannot be set, the procedure is not installed, as it would find no record
    // and answer each message with 0.
    if (!SetPropW(window, kSubclassProperty, subclass))
        return;
    // Stored before the new procedure goes in, because the first message forwarded already needs
    // it.
    subclass->previous = reinterpret_cast<WNDPROC>(GetWindowLongW(window, GWL_WNDPROC));
    SetWindowLongW(window, GWL_WNDPROC,
                   static_cast<LONG>(reinterpret_cast<uintptr_t>(&CanvasWindowProcedure)));
}

void Close(TULEobject instance)
{
    CanvasSubclass*& subclass = Subclass(instance);
    HWND window = NativeWindow(instance);
    if (window && subclass) {
        // The property goes before the record is freed, so the window does not keep a pointer to
        // dead memory.
        RemovePropW(window, kSubclassProperty);
        // Null when SetPropW failed or Open never got that far; there is then nothing to put back.
        if (subclass->previous)
            SetWindowLongW(window, GWL_WNDPROC,
                           static_cast<LONG>(reinterpret_cast<uintptr_t>(subclass->previous)));
    }
    // Runs even when the window is already gone. The null left in the slot makes a repeated Close
    // do nothing and a later Open return early.
    delete subclass;
    subclass = nullptr;
}

// The host's own handle is the control's.
uint32_t NativeHandle(TULEobject instance) { return 0; }

void EnableMenuItems(TULEobject instance) { NotifyCanvasEvent(instance, CanvasEvent::EnableMenuItems); }

const ControlBehaviour sBehaviour = {
    .constructor = HostEntry<Construct>,
    .redraw = HostEntry<Redraw>,
    .mouseDown = HostEntry<MouseDown>,
    .mouseDrag = HostEntry<MouseDrag>,
    .mouseUp = HostEntry<MouseUp>,
    .gotFocus = HostEntry<GotFocus>,
    .lostFocus = HostEntry<LostFocus>,
    .keyDown = HostEntry<KeyDown>,
    .open = HostEntry<Open>,
    .close = HostEntry<Close>,
    .handle = HostEntry<NativeHandle>,
    .enableMenuItems = HostEntry<EnableMenuItems>,
};

// An object's own data is one pointer, since its window-subclass record lives on the heap. This
// record is not const because the host writes into it at registration.
ControlRecord sCanvasControl = {
    .version = kToolshedRecordVersion,
    .name = "TextInputCanvas",
    .dataSize = sizeof(CanvasSubclass*),
    .flags = kCanvasFlags,
    .defaultWidth = kCanvasDefaultSize,
    .defaultHeight = kCanvasDefaultSize,
    .methods = sMethods,
    .methodCount = std::size(sMethods),
    .events = sCanvasEvents,
    .eventCount = std::size(sCanvasEvents),
    .behaviour = &sBehaviour,
    .constants = sConstants,
    .constantCount = std::size(sConstants),
};

CanvasSubclass*& Subclass(TULEobject instance)
{
    return *ObjectData<CanvasSubclass*>(instance, sCanvasControl);
}

}  // namespace

ControlRecord* TextInputCanvasControlRecord() { return &sCanvasControl; }

#include "TextInputCanvas.h"

#include "ToolshedCatalogue.h"

namespace {

// Pointer to the control's window-subclass record.
constexpr int32_t kCanvasDataSize = 4;
constexpr uint32_t kCanvasFlags = 0x501;
constexpr int32_t kCanvasDefaultSize = 100;

EventEntry sEvents[] = {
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

void InvalidateTextRects(TULEobject instance) {}

void LinuxSelectInputMethod(TULEobject instance) {}

MethodEntry sMethods[] = {
    Method(HostEntryAddress<InvalidateTextRects>(), "InvalidateTextRects()"),
    Method(HostEntryAddress<LinuxSelectInputMethod>(), "LinuxSelectInputMethod()"),
};

#define COMMAND_CONSTANT(name, value) ConstantEntry{#name " = \"" value "\"", 0, 0, 0, nullptr}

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
    COMMAND_CONSTANT(CmdMoveToBeginningOfParagraphAndModifySelection, "moveToBeginningOfParagraphAndModifySelection:"),
    COMMAND_CONSTANT(CmdMoveToEndOfParagraphAndModifySelection, "moveToEndOfParagraphAndModifySelection:"),
    COMMAND_CONSTANT(CmdMoveToEndOfDocumentAndModifySelection, "moveToEndOfDocumentAndModifySelection:"),
    COMMAND_CONSTANT(CmdMoveToBeginningOfDocumentAndModifySelection, "moveToBeginningOfDocumentAndModifySelection:"),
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
    COMMAND_CONSTANT(CmdDeleteBackwardByDecomposingPreviousCharacter, "deleteBackwardByDecomposingPreviousCharacter:"),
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

void Construct(TULEobject instance) {}

void Redraw(TULEobject instance, TULEobject graphics) {}

int MouseDown(TULEobject instance, int32_t x, int32_t y) { return false; }

void MouseDrag(TULEobject instance, int32_t x, int32_t y) {}

void MouseUp(TULEobject instance, int32_t x, int32_t y) {}

void GotFocus(TULEobject instance) {}

void LostFocus(TULEobject instance) {}

// Keys without a command count as handled.
int KeyDown(TULEobject instance, int32_t character, int32_t keyCode, int32_t modifiers) {
  return true;
}

void Open(TULEobject instance) {}

void Close(TULEobject instance) {}

// The host's own handle is the control's.
uint32_t NativeHandle(TULEobject instance) { return 0; }

void EnableMenuItems(TULEobject instance) {}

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

ControlRecord sCanvasControl = {
    .version = kToolshedRecordVersion,
    .name = "TextInputCanvas",
    .dataSize = kCanvasDataSize,
    .flags = kCanvasFlags,
    .defaultWidth = kCanvasDefaultSize,
    .defaultHeight = kCanvasDefaultSize,
    .methods = sMethods,
    .methodCount = std::size(sMethods),
    .events = sEvents,
    .eventCount = std::size(sEvents),
    .behaviour = &sBehaviour,
    .constants = sConstants,
    .constantCount = std::size(sConstants),
};

}  // namespace

ControlRecord* TextInputCanvasControlRecord() { return &sCanvasControl; }

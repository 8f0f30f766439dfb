/*
 * Maps a key press to an editing command and turns one character into UTF-8 bytes. KeySelector
 * settles Alt with Backspace first, then scans a constant table for the key and picks one of its
 * four columns by Shift and Control. EncodeUtf8 is independent of it and chooses the byte count
 * from the size of the value. Neither keeps state.
 */
#include "CanvasKeys.h"

namespace {

// The commands of one key: plain, with Shift, with Control, with Shift and Control. A null entry
// selects no command.
struct KeyCommands {
    int32_t character;
    const char* plain;
    const char* shift;
    const char* control;
    const char* shiftControl;
};

constexpr int32_t kBackspace = 8;

// Each character may appear once, since the scan stops at the first match. For 5, Shift wins over
// Control: both together paste, as Shift alone does.
constexpr KeyCommands kKeyCommands[] = {
    {1, "moveToLeftEndOfLine:", "moveToLeftEndOfLineAndModifySelection:", "moveToBeginningOfDocument:",
     "moveToBeginningOfDocumentAndModifySelection:"},
    {4, "moveToRightEndOfLine:", "moveToRightEndOfLineAndModifySelection:", "moveToEndOfDocument:",
     "moveToEndOfDocumentAndModifySelection:"},
    {3, "insertNewline:", "insertNewline:", nullptr, nullptr},
    {13, "insertNewline:", "insertNewline:", nullptr, nullptr},
    {5, "qzToggleOverwriteMode", "qzPaste", "qzCopy", "qzPaste"},
    {kBackspace, "deleteBackward:", "deleteBackward:", "deleteBackward:", "deleteBackward:"},
    {9, "insertTab:", "insertBacktab:", "insertTab:", "insertBacktab:"},
    {11, "pageUp:", "pageUpAndModifySelection:", "pageUp:", "pageUpAndModifySelection:"},
    {12, "pageDown:", "pageDownAndModifySelection:", "pageDown:", "pageDownAndModifySelection:"},
    {28, "moveLeft:", "moveLeftAndModifySelection:", "moveWordLeft:", "moveWordLeftAndModifySelection:"},
    {29, "moveRight:", "moveRightAndModifySelection:", "moveWordRight:", "moveWordRightAndModifySelection:"},
    {30, "moveUp:", "moveUpAndModifySelection:", "scrollLineUp:", "moveUpAndModifySelection:"},
    {31, "moveDown:", "moveDownAndModifySelection:", "scrollLineDown:", "moveDownAndModifySelection:"},
    {127, "deleteForward:", "qzCut", "deleteForward:", "qzCut"},
};

}  // namespace

const char* KeySelector(int32_t character, int32_t modifiers)
{
    // Tested before the table, so Alt with Backspace gives undo whatever Shift and Control say.
    if (character == kBackspace && (modifiers & kAltModifier))
        return "qzUndo";
    for (const KeyCommands& key : kKeyCommands) {
        if (key.character != character)
            continue;
        const bool shift = modifiers & kShiftModifier;
        const bool control = modifiers & kControlModifier;
        // Character 28 with modifiers 0x1200 has both bits set and gives
        // moveWordLeftAndModifySelection:. A null column, such as Control with 13, gives the
        // caller the same null as an unlisted key.
        return control ? (shift ? key.shiftControl : key.control) : (shift ? key.shift : key.plain);
    }
    return nullptr;
}

uint32_t EncodeUtf8(uint32_t character, char (&out)[4])
{
    // Keeps the value within 21 bits, so four bytes suffice.
    if (character > 0x10FFFF)
        character = 0xFFFD;
    if (character < 0x80) {
        out[0] = static_cast<char>(character);
        return 1;
    }
    // 0xE9 gives C3 A9: its top bits, 3, go in the lead byte and its low six, 0x29, in the second.
    if (character < 0x800) {
        out[0] = static_cast<char>(0xC0 | (character >> 6));
        out[1] = static_cast<char>(0x80 | (character & 0x3F));
        return 2;
    }
    if (character < 0x10000) {
        out[0] = static_cast<char>(0xE0 | (character >> 12));
        out[1] = static_cast<char>(0x80 | ((character >> 6) & 0x3F));
        out[2] = static_cast<char>(0x80 | (character & 0x3F));
        return 3;
    }
    out[0] = static_cast<char>(0xF0 | (character >> 18));
    out[1] = static_cast<char>(0x80 | ((character >> 12) & 0x3F));
    out[2] = static_cast<char>(0x80 | ((character >> 6) & 0x3F));
    out[3] = static_cast<char>(0x80 | (character & 0x3F));
    return 4;
}

// Toolshed.dll's TextInputCanvas in the stand-in host: the key slot's commands, the mouse, focus,
// paint and menu slots, and the characters its subclassed native window turns into events.
#include "CanvasEventLog.h"
#include "ToolshedDll.h"

#include <gmock/gmock.h>

namespace {

using testing::ElementsAre;
using testing::IsEmpty;

constexpr int32_t kShift = tarnhost::kShiftModifier;
constexpr int32_t kAlt = tarnhost::kAltModifier;
constexpr int32_t kControl = tarnhost::kControlModifier;

class TextInputCanvas : public ToolshedDll {
protected:
    void TearDown() override
    {
        tarnhost::Release(mCanvas);
        ToolshedDll::TearDown();
    }

    // A canvas without a native window, its events logged.
    TULEobject Canvas()
    {
        mCanvas = tarnhost::NewObject("TextInputCanvas");
        mLog.Install(mCanvas);
        return mCanvas;
    }

    CanvasEventLog mLog;
    TULEobject mCanvas = nullptr;
};

struct KeyCase {
    int32_t character;
    int32_t modifiers;
    const char* command;  // null: none raised
};

// Every mapped key with Shift, Control and both; Alt only where it changes the command.
const KeyCase kKeyCases[] = {
    {1, 0, "moveToLeftEndOfLine:"},
    {1, kShift, "moveToLeftEndOfLineAndModifySelection:"},
    {1, kControl, "moveToBeginningOfDocument:"},
    {1, kShift | kControl, "moveToBeginningOfDocumentAndModifySelection:"},
    {4, 0, "moveToRightEndOfLine:"},
    {4, kShift, "moveToRightEndOfLineAndModifySelection:"},
    {4, kControl, "moveToEndOfDocument:"},
    {4, kShift | kControl, "moveToEndOfDocumentAndModifySelection:"},
    {3, 0, "insertNewline:"},
    {3, kShift, "insertNewline:"},
    {3, kControl, nullptr},
    {3, kShift | kControl, nullptr},
    {13, 0, "insertNewline:"},
    {13, kShift, "insertNewline:"},
    {13, kControl, nullptr},
    {13, kShift | kControl, nullptr},
    {5, 0, "qzToggleOverwriteMode"},
    {5, kShift, "qzPaste"},
    {5, kControl, "qzCopy"},
    {5, kShift | kControl, "qzPaste"},
    {8, 0, "deleteBackward:"},
    {8, kShift, "deleteBackward:"},
    {8, kControl, "deleteBackward:"},
    {8, kShift | kControl, "deleteBackward:"},
    {8, kAlt, "qzUndo"},
    {8, kAlt | kShift | kControl, "qzUndo"},
    {9, 0, "insertTab:"},
    {9, kShift, "insertBacktab:"},
    {9, kControl, "insertTab:"},
    {9, kShift | kControl, "insertBacktab:"},
    {11, 0, "pageUp:"},
    {11, kShift, "pageUpAndModifySelection:"},
    {11, kControl, "pageUp:"},
    {11, kShift | kControl, "pageUpAndModifySelection:"},
    {12, 0, "pageDown:"},
    {12, kShift, "pageDownAndModifySelection:"},
    {12, kControl, "pageDown:"},
    {12, kShift | kControl, "pageDownAndModifySelection:"},
    {28, 0, "moveLeft:"},
    {28, kShift, "moveLeftAndModifySelection:"},
    {28, kControl, "moveWordLeft:"},
    {28, kShift | kControl, "moveWordLeftAndModifySelection:"},
    {28, kAlt, "moveLeft:"},
    {29, 0, "moveRight:"},
    {29, kShift, "moveRightAndModifySelection:"},
    {29, kControl, "moveWordRight:"},
    {29, kShift | kControl, "moveWordRightAndModifySelection:"},
    {30, 0, "moveUp:"},
    {30, kShift, "moveUpAndModifySelection:"},
    {30, kControl, "scrollLineUp:"},
    {30, kShift | kControl, "moveUpAndModifySelection:"},
    {30, kAlt | kControl, "scrollLineUp:"},
    {31, 0, "moveDown:"},
    {31, kShift, "moveDownAndModifySelection:"},
    {31, kControl, "scrollLineDown:"},
    {31, kShift | kControl, "moveDownAndModifySelection:"},
    {127, 0, "deleteForward:"},
    {127, kShift, "qzCut"},
    {127, kControl, "deleteForward:"},
    {127, kShift | kControl, "qzCut"},
    {127, kAlt | kShift, "qzCut"},
    // Modifier bits other than Shift, Alt and Control change nothing.
    {28, 0x100 | 0x4000, "moveLeft:"},
    // Keys without a command.
    {65, 0, nullptr},
    {65, kControl, nullptr},
    {0, 0, nullptr},
    {2, kShift, nullptr},
    {10, 0, nullptr},
    {32, 0, nullptr},
    {126, kAlt, nullptr},
    {-1, 0, nullptr},
};

TEST_F(TextInputCanvas, KeySlotRaisesTheCommandOfEachKeyAndModifiers)
{
    TULEobject canvas = Canvas();
    for (const KeyCase& key : kKeyCases) {
        SCOPED_TRACE("key " + std::to_string(key.character) + ", modifiers " + std::to_string(key.modifiers));
        mLog.doCommandResult = key.character % 2 == 0;
        tarnhost::SlotResult handled = tarnhost::ControlKeyDown(canvas, key.character, 0, key.modifiers);
        ASSERT_TRUE(handled.called);
        if (key.command) {
            EXPECT_THAT(mLog.Take(), ElementsAre(std::string("DoCommand ") + key.command));
            EXPECT_EQ(handled.value != 0, mLog.doCommandResult);
        } else {
            EXPECT_THAT(mLog.Take(), IsEmpty());
            EXPECT_EQ(handled.value, 1);
        }
    }
}

TEST_F(TextInputCanvas, WithoutHandlersCommandsAreUnhandledAndOtherKeysStillHandled)
{
    TULEobject canvas = tarnhost::NewObject("TextInputCanvas");
    mCanvas = canvas;
    EXPECT_EQ(tarnhost::ControlKeyDown(canvas, 28, 0, 0).value, 0);
    EXPECT_EQ(tarnhost::ControlKeyDown(canvas, 65, 0, 0).value, 1);
    EXPECT_EQ(tarnhost::ControlMouseDown(canvas, 3, 4).value, 0);
    EXPECT_TRUE(tarnhost::ControlGotFocus(canvas));
}

TEST_F(TextInputCanvas, KeySlotWithoutTheEventServiceRaisesNothing)
{
    tarnhost::Withhold("GetEventInstance");
    TULEobject canvas = Canvas();
    EXPECT_EQ(tarnhost::ControlKeyDown(canvas, 28, 0, 0).value, 0);
    EXPECT_EQ(tarnhost::ControlKeyDown(canvas, 65, 0, 0).value, 1);
    EXPECT_THAT(mLog.Take(), IsEmpty());
}

TEST_F(TextInputCanvas, FocusMenuAndPaintSlotsRaiseTheirEvents)
{
    TULEobject canvas = Canvas();
    TULEobject graphics = tarnhost::NewObject("Graphics");
    EXPECT_TRUE(tarnhost::ControlGotFocus(canvas));
    EXPECT_TRUE(tarnhost::ControlLostFocus(canvas));
    EXPECT_TRUE(tarnhost::ControlEnableMenuItems(canvas));
    EXPECT_TRUE(tarnhost::ControlRedraw(canvas, graphics));
    EXPECT_THAT(mLog.Take(), ElementsAre("GotFocus", "LostFocus", "EnableMenuItems",
                                         "Paint Graphics, areas of kind 4 up to -1"));
    tarnhost::SlotResult handle = tarnhost::ControlNativeHandle(canvas);
    EXPECT_TRUE(handle.called);
    EXPECT_EQ(handle.value, 0);
    tarnhost::Release(graphics);
}

}  // namespace

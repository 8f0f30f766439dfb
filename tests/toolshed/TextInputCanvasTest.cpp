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

// Each test makes its canvas with Canvas() when calling the slots directly, or with
// CanvasOnWindow() when window messages matter. Both store it in mCanvas, which TearDown()
// releases.
class TextInputCanvas : public ToolshedDll {
protected:
    void TearDown() override
    {
        // The canvas goes before the window that contains it, and both go while mLog, a member,
        // still exists for any event raised on the way.
        tarnhost::Release(mCanvas);
        tarnhost::Release(mWindow);
        ToolshedDll::TearDown();
    }

    // A canvas at left 100, top 40 of a window, on a native window of its own, its events logged.
    HWND CanvasOnWindow()
    {
        mWindow = tarnhost::NewWindow(300, 200);
        mCanvas = tarnhost::NewControl("TextInputCanvas", mWindow, 100, 40, 120, 80);
        mLog.Install(mCanvas);
        return static_cast<HWND>(tarnhost::WindowHandle(mCanvas));
    }

    // Sends the message and then dispatches what it posted (the default procedure posts a WM_CHAR
    // for each WM_IME_CHAR it is given).
    static void Deliver(HWND window, UINT message, WPARAM wParam)
    {
        // The 1 is the lParam, which for key and character messages means a repeat count of one.
        SendMessageW(window, message, wParam, 1);
        MSG posted;
        // Only messages for this window are taken, and the loop runs until none is left, including
        // those posted during dispatch.
        while (PeekMessageW(&posted, window, 0, 0, PM_REMOVE))
            DispatchMessageW(&posted);
    }

    // The messages that reached the host's own procedure since the last call.
    std::vector<std::pair<uint32_t, uint32_t>> PassedOn()
    {
        std::vector<tarnhost::NativeMessage> all = tarnhost::MessagesReceived(mCanvas);
        std::vector<std::pair<uint32_t, uint32_t>> fresh;
        for (size_t i = mSeenMessages; i < all.size(); ++i)
            fresh.push_back({all[i].message, all[i].wParam});
        mSeenMessages = all.size();
        return fresh;
    }

    // A canvas without a native window, its events logged.
    TULEobject Canvas()
    {
        mCanvas = tarnhost::NewObject("TextInputCanvas");
        mLog.Install(mCanvas);
        return mCanvas;
    }

    // Declared in the fixture so that it exists before any canvas is made and outlasts its release
    // in TearDown().
    CanvasEventLog mLog;
    TULEobject mWindow = nullptr;
    TULEobject mCanvas = nullptr;
    size_t mSeenMessages = 0;
};

// One key press given to the key slot and the command it should raise.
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

// Checks two things for every row: which command is raised, and what the slot answers. For a
// mapped key the answer is the one DoCommand gave; for an unmapped key it is always 1.
TEST_F(TextInputCanvas, KeySlotRaisesTheCommandOfEachKeyAndModifiers)
{
    TULEobject canvas = Canvas();
    for (const KeyCase& key : kKeyCases) {
        SCOPED_TRACE("key " + std::to_string(key.character) + ", modifiers " + std::to_string(key.modifiers));
        // Varies the handler's answer with the key code, so both outcomes are passed through: key
        // 8 is answered with true, key 1 with false.
        mLog.doCommandResult = key.character % 2 == 0;
        tarnhost::SlotResult handled = tarnhost::ControlKeyDown(canvas, key.character, 0, key.modifiers);
        // Stops the test here, since the value means nothing if the slot was not called.
        ASSERT_TRUE(handled.called);
        if (key.command) {
            EXPECT_THAT(mLog.Take(), ElementsAre(std::string("DoCommand ") + key.command));
            EXPECT_EQ(handled.value != 0, mLog.doCommandResult);
        } else {
            EXPECT_THAT(mLog.Take(), IsEmpty());
            // The key counts as handled although no command was raised and whatever
            // doCommandResult holds.
            EXPECT_EQ(handled.value, 1);
        }
    }
}

// No log is installed here, so a command or mouse press that nobody answers must come back as 0,
// while a key without a command still gives 1.
TEST_F(TextInputCanvas, WithoutHandlersCommandsAreUnhandledAndOtherKeysStillHandled)
{
    TULEobject canvas = tarnhost::NewObject("TextInputCanvas");
    // Stored so that TearDown() releases it.
    mCanvas = canvas;
    EXPECT_EQ(tarnhost::ControlKeyDown(canvas, 28, 0, 0).value, 0);
    EXPECT_EQ(tarnhost::ControlKeyDown(canvas, 65, 0, 0).value, 1);
    EXPECT_EQ(tarnhost::ControlMouseDown(canvas, 3, 4).value, 0);
    EXPECT_TRUE(tarnhost::ControlGotFocus(canvas));
}

// Handlers are installed, but the canvas cannot look them up, so the results must equal those of a
// canvas without handlers and the log must stay empty.
TEST_F(TextInputCanvas, KeySlotWithoutTheEventServiceRaisesNothing)
{
    // Withheld before the canvas is made, so the canvas never gets to see the service.
    tarnhost::Withhold("GetEventInstance");
    TULEobject canvas = Canvas();
    EXPECT_EQ(tarnhost::ControlKeyDown(canvas, 28, 0, 0).value, 0);
    EXPECT_EQ(tarnhost::ControlKeyDown(canvas, 65, 0, 0).value, 1);
    EXPECT_THAT(mLog.Take(), IsEmpty());
}

// Calls the slots directly on a canvas without a native window, so the lines come from the slots
// alone and not from window messages.
TEST_F(TextInputCanvas, FocusMenuAndPaintSlotsRaiseTheirEvents)
{
    TULEobject canvas = Canvas();
    TULEobject graphics = tarnhost::NewObject("Graphics");
    EXPECT_TRUE(tarnhost::ControlGotFocus(canvas));
    EXPECT_TRUE(tarnhost::ControlLostFocus(canvas));
    EXPECT_TRUE(tarnhost::ControlEnableMenuItems(canvas));
    EXPECT_TRUE(tarnhost::ControlRedraw(canvas, graphics));
    // An upper bound of -1 is an empty array: the handler receives an array object with no areas
    // in it, not Nil.
    EXPECT_THAT(mLog.Take(), ElementsAre("GotFocus", "LostFocus", "EnableMenuItems",
                                         "Paint Graphics, areas of kind 4 up to -1"));
    tarnhost::SlotResult handle = tarnhost::ControlNativeHandle(canvas);
    EXPECT_TRUE(handle.called);
    // Without a native window the slot is still there but has no handle to give.
    EXPECT_EQ(handle.value, 0);
    tarnhost::Release(graphics);
}

// One message sent to the native window, with the events it should raise and the messages that
// should travel on.
struct MessageCase {
    UINT message;
    WPARAM character;
    std::vector<std::string> events;
    // What reaches the window's previous procedure: the message itself, and for a WM_IME_CHAR the
    // WM_CHAR the default procedure makes of it.
    std::vector<std::pair<uint32_t, uint32_t>> passedOn;
};

// WM_CHAR is always passed on, even when it raised an event. WM_IME_CHAR is kept back once it has
// become text or a command, because the default procedure would turn it into a WM_CHAR and the
// character would be entered twice.
TEST_F(TextInputCanvas, WindowMessagesBecomeTextAndCommandsAndArePassedOnOrNot)
{
    // Characters are sent as UTF-8, so 0xE9 gives C3 A9 and 0x6F22 gives E6 BC A2. Half of a
    // surrogate pair is encoded by itself: 0xD83D becomes ED A0 BD. Tab raises nothing here, and
    // character 7 as WM_IME_CHAR shows the path where the message goes on and returns as a
    // WM_CHAR, again without an event.
    const MessageCase cases[] = {
        {WM_CHAR, 'A', {"InsertText 41"}, {{WM_CHAR, 'A'}}},
        {WM_CHAR, ' ', {"InsertText 20"}, {{WM_CHAR, ' '}}},
        {WM_CHAR, 13, {"DoCommand insertNewline:"}, {{WM_CHAR, 13}}},
        {WM_CHAR, 9, {}, {{WM_CHAR, 9}}},
        {WM_CHAR, 0xE9, {"InsertText C3 A9"}, {{WM_CHAR, 0xE9}}},
        {WM_CHAR, 0xD83D, {"InsertText ED A0 BD"}, {{WM_CHAR, 0xD83D}}},
        {WM_IME_CHAR, 0x6F22, {"InsertText E6 BC A2"}, {}},
        {WM_IME_CHAR, 'k', {"InsertText 6B"}, {}},
        {WM_IME_CHAR, 13, {"DoCommand insertNewline:"}, {}},
        {WM_IME_CHAR, 7, {}, {{WM_IME_CHAR, 7}, {WM_CHAR, 7}}},
        {WM_USER + 1, 'A', {}, {{WM_USER + 1, 'A'}}},
    };
    HWND window = CanvasOnWindow();
    ASSERT_NE(window, nullptr);
    // Discards what arrived while the window was being made, so the first case sees only its own
    // messages.
    PassedOn();
    for (const MessageCase& c : cases) {
        SCOPED_TRACE("message " + std::to_string(c.message) + ", character " + std::to_string(c.character));
        Deliver(window, c.message, c.character);
        EXPECT_EQ(mLog.Take(), c.events);
        EXPECT_EQ(PassedOn(), c.passedOn);
    }
}

// The other tests send their characters; this one posts it, so it has to be fetched from the queue
// and dispatched before the canvas sees it.
TEST_F(TextInputCanvas, PostedCharacterArrivesThroughTheMessageLoop)
{
    HWND window = CanvasOnWindow();
    // Empties the queue first. The second delivery below then picks up the posted character, and
    // 'b' is logged as 62.
    Deliver(window, WM_USER, 0);
    PostMessageW(window, WM_CHAR, 'b', 1);
    Deliver(window, WM_USER, 0);
    EXPECT_THAT(mLog.Take(), ElementsAre("InsertText 62"));
}

// Under this Wine the window has no input context, so composition starts without a question to
// the IDE's code, and the message goes on to the previous procedure.
TEST_F(TextInputCanvas, CompositionStartWithoutAnInputContextRaisesNothing)
{
    HWND window = CanvasOnWindow();
    // Selection and rectangle are set so that questions to the canvas would have answers; the
    // empty log then shows that none were asked.
    mLog.selection = CanvasRangeValue{10, 5};
    mLog.rectangleTopLeft = {{120, 48}};
    PassedOn();
    Deliver(window, WM_IME_STARTCOMPOSITION, 0);
    EXPECT_THAT(mLog.Take(), IsEmpty());
    EXPECT_THAT(PassedOn(), ElementsAre(std::pair<uint32_t, uint32_t>{WM_IME_STARTCOMPOSITION, 0}));
}

// The property and the changed procedure are the two traces subclassing leaves on the window, and
// both have to be gone before the window is destroyed.
TEST_F(TextInputCanvas, OpenSubclassesTheWindowAndCloseRestoresIt)
{
    HWND window = CanvasOnWindow();
    EXPECT_NE(GetPropW(window, L"TextInputWindow"), nullptr);
    // The class keeps the procedure it was registered with, so a different one on the window
    // itself means that it was replaced for this window only.
    EXPECT_NE(GetWindowLongW(window, GWL_WNDPROC), static_cast<LONG>(GetClassLongW(window, GCL_WNDPROC)));
    tarnhost::Release(mCanvas);
    // Cleared so that TearDown() does not release the canvas a second time.
    mCanvas = nullptr;
    // The host checks, before it destroys the control's window, that procedure and property are gone.
    EXPECT_THAT(tarnhost::Misuses(), IsEmpty());
    EXPECT_FALSE(IsWindow(window));
}

// The host turns key, button and focus messages of the control's native window into slot calls.
TEST_F(TextInputCanvas, NativeKeyMouseAndFocusMessagesReachTheSlots)
{
    HWND window = CanvasOnWindow();
    BYTE keys[256] = {};
    // The high bit marks a key as held down, which is how the host learns the modifiers of the key
    // message that follows.
    keys[VK_SHIFT] = keys[VK_CONTROL] = 0x80;
    SetKeyboardState(keys);
    SendMessageW(window, WM_KEYDOWN, VK_LEFT, 1);
    // Both modifiers are let go again; with Shift and Control held, the Return key below would
    // raise no command.
    keys[VK_SHIFT] = keys[VK_CONTROL] = 0;
    SetKeyboardState(keys);
    // Raises nothing: letters have no command, and a key message sent directly produces no
    // WM_CHAR. That is why five messages lead to four events.
    SendMessageW(window, WM_KEYDOWN, 'A', 1);
    SendMessageW(window, WM_KEYDOWN, VK_RETURN, 1);
    SendMessageW(window, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(10, 5));
    SendMessageW(window, WM_SETFOCUS, 0, 0);
    EXPECT_THAT(mLog.Take(), ElementsAre("DoCommand moveWordLeftAndModifySelection:",
                                         "DoCommand insertNewline:", "MouseDown 10 5", "GotFocus"));
}

// The slots receive window coordinates, and the canvas subtracts its own left 100 and top 40: 110,
// 45 becomes 10, 5.
TEST_F(TextInputCanvas, MouseEventsTakeCoordinatesRelativeToTheControl)
{
    CanvasOnWindow();
    mLog.mouseDownResult = true;
    EXPECT_EQ(tarnhost::ControlMouseDown(mCanvas, 110, 45).value, 1);
    // The handler's answer is also the slot's, so both values are tried.
    mLog.mouseDownResult = false;
    EXPECT_EQ(tarnhost::ControlMouseDown(mCanvas, 100, 40).value, 0);
    // Drag and release may lie outside the canvas. Nothing is clamped to its 120 by 80 area: 250,
    // 30 becomes 150, -10, and 0, 0 becomes -100, -40.
    EXPECT_TRUE(tarnhost::ControlMouseDrag(mCanvas, 250, 30));
    EXPECT_TRUE(tarnhost::ControlMouseUp(mCanvas, 0, 0));
    EXPECT_THAT(mLog.Take(),
                ElementsAre("MouseDown 10 5", "MouseDown 0 0", "MouseDrag 150 -10", "MouseUp -100 -40"));
}

}  // namespace

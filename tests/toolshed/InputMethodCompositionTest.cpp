// Where a TextInputCanvas puts the input method's composition window and which font it gives it,
// read back from stand-in input method calls: this Wine's input method manager gives windows no
// input context, so the real one would never be reached.
#include "CanvasEventLog.h"
#include "InputMethodComposition.h"
#include "ToolshedInProcess.h"

#include <gmock/gmock.h>

#include <cstring>
#include <functional>
#include <optional>

namespace {

using testing::ElementsAre;
using testing::IsEmpty;

// The recording functions compare this value and never use it as a real context.
const HIMC kContext = reinterpret_cast<HIMC>(0x5150);

// What the canvas asked of the input method manager.
struct InputMethodCalls {
    // The first two fields are answers a case can set; the others collect what the canvas did. An
    // empty form or font means that the setter was not called.
    bool hasContext = true;
    bool open = true;
    std::optional<COMPOSITIONFORM> form;
    std::optional<LOGFONTW> font;
    int released = 0;
    bool foreignContext = false;  // a call with another context or window than it was given
    HWND window = nullptr;
};

// Points to the record of the case being run. The recording functions have plain function
// signatures with no room for a user argument, so they find it here.
InputMethodCalls* sCalls = nullptr;

// Remembers the window even when it refuses a context, so the test can check who asked in both
// situations.
HIMC WINAPI GetContext(HWND window)
{
    sCalls->window = window;
    return sCalls->hasContext ? kContext : nullptr;
}

BOOL WINAPI ReleaseContext(HWND window, HIMC context)
{
    // The flag is only ever or-ed, so one wrong call stays visible whatever follows it.
    sCalls->foreignContext |= window != sCalls->window || context != kContext;
    ++sCalls->released;
    return TRUE;
}

BOOL WINAPI GetOpenStatus(HIMC context)
{
    sCalls->foreignContext |= context != kContext;
    return sCalls->open;
}

BOOL WINAPI SetCompositionWindow(HIMC context, LPCOMPOSITIONFORM form)
{
    sCalls->foreignContext |= context != kContext;
    // Copies the structure, because the pointer is only good for the length of the call.
    sCalls->form = *form;
    return TRUE;
}

BOOL WINAPI SetCompositionFont(HIMC context, LPLOGFONTW font)
{
    sCalls->foreignContext |= context != kContext;
    sCalls->font = *font;
    return TRUE;
}

// The entries are matched by position, so their order must follow the members of InputMethodApi.
constexpr InputMethodApi kRecordingInputMethod = {GetContext, ReleaseContext, GetOpenStatus,
                                                  SetCompositionWindow, SetCompositionFont};

// One run of the test: arrange changes the defaults, handlers limits which events are answered,
// and the remaining fields are the expected outcome.
struct CompositionCase {
    const char* name;
    std::function<void(CanvasEventLog&, InputMethodCalls&)> arrange;
    std::vector<std::string> handlers;  // empty: every handler
    std::vector<std::string> events;
    std::optional<POINT> position;     // none: no composition window set
    std::optional<std::wstring> face;  // none: no composition font set
};

// The font is asked for at the end of the selection: location 10 plus length 5 gives 15.
const std::vector<std::string> kFullComposition = {"SelectedRange", "RectForRange 10 5",
                                                   "FontNameAtLocation 15", "FontSizeAtLocation 15"};

// Together the cases pin down the order of questions: selection, rectangle, font name, font size.
// Where an answer is missing, the later questions must not be asked. With a Nil font name, for
// example, the position is still set but no FontSizeAtLocation appears.
const std::vector<CompositionCase>& Cases()
{
    static const std::vector<CompositionCase> cases = {
        {"window at the selection's rectangle, font at its end",
         [](auto&, auto&) {},
         {},
         kFullComposition,
         POINT{120, 48},
         L"Courier New"},
        {"a 40-character font name is cut to 31",
         [](CanvasEventLog& log, auto&) { log.fontName = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmn"; },
         {},
         kFullComposition,
         POINT{120, 48},
         L"ABCDEFGHIJKLMNOPQRSTUVWXYZabcde"},
        {"a font name of characters outside ASCII",
         [](CanvasEventLog& log, auto&) {
             // UTF-8 for the four characters of the expected face and a space; EF BC AD, for
             // instance, is U+FF2D. The name has to be converted to UTF-16, not widened byte by
             // byte.
             log.fontName = "\xEF\xBC\xAD\xEF\xBC\xB3 \xE6\x98\x8E\xE6\x9C\x9D";
         },
         {},
         kFullComposition,
         POINT{120, 48},
         L"\xFF2D\xFF33 \x660E\x671D"},
        {"the range RectForRange puts in place gives the font location",
         [](CanvasEventLog& log, auto&) {
             // With location 3 and length 0 the font is asked for at 3 + 0 = 3, instead of at 15
             // from the range first given.
             log.replacedRange = CanvasRangeValue{3, 0};
         },
         {},
         {"SelectedRange", "RectForRange 10 5", "FontNameAtLocation 3", "FontSizeAtLocation 3"},
         POINT{120, 48},
         L"Courier New"},
        {"a range replaced by Nil leaves the font alone",
         [](CanvasEventLog& log, auto&) { log.rangeReplacedByNil = true; },
         {},
         {"SelectedRange", "RectForRange 10 5"},
         POINT{120, 48},
         std::nullopt},
        {"no rectangle sets neither position nor font",
         [](CanvasEventLog& log, auto&) { log.rectangleTopLeft.reset(); },
         {},
         {"SelectedRange", "RectForRange 10 5"},
         std::nullopt,
         std::nullopt},
        {"no RectForRange handler sets neither",
         [](auto&, auto&) {},
         {"SelectedRange", "FontNameAtLocation", "FontSizeAtLocation"},
         {"SelectedRange"},
         std::nullopt,
         std::nullopt},
        {"a Nil selection changes nothing",
         [](CanvasEventLog& log, auto&) { log.selection.reset(); },
         {},
         {"SelectedRange"},
         std::nullopt,
         std::nullopt},
        {"no SelectedRange handler changes nothing",
         [](auto&, auto&) {},
         {"RectForRange", "FontNameAtLocation", "FontSizeAtLocation"},
         {},
         std::nullopt,
         std::nullopt},
        {"a Nil font name sets the position only",
         [](CanvasEventLog& log, auto&) { log.fontName = ""; },
         {},
         {"SelectedRange", "RectForRange 10 5", "FontNameAtLocation 15"},
         POINT{120, 48},
         std::nullopt},
        {"no FontNameAtLocation handler sets the position only",
         [](auto&, auto&) {},
         {"SelectedRange", "RectForRange", "FontSizeAtLocation"},
         {"SelectedRange", "RectForRange 10 5"},
         POINT{120, 48},
         std::nullopt},
        {"a closed input method raises nothing",
         [](auto&, InputMethodCalls& calls) { calls.open = false; },
         {},
         {},
         std::nullopt,
         std::nullopt},
        {"no input context raises nothing",
         [](auto&, InputMethodCalls& calls) { calls.hasContext = false; },
         {},
         {},
         std::nullopt,
         std::nullopt},
    };
    return cases;
}

// Routes the canvas's input method calls to the recording functions for the length of each test,
// and takes them out again before the base fixture shuts down.
class InputMethodComposition : public ToolshedInProcess {
protected:
    void SetUp() override
    {
        ToolshedInProcess::SetUp();
        SetInputMethodApi(&kRecordingInputMethod);
    }
    void TearDown() override
    {
        SetInputMethodApi(nullptr);
        sCalls = nullptr;
        ToolshedInProcess::TearDown();
    }
};

// Every case gets its own record, log, window and canvas, so nothing carries over from one to the
// next.
TEST_F(InputMethodComposition, StartOfCompositionPlacesWindowAndFontFromTheCanvasEvents)
{
    for (const CompositionCase& c : Cases()) {
        SCOPED_TRACE(c.name);
        InputMethodCalls calls;
        sCalls = &calls;
        CanvasEventLog log;
        log.selection = CanvasRangeValue{10, 5};
        log.rectangleTopLeft = {{120, 48}};
        // Runs after the defaults are set, so a case can reset the selection or rectangle, and
        // before the message that makes the canvas ask.
        c.arrange(log, calls);

        TULEobject window = tarnhost::NewWindow(300, 200);
        // The canvas sits at 10, 10 while the expected position is exactly the rectangle's 120,
        // 48, so no offset may be added to it.
        TULEobject canvas = tarnhost::NewControl("TextInputCanvas", window, 10, 10, 200, 100);
        log.Install(canvas, c.handlers);
        HWND native = static_cast<HWND>(tarnhost::WindowHandle(canvas));
        SendMessageW(native, WM_IME_STARTCOMPOSITION, 0, 0);

        EXPECT_EQ(log.Take(), c.events);
        EXPECT_EQ(calls.window, native);
        // A context that was obtained must be given back exactly once, also when the input method
        // is closed; one that was refused must not be released.
        EXPECT_EQ(calls.released, calls.hasContext ? 1 : 0);
        EXPECT_FALSE(calls.foreignContext);
        EXPECT_EQ(calls.form.has_value(), c.position.has_value());
        if (calls.form && c.position) {
            EXPECT_EQ(calls.form->dwStyle, static_cast<DWORD>(CFS_FORCE_POSITION));
            EXPECT_EQ(calls.form->ptCurrentPos.x, c.position->x);
            EXPECT_EQ(calls.form->ptCurrentPos.y, c.position->y);
            // IsRectEmpty accepts a rectangle without area anywhere, so left and top are checked
            // for zero as well.
            EXPECT_TRUE(IsRectEmpty(&calls.form->rcArea) && calls.form->rcArea.left == 0 &&
                        calls.form->rcArea.top == 0);
        }
        EXPECT_EQ(calls.font.has_value(), c.face.has_value());
        if (calls.font && c.face) {
            LOGFONTW expected = {};
            expected.lfHeight = 17;
            // copy() writes no terminator. The zeroed structure supplies it, as long as the face
            // has at most 31 characters for the 32 places of lfFaceName.
            c.face->copy(expected.lfFaceName, c.face->size());
            EXPECT_EQ(std::wstring(calls.font->lfFaceName), *c.face);
            // Compares the whole structure, including the places after the name's end, so
            // leftovers from a longer name or an unset field would fail.
            EXPECT_EQ(std::memcmp(&*calls.font, &expected, sizeof expected), 0)
                << "fields other than height and face";
        }
        // The start message has to go on to the host's procedure in every case, whether or not the
        // canvas acted on it.
        EXPECT_THAT(
            tarnhost::MessagesReceived(canvas),
            testing::Contains(testing::Field(&tarnhost::NativeMessage::message, WM_IME_STARTCOMPOSITION)));
        // Released while log and calls still exist, because the handlers and the recording
        // functions use both through pointers.
        tarnhost::Release(canvas);
        tarnhost::Release(window);
    }
}

}  // namespace

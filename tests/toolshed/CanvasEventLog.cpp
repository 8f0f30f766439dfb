/*
 * Turns a canvas's events into lines of text that a test can compare, and answers them with values
 * the test has set beforehand. Install() attaches the functions below as event handlers; they
 * reach the log through the file-wide pointer sLog, which the constructor sets and the destructor
 * clears. A log therefore has to exist whenever a control with these handlers raises an event. A
 * handler records its line first and then gives its answer, and Take() hands over the lines
 * gathered so far.
 */
#include "CanvasEventLog.h"

#include <algorithm>
#include <cstdio>
#include <map>

namespace {

CanvasEventLog* sLog = nullptr;

// Events of the control given to Install() are logged bare; the suffix makes a comparison fail
// when an event arrives on some other control.
void Write(TULEobject control, const std::string& line)
{
    sLog->lines.push_back(control == sLog->control ? line : line + " (another control)");
}

// Gives the bytes as two-digit hexadecimal separated by spaces, so C3 and A9 become "C3 A9" and an
// empty string stays empty.
std::string Hex(const std::string& bytes)
{
    std::string text;
    // Room for one separator, two digits and the terminating zero.
    char digits[4];
    for (unsigned char byte : bytes) {
        std::snprintf(digits, sizeof digits, "%s%02X", text.empty() ? "" : " ", byte);
        text += digits;
    }
    return text;
}

std::string Number(int32_t value) { return std::to_string(value); }

bool DoCommand(TULEobject control, TULEstring command)
{
    Write(control, "DoCommand " + tarnhost::Utf8(command));
    return sLog->doCommandResult;
}

// Logs bytes instead of characters, so a wrong encoding shows up in the comparison; the encoding
// tag and the presence of a range are added only when they differ from the usual case.
void InsertText(TULEobject control, TULEstring text, TULEobject range)
{
    std::string line = "InsertText " + Hex(tarnhost::Bytes(text));
    if (tarnhost::Encoding(text) != tarnhost::kEncodingUTF8)
        line += " (not UTF-8)";
    Write(control, range ? line + " with a range" : line);
}

void Paint(TULEobject control, TULEobject graphics, TULEobject areas)
{
    Write(control, "Paint " + tarnhost::ClassNameOf(graphics) + ", areas of kind " +
                       Number(tarnhost::ArrayElementKind(areas)) + " up to " +
                       Number(tarnhost::ArrayUBound(areas)));
}

bool MouseDown(TULEobject control, int32_t x, int32_t y)
{
    Write(control, "MouseDown " + Number(x) + " " + Number(y));
    return sLog->mouseDownResult;
}

void MouseDrag(TULEobject control, int32_t x, int32_t y)
{
    Write(control, "MouseDrag " + Number(x) + " " + Number(y));
}

void MouseUp(TULEobject control, int32_t x, int32_t y)
{
    Write(control, "MouseUp " + Number(x) + " " + Number(y));
}

void GotFocus(TULEobject control) { Write(control, "GotFocus"); }

void LostFocus(TULEobject control) { Write(control, "LostFocus"); }

void EnableMenuItems(TULEobject control) { Write(control, "EnableMenuItems"); }

// Reads location and length as two consecutive integers of the instance data, the layout
// NewTextRange() writes. Without data it gives -1, -1, which stands out in the log.
CanvasRangeValue RangeValue(TULEobject range)
{
    auto* data = static_cast<int32_t*>(tarnhost::InstanceData(range, "TextRange"));
    return data ? CanvasRangeValue{data[0], data[1]} : CanvasRangeValue{-1, -1};
}

TULEobject SelectedRange(TULEobject control)
{
    Write(control, "SelectedRange");
    return sLog->selection ? NewTextRange(*sLog->selection) : nullptr;
}

// The range is passed by address, so the handler can exchange it as well as return a rectangle.
// The exchange happens even when no rectangle is set.
TULEobject RectForRange(TULEobject control, TULEobject* range)
{
    const CanvasRangeValue given = RangeValue(*range);
    Write(control, "RectForRange " + Number(given.location) + " " + Number(given.length));
    if (sLog->replacedRange || sLog->rangeReplacedByNil) {
        // The old range is released before its slot is overwritten, and its values were copied
        // above. A replacement range wins over rangeReplacedByNil if both are set.
        tarnhost::Release(*range);
        *range = sLog->replacedRange ? NewTextRange(*sLog->replacedRange) : nullptr;
    }
    if (!sLog->rectangleTopLeft)
        return nullptr;
    TULEobject rectangle = tarnhost::NewObject("Brume.Rect");
    tarnhost::SetInt(rectangle, "Left", sLog->rectangleTopLeft->first);
    tarnhost::SetInt(rectangle, "Top", sLog->rectangleTopLeft->second);
    return rectangle;
}

TULEstring FontNameAtLocation(TULEobject control, int32_t location)
{
    Write(control, "FontNameAtLocation " + Number(location));
    return sLog->fontName.empty() ? nullptr : tarnhost::NewString(sLog->fontName);
}

int32_t FontSizeAtLocation(TULEobject control, int32_t location)
{
    Write(control, "FontSizeAtLocation " + Number(location));
    return sLog->fontSize;
}

// The casts erase the signatures, so the compiler cannot check them: parameters and result of each
// handler must match what the event passes.
const std::map<std::string, tarnhost::AnyFunction>& Handlers()
{
    static const std::map<std::string, tarnhost::AnyFunction> handlers = {
        {"DoCommand", reinterpret_cast<tarnhost::AnyFunction>(DoCommand)},
        {"InsertText", reinterpret_cast<tarnhost::AnyFunction>(InsertText)},
        {"Paint", reinterpret_cast<tarnhost::AnyFunction>(Paint)},
        {"MouseDown", reinterpret_cast<tarnhost::AnyFunction>(MouseDown)},
        {"MouseDrag", reinterpret_cast<tarnhost::AnyFunction>(MouseDrag)},
        {"MouseUp", reinterpret_cast<tarnhost::AnyFunction>(MouseUp)},
        {"GotFocus", reinterpret_cast<tarnhost::AnyFunction>(GotFocus)},
        {"LostFocus", reinterpret_cast<tarnhost::AnyFunction>(LostFocus)},
        {"EnableMenuItems", reinterpret_cast<tarnhost::AnyFunction>(EnableMenuItems)},
        {"SelectedRange", reinterpret_cast<tarnhost::AnyFunction>(SelectedRange)},
        {"RectForRange", reinterpret_cast<tarnhost::AnyFunction>(RectForRange)},
        {"FontNameAtLocation", reinterpret_cast<tarnhost::AnyFunction>(FontNameAtLocation)},
        {"FontSizeAtLocation", reinterpret_cast<tarnhost::AnyFunction>(FontSizeAtLocation)},
    };
    return handlers;
}

}  // namespace

CanvasEventLog::CanvasEventLog() { sLog = this; }

CanvasEventLog::~CanvasEventLog() { sLog = nullptr; }

// Names in events that have no entry in Handlers() are ignored; an empty list installs them all.
void CanvasEventLog::Install(TULEobject target, const std::vector<std::string>& events,
                             const std::string& className)
{
    control = target;
    for (const auto& [name, handler] : Handlers())
        if (events.empty() || std::find(events.begin(), events.end(), name) != events.end())
            tarnhost::SetEventHandler(target, tarnhost::EventId(className, name), handler);
}

// Swapping leaves lines empty, so each call returns just the events since the one before.
std::vector<std::string> CanvasEventLog::Take()
{
    std::vector<std::string> taken;
    taken.swap(lines);
    return taken;
}

TULEobject NewTextRange(const CanvasRangeValue& value)
{
    TULEobject range = tarnhost::NewObject("TextRange");
    if (auto* data = static_cast<int32_t*>(tarnhost::InstanceData(range, "TextRange"))) {
        data[0] = value.location;
        data[1] = value.length;
    }
    return range;
}

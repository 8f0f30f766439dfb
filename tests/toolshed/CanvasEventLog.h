// Event handlers for a TextInputCanvas in the stand-in host that write one line per event they
// receive into a log, and give the answers a test sets: DoCommand and MouseDown results, and for
// composition the selection, the rectangle (with a range that may replace the given one), the
// font name and size. One log at a time; Install() puts its handlers on a control.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "TarnHost.h"

struct CanvasRangeValue {
    int32_t location;
    int32_t length;
};

struct CanvasEventLog {
    std::vector<std::string> lines;
    TULEobject control = nullptr;

    bool doCommandResult = true;
    bool mouseDownResult = true;
    std::optional<CanvasRangeValue> selection;                    // SelectedRange gives Nil without one
    std::optional<CanvasRangeValue> replacedRange;                // RectForRange puts this range in place
    bool rangeReplacedByNil = false;                              // RectForRange sets the range to Nil
    std::optional<std::pair<int32_t, int32_t>> rectangleTopLeft;  // RectForRange gives Nil without
    std::string fontName = "Courier New";                         // "" gives Nil
    int32_t fontSize = 17;

    CanvasEventLog();
    ~CanvasEventLog();

    // Handlers for the events named (every one above by default) on control of class className.
    void Install(TULEobject control, const std::vector<std::string>& events = {},
                 const std::string& className = "TextInputCanvas");
    std::vector<std::string> Take();
};

// A new TextRange with that location and length; owned by the caller.
TULEobject NewTextRange(const CanvasRangeValue& value);

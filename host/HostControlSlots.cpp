// Calls of a control's behaviour slots as the IDE makes them (TarnHost.h, "Control callbacks").
#include "HostInternal.h"

#include <cstring>

namespace tarnhost::detail {
namespace {

// The slot's function in the behaviour table of the nearest class of the chain that has one.
template <typename Function>
Function SlotOf(TULEobject control, int slot)
{
    ObjectHeader* header = Header(control);
    for (HostClass* cls = header ? header->cls : nullptr; cls; cls = cls->superclass) {
        // The first class with a table ends the search even if its slot is null; a superclass is
        // then not asked.
        if (!cls->controlBehaviour)
            continue;
        Function function;
        // Slots lie 4 bytes apart, so slot 2 starts at byte 8 and slot 21 at byte 84. This fits
        // only a build whose function pointers are 4 bytes wide.
        std::memcpy(&function, cls->controlBehaviour + 4 * slot, sizeof function);
        return function;
    }
    return nullptr;
}

// Positions in the behaviour table, which must follow the order of its fields.
enum Slot {
    kRedrawSlot = 2,
    kMouseDownSlot = 3,
    kMouseDragSlot = 4,
    kMouseUpSlot = 5,
    kGotFocusSlot = 6,
    kLostFocusSlot = 7,
    kKeyDownSlot = 8,
    kNativeHandleSlot = 21,
    kEnableMenuItemsSlot = 23,
};

// The slot's signature is deduced from the arguments passed, so their types must be exactly those
// the slot expects. The result tells whether a function was there to call.
template <typename... Args>
bool Notify(TULEobject control, int slot, Args... args)
{
    auto function = SlotOf<void (*)(TULEobject, Args...)>(control, slot);
    if (function)
        function(control, args...);
    return function != nullptr;
}

}  // namespace
}  // namespace tarnhost::detail

namespace tarnhost {

using namespace detail;

bool ControlRedraw(TULEobject control, TULEobject graphics) { return Notify(control, kRedrawSlot, graphics); }

SlotResult ControlMouseDown(TULEobject control, int32_t x, int32_t y)
{
    auto function = SlotOf<int (*)(TULEobject, int32_t, int32_t)>(control, kMouseDownSlot);
    // A missing function gives a default SlotResult, which keeps it apart from a function that
    // returned 0.
    return function ? SlotResult{true, function(control, x, y)} : SlotResult{};
}

bool ControlMouseDrag(TULEobject control, int32_t x, int32_t y)
{
    return Notify(control, kMouseDragSlot, x, y);
}

bool ControlMouseUp(TULEobject control, int32_t x, int32_t y) { return Notify(control, kMouseUpSlot, x, y); }

bool ControlGotFocus(TULEobject control) { return Notify(control, kGotFocusSlot); }

bool ControlLostFocus(TULEobject control) { return Notify(control, kLostFocusSlot); }

SlotResult ControlKeyDown(TULEobject control, int32_t character, int32_t keyCode, int32_t modifiers)
{
    auto function = SlotOf<int (*)(TULEobject, int32_t, int32_t, int32_t)>(control, kKeyDownSlot);
    return function ? SlotResult{true, function(control, character, keyCode, modifiers)} : SlotResult{};
}

SlotResult ControlNativeHandle(TULEobject control)
{
    auto function = SlotOf<uint32_t (*)(TULEobject)>(control, kNativeHandleSlot);
    // The unsigned handle is carried as a signed number with the same 32 bits; cast it back before
    // use.
    return function ? SlotResult{true, static_cast<int32_t>(function(control))} : SlotResult{};
}

bool ControlEnableMenuItems(TULEobject control) { return Notify(control, kEnableMenuItemsSlot); }

}  // namespace tarnhost

// Windows and controls in the stand-in host. A "Window" object owns a hidden native top-level
// window; a control placed on a window with NewControl owns a native child window of it, made
// before the control's constructor and open callbacks run. A control made any other way has no
// native window and its "Handle" is whatever a test sets. Native windows belong to the thread
// that made them, which must also release their objects.
#include "HostInternal.h"

#include <windowsx.h>

#include <map>

namespace tarnhost::detail {
namespace {

constexpr int32_t kDefaultWindowWidth = 640;
constexpr int32_t kDefaultWindowHeight = 480;
constexpr DWORD kWindowStyle = WS_OVERLAPPEDWINDOW;
constexpr DWORD kControlStyle = WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS;

HostClass* sWindow = nullptr;
HostClass* sControl = nullptr;

// What reached the host's own procedure of each native window it made, while the window lives.
std::map<HWND, std::vector<NativeMessage>> sReceived;

// The control each native control window belongs to.
std::map<HWND, TULEobject> sControlOfWindow;

// The IDE's key character code of a virtual key.
int32_t KeyCharacter(WPARAM key, LPARAM flags)
{
    switch (key) {
    case VK_HOME:
        return 1;
    case VK_END:
        return 4;
    case VK_RETURN:
        return (flags & (1 << 24)) ? 3 : 13;  // the keypad's Enter is an extended key
    case VK_INSERT:
        return 5;
    case VK_BACK:
        return 8;
    case VK_TAB:
        return 9;
    case VK_PRIOR:
        return 11;
    case VK_NEXT:
        return 12;
    case VK_LEFT:
        return 28;
    case VK_RIGHT:
        return 29;
    case VK_UP:
        return 30;
    case VK_DOWN:
        return 31;
    case VK_DELETE:
        return 127;
    default:
        return static_cast<int32_t>(MapVirtualKeyW(static_cast<UINT>(key), MAPVK_VK_TO_CHAR) & 0xFFFF);
    }
}

int32_t KeyModifiers()
{
    return (GetKeyState(VK_SHIFT) < 0 ? kShiftModifier : 0) | (GetKeyState(VK_MENU) < 0 ? kAltModifier : 0) |
           (GetKeyState(VK_CONTROL) < 0 ? kControlModifier : 0);
}

// The IDE's calls of a control's slots for messages reaching its native window: true when the
// message was a key the control handled.
bool CallControlSlots(TULEobject control, UINT message, WPARAM wParam, LPARAM lParam);

LRESULT CALLBACK HostWindowProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_NCDESTROY)
        sReceived.erase(window);
    else
        sReceived[window].push_back({message, static_cast<uint32_t>(wParam)});
    auto control = sControlOfWindow.find(window);
    if (control != sControlOfWindow.end() && CallControlSlots(control->second, message, wParam, lParam))
        return 0;
    return DefWindowProcW(window, message, wParam, lParam);
}

const wchar_t* NativeClassName()
{
    static const wchar_t* name = [] {
        WNDCLASSEXW windowClass = {};
        windowClass.cbSize = sizeof windowClass;
        windowClass.lpfnWndProc = HostWindowProcedure;
        windowClass.hInstance = GetModuleHandleW(nullptr);
        windowClass.hCursor = LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW));
        windowClass.lpszClassName = L"TarnHostWindow";
        RegisterClassExW(&windowClass);
        return L"TarnHostWindow";
    }();
    return name;
}

struct WindowState : NativeState {
    HWND window = nullptr;
    ~WindowState() override
    {
        if (window)
            DestroyWindow(window);
    }
};
using WindowClass = NativeClass<WindowState, &sWindow>;

void ConstructWindow(TULEobject self)
{
    WindowClass::Construct(self);
    RECT frame = {0, 0, kDefaultWindowWidth, kDefaultWindowHeight};
    AdjustWindowRectEx(&frame, kWindowStyle, FALSE, 0);
    WindowClass::Of(self)->window =
        CreateWindowExW(0, NativeClassName(), L"", kWindowStyle, 0, 0, frame.right - frame.left,
                        frame.bottom - frame.top, nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
}

HWND NativeWindow(TULEobject window)
{
    WindowState* state = WindowClass::IfA(window);
    return state ? state->window : nullptr;
}

RECT ClientArea(HWND window)
{
    RECT client = {};
    GetClientRect(window, &client);
    MapWindowPoints(window, nullptr, reinterpret_cast<POINT*>(&client), 2);
    return client;
}

// Moves the window so that its client area has that place and size.
void PlaceClientArea(HWND window, RECT client)
{
    RECT frame = client;
    AdjustWindowRectEx(&frame, kWindowStyle, FALSE, 0);
    SetWindowPos(window, nullptr, frame.left, frame.top, frame.right - frame.left, frame.bottom - frame.top,
                 SWP_NOZORDER | SWP_NOACTIVATE);
}

bool GetWindowHandleProperty(TULEobject self, Value& out)
{
    out = IntegerValue(static_cast<int32_t>(reinterpret_cast<uintptr_t>(NativeWindow(self))));
    return true;
}

// Client-area place and size: 0 left, 1 top, 2 width, 3 height.
template <int Which>
bool GetWindowBound(TULEobject self, Value& out)
{
    RECT client = ClientArea(NativeWindow(self));
    const int32_t bounds[] = {client.left, client.top, client.right - client.left,
                              client.bottom - client.top};
    out = IntegerValue(bounds[Which]);
    return true;
}

template <int Which>
bool SetWindowBound(TULEobject self, const Value& in)
{
    int32_t value;
    HWND window = NativeWindow(self);
    if (!window || !IntegerOf(in, &value))
        return false;
    RECT client = ClientArea(window);
    const LONG width = client.right - client.left, height = client.bottom - client.top;
    switch (Which) {
    case 0:
        client.left = value;
        client.right = value + width;
        break;
    case 1:
        client.top = value;
        client.bottom = value + height;
        break;
    case 2:
        client.right = client.left + value;
        break;
    case 3:
        client.bottom = client.top + value;
        break;
    }
    PlaceClientArea(window, client);
    return true;
}

void* ServiceGetWindowHandle(TULEobject window) { return NativeWindow(window); }

// ---- Control ----

BOOL CALLBACK NoteLeftProperty(HWND, LPWSTR name, HANDLE, ULONG_PTR)
{
    const std::wstring text =
        IS_INTRESOURCE(name) ? L"#" + std::to_wstring(reinterpret_cast<uintptr_t>(name)) : name;
    ReportMisuse("a control's native window still has the property " + WideToUtf8(text) + " after close");
    return TRUE;
}

// After its close callback a control must have put back what it changed on its native window: a
// window procedure or property of the plug-in's left there would outlive the plug-in's record.
void CheckRestored(HWND window)
{
    if (GetWindowLongPtrW(window, GWLP_WNDPROC) != reinterpret_cast<LONG_PTR>(HostWindowProcedure))
        ReportMisuse("a control's native window still has a plug-in's window procedure after close");
    EnumPropsExW(window, NoteLeftProperty, 0);
}

struct ControlState : NativeState {
    int32_t left = 0, top = 0, width = 100, height = 100;
    bool visible = true, enabled = true;
    int32_t handle = 0;
    HWND window = nullptr;  // the native window the host made for the control, if any
    ~ControlState() override
    {
        if (!window)
            return;
        sControlOfWindow.erase(window);
        CheckRestored(window);
        DestroyWindow(window);
    }
};
using ControlClass = NativeClass<ControlState, &sControl>;

// Where NewControl wants the next control; taken by the first control constructed.
struct Placement {
    HWND parent;
    RECT bounds;
};
Placement* sPendingPlacement = nullptr;

void ConstructControl(TULEobject self)
{
    ControlClass::Construct(self);
    Placement* placement = sPendingPlacement;
    sPendingPlacement = nullptr;
    ControlState* state = ControlClass::Of(self);
    if (!placement || !state)
        return;
    const RECT& r = placement->bounds;
    state->left = r.left;
    state->top = r.top;
    state->width = r.right - r.left;
    state->height = r.bottom - r.top;
    state->window =
        CreateWindowExW(0, NativeClassName(), L"", kControlStyle, r.left, r.top, state->width, state->height,
                        placement->parent, nullptr, GetModuleHandleW(nullptr), nullptr);
    state->handle = static_cast<int32_t>(reinterpret_cast<uintptr_t>(state->window));
    if (state->window)
        sControlOfWindow[state->window] = self;
}

bool CallControlSlots(TULEobject control, UINT message, WPARAM wParam, LPARAM lParam)
{
    const ControlState* state = ControlClass::Of(control);
    const int32_t x = GET_X_LPARAM(lParam) + state->left, y = GET_Y_LPARAM(lParam) + state->top;
    switch (message) {
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN: {
        SlotResult handled = ControlKeyDown(control, KeyCharacter(wParam, lParam),
                                            static_cast<int32_t>(wParam), KeyModifiers());
        return handled.called && handled.value;
    }
    case WM_LBUTTONDOWN:
        ControlMouseDown(control, x, y);
        break;
    case WM_MOUSEMOVE:
        if (wParam & MK_LBUTTON)
            ControlMouseDrag(control, x, y);
        break;
    case WM_LBUTTONUP:
        ControlMouseUp(control, x, y);
        break;
    case WM_SETFOCUS:
        ControlGotFocus(control);
        break;
    case WM_KILLFOCUS:
        ControlLostFocus(control);
        break;
    }
    return false;
}

void MoveNative(const ControlState* state)
{
    if (state->window)
        SetWindowPos(state->window, nullptr, state->left, state->top, state->width, state->height,
                     SWP_NOZORDER | SWP_NOACTIVATE);
}

template <int32_t ControlState::*Field>
bool GetControlInt(TULEobject self, Value& out)
{
    out = IntegerValue(ControlClass::Of(self)->*Field);
    return true;
}

template <int32_t ControlState::*Field>
bool SetControlBound(TULEobject self, const Value& in)
{
    ControlState* state = ControlClass::Of(self);
    if (!IntegerOf(in, &(state->*Field)))
        return false;
    MoveNative(state);
    return true;
}

// A control with a native window of the host's keeps that handle.
bool SetControlHandle(TULEobject self, const Value& in)
{
    ControlState* state = ControlClass::Of(self);
    return !state->window && IntegerOf(in, &state->handle);
}

template <bool ControlState::*Field>
bool GetControlBool(TULEobject self, Value& out)
{
    out = BooleanValue(ControlClass::Of(self)->*Field);
    return true;
}

bool SetControlVisible(TULEobject self, const Value& in)
{
    ControlState* state = ControlClass::Of(self);
    if (in.type != Value::Type::Boolean)
        return false;
    state->visible = in.boolean;
    if (state->window)
        ShowWindow(state->window, in.boolean ? SW_SHOWNA : SW_HIDE);
    return true;
}

bool SetControlEnabled(TULEobject self, const Value& in)
{
    ControlState* state = ControlClass::Of(self);
    if (in.type != Value::Type::Boolean)
        return false;
    state->enabled = in.boolean;
    if (state->window)
        EnableWindow(state->window, in.boolean);
    return true;
}

void ServiceGetControlBounds(TULEobject control, int16_t* bounds)
{
    ControlState* state = ControlClass::IfA(control);
    if (!bounds || !state)
        return;
    bounds[0] = static_cast<int16_t>(state->top);
    bounds[1] = static_cast<int16_t>(state->left);
    bounds[2] = static_cast<int16_t>(state->top + state->height);
    bounds[3] = static_cast<int16_t>(state->left + state->width);
}

}  // namespace

void InstallWindows()
{
    sWindow = DefineClass("Window", "", sizeof(NativeState*), ConstructWindow, WindowClass::Destroy);
    AddNativeProperty(sWindow, "Handle", "Integer", GetWindowHandleProperty, nullptr);
    AddNativeProperty(sWindow, "Left", "Integer", GetWindowBound<0>, SetWindowBound<0>);
    AddNativeProperty(sWindow, "Top", "Integer", GetWindowBound<1>, SetWindowBound<1>);
    AddNativeProperty(sWindow, "Width", "Integer", GetWindowBound<2>, SetWindowBound<2>);
    AddNativeProperty(sWindow, "Height", "Integer", GetWindowBound<3>, SetWindowBound<3>);

    sControl = DefineClass("Control", "", sizeof(NativeState*), ConstructControl, ControlClass::Destroy);
    AddNativeProperty(sControl, "Left", "Integer", GetControlInt<&ControlState::left>,
                      SetControlBound<&ControlState::left>);
    AddNativeProperty(sControl, "Top", "Integer", GetControlInt<&ControlState::top>,
                      SetControlBound<&ControlState::top>);
    AddNativeProperty(sControl, "Width", "Integer", GetControlInt<&ControlState::width>,
                      SetControlBound<&ControlState::width>);
    AddNativeProperty(sControl, "Height", "Integer", GetControlInt<&ControlState::height>,
                      SetControlBound<&ControlState::height>);
    AddNativeProperty(sControl, "Handle", "Integer", GetControlInt<&ControlState::handle>, SetControlHandle);
    AddNativeProperty(sControl, "Visible", "Boolean", GetControlBool<&ControlState::visible>,
                      SetControlVisible);
    AddNativeProperty(sControl, "Enabled", "Boolean", GetControlBool<&ControlState::enabled>,
                      SetControlEnabled);
}

void AddWindowServices(ServiceTable& table)
{
    table["TULEGetWindowHandle"] = reinterpret_cast<void*>(ServiceGetWindowHandle);
    table["GetControlBounds"] = reinterpret_cast<void*>(ServiceGetControlBounds);
}

}  // namespace tarnhost::detail

namespace tarnhost {

using namespace detail;

TULEobject NewWindow(int32_t width, int32_t height)
{
    TULEobject window = CreateObject(sWindow);
    SetWindowBound<2>(window, IntegerValue(width));
    SetWindowBound<3>(window, IntegerValue(height));
    return window;
}

void* WindowHandle(TULEobject windowOrControl)
{
    if (HWND window = NativeWindow(windowOrControl))
        return window;
    ControlState* state = ControlClass::IfA(windowOrControl);
    return state ? state->window : nullptr;
}

std::vector<NativeMessage> MessagesReceived(TULEobject windowOrControl)
{
    auto found = sReceived.find(static_cast<HWND>(WindowHandle(windowOrControl)));
    return found == sReceived.end() ? std::vector<NativeMessage>{} : found->second;
}

TULEobject NewControl(const std::string& className, TULEobject window, int32_t left, int32_t top,
                      int32_t width, int32_t height)
{
    HostClass* cls = FindClass(className);
    bool isControl = false;
    for (HostClass* c = cls; c; c = c->superclass)
        isControl = isControl || c == sControl;
    HWND parent = static_cast<HWND>(WindowHandle(window));
    if (!isControl || !parent)
        return nullptr;
    Placement placement = {parent, {left, top, left + width, top + height}};
    sPendingPlacement = &placement;
    TULEobject control = CreateObject(cls);
    sPendingPlacement = nullptr;
    return control;
}

}  // namespace tarnhost

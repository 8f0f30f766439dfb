// Window frames as WindowRenderer draws them: the frame metrics of a window kind, the two
// conversions between a window's frame and content rectangles, and the drawing of a frame's
// caption, buttons, borders and title onto a device context.
//
// With an active theme whose "Window" class opens (through the visual styles binding), frames
// take the theme's caption height and are drawn with the theme's parts; otherwise they are the
// classic frame of system metrics, colours and frame controls. Metrics are read on every call;
// theme part sizes, caption colours and the application icon are read once per process, the first
// time each style draws. Not locked: every call arrives on the host's main thread.
#pragma once

#include <windows.h>
#include <uxtheme.h>

#include <cstdint>

// Window kinds 3 and 7 are tool windows: small caption, close button only, no icon.
bool IsToolWindowFrame(int32_t frame);

struct FrameMetrics {
    int32_t borderWidth;   // left and right
    int32_t borderHeight;  // bottom
    int32_t topInset;      // caption and top border
};

struct AreaBounds {
    int32_t left;
    int32_t top;
    int32_t width;
    int32_t height;
    bool operator==(const AreaBounds&) const = default;
};

// The "Window" theme class while it is open; null when visual styles are unavailable, no theme is
// active or the class does not open.
class WindowTheme {
public:
    WindowTheme();
    ~WindowTheme();
    WindowTheme(const WindowTheme&) = delete;
    WindowTheme& operator=(const WindowTheme&) = delete;
    HTHEME Get() const { return mTheme; }

private:
    HTHEME mTheme = nullptr;
};

FrameMetrics ComputeFrameMetrics(bool toolWindow, const WindowTheme& theme);

AreaBounds ContentFromFrame(const FrameMetrics& metrics, const AreaBounds& frame);
AreaBounds FrameFromContent(const FrameMetrics& metrics, const AreaBounds& content);

struct CaptionButtons {
    bool minimize;
    bool maximize;
    bool close;
};

// Caption, caption buttons, icon and borders of a width × height frame. The classic frame is
// drawn as one raised push button, which paints its whole inside with the button face colour, so
// the content is filled after it.
void DrawFrame(HDC dc, int32_t width, int32_t height, const FrameMetrics& metrics, bool toolWindow,
               const CaptionButtons& buttons, const WindowTheme& theme);

// The caption text, in the system's caption font (small caption font for tool windows).
void DrawTitle(HDC dc, int32_t width, const FrameMetrics& metrics, bool toolWindow, bool themed,
               const wchar_t* title, int32_t length);

// A system colour as red << 16 | green << 8 | blue.
uint32_t SystemColorRGB(int index);

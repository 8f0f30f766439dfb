/*
 * Measures and paints window frames, with theme parts when a theme handle could be opened and with
 * classic drawing otherwise. The visual styles must be acquired before a WindowTheme is built,
 * because it finds its entry points in that binding. The metrics computed from the theme then go
 * to DrawFrame and DrawTitle, which must be told of the same theme choice for sizes and painting
 * to agree. Button sizes, icons and gradient colours are read at the first draw and reused for the
 * rest of the process.
 */
#include "WindowFrame.h"

#include <vsstyle.h>

#include "VisualStyles.h"

namespace {

// These match the normal and disabled states of caption buttons. For captions and frame edges
// state 1 means active, so a themed frame is painted in its active look.
constexpr int kNormalState = 1;
constexpr int kDisabledState = 4;

int ButtonState(bool enabled) { return enabled ? kNormalState : kDisabledState; }

// What the themed caption reads once: the close button sizes and the application icon.
struct ThemedCaptionData {
    bool filled = false;
    SIZE closeButton = {};
    SIZE smallCloseButton = {};
    HICON icon = nullptr;
};

// What the classic caption reads once: the gradient setting, its colours and the icon.
struct ClassicCaptionData {
    bool filled = false;
    BOOL gradient = FALSE;
    COLORREF start = 0;
    COLORREF end = 0;
    HICON icon = nullptr;
};

ThemedCaptionData sThemedCaption;
ClassicCaptionData sClassicCaption;

SIZE ThemePartSize(HTHEME theme, int part)
{
    // Stays 0 by 0 when the entry point is missing or the call fails, since the result isn't
    // checked.
    SIZE size = {};
    if (auto getSize = VisualStyles().GetThemePartSize)
        getSize(theme, nullptr, part, kNormalState, nullptr, TS_TRUE, &size);
    return size;
}

void DrawThemePart(HTHEME theme, HDC dc, int part, int state, const RECT& area)
{
    if (auto draw = VisualStyles().DrawThemeBackground)
        draw(theme, dc, part, state, &area, nullptr);
}

const ThemedCaptionData& ThemedCaption(HTHEME theme)
{
    if (!sThemedCaption.filled) {
        sThemedCaption.closeButton = ThemePartSize(theme, WP_CLOSEBUTTON);
        sThemedCaption.smallCloseButton = ThemePartSize(theme, WP_SMALLCLOSEBUTTON);
        // This is a shared system icon, so it is kept without ever being destroyed.
        sThemedCaption.icon = LoadIconW(nullptr, IDI_APPLICATION);
        sThemedCaption.filled = true;
    }
    return sThemedCaption;
}

const ClassicCaptionData& ClassicCaption()
{
    if (!sClassicCaption.filled) {
        // If this call fails, gradient stays FALSE and the caption is filled with one solid
        // colour.
        SystemParametersInfoW(SPI_GETGRADIENTCAPTIONS, 0, &sClassicCaption.gradient, 0);
        sClassicCaption.start = GetSysColor(COLOR_ACTIVECAPTION);
        sClassicCaption.end = GetSysColor(COLOR_GRADIENTACTIVECAPTION);
        sClassicCaption.icon = LoadIconW(nullptr, IDI_APPLICATION);
        sClassicCaption.filled = true;
    }
    return sClassicCaption;
}

RECT Bounds(int32_t left, int32_t top, int32_t width, int32_t height)
{
    return RECT{left, top, left + width, top + height};
}

void DrawThemedCaption(HDC dc, HTHEME theme, RECT area, bool toolWindow, const CaptionButtons& buttons)
{
    const ThemedCaptionData& caption = ThemedCaption(theme);
    DrawThemePart(theme, dc, toolWindow ? WP_SMALLCAPTION : WP_CAPTION, kNormalState, area);
    const SIZE button = toolWindow ? caption.smallCloseButton : caption.closeButton;
    // The icon is sized from the close button: a button of 21 by 21 gives an icon of 15 by 19.
    if (!toolWindow)
        DrawIconEx(dc, area.left + 6, area.top + 6, caption.icon, button.cx - 6, button.cy - 2, 0, nullptr,
                   DI_NORMAL);
    // With area.right at 300 and a button 21 wide, the button spans 273 to 294, which leaves 6
    // pixels at the edge.
    RECT place = Bounds(area.right - button.cx - 6, area.top + 5, button.cx, button.cy);
    // One enabled button is enough to show the close button, which is drawn disabled when only the
    // others are enabled.
    if (buttons.close || buttons.minimize || buttons.maximize) {
        DrawThemePart(theme, dc, toolWindow ? WP_SMALLCLOSEBUTTON : WP_CLOSEBUTTON,
                      ButtonState(buttons.close), place);
        OffsetRect(&place, -(button.cx + 2), 0);
    }
    // Tool windows stop after the close button. Elsewhere maximize and minimize appear as a pair,
    // placed from right to left, and the one that isn't enabled is drawn disabled.
    if (toolWindow || !(buttons.minimize || buttons.maximize))
        return;
    DrawThemePart(theme, dc, WP_MAXBUTTON, ButtonState(buttons.maximize), place);
    OffsetRect(&place, -(button.cx + 2), 0);
    DrawThemePart(theme, dc, WP_MINBUTTON, ButtonState(buttons.minimize), place);
}

int Component(COLORREF colour, int shift) { return (colour >> shift) & 0xFF; }

// Column x of a gradient from start to end over width columns; d = 0 is the start colour.
int GradientComponent(int start, int end, int32_t width, int32_t d)
{
    // Keeps a zero divisor out of the expression below.
    if (d == 0)
        return start;
    // From 10 to 210 over 100 columns, column 50 gives 10 + 200 / 2 = 110. The last column has d =
    // 99, so the gradient stops just short of the end colour.
    return static_cast<int>(start + (end - start) / (static_cast<double>(width) / d));
}

void FillCaptionBackground(HDC dc, const RECT& area)
{
    const ClassicCaptionData& caption = ClassicCaption();
    if (!caption.gradient) {
        // This brush belongs to the system and must not be deleted, unlike the column brushes
        // below.
        FillRect(dc, &area, GetSysColorBrush(COLOR_ACTIVECAPTION));
        return;
    }
    const int32_t width = area.right - area.left;
    for (int32_t x = area.left; x < area.right; ++x) {
        const int32_t d = x - area.left;
        COLORREF colour =
            RGB(GradientComponent(Component(caption.start, 0), Component(caption.end, 0), width, d),
                GradientComponent(Component(caption.start, 8), Component(caption.end, 8), width, d),
                GradientComponent(Component(caption.start, 16), Component(caption.end, 16), width, d));
        HBRUSH brush = CreateSolidBrush(colour);
        const RECT column = {x, area.top, x + 1, area.bottom};
        FillRect(dc, &column, brush);
        // Each column creates a brush of its own; without this a wide caption would use up GDI
        // handles at every paint.
        DeleteObject(brush);
    }
}

void DrawClassicCaption(HDC dc, RECT area, bool toolWindow, const CaptionButtons& buttons)
{
    FillCaptionBackground(dc, area);
    const UINT previousAlignment = SetTextAlign(dc, 0);
    const SIZE button = toolWindow ? SIZE{13, 11} : SIZE{16, 14};
    // With area.right at 200 in a normal window, close spans 182 to 198, maximize 164 to 180 and
    // minimize 148 to 164.
    RECT place = Bounds(area.right - button.cx - 2, area.top + 2, button.cx, button.cy);
    if (buttons.close || buttons.minimize || buttons.maximize) {
        DrawFrameControl(dc, &place, DFC_CAPTION, DFCS_CAPTIONCLOSE | (buttons.close ? 0 : DFCS_INACTIVE));
        OffsetRect(&place, -(button.cx + 2), 0);
    }
    if (!toolWindow) {
        if (buttons.minimize || buttons.maximize) {
            DrawFrameControl(dc, &place, DFC_CAPTION,
                             DFCS_CAPTIONMAX | (buttons.maximize ? 0 : DFCS_INACTIVE));
            // Moves by the width alone, so maximize and minimize touch, while close stands 2
            // pixels apart.
            OffsetRect(&place, -button.cx, 0);
            DrawFrameControl(dc, &place, DFC_CAPTION,
                             DFCS_CAPTIONMIN | (buttons.minimize ? 0 : DFCS_INACTIVE));
        }
        DrawIconEx(dc, area.left + 2, area.top + 2, ClassicCaption().icon, 15, 13, 0, nullptr, DI_NORMAL);
    }
    SetTextAlign(dc, previousAlignment);
}

}  // namespace

bool IsToolWindowFrame(int32_t frame) { return frame == 3 || frame == 7; }

WindowTheme::WindowTheme()
{
    // A handle is opened only when both entry points exist and theming is active.
    const VisualStylesApi& api = VisualStyles();
    if (api.IsThemeActive && api.IsThemeActive() && api.OpenThemeData)
        mTheme = api.OpenThemeData(nullptr, L"Window");
}

WindowTheme::~WindowTheme()
{
    // The handle must be closed while the library is still in use: after the last release
    // CloseThemeData is null and this does nothing.
    if (mTheme && VisualStyles().CloseThemeData)
        VisualStyles().CloseThemeData(mTheme);
}

FrameMetrics ComputeFrameMetrics(bool toolWindow, const WindowTheme& theme)
{
    FrameMetrics metrics = {GetSystemMetrics(SM_CXFRAME) - 1, GetSystemMetrics(SM_CYFRAME) - 1,
                            GetSystemMetrics(toolWindow ? SM_CYSMCAPTION : SM_CYCAPTION)};
    if (theme.Get()) {
        if (auto getSize = VisualStyles().GetThemePartSize) {
            SIZE caption = {};
            if (SUCCEEDED(getSize(theme.Get(), nullptr, toolWindow ? WP_SMALLCAPTION : WP_CAPTION,
                                  kNormalState, nullptr, TS_TRUE, &caption)))
                metrics.topInset = caption.cy + (toolWindow ? 2 : 0);
        }
        return metrics;
    }
    // The borders shrink before topInset takes in the border height. With a frame size of 4 and a
    // small caption of 16, a classic tool window gets borders of 2 and a topInset of 18.
    if (toolWindow) {
        --metrics.borderWidth;
        --metrics.borderHeight;
    }
    metrics.topInset += metrics.borderHeight;
    return metrics;
}

// With borders of 3 and a topInset of 22, a frame at 0, 0 of 200 by 150 has its content at 3, 22
// of 194 by 125. Nothing is clamped, so a frame narrower than its two borders gives a negative
// width.
AreaBounds ContentFromFrame(const FrameMetrics& metrics, const AreaBounds& frame)
{
    return AreaBounds{frame.left + metrics.borderWidth, frame.top + metrics.topInset,
                      frame.width - 2 * metrics.borderWidth,
                      frame.height - metrics.topInset - metrics.borderHeight};
}

// The exact inverse of ContentFromFrame for the same metrics, so both directions must change
// together.
AreaBounds FrameFromContent(const FrameMetrics& metrics, const AreaBounds& content)
{
    return AreaBounds{content.left - metrics.borderWidth, content.top - metrics.topInset,
                      content.width + 2 * metrics.borderWidth,
                      content.height + metrics.topInset + metrics.borderHeight};
}

void DrawFrame(HDC dc, int32_t width, int32_t height, const FrameMetrics& metrics, bool toolWindow,
               const CaptionButtons& buttons, const WindowTheme& theme)
{
    const int32_t bx = metrics.borderWidth;
    const int32_t by = metrics.borderHeight;
    const int32_t top = metrics.topInset;
    if (HTHEME handle = theme.Get()) {
        DrawThemedCaption(dc, handle, RECT{0, 0, width, top}, toolWindow, buttons);
        // The side edges run from below the caption to above the bottom edge, which spans the full
        // width and so covers both lower corners.
        DrawThemePart(handle, dc, WP_FRAMELEFT, kNormalState, RECT{0, top, bx, height - by});
        DrawThemePart(handle, dc, WP_FRAMERIGHT, kNormalState, RECT{width - bx, top, width, height - by});
        DrawThemePart(handle, dc, WP_FRAMEBOTTOM, kNormalState, RECT{0, height - by, width, height});
        return;
    }
    RECT whole = {1, 1, width, height};
    // The button face fills the whole window area, so it has to be drawn before the caption.
    DrawFrameControl(dc, &whole, DFC_BUTTON, DFCS_BUTTONPUSH);
    DrawClassicCaption(dc, RECT{bx, by, width - bx, top - 1}, toolWindow, buttons);
}

void DrawTitle(HDC dc, int32_t width, const FrameMetrics& metrics, bool toolWindow, bool themed,
               const wchar_t* title, int32_t length)
{
    NONCLIENTMETRICSA nonClient = {};
    // The system recognises the structure's layout by cbSize. 344 bytes is the ANSI form including
    // iPaddedBorderWidth.
    static_assert(sizeof nonClient == 344);
    nonClient.cbSize = sizeof nonClient;
    SystemParametersInfoA(SPI_GETNONCLIENTMETRICS, sizeof nonClient, &nonClient, 0);
    HFONT font = CreateFontIndirectA(toolWindow ? &nonClient.lfSmCaptionFont : &nonClient.lfCaptionFont);
    HGDIOBJ previousFont = SelectObject(dc, font);
    RECT area = {metrics.borderWidth + 1, 1, width - metrics.borderWidth, metrics.topInset};
    // Leaves room for the icon: with a border of 3 and a small icon 16 wide, the text starts at 22
    // instead of 4.
    if (!toolWindow)
        area.left += GetSystemMetrics(SM_CXSMICON) + 2;
    if (!themed)
        area.top = metrics.borderHeight - 1;
    // The background mode, text colour and alignment set here remain on the device context after
    // the return; only the font is put back.
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, GetSysColor(COLOR_CAPTIONTEXT));
    SetTextAlign(dc, 0);
    // DT_VCENTER takes effect only together with DT_SINGLELINE, and DT_NOPREFIX shows an ampersand
    // in a title as it is.
    DrawTextW(dc, title, length, &area, DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
    // A font can't be deleted properly while it is selected, so the previous one goes back first.
    SelectObject(dc, previousFont);
    DeleteObject(font);
}

// Swaps the byte order, since a COLORREF holds red in its lowest byte: 0x00D47800 becomes
// 0x0078D4.
uint32_t SystemColorRGB(int index)
{
    const COLORREF colour = GetSysColor(index);
    return (GetRValue(colour) << 16) | (GetGValue(colour) << 8) | GetBValue(colour);
}

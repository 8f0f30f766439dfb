// WindowRenderer's frames, measured against the system metrics and theme part sizes the test reads
// itself, and drawn: sampled pixels of the content, the caption and the caption buttons, for the
// classic frame (visual styles withheld) and, where this Wine has an active theme, the themed one.
#include "ToolshedInProcess.h"
#include "VisualStyles.h"

#include <uxtheme.h>
#include <vsstyle.h>

#include <gmock/gmock.h>

#include <algorithm>
#include <optional>
#include <string>

namespace {

// Classic withholds the visual styles library from the renderer; Themed leaves the loading as it
// normally is.
enum class Style { Classic, Themed };

HMODULE WINAPI NoVisualStyles(LPCSTR) { return nullptr; }

// The visual styles library without a single one of its entry points.
HMODULE WINAPI LibraryWithoutEntryPoints(LPCSTR) { return LoadLibraryA("kernel32.dll"); }

struct Rect {
    int32_t left, top, width, height;
    bool operator==(const Rect&) const = default;
};

// Lets a failed comparison print the four numbers instead of raw bytes.
std::ostream& operator<<(std::ostream& out, const Rect& r)
{
    return out << "(" << r.left << ", " << r.top << ", " << r.width << ", " << r.height << ")";
}

// The frame around the content: bx is the width at the left and at the right, by the height below,
// and top the height of everything above.
struct Metrics {
    int32_t bx, by, top;
};

// The theme's height of a caption part, or 0 when this Wine has no active theme with windows.
int32_t ThemeCaptionHeight(int part)
{
    // Loads the library and looks up its functions without going through VisualStyles(), so the
    // expected heights do not depend on the binding under test or on a loader set by it.
    HMODULE library = LoadLibraryA("uxtheme.dll");
    auto isActive = reinterpret_cast<decltype(&IsThemeActive)>(GetProcAddress(library, "IsThemeActive"));
    auto open = reinterpret_cast<decltype(&OpenThemeData)>(GetProcAddress(library, "OpenThemeData"));
    auto close = reinterpret_cast<decltype(&CloseThemeData)>(GetProcAddress(library, "CloseThemeData"));
    auto partSize =
        reinterpret_cast<decltype(&GetThemePartSize)>(GetProcAddress(library, "GetThemePartSize"));
    int32_t height = 0;
    if (isActive && open && close && partSize && isActive()) {
        // No window is needed to open the theme. Without data for the "Window" class the handle is
        // null and the height stays 0.
        if (HTHEME theme = open(nullptr, L"Window")) {
            SIZE size = {};
            // TS_TRUE asks for the part's own size, not the size it would be stretched to when
            // drawn.
            if (SUCCEEDED(partSize(theme, nullptr, part, 1, nullptr, TS_TRUE, &size)))
                height = size.cy;
            close(theme);
        }
    }
    FreeLibrary(library);
    return height;
}

bool ThemeAvailable() { return ThemeCaptionHeight(WP_CAPTION) > 0; }

// Works out the frame from the system's numbers. With frame metrics of 4, a caption of 19 and a
// small caption of 16, a classic window gets {3, 3, 22} and a classic tool window {2, 2, 18}.
Metrics ExpectedMetrics(Style style, bool toolWindow)
{
    Metrics m = {GetSystemMetrics(SM_CXFRAME) - 1, GetSystemMetrics(SM_CYFRAME) - 1, 0};
    if (style == Style::Themed) {
        // The theme's caption height is the whole top, with no border added. Returning here also
        // means that a themed tool window keeps the full side borders.
        m.top = toolWindow ? ThemeCaptionHeight(WP_SMALLCAPTION) + 2 : ThemeCaptionHeight(WP_CAPTION);
        return m;
    }
    if (toolWindow) {
        --m.bx;
        --m.by;
    }
    // Uses by after the tool window's reduction, so this must stay below it.
    m.top = GetSystemMetrics(toolWindow ? SM_CYSMCAPTION : SM_CYCAPTION) + m.by;
    return m;
}

// A COLORREF has red in its low byte, while the pixels compared here have it in the high one:
// 0x00332211 becomes 0x112233.
uint32_t SystemRGB(int index)
{
    COLORREF c = GetSysColor(index);
    return (GetRValue(c) << 16) | (GetGValue(c) << 8) | GetBValue(c);
}

// The defaults ask for no button, background or title, so a test names just what it is about. An
// empty background turns HasBackgroundColor off, which differs from asking for black.
struct Appearance {
    int32_t frame = 0;
    bool minimize = false, maximize = false, close = false;
    std::optional<uint32_t> background;
    std::string title;
};

// Keeps one renderer at a time in mRenderer: Renderer() replaces it, and the drawing and
// conversion helpers work on the current one, so a test must call Renderer() or set mRenderer
// before them.
class WindowRenderer : public ToolshedInProcess {
protected:
    void TearDown() override
    {
        tarnhost::Release(mRenderer);
        ToolshedInProcess::TearDown();
    }

    TULEobject Renderer(Style style, const Appearance& look = {})
    {
        // The old renderer has to go before the loader is changed. While one lives with the
        // library bound, a new one shares that binding and would not ask the new loader.
        tarnhost::Release(mRenderer);
        // Must come before the object is made, because the library is loaded when a renderer is
        // constructed.
        SetVisualStylesLoader(style == Style::Classic ? NoVisualStyles : nullptr, nullptr);
        mRenderer = tarnhost::NewObject("WindowRenderer");
        tarnhost::SetInt(mRenderer, "Frame", look.frame);
        tarnhost::SetBool(mRenderer, "MinimizeButton", look.minimize);
        tarnhost::SetBool(mRenderer, "MaximizeButton", look.maximize);
        tarnhost::SetBool(mRenderer, "CloseButton", look.close);
        tarnhost::SetBool(mRenderer, "HasBackgroundColor", look.background.has_value());
        tarnhost::SetInt(mRenderer, "BackgroundColor", static_cast<int32_t>(look.background.value_or(0)));
        // Without a title the property is left untouched, which is the untitled state that other
        // pictures are compared with.
        if (!look.title.empty())
            tarnhost::SetString(mRenderer, "Title", look.title);
        return mRenderer;
    }

    // Gives the picture to the caller, who releases it, or null when the method is not found or
    // the renderer returns nil.
    TULEobject Render(int32_t width, int32_t height)
    {
        auto render =
            tarnhost::FindMethod(mRenderer, "Render( width as integer, height as integer ) as Picture");
        return render ? tarnhost::Call<TULEobject>(render, mRenderer, width, height) : nullptr;
    }

    // The pixels of Render(width, height); the picture is released.
    tarnhost::PicturePixels Pixels(int32_t width, int32_t height)
    {
        TULEobject picture = Render(width, height);
        const tarnhost::PicturePixels* pixels = tarnhost::PictureContents(picture);
        // Copied because the picture is released before returning. A picture without contents
        // gives an empty PicturePixels.
        tarnhost::PicturePixels copy = pixels ? *pixels : tarnhost::PicturePixels{};
        tarnhost::Release(picture);
        return copy;
    }

    // Sends the rectangle through a Brume.Rect object, as a caller in the host would, and reads
    // the answer back from another one. A nil answer becomes an empty optional, so callers that
    // dereference the result count on a conversion having been made.
    std::optional<Rect> Convert(const char* declaration, const Rect& r)
    {
        TULEobject area = tarnhost::NewObject("Brume.Rect");
        tarnhost::SetInt(area, "Left", r.left);
        tarnhost::SetInt(area, "Top", r.top);
        tarnhost::SetInt(area, "Width", r.width);
        tarnhost::SetInt(area, "Height", r.height);
        TULEobject result =
            tarnhost::Call<TULEobject>(tarnhost::FindMethod(mRenderer, declaration), mRenderer, area);
        tarnhost::Release(area);
        if (!result)
            return std::nullopt;
        Rect out = {};
        // Reported without stopping, so the four properties are still read and the object is still
        // released.
        EXPECT_EQ(tarnhost::ClassNameOf(result), "Brume.Rect");
        tarnhost::GetInt(result, "Left", &out.left);
        tarnhost::GetInt(result, "Top", &out.top);
        tarnhost::GetInt(result, "Width", &out.width);
        tarnhost::GetInt(result, "Height", &out.height);
        tarnhost::Release(result);
        return out;
    }

    std::optional<Rect> ContentFromFrame(const Rect& r)
    {
        return Convert("ContentBoundsFromFrame( frameArea As Object ) As Variant", r);
    }
    std::optional<Rect> FrameFromContent(const Rect& r)
    {
        return Convert("FrameBoundsFromContent( contentArea As Object ) As Variant", r);
    }

    TULEobject mRenderer = nullptr;
};

TEST_F(WindowRenderer, FrameMetricsFollowTheSystemMetricsAndTheTheme)
{
    // The themed round is added only when there is a theme, so the classic checks run everywhere.
    std::vector<Style> styles = {Style::Classic};
    if (ThemeAvailable())
        styles.push_back(Style::Themed);
    for (Style style : styles) {
        // Frames 3 and 7 are the tool windows with the smaller caption; 0, 1 and 8 are measured as
        // ordinary windows.
        for (int32_t frame : {0, 1, 3, 7, 8}) {
            const bool tool = frame == 3 || frame == 7;
            SCOPED_TRACE((style == Style::Classic ? "classic, frame " : "themed, frame ") +
                         std::to_string(frame));
            const Metrics m = ExpectedMetrics(style, tool);
            // Guards the expectation itself: without a caption taller than the border, the checks
            // below would prove little.
            ASSERT_GT(m.top, m.by);
            Renderer(style, Appearance{.frame = frame});
            tarnhost::PicturePixels pixels = Pixels(200, 100);
            EXPECT_EQ(pixels.width, 200 + 2 * m.bx);
            EXPECT_EQ(pixels.height, 100 + m.top + m.by);
            // Taking the whole picture as the frame must give back exactly the size that was asked
            // for, placed inside the borders.
            EXPECT_EQ(ContentFromFrame({0, 0, pixels.width, pixels.height}), (Rect{m.bx, m.top, 200, 100}));
            // Negative positions and an empty size are included because the conversion only shifts
            // and grows, with no clamping. With bx and by 3 and top 22, the content (10, -20, 1,
            // 1) has the frame (7, -42, 7, 26).
            for (const Rect& r :
                 {Rect{0, 0, 200, 100}, Rect{10, -20, 1, 1}, Rect{-5, 7, 0, 0}, Rect{300, 400, 640, 480}}) {
                // Both round trips are needed, since an error made the same way in each direction
                // would cancel out; the direct comparison after them catches that.
                EXPECT_EQ(FrameFromContent(*ContentFromFrame(r)), r);
                EXPECT_EQ(ContentFromFrame(*FrameFromContent(r)), r);
                EXPECT_EQ(FrameFromContent(r),
                          (Rect{r.left - m.bx, r.top - m.top, r.width + 2 * m.bx, r.height + m.top + m.by}));
            }
        }
    }
}

TEST_F(WindowRenderer, BoundsOfNilAreNil)
{
    Renderer(Style::Classic);
    for (const char* declaration : {"ContentBoundsFromFrame( frameArea As Object ) As Variant",
                                    "FrameBoundsFromContent( contentArea As Object ) As Variant"})
        EXPECT_EQ(
            tarnhost::Call<TULEobject>(tarnhost::FindMethod(mRenderer, declaration), mRenderer, nullptr),
            nullptr);
}

TEST_F(WindowRenderer, ContentIsTheBackgroundColourOrTheFaceColourEdgeToEdge)
{
    std::vector<Style> styles = {Style::Classic};
    if (ThemeAvailable())
        styles.push_back(Style::Themed);
    for (Style style : styles) {
        // Red differs from the usual face colour, and the empty value takes the path without a
        // background.
        for (std::optional<uint32_t> background :
             {std::optional<uint32_t>(0xFF0000), std::optional<uint32_t>()}) {
            SCOPED_TRACE(std::string(style == Style::Classic ? "classic" : "themed") +
                         (background ? ", red background" : ", no background"));
            Renderer(style, Appearance{.close = true, .background = background, .title = "Content"});
            const Metrics m = ExpectedMetrics(style, false);
            tarnhost::PicturePixels pixels = Pixels(200, 100);
            const uint32_t expected = background ? *background : SystemRGB(COLOR_BTNFACE);
            EXPECT_EQ(pixels.At(m.bx + 100, m.top + 50), expected);
            // The first and last content pixels show that no border line reaches into the content
            // and that no edge is left unpainted.
            EXPECT_EQ(pixels.At(m.bx, m.top), expected);
            EXPECT_EQ(pixels.At(m.bx + 199, m.top + 99), expected);
            // Rules out a picture simply filled with the one colour.
            EXPECT_NE(pixels.At(m.bx + 100, m.top / 2), expected) << "caption";
        }
    }
}

// The classic caption's buttons: close at the right end, then maximize and minimize touching.
struct ButtonCase {
    const char* name;
    Appearance look;
    // What is expected to be seen, not what was asked for: Disabled is a button whose face is
    // drawn but whose glyph is not in the text colour.
    enum State { Absent, Enabled, Disabled } close, maximize, minimize;
    bool icon;
};

TEST_F(WindowRenderer, ClassicCaptionDrawsTheButtonsTheFlagsAskFor)
{
    // Asking for minimize alone brings all three buttons, with the other two disabled. A tool
    // window has room for close only: it shows that disabled when just minimize is asked for, and
    // it has no icon.
    const ButtonCase cases[] = {
        {"close only", {.close = true}, ButtonCase::Enabled, ButtonCase::Absent, ButtonCase::Absent, true},
        {"minimize only",
         {.minimize = true},
         ButtonCase::Disabled,
         ButtonCase::Disabled,
         ButtonCase::Enabled,
         true},
        {"all three",
         {.minimize = true, .maximize = true, .close = true},
         ButtonCase::Enabled,
         ButtonCase::Enabled,
         ButtonCase::Enabled,
         true},
        {"none", {}, ButtonCase::Absent, ButtonCase::Absent, ButtonCase::Absent, true},
        {"tool window with all three",
         {.frame = 3, .minimize = true, .maximize = true, .close = true},
         ButtonCase::Enabled,
         ButtonCase::Absent,
         ButtonCase::Absent,
         false},
        {"tool window asking for minimize",
         {.frame = 7, .minimize = true},
         ButtonCase::Disabled,
         ButtonCase::Absent,
         ButtonCase::Absent,
         false},
    };
    // Stays FALSE if the setting cannot be read; both ends are then the same colour and isCaption
    // demands an exact match.
    BOOL gradient = FALSE;
    SystemParametersInfoW(SPI_GETGRADIENTCAPTIONS, 0, &gradient, 0);
    const uint32_t captionStart = SystemRGB(COLOR_ACTIVECAPTION);
    const uint32_t captionEnd = gradient ? SystemRGB(COLOR_GRADIENTACTIVECAPTION) : captionStart;
    // Accepts a pixel when each channel lies between the two end colours, in whichever direction
    // the gradient runs. From 0x0A246A to 0xA6CAF0, 0x5877AD passes, while 0xFF77AD fails on its
    // red.
    auto isCaption = [&](uint32_t pixel) {
        for (int shift : {0, 8, 16}) {
            const int value = (pixel >> shift) & 0xFF, a = (captionStart >> shift) & 0xFF,
                      b = (captionEnd >> shift) & 0xFF;
            if (value < std::min(a, b) || value > std::max(a, b))
                return false;
        }
        return true;
    };
    for (const ButtonCase& c : cases) {
        SCOPED_TRACE(c.name);
        Renderer(Style::Classic, c.look);
        const bool tool = c.look.frame == 3 || c.look.frame == 7;
        const Metrics m = ExpectedMetrics(Style::Classic, tool);
        tarnhost::PicturePixels pixels = Pixels(200, 100);
        // The caption's drawing area begins below the upper border and ends before the right one.
        const int32_t right = pixels.width - m.bx, top = m.by;
        const SIZE button = tool ? SIZE{13, 11} : SIZE{16, 14};
        // Caption colours only, some button face, and whether the glyph is in the text colour.
        auto area = [&](int32_t left, int32_t areaTop, int32_t width, int32_t height) {
            // One pass over the rectangle collects three facts, from which the state is then
            // decided.
            bool allCaption = true, face = false, text = false;
            for (int32_t y = areaTop; y < areaTop + height; ++y)
                for (int32_t x = left; x < left + width; ++x) {
                    const uint32_t pixel = pixels.At(x, y);
                    allCaption = allCaption && isCaption(pixel);
                    face = face || pixel == SystemRGB(COLOR_BTNFACE);
                    text = text || pixel == SystemRGB(COLOR_BTNTEXT);
                }
            // The order matters: a rectangle without any face colour counts as no button even if
            // something else is drawn there, and the text colour is looked at only once a face has
            // been found.
            return allCaption ? ButtonCase::Absent
                   : !face    ? ButtonCase::Absent
                   : text     ? ButtonCase::Enabled
                              : ButtonCase::Disabled;
        };
        // With bx 3 the picture is 206 wide and right is 203, so for 16-pixel buttons close starts
        // at 185, maximize at 167 and minimize at 151, directly against maximize.
        const int32_t closeLeft = right - button.cx - 2;
        EXPECT_EQ(area(closeLeft, top + 2, button.cx, button.cy), c.close) << "close";
        const int32_t maximizeLeft = closeLeft - button.cx - 2;
        EXPECT_EQ(area(maximizeLeft, top + 2, button.cx, button.cy), c.maximize) << "maximize";
        EXPECT_EQ(area(maximizeLeft - button.cx, top + 2, button.cx, button.cy), c.minimize) << "minimize";
        // Any pixel outside the caption colours counts as the icon. This works because none of the
        // cases sets a title, whose text could reach into the same area.
        bool iconDrawn = false;
        for (int32_t y = top + 2; y < top + 2 + 13; ++y)
            for (int32_t x = m.bx + 2; x < m.bx + 2 + 15; ++x)
                iconDrawn = iconDrawn || !isCaption(pixels.At(x, y));
        EXPECT_EQ(iconDrawn, c.icon) << "icon";
    }
}

TEST_F(WindowRenderer, ThemedCloseButtonIsDrawnOnlyWhenAButtonIsWanted)
{
    if (!ThemeAvailable())
        GTEST_SKIP() << "no active theme";
    // Three pictures that differ only in the buttons asked for: none, close, and minimize without
    // close.
    Renderer(Style::Themed, Appearance{});
    tarnhost::PicturePixels none = Pixels(200, 100);
    Renderer(Style::Themed, Appearance{.close = true});
    tarnhost::PicturePixels close = Pixels(200, 100);
    Renderer(Style::Themed, Appearance{.minimize = true});
    tarnhost::PicturePixels disabledClose = Pixels(200, 100);
    // The loop walks both pictures with one set of coordinates, so their sizes must agree first.
    ASSERT_EQ(none.rgb.size(), close.rgb.size());
    const int32_t top = ExpectedMetrics(Style::Themed, false).top;
    // Differences are counted separately above and below the caption's lower edge: the button must
    // change the first area and leave the second alone.
    int32_t differing = 0, differingBelowCaption = 0;
    for (int32_t y = 0; y < none.height; ++y)
        for (int32_t x = 0; x < none.width; ++x)
            if (none.At(x, y) != close.At(x, y))
                ++(y < top ? differing : differingBelowCaption);
    EXPECT_GT(differing, 0);
    EXPECT_EQ(differingBelowCaption, 0);
    // Asking for minimize alone must not give the same picture as an enabled close button.
    EXPECT_NE(close.rgb, disabledClose.rgb);
}

TEST_F(WindowRenderer, TitleTextIsDrawnUnlessItCannotBeHadAsUtf16)
{
    for (Style style : {Style::Classic, Style::Themed}) {
        if (style == Style::Themed && !ThemeAvailable())
            continue;
        Renderer(style);
        tarnhost::PicturePixels untitled = Pixels(200, 100);
        Renderer(style, Appearance{.title = "Hello World"});
        tarnhost::PicturePixels titled = Pixels(200, 100);
        Renderer(style);
        // The same text as the titled picture, so only the second argument can make the result
        // differ.
        TULEstring unreadable = tarnhost::NewString("Hello World", 0x7777);
        // Setting the property has to succeed, or the picture would be untitled for the wrong
        // reason. The failure under test comes later, while drawing.
        ASSERT_TRUE(Service<bool (*)(TULEobject, const char*, TULEstring)>("TULESetPropValueString")(
            mRenderer, "Title", unreadable));
        tarnhost::ReleaseString(unreadable);
        tarnhost::PicturePixels unreadableTitle = Pixels(200, 100);
        EXPECT_NE(titled.rgb, untitled.rgb);
        EXPECT_EQ(unreadableTitle.rgb, untitled.rgb);
    }
}

TEST_F(WindowRenderer, BackdropCoversTheContent)
{
    // Exactly as large as the content, and filled with blue over a red background, so any
    // uncovered part would show red at the sampled corners.
    TULEobject backdrop = tarnhost::NewPicture(200, 100);
    TULEobject graphics = nullptr;
    ASSERT_TRUE(tarnhost::GetOwnedObject(backdrop, "Graphics", &graphics));
    tarnhost::SetInt(graphics, "ForeColor", 0x0000FF);
    tarnhost::Call<void>(tarnhost::FindMethod(graphics,
                                              "FillRect( X as Integer, Y as Integer, Width as Integer, "
                                              "Height as Integer )"),
                         graphics, 0, 0, 200, 100);
    tarnhost::Release(graphics);
    Renderer(Style::Classic, Appearance{.background = 0xFF0000});
    tarnhost::SetObject(mRenderer, "Backdrop", backdrop);
    // The test gives up its reference before drawing, so the backdrop has to be kept alive by the
    // renderer.
    tarnhost::Release(backdrop);
    const Metrics m = ExpectedMetrics(Style::Classic, false);
    tarnhost::PicturePixels pixels = Pixels(200, 100);
    EXPECT_EQ(pixels.At(m.bx, m.top), 0x0000FFu);
    EXPECT_EQ(pixels.At(m.bx + 199, m.top + 99), 0x0000FFu);
}

TEST_F(WindowRenderer, LibraryWithoutEntryPointsDrawsTheClassicFrame)
{
    Renderer(Style::Classic, Appearance{.close = true});
    tarnhost::PicturePixels classic = Pixels(120, 80);
    tarnhost::Release(mRenderer);
    // Set by hand, because Renderer() would install its own loader. Here the load succeeds and the
    // lookups fail, a different path from having no library, and it must end in the same pixels.
    SetVisualStylesLoader(LibraryWithoutEntryPoints, nullptr);
    mRenderer = tarnhost::NewObject("WindowRenderer");
    tarnhost::SetBool(mRenderer, "CloseButton", true);
    EXPECT_EQ(Pixels(120, 80).rgb, classic.rgb);
}

// "Handle(type as integer) as integer" of every Graphics gives 0: a picture with no device context.
tarnhost::AnyFunction sHostLoadMethod = nullptr;

int32_t NoDeviceContext(TULEobject, int32_t) { return 0; }

// Answers one declaration with the substitute and passes every other on to the host, so the rest
// of the rendering works as usual. sHostLoadMethod must be set before this can be called.
tarnhost::AnyFunction LoadMethodWithoutDeviceContext(TULEobject object, const char* declaration)
{
    if (std::string(declaration) == "Handle(type as integer) as integer")
        return reinterpret_cast<tarnhost::AnyFunction>(NoDeviceContext);
    return tarnhost::Call<tarnhost::AnyFunction>(sHostLoadMethod, object, declaration);
}

// Replaces a single host service and resolves all other names normally.
void* ResolverWithoutDeviceContext(const char* name)
{
    if (std::string(name) == "TULELoadObjectMethod")
        return reinterpret_cast<void*>(LoadMethodWithoutDeviceContext);
    return tarnhost::HostResolver()(name);
}

TEST_F(WindowRenderer, RenderGivesNilWithoutGraphicsDeviceContextOrPictureOfThatSize)
{
    // Made before anything is withheld, so it is Render that meets each failure and not the
    // construction.
    Renderer(Style::Classic);
    tarnhost::Withhold("TULEGetPropValueObject");
    EXPECT_EQ(Render(100, 50), nullptr);
    tarnhost::WithholdNothing();

    // Saved before the parts are bound to the substitute, which forwards to it.
    sHostLoadMethod =
        reinterpret_cast<tarnhost::AnyFunction>(tarnhost::HostResolver()("TULELoadObjectMethod"));
    BindParts(ResolverWithoutDeviceContext);
    EXPECT_EQ(Render(100, 50), nullptr);
    // Puts the substitute away, so that the next case fails for its own reason only.
    BindParts(nullptr);

    tarnhost::Withhold("CreateInstance");
    EXPECT_EQ(Render(100, 50), nullptr);
    tarnhost::WithholdNothing();

    // INT32_MAX plus the borders no longer fits an int32_t, and -500 is still negative after they
    // are added.
    for (auto [width, height] : {std::pair{INT32_MAX, 10}, std::pair{10, INT32_MAX}, std::pair{-500, 10}})
        EXPECT_EQ(Render(width, height), nullptr) << width << " x " << height;
}

}  // namespace

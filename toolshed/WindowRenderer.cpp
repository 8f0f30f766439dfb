/*
 * Builds a picture of a window frame, with its title, background and backdrop, around a content
 * area of a given size, and converts frame rectangles to content rectangles and back. The host
 * fills an instance's data directly at the offsets in the property table, and the three methods
 * read those fields afresh on each call. Host objects are reached through declarations looked up
 * at run time, so a missing class, method or service ends in a null result or a skipped draw.
 * Render draws in layers, partly on the picture's device context and partly through its Graphics
 * object, and the order of those layers decides what stays visible.
 */
#include "WindowRenderer.h"

#include "EncodingTags.h"
#include "HostReferences.h"
#include "HostServices.h"
#include "HostStringData.h"
#include "InstanceData.h"
#include "ToolshedCatalogue.h"
#include "VisualStyles.h"
#include "WindowFrame.h"

#include <cstddef>
#include <cstdint>

namespace {

// The host reads and writes these fields by offset through sProperties, so a field's place, size
// and type must agree with its entry there.
struct WindowRendererData {
    int32_t frame;  // window kind; 3 and 7 are tool windows
    TULEstring title;
    bool minimizeButton;
    bool maximizeButton;
    bool closeButton;
    bool resizeWidget;
    bool hasBackgroundColor;
    uint32_t backgroundColor;  // red << 16 | green << 8 | blue
    TULEobject backdrop;
    bool fullscreenButton;
};
// These offsets leave four bytes each for the string and the object reference, so a build with
// wider ones stops here. The flag at 12 is padded so that the colour starts at 16, and the last
// flag at 24 is padded to a total of 28.
static_assert(sizeof(WindowRendererData) == 28);
static_assert(offsetof(WindowRendererData, frame) == 0);
static_assert(offsetof(WindowRendererData, title) == 4);
static_assert(offsetof(WindowRendererData, minimizeButton) == 8);
static_assert(offsetof(WindowRendererData, maximizeButton) == 9);
static_assert(offsetof(WindowRendererData, closeButton) == 10);
static_assert(offsetof(WindowRendererData, resizeWidget) == 11);
static_assert(offsetof(WindowRendererData, hasBackgroundColor) == 12);
static_assert(offsetof(WindowRendererData, backgroundColor) == 16);
static_assert(offsetof(WindowRendererData, backdrop) == 20);
static_assert(offsetof(WindowRendererData, fullscreenButton) == 24);

// Declared ahead of its body because the body needs sWindowRendererClass, whose tables in turn
// need the functions below.
WindowRendererData* Renderer(TULEobject instance);

void ConstructRenderer(TULEobject instance) { AcquireVisualStyles(); }

// The host stores the title and backdrop directly in the instance data, each with a reference
// that the instance gives up when it dies.
void DestroyRenderer(TULEobject instance)
{
    WindowRendererData* renderer = Renderer(instance);
    ReleaseStringField(renderer->title);
    ReleaseObjectField(renderer->backdrop);
    ReleaseVisualStyles();
}

// A method of a host object found by its declaration, as the given signature; null when none.
template <typename Signature>
Signature ObjectMethod(TULEobject object, const char* declaration)
{
    // The cast is unchecked: Signature must take the object first and then the declared parameters
    // in the same order and sizes. A null object and a missing loader both give null, so callers
    // have a single result to test.
    auto load = HostService::TULELoadObjectMethod();
    return object && load ? reinterpret_cast<Signature>(load(object, declaration)) : nullptr;
}

// A new object of the named host class built by the constructor with that declaration, owned by
// the caller; null when the class, the object or the constructor cannot be had.
template <typename... Args>
TULEobject NewConstructed(const char* className, const char* constructor, Args... args)
{
    auto objectType = HostService::pluginObjectType();
    auto create = HostService::CreateInstance();
    void* cls = objectType ? objectType(className) : nullptr;
    HostObjectReference object(cls && create ? create(cls) : nullptr);
    // The constructor's signature is deduced from the arguments, so callers must pass exactly
    // typed values such as int32_t. A null object yields a null construct, which lets the one test
    // below cover a missing class, a failed creation and an unknown constructor.
    auto construct = ObjectMethod<void (*)(TULEobject, Args...)>(object.Get(), constructor);
    if (!construct)
        return nullptr;
    construct(object.Get(), args...);
    return object.Take();
}

TULEobject NewRect(const AreaBounds& rect)
{
    return NewConstructed("Brume.Rect",
                          "Constructor( x as integer, y as integer, width as integer, height as integer )",
                          rect.left, rect.top, rect.width, rect.height);
}

// A failed read gives 0, which callers cannot tell from a property that really is 0.
int32_t IntProperty(TULEobject object, const char* name)
{
    int32_t value = 0;
    auto getInt = HostService::TULEGetPropValueInt();
    if (!getInt || !getInt(object, name, &value))
        return 0;
    return value;
}

AreaBounds ReadRect(TULEobject area)
{
    return AreaBounds{IntProperty(area, "Left"), IntProperty(area, "Top"), IntProperty(area, "Width"),
                      IntProperty(area, "Height")};
}

// The theme is open only for this computation, and nothing is kept, so a change of theme or of the
// Frame property shows in the next conversion.
FrameMetrics MetricsOf(const WindowRendererData& renderer)
{
    WindowTheme theme;
    return ComputeFrameMetrics(IsToolWindowFrame(renderer.frame), theme);
}

// A null area gives null rather than a rectangle at zero. The result is a new Brume.Rect, and the
// area passed in is left unchanged.
TULEobject ContentBoundsFromFrame(TULEobject instance, TULEobject frameArea)
{
    if (!frameArea)
        return nullptr;
    return NewRect(ContentFromFrame(MetricsOf(*Renderer(instance)), ReadRect(frameArea)));
}

TULEobject FrameBoundsFromContent(TULEobject instance, TULEobject contentArea)
{
    if (!contentArea)
        return nullptr;
    return NewRect(FrameFromContent(MetricsOf(*Renderer(instance)), ReadRect(contentArea)));
}

// The drawing a renderer does through a picture's Graphics object.
class PictureGraphics {
public:
    explicit PictureGraphics(TULEobject graphics) : mGraphics(graphics) {}

    void SetForeColor(uint32_t rgb)
    {
        if (auto setInt = HostService::TULESetPropValueInt())
            setInt(mGraphics, "ForeColor", static_cast<int32_t>(rgb));
    }
    void FillRect(int32_t x, int32_t y, int32_t width, int32_t height)
    {
        Call<void>("FillRect( X as Integer, Y as Integer, Width as Integer, Width as Integer )", x, y, width,
                   height);
    }
    void DrawLine(int32_t x1, int32_t y1, int32_t x2, int32_t y2)
    {
        Call<void>("DrawLine( X1 as Integer, Y1 as Integer, X2 as Integer, Y2 as Integer )", x1, y1, x2, y2);
    }
    void DrawPicture(TULEobject picture, int32_t x, int32_t y, int32_t width, int32_t height,
                     int32_t sourceWidth, int32_t sourceHeight)
    {
        Call<void>("DrawPicture( Image as Picture, X as Integer, Y as Integer, DestWidth as Integer , "
                   "DestHeight as Integer, SourceX as Integer, SourceY as Integer, SourceWidth as "
                   "Integer, SourceHeight as Integer )",
                   picture, x, y, width, height, int32_t{0}, int32_t{0}, sourceWidth, sourceHeight);
    }
    // The device context behind the graphics; null when there is none.
    HDC DeviceContext()
    {
        // The handle arrives as a signed 32-bit integer and is widened through uint32_t so that a
        // value with the top bit set is zero-extended, not sign-extended. If the method is
        // missing, Call returns 0, which becomes the null that Render tests for.
        const int32_t handle = Call<int32_t>("Handle(type as integer) as integer", int32_t{1});
        return reinterpret_cast<HDC>(static_cast<uintptr_t>(static_cast<uint32_t>(handle)));
    }

private:
    template <typename Result, typename... Args>
    Result Call(const char* declaration, Args... args)
    {
        // The method is looked up on every call. When it is missing, a drawing call does nothing
        // and a call with a result returns zero.
        auto method = ObjectMethod<Result (*)(TULEobject, Args...)>(mGraphics, declaration);
        if (!method)
            return Result();
        return method(mGraphics, args...);
    }

    // Borrowed: this class neither takes nor gives up a reference, so the caller must keep the
    // object alive, as Render does with graphicsReference.
    TULEobject mGraphics;
};

constexpr int32_t kPictureDepth = 32;
// Passed as they are for the backdrop's source size; what they mean is the host's.
constexpr int32_t kWholeSource = -10000;

void DrawTitleText(HDC dc, int32_t width, const FrameMetrics& metrics, bool toolWindow, bool themed,
                   TULEstring title)
{
    PluginStringData text = {};
    if (!title || !GetHostStringData(title, kEncodingUTF16, &text))
        return;
    const auto* characters = reinterpret_cast<const wchar_t*>(text.bytes);
    // The length is in bytes, so it is halved, and the count also stops at the first null
    // character: 10 bytes allow 5 characters, but a null at index 3 gives a length of 3.
    int32_t length = 0;
    while (length < static_cast<int32_t>(text.length / sizeof(wchar_t)) && characters[length])
        ++length;
    DrawTitle(dc, width, metrics, toolWindow, themed, characters, length);
    // characters points into this data, so it is disposed only once DrawTitle is done.
    DisposeHostStringData(&text);
}

// Takes the size of the content, not of the picture. With side borders of 8, a bottom border of 8
// and a top inset of 30, a 200 × 100 content gives a 216 × 138 picture.
TULEobject Render(TULEobject instance, int32_t width, int32_t height)
{
    const WindowRendererData& renderer = *Renderer(instance);
    const bool toolWindow = IsToolWindowFrame(renderer.frame);
    WindowTheme theme;
    const FrameMetrics metrics = ComputeFrameMetrics(toolWindow, theme);
    const int32_t bx = metrics.borderWidth;
    const int32_t by = metrics.borderHeight;
    const int32_t top = metrics.topInset;
    // Summed in 64 bits because a width near INT32_MAX would overflow once the borders are added;
    // such a size returns null before any object is created.
    const int64_t wideWidth = int64_t{width} + 2 * bx;
    const int64_t wideHeight = int64_t{height} + top + by;
    if (wideWidth > INT32_MAX || wideHeight > INT32_MAX)
        return nullptr;
    const int32_t pictureWidth = static_cast<int32_t>(wideWidth);
    const int32_t pictureHeight = static_cast<int32_t>(wideHeight);

    // Held by a reference until Take at the end, so the early returns below do not leak the
    // picture.
    HostObjectReference picture(
        NewConstructed("Picture", "Constructor( width as integer, height as integer, depth as integer )",
                       pictureWidth, pictureHeight, kPictureDepth));
    TULEobject graphicsObject = nullptr;
    auto getObject = HostService::TULEGetPropValueObject();
    if (!picture || !getObject || !getObject(picture.Get(), "Graphics", &graphicsObject) || !graphicsObject)
        return nullptr;
    HostObjectReference graphicsReference(graphicsObject);
    PictureGraphics graphics(graphicsObject);
    HDC dc = graphics.DeviceContext();
    if (!dc)
        return nullptr;

    DrawFrame(dc, pictureWidth, pictureHeight, metrics, toolWindow,
              CaptionButtons{renderer.minimizeButton, renderer.maximizeButton, renderer.closeButton}, theme);
    // Without a theme, the top row and left column of the classic frame are painted over in the
    // face colour. This has to follow DrawFrame, which covers the whole picture.
    if (!theme.Get()) {
        graphics.SetForeColor(SystemColorRGB(COLOR_BTNFACE));
        graphics.DrawLine(0, 0, pictureWidth, 0);
        graphics.DrawLine(0, 0, 0, pictureHeight);
    }
    // The mask keeps the 24 colour bits, so 0xFF336699 becomes 0x336699. BackgroundColor is
    // ignored unless HasBackgroundColor is set.
    graphics.SetForeColor(renderer.hasBackgroundColor ? renderer.backgroundColor & 0xFFFFFF
                                                      : SystemColorRGB(COLOR_BTNFACE));
    // Taking the borders off again gives back the requested content size: 216 - 16 = 200 and 138 -
    // 30 - 8 = 100.
    graphics.FillRect(bx, top, pictureWidth - 2 * bx, pictureHeight - top - by);
    DrawTitleText(dc, pictureWidth, metrics, toolWindow, theme.Get() != nullptr, renderer.title);
    // Drawn after the fill, which would otherwise cover it, and placed at the content's origin
    // with the content's size.
    if (renderer.backdrop)
        graphics.DrawPicture(renderer.backdrop, bx, top, width, height, kWholeSource, kWholeSource);
    return picture.Take();
}

void MakeWindowLookActive(TULEobject window) {}

// Each entry ties a property straight to a field, so setting one runs no code here and shows only
// in the next Render or conversion.
PropertyEntry sProperties[] = {
    DirectProperty("Frame", "Integer", offsetof(WindowRendererData, frame)),
    DirectProperty("Title", "String", offsetof(WindowRendererData, title)),
    DirectProperty("MinimizeButton", "Boolean", offsetof(WindowRendererData, minimizeButton)),
    DirectProperty("MaximizeButton", "Boolean", offsetof(WindowRendererData, maximizeButton)),
    DirectProperty("CloseButton", "Boolean", offsetof(WindowRendererData, closeButton)),
    DirectProperty("ResizeWidget", "Boolean", offsetof(WindowRendererData, resizeWidget)),
    DirectProperty("HasBackgroundColor", "Boolean", offsetof(WindowRendererData, hasBackgroundColor)),
    DirectProperty("BackgroundColor", "Color", offsetof(WindowRendererData, backgroundColor)),
    DirectProperty("Backdrop", "Picture", offsetof(WindowRendererData, backdrop)),
    DirectProperty("FullscreenButton", "Boolean", offsetof(WindowRendererData, fullscreenButton)),
};

// Each declaration must match its function's parameters after the leading instance.
MethodEntry sMethods[] = {
    Method(HostEntryAddress<ContentBoundsFromFrame>(),
           "ContentBoundsFromFrame( frameArea As Object ) As Variant"),
    Method(HostEntryAddress<FrameBoundsFromContent>(),
           "FrameBoundsFromContent( contentArea As Object ) As Variant"),
    Method(HostEntryAddress<Render>(), "Render( width as integer, height as integer ) as Picture"),
};

// Shared methods belong to the class, so their functions take no instance and start with the first
// declared parameter.
MethodEntry sSharedMethods[] = {
    Method(HostEntryAddress<MakeWindowLookActive>(), "MakeWindowLookActive( w as Window )"),
};

// Points at the static tables above and takes its counts from them, so a new entry in a table
// needs no change here.
ClassRecord sWindowRendererClass = {
    .version = kToolshedRecordVersion,
    .name = "WindowRenderer",
    .dataSize = sizeof(WindowRendererData),
    .constructor = HostEntry<ConstructRenderer>,
    .destructor = HostEntry<DestroyRenderer>,
    .properties = sProperties,
    .propertyCount = std::size(sProperties),
    .methods = sMethods,
    .methodCount = std::size(sMethods),
    .sharedMethods = sSharedMethods,
    .sharedMethodCount = std::size(sSharedMethods),
};

WindowRendererData* Renderer(TULEobject instance)
{
    return ObjectData<WindowRendererData>(instance, sWindowRendererClass);
}

}  // namespace

ClassRecord* WindowRendererClassRecord() { return &sWindowRendererClass; }

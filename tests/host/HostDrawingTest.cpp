// The stand-in host's windows, controls, graphics, pictures and variants.
#include "HostFixture.h"

#include "PluginRecords.h"

namespace {

using ::testing::ElementsAre;

// Draws through the methods the host declares and reads the bitmap back, so the tests compare the
// pixels a call really left.
class HostDrawingTest : public HostFixture {
protected:
    using Method4 = void (*)(TULEobject, int32_t, int32_t, int32_t, int32_t);

    // FillRect takes no colour, so ForeColor has to be set first. A failed ASSERT leaves only this
    // helper; the calling test goes on.
    static void Fill(TULEobject graphics, uint32_t color, int32_t x, int32_t y, int32_t w, int32_t h)
    {
        ASSERT_TRUE(tarnhost::SetInt(graphics, "ForeColor", static_cast<int32_t>(color)));
        auto fill = tarnhost::FindMethod(
            graphics, "FillRect( X as Integer, Y as Integer, Width as Integer, Width as Integer )");
        ASSERT_NE(fill, nullptr);
        tarnhost::Call<void>(fill, graphics, x, y, w, h);
    }

    // Reads 0xRRGGBB at bitmap coordinates, which the graphics origin does not shift. An object
    // without pixels gives 0xDEADBEEF, which differs from the colours expected here because their
    // high byte is zero.
    static uint32_t Pixel(TULEobject pictureOrGraphics, int32_t x, int32_t y)
    {
        const tarnhost::PicturePixels* pixels = tarnhost::PictureContents(pictureOrGraphics);
        return pixels ? pixels->At(x, y) : 0xDEADBEEF;
    }
};

TEST_F(HostDrawingTest, WindowOwnsANativeWindowForItsLife)
{
    TULEobject window = tarnhost::NewWindow(200, 120);
    HWND handle = static_cast<HWND>(tarnhost::WindowHandle(window));
    ASSERT_TRUE(IsWindow(handle));
    EXPECT_EQ(Service<void* (*)(TULEobject)>("TULEGetWindowHandle")(window), handle);
    int32_t value = 0;
    EXPECT_TRUE(tarnhost::GetInt(window, "Handle", &value));
    // The property carries the handle as a 32-bit Integer, so it is widened back to a pointer
    // before it is compared with the real one.
    EXPECT_EQ(reinterpret_cast<HWND>(static_cast<uintptr_t>(value)), handle);
    RECT client;
    GetClientRect(handle, &client);
    // The requested size is that of the client area, without borders. RECT holds LONG values,
    // hence the long literals, which give both pairs the same type.
    EXPECT_EQ(std::make_pair(client.right, client.bottom), std::make_pair(200L, 120L));
    EXPECT_TRUE(tarnhost::SetInt(window, "Width", 300));
    EXPECT_TRUE(tarnhost::GetInt(window, "Width", &value));
    EXPECT_EQ(value, 300);
    EXPECT_FALSE(tarnhost::SetInt(window, "Handle", 0x1234)) << "the handle is the native window's";

    TULEobject dictionary = tarnhost::NewObject("Dictionary");
    // An object that is no window answers null, and this is not counted as a misuse: the fixture
    // would fail the test for one.
    EXPECT_EQ(Service<void* (*)(TULEobject)>("TULEGetWindowHandle")(dictionary), nullptr);
    tarnhost::Release(dictionary);
    tarnhost::Release(window);
    // The last release destroys the native window, so the handle is stale from here on.
    EXPECT_FALSE(IsWindow(handle));
}

// The behaviour slots are plain function pointers and cannot capture, so they leave what they saw
// in these variables for the test to read.
std::vector<std::string> sCalls;
intptr_t sHandleAtOpen = 0;

// Reads the handle through the host's resolver, as a plug-in does. The fixture's Service is
// protected and out of reach for a free function, hence the cast by hand.
void OpenSlot(TULEobject control)
{
    int32_t handle = 0;
    auto getInt = reinterpret_cast<bool (*)(TULEobject, const char*, int32_t*)>(
        tarnhost::HostResolver()("TULEGetPropValueInt"));
    getInt(control, "Handle", &handle);
    sHandleAtOpen = handle;
    sCalls.push_back(IsWindow(reinterpret_cast<HWND>(sHandleAtOpen)) ? "open on a window" : "open");
}

// Asks for the handle during close, which shows whether the native child still exists while the
// control's own cleanup runs.
void CloseSlot(TULEobject control)
{
    sCalls.push_back(IsWindow(static_cast<HWND>(tarnhost::WindowHandle(control))) ? "close on a window"
                                                                                  : "close");
}

TEST_F(HostDrawingTest, ControlOnAWindowHasANativeChildFromOpenToClose)
{
    ControlBehaviour behaviour = {.open = OpenSlot, .close = CloseSlot};
    ControlRecord record = {.version = 12, .name = "Canvas", .dataSize = 4, .behaviour = &behaviour};
    Service<void (*)(ControlRecord*)>("PluginRegisterControl")(&record);
    TULEobject window = tarnhost::NewWindow(300, 200);
    // Drops entries left by an earlier run of these slots, since the list is compared as a whole
    // at the end.
    sCalls.clear();

    TULEobject canvas = tarnhost::NewControl("Canvas", window, 10, 20, 30, 40);
    ASSERT_NE(canvas, nullptr);
    HWND child = static_cast<HWND>(tarnhost::WindowHandle(canvas));
    // The handle seen inside open is already the final one, so the native child is created before
    // the open slot is called.
    EXPECT_EQ(reinterpret_cast<HWND>(sHandleAtOpen), child);
    EXPECT_EQ(GetParent(child), tarnhost::WindowHandle(window));
    int16_t bounds[4] = {};
    Service<void (*)(TULEobject, int16_t*)>("GetControlBounds")(canvas, bounds);
    // The order is top, left, bottom, right: left 10, top 20, width 30 and height 40 give 20, 10,
    // 20 + 40 = 60 and 10 + 30 = 40.
    EXPECT_THAT(bounds, ElementsAre(20, 10, 60, 40));
    RECT place;
    GetWindowRect(child, &place);
    // GetWindowRect answers in screen coordinates. Mapping the RECT as two points brings it into
    // the parent's client area, where left is 10 and bottom is 60.
    MapWindowPoints(nullptr, static_cast<HWND>(tarnhost::WindowHandle(window)),
                    reinterpret_cast<POINT*>(&place), 2);
    EXPECT_EQ(std::make_pair(place.left, place.bottom), std::make_pair(10L, 60L));

    EXPECT_EQ(tarnhost::NewControl("Dictionary", window, 0, 0, 1, 1), nullptr) << "no control class";
    // A control made without a window still gets its open and close calls, but has no native
    // handle in either.
    TULEobject loose = tarnhost::NewObject("Canvas");
    EXPECT_EQ(tarnhost::WindowHandle(loose), nullptr);
    tarnhost::Release(loose);
    tarnhost::Release(canvas);
    EXPECT_FALSE(IsWindow(child));
    // The two middle entries are those of the loose control, which lives and dies while the canvas
    // is open.
    EXPECT_THAT(sCalls, ElementsAre("open on a window", "open", "close", "close on a window"));
    tarnhost::Release(window);
}

// Only its address matters to the test: it differs from the host's window procedure, so the host
// can tell that the window was subclassed.
LRESULT CALLBACK ForeignProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    return DefWindowProcW(window, message, wParam, lParam);
}

// Subclasses the control's native window and attaches a property, and never puts either back.
void CarelessOpenSlot(TULEobject control)
{
    HWND window = static_cast<HWND>(tarnhost::WindowHandle(control));
    SetWindowLongPtrW(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(ForeignProcedure));
    SetPropW(window, L"Careless", window);
}

TEST_F(HostDrawingTest, WhatReachesTheHostsWindowAndWhatAControlLeftOnItAreKnown)
{
    ControlBehaviour behaviour = {.open = CarelessOpenSlot};
    ControlRecord record = {.version = 12, .name = "Careless", .dataSize = 4, .behaviour = &behaviour};
    Service<void (*)(ControlRecord*)>("PluginRegisterControl")(&record);
    TULEobject window = tarnhost::NewWindow(100, 100);
    TULEobject plain = tarnhost::NewControl("Control", window, 0, 0, 10, 10);
    // SendMessageW returns only after the window procedure has handled the message, so the record
    // can be read at once without a message loop.
    SendMessageW(static_cast<HWND>(tarnhost::WindowHandle(plain)), WM_CHAR, 'x', 0);
    std::vector<tarnhost::NativeMessage> received = tarnhost::MessagesReceived(plain);
    ASSERT_FALSE(received.empty());
    // Only the last message is compared, because creating the window may have sent others before
    // it.
    EXPECT_EQ(received.back().message, static_cast<uint32_t>(WM_CHAR));
    EXPECT_EQ(received.back().wParam, static_cast<uint32_t>('x'));
    tarnhost::Release(plain);
    // Checked before the careless control is made, which shows that an untouched window leads to
    // no report.
    EXPECT_THAT(tarnhost::Misuses(), testing::IsEmpty());

    TULEobject careless = tarnhost::NewControl("Careless", window, 0, 0, 10, 10);
    tarnhost::Release(careless);
    // The host looks at the native window after the close slot has had its chance to clean up, and
    // reports the procedure and the property separately, the latter by name.
    EXPECT_THAT(tarnhost::Misuses(),
                ElementsAre("a control's native window still has a plug-in's window procedure after close",
                            "a control's native window still has the property Careless after close"));
    tarnhost::Release(window);
    // Starts a fresh host, because the fixture fails a test that ends with misuses and the two
    // above are intended. The window is released first, while the host that made it is still in
    // place.
    tarnhost::Install();
}

TEST_F(HostDrawingTest, GraphicsDrawsThroughItsOriginWithMethodsAndTheDeviceContext)
{
    TULEobject graphics = tarnhost::NewGraphics(8, 6);
    // Covers x 2 to 4 and y 1 to 2. The checks take two opposite corners and the first pixel past
    // the right edge.
    Fill(graphics, 0xFF0000, 2, 1, 3, 2);
    EXPECT_EQ(Pixel(graphics, 2, 1), 0xFF0000u);
    EXPECT_EQ(Pixel(graphics, 4, 2), 0xFF0000u);
    EXPECT_EQ(Pixel(graphics, 5, 2), 0u) << "a new bitmap is black";

    // The origin is added to drawing coordinates: with (-4, -3), a fill at (4, 3) lands on bitmap
    // pixel (0, 0).
    Service<void (*)(TULEobject, int32_t, int32_t)>("TULESetGraphicsOrigin")(graphics, -4, -3);
    int32_t x = 0, y = 0;
    Service<void (*)(TULEobject, int32_t*, int32_t*)>("TULEGetGraphicsOrigin")(graphics, &x, &y);
    EXPECT_EQ(std::make_pair(x, y), std::make_pair(-4, -3));
    Fill(graphics, 0x00FF00, 4, 3, 1, 1);
    EXPECT_EQ(Pixel(graphics, 0, 0), 0x00FF00u);

    auto handle = tarnhost::FindMethod(graphics, "Handle(type as integer) as integer");
    HDC dc = reinterpret_cast<HDC>(static_cast<uintptr_t>(tarnhost::Call<int32_t>(handle, graphics, 1)));
    ASSERT_NE(dc, nullptr);
    // Of the two handle types asked for, 1 gives the device context and 2 gives 0.
    EXPECT_EQ(tarnhost::Call<int32_t>(handle, graphics, 2), 0);
    // The device context shares the origin: (5, 4) becomes (1, 1). RGB builds a COLORREF with blue
    // in the high byte, while Pixel gives blue in the low one.
    SetPixel(dc, 5, 4, RGB(0, 0, 255));
    EXPECT_EQ(Pixel(graphics, 1, 1), 0x0000FFu) << "the origin moves what is drawn on the HDC too";

    // The origin can also be set as two properties; back at zero, the line below uses plain bitmap
    // coordinates.
    EXPECT_TRUE(tarnhost::SetInt(graphics, "OriginX", 0));
    EXPECT_TRUE(tarnhost::SetInt(graphics, "OriginY", 0));
    ASSERT_TRUE(tarnhost::SetInt(graphics, "ForeColor", 0xFFFFFF));
    auto line = tarnhost::FindMethod(
        graphics, "DrawLine( X1 as Integer, Y1 as Integer, X2 as Integer, Y2 as Integer )");
    // GDI's own LineTo leaves out the last point, so the pixel at x = 7 shows that DrawLine
    // includes it.
    tarnhost::Call<void>(line, graphics, 0, 5, 7, 5);
    EXPECT_EQ(Pixel(graphics, 0, 5), 0xFFFFFFu);
    EXPECT_EQ(Pixel(graphics, 7, 5), 0xFFFFFFu) << "both end points";
    int32_t width = 0;
    EXPECT_TRUE(tarnhost::GetInt(graphics, "Width", &width));
    EXPECT_EQ(width, 8);

    // A Graphics made by class name has no bitmap. Its methods can still be found and called, but
    // they draw nothing and give no device context.
    TULEobject bare = tarnhost::NewObject("Graphics");
    Fill(bare, 0xFF0000, 0, 0, 1, 1);
    EXPECT_EQ(tarnhost::PictureContents(bare), nullptr);
    EXPECT_EQ(tarnhost::Call<int32_t>(handle, bare, 1), 0);
    tarnhost::Release(bare);
    tarnhost::Release(graphics);
}

TEST_F(HostDrawingTest, PictureAndItsGraphicsSharePixelsAndEitherMayGoFirst)
{
    TULEobject picture = tarnhost::NewObject("Picture");
    auto construct =
        tarnhost::FindMethod(picture, "Constructor( width as integer, height as integer, depth as integer )");
    // The picture gets its size, 4 by 3 at depth 32, from this constructor call and not from
    // NewObject.
    tarnhost::Call<void>(construct, picture, 4, 3, 32);
    TULEobject graphics = nullptr, again = nullptr;
    // Both reads give the same object, each with a reference of its own, so the second needs its
    // own release.
    ASSERT_TRUE(tarnhost::GetOwnedObject(picture, "Graphics", &graphics));
    ASSERT_TRUE(tarnhost::GetOwnedObject(picture, "Graphics", &again));
    EXPECT_EQ(graphics, again);
    tarnhost::Release(again);
    Fill(graphics, 0x102030, 1, 1, 2, 1);
    EXPECT_EQ(Pixel(picture, 2, 1), 0x102030u);

    // The 24-bit rows of "TULEBuildPictureFromBuffer" are red, green, blue; rows may be padded.
    const uint8_t rows[] = {0xAA, 0xBB, 0xCC, 0x11, 0x22, 0x33, 0, 0, 0x44, 0x55, 0x66, 1, 2, 3, 0, 0};
    auto build = Service<TULEobject (*)(int32_t, int32_t, int32_t, const void*, int32_t)>(
        "TULEBuildPictureFromBuffer");
    // Rows start 8 bytes apart: 6 bytes for two pixels and 2 of padding. Pixel (1, 0) is bytes 3
    // to 5, 0x112233, and pixel (0, 1) starts at byte 8, 0x445566.
    TULEobject built = build(2, 2, 1, rows, 8);
    EXPECT_EQ(Pixel(built, 1, 0), 0x112233u);
    EXPECT_EQ(Pixel(built, 0, 1), 0x445566u);
    EXPECT_EQ(build(2, 2, 1, rows, 5), nullptr) << "a row of 6 bytes does not fit in 5";
    EXPECT_EQ(build(0, 2, 1, rows, 8), nullptr);

    auto drawPicture = tarnhost::FindMethod(
        graphics,
        "DrawPicture( Image as Picture, X as Integer, Y as Integer, DestWidth as Integer , DestHeight as "
        "Integer, "
        "SourceX as Integer, SourceY as Integer, SourceWidth as Integer, SourceHeight as Integer )");
    // Drawn at (2, 1) in its own size, so source pixel (1, 0) lands on (3, 1) and (0, 1) on (2,
    // 2).
    tarnhost::Call<void>(drawPicture, graphics, built, 2, 1, 2, 2, 0, 0, -10000, -10000);
    EXPECT_EQ(Pixel(picture, 3, 1), 0x112233u);
    EXPECT_EQ(Pixel(picture, 2, 2), 0x445566u);
    tarnhost::Release(built);

    // The graphics is used after this release, so it must keep the shared pixels alive by itself.
    tarnhost::Release(picture);
    Fill(graphics, 0xFFFFFF, 0, 0, 1, 1);
    EXPECT_EQ(Pixel(graphics, 0, 0), 0xFFFFFFu) << "the graphics outlives its picture";
    tarnhost::Release(graphics);

    TULEobject empty = tarnhost::NewPicture(0, 5);
    // Starts as a non-null value, so the check below proves that the call stored null and did not
    // just leave the variable alone.
    TULEobject none = reinterpret_cast<TULEobject>(1);
    EXPECT_TRUE(tarnhost::GetOwnedObject(empty, "Graphics", &none));
    EXPECT_EQ(none, nullptr) << "an empty picture has no graphics";
    EXPECT_EQ(tarnhost::PictureContents(empty), nullptr);
    tarnhost::Release(empty);
}

TEST_F(HostDrawingTest, VariantsKeepTheirTypeAndConvertOnRead)
{
    // One row for each variant type, with what each read should give. The colour's text is its
    // decimal value: 0xFF8000 is 255 * 65536 + 128 * 256 = 16744448.
    struct Case {
        TULEobject variant;
        const char* type;
        int32_t integer;
        double real;
        bool boolean;
        const char* text;
    } cases[] = {
        {tarnhost::NewVariant(42), "Integer", 42, 42, true, "42"},
        {tarnhost::NewDoubleVariant(2.5), "Double", 2, 2.5, false, "2.5"},
        {tarnhost::NewSingleVariant(0.25f), "Single", 0, 0.25, false, "0.25"},
        {tarnhost::NewBooleanVariant(true), "Boolean", 1, 0, true, "True"},
        {tarnhost::NewColorVariant(0x00FF8000), "Color", 0xFF8000, 0xFF8000, false, "16744448"},
        {tarnhost::NewVariant(std::string("17")), "String", 17, 17, false, "17"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        EXPECT_EQ(tarnhost::VariantType(c.variant), c.type);
        // Starts at -1, which no row expects, so a read that stores nothing is noticed.
        int32_t integer = -1;
        double real = -1;
        EXPECT_TRUE(tarnhost::GetInt(c.variant, "IntegerValue", &integer));
        EXPECT_EQ(integer, c.integer);
        // The Boolean row's real is only a filler: reading a Boolean as a Double is not tested.
        if (std::string(c.type) != "Boolean") {
            EXPECT_TRUE(tarnhost::GetDouble(c.variant, "DoubleValue", &real));
            EXPECT_EQ(real, c.real);
        }
        bool boolean = false;
        // A type may refuse to be read as a Boolean; the row's value counts only where the read
        // succeeds.
        if (tarnhost::GetBool(c.variant, "BooleanValue", &boolean))
            EXPECT_EQ(boolean, c.boolean);
        EXPECT_EQ(tarnhost::VariantText(c.variant), c.text);
        tarnhost::Release(c.variant);
    }

    TULEobject picture = tarnhost::NewPicture(1, 1);
    TULEobject itself = nullptr;
    EXPECT_TRUE(tarnhost::GetOwnedObject(picture, "ObjectValue", &itself)) << "an object is its own variant";
    EXPECT_EQ(itself, picture);
    // ObjectValue hands out a further reference to the same picture, which is released apart from
    // the one NewPicture gave.
    tarnhost::Release(itself);
    EXPECT_EQ(tarnhost::VariantType(picture), "");
    tarnhost::Release(picture);
}

}  // namespace

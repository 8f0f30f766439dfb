// Graphics in the stand-in host: a built-in class drawing through a memory device context on a
// Surface, and the origin services. The origin is the device point where logical (0, 0) lands, so
// setting it to (-left, -top) makes a drawing made at (left, top) land in the top-left corner. And
// the built-in class "Picture", whose pixels live on a Surface, with the service
// "TULEBuildPictureFromBuffer", which makes one from 24-bit rows.
#include "HostSurface.h"

#include <limits>

namespace tarnhost::detail {
namespace {

// Set by InstallGraphics for each new host, since Reset frees the class it pointed to. NativeClass
// takes its address, so it sees the current value on every call.
HostClass* sGraphics = nullptr;

struct GraphicsState : NativeState {
    // Shared with the Picture that made this Graphics, if there is one, so either object can be
    // destroyed first.
    std::shared_ptr<Surface> surface;
    int32_t originX = 0;
    int32_t originY = 0;
    uint32_t foreColor = 0;  // 0xRRGGBB
};
using GraphicsClass = NativeClass<GraphicsState, &sGraphics>;

// The origin is kept in the state as well as in the device context, so it can be set and read back
// even when there is no surface.
void SetOrigin(GraphicsState* state, int32_t x, int32_t y)
{
    state->originX = x;
    state->originY = y;
    if (state->surface)
        SetViewportOrgEx(state->surface->dc, x, y, nullptr);
}

// Null for an object of another class and for a Graphics without a surface; the drawing methods
// then do nothing. A non-null result also proves that self has a state, which ForeColor relies on.
HDC DrawingContext(TULEobject self)
{
    GraphicsState* state = GraphicsClass::IfA(self);
    return state && state->surface ? state->surface->dc : nullptr;
}

uint32_t ForeColor(TULEobject self) { return GraphicsClass::IfA(self)->foreColor; }

void FillRectangle(TULEobject self, int32_t x, int32_t y, int32_t width, int32_t height)
{
    HDC dc = DrawingContext(self);
    if (!dc || width <= 0 || height <= 0)
        return;
    // FillRect leaves out the right and bottom edges, so exactly width by height pixels are
    // painted: x 2 with width 3 covers columns 2 to 4.
    RECT area = {x, y, x + width, y + height};
    HBRUSH brush = CreateSolidBrush(ColorRef(ForeColor(self)));
    FillRect(dc, &area, brush);
    DeleteObject(brush);
}

// Both end points are drawn.
void DrawLine(TULEobject self, int32_t x1, int32_t y1, int32_t x2, int32_t y2)
{
    HDC dc = DrawingContext(self);
    if (!dc)
        return;
    const COLORREF color = ColorRef(ForeColor(self));
    HPEN pen = CreatePen(PS_SOLID, 1, color);
    HGDIOBJ previous = SelectObject(dc, pen);
    MoveToEx(dc, x1, y1, nullptr);
    LineTo(dc, x2, y2);
    // LineTo stops short of its end point. From (0, 0) to (3, 0) it paints columns 0 to 2, and
    // this call adds column 3.
    SetPixel(dc, x2, y2, color);
    // A pen cannot be deleted while it is selected, so the previous one goes back first.
    SelectObject(dc, previous);
    DeleteObject(pen);
}

// A negative source width or height takes the picture's from the source origin on; a destination
// size that is not positive takes the source size.
void DrawPicture(TULEobject self, TULEobject image, int32_t x, int32_t y, int32_t destWidth,
                 int32_t destHeight, int32_t sourceX, int32_t sourceY, int32_t sourceWidth,
                 int32_t sourceHeight)
{
    HDC dc = DrawingContext(self);
    Surface* source = SurfaceOfPicture(image);
    if (!dc || !source)
        return;
    // With a picture 100 wide and sourceX 30, a negative width becomes 70.
    if (sourceWidth < 0)
        sourceWidth = source->width - sourceX;
    if (sourceHeight < 0)
        sourceHeight = source->height - sourceY;
    // Must follow the source defaults, because it copies their results.
    if (destWidth <= 0)
        destWidth = sourceWidth;
    if (destHeight <= 0)
        destHeight = sourceHeight;
    // Catches a source size passed as zero, and a source origin at or past the edge, which makes
    // the computed size zero or negative.
    if (sourceWidth <= 0 || sourceHeight <= 0)
        return;
    POINT sourceOrigin;
    // Source coordinates are logical, so an origin set through the picture's own Graphics would
    // shift what is read. It is cleared for the copy and restored afterwards.
    SetViewportOrgEx(source->dc, 0, 0, &sourceOrigin);
    // Stretching drops or repeats pixels instead of blending them, so no new colours appear.
    SetStretchBltMode(dc, COLORONCOLOR);
    StretchBlt(dc, x, y, destWidth, destHeight, source->dc, sourceX, sourceY, sourceWidth, sourceHeight,
               SRCCOPY);
    SetViewportOrgEx(source->dc, sourceOrigin.x, sourceOrigin.y, nullptr);
}

// Type 1 is the device context; there is no other.
int32_t Handle(TULEobject self, int32_t type)
{
    HDC dc = type == 1 ? DrawingContext(self) : nullptr;
    // Windows handles carry no more than 32 significant bits, so the value survives the cast; no
    // context gives 0.
    return static_cast<int32_t>(reinterpret_cast<uintptr_t>(dc));
}

// One getter serves both origin properties through the member pointer. Like the other property
// accessors here, it needs self to be a Graphics, because the state is used without a null test.
template <int32_t GraphicsState::*Field>
bool GetField(TULEobject self, Value& out)
{
    out = IntegerValue(GraphicsClass::IfA(self)->*Field);
    return true;
}

bool SetOriginX(TULEobject self, const Value& in)
{
    GraphicsState* state = GraphicsClass::IfA(self);
    int32_t x;
    if (!IntegerOf(in, &x))
        return false;
    // SetOrigin replaces both coordinates, so the one not being changed is passed back in.
    SetOrigin(state, x, state->originY);
    return true;
}

bool SetOriginY(TULEobject self, const Value& in)
{
    GraphicsState* state = GraphicsClass::IfA(self);
    int32_t y;
    if (!IntegerOf(in, &y))
        return false;
    SetOrigin(state, state->originX, y);
    return true;
}

bool GetForeColor(TULEobject self, Value& out)
{
    out = IntegerValue(static_cast<int32_t>(GraphicsClass::IfA(self)->foreColor));
    // Retags the integer so that readers of the value see a Color; IntegerOf accepts either tag.
    out.type = Value::Type::Color;
    return true;
}

bool SetForeColor(TULEobject self, const Value& in)
{
    int32_t color;
    if (!IntegerOf(in, &color))
        return false;
    // Keeps only the colour bits: 0xFF112233 is stored as 0x112233, so GetForeColor cannot return
    // a negative number.
    GraphicsClass::IfA(self)->foreColor = static_cast<uint32_t>(color) & 0xFFFFFF;
    return true;
}

// Either pointer may be null to skip that coordinate. For an object that is not a Graphics both
// outputs are left as they were.
void ServiceGetGraphicsOrigin(TULEobject graphics, int32_t* x, int32_t* y)
{
    GraphicsState* state = GraphicsClass::IfA(graphics);
    if (!state)
        return;
    if (x)
        *x = state->originX;
    if (y)
        *y = state->originY;
}

void ServiceSetGraphicsOrigin(TULEobject graphics, int32_t x, int32_t y)
{
    if (GraphicsState* state = GraphicsClass::IfA(graphics))
        SetOrigin(state, x, y);
}

}  // namespace

Surface::~Surface()
{
    if (dc) {
        // The bitmap has to be out of the device context before it can be deleted, so the
        // context's original one is selected back first.
        SelectObject(dc, previous);
        DeleteDC(dc);
    }
    if (bitmap)
        DeleteObject(bitmap);
}

// The result belongs to the surface and is overwritten by the next call, so callers that want to
// compare two moments must copy it.
const PicturePixels* Surface::Snapshot()
{
    // GDI may hold drawing calls in a batch; without the flush the pixel memory could lag behind
    // them.
    GdiFlush();
    snapshot.width = width;
    snapshot.height = height;
    snapshot.rgb.resize(size_t(width) * size_t(height) * 3);
    uint8_t* out = snapshot.rgb.data();
    for (size_t i = 0; i < size_t(width) * size_t(height); ++i) {
        *out++ = static_cast<uint8_t>(bits[i] >> 16);
        *out++ = static_cast<uint8_t>(bits[i] >> 8);
        *out++ = static_cast<uint8_t>(bits[i]);
    }
    return &snapshot;
}

std::shared_ptr<Surface> MakeSurface(int32_t width, int32_t height)
{
    // The size is worked out in 64 bits: 30000 by 30000 needs 3,600,000,000 bytes, above the limit
    // of 2,147,483,647, and gives null.
    if (width <= 0 || height <= 0 || int64_t(width) * height * 4 > std::numeric_limits<int32_t>::max())
        return nullptr;
    auto surface = std::make_shared<Surface>();
    BITMAPINFO info = {};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = width;
    // A negative height makes the rows run from the top down. With 32-bit pixels there is no row
    // padding, so pixel (x, y) is bits[y * width + x].
    info.bmiHeader.biHeight = -height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    surface->bitmap = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    surface->dc = surface->bitmap ? CreateCompatibleDC(nullptr) : nullptr;
    // On failure the shared pointer is dropped and the destructor frees whatever was already made.
    if (!surface->dc || !bits)
        return nullptr;
    surface->previous = SelectObject(surface->dc, surface->bitmap);
    surface->bits = static_cast<uint32_t*>(bits);
    surface->width = width;
    surface->height = height;
    return surface;
}

// A null surface still gives a live Graphics, one whose drawing methods do nothing.
TULEobject MakeGraphics(std::shared_ptr<Surface> surface)
{
    TULEobject graphics = CreateObject(sGraphics);
    if (GraphicsState* state = GraphicsClass::IfA(graphics))
        state->surface = std::move(surface);
    return graphics;
}

Surface* SurfaceOfGraphics(TULEobject graphics)
{
    GraphicsState* state = GraphicsClass::IfA(graphics);
    return state ? state->surface.get() : nullptr;
}

void InstallGraphics()
{
    sGraphics =
        DefineClass("Graphics", "", sizeof(NativeState*), GraphicsClass::Construct, GraphicsClass::Destroy);
    AddNativeProperty(sGraphics, "OriginX", "Integer", GetField<&GraphicsState::originX>, SetOriginX);
    AddNativeProperty(sGraphics, "OriginY", "Integer", GetField<&GraphicsState::originY>, SetOriginY);
    AddNativeProperty(sGraphics, "ForeColor", "Color", GetForeColor, SetForeColor);
    AddNativeProperty(sGraphics, "Width", "Integer", GetSurfaceSize<SurfaceOfGraphics, &Surface::width>,
                      nullptr);
    AddNativeProperty(sGraphics, "Height", "Integer", GetSurfaceSize<SurfaceOfGraphics, &Surface::height>,
                      nullptr);
    AddMethod(sGraphics, "FillRect( X as Integer, Y as Integer, Width as Integer, Height as Integer )",
              reinterpret_cast<AnyFunction>(FillRectangle));
    AddMethod(sGraphics, "DrawLine( X1 as Integer, Y1 as Integer, X2 as Integer, Y2 as Integer )",
              reinterpret_cast<AnyFunction>(DrawLine));
    AddMethod(sGraphics,
              "DrawPicture( Image as Picture, X as Integer, Y as Integer, DestWidth as Integer, "
              "DestHeight as Integer, SourceX as Integer, SourceY as Integer, SourceWidth as Integer, "
              "SourceHeight as Integer )",
              reinterpret_cast<AnyFunction>(DrawPicture));
    AddMethod(sGraphics, "Handle(type as integer) as integer", reinterpret_cast<AnyFunction>(Handle));
}

void AddGraphicsServices(ServiceTable& table)
{
    table["TULEGetGraphicsOrigin"] = reinterpret_cast<void*>(ServiceGetGraphicsOrigin);
    table["TULESetGraphicsOrigin"] = reinterpret_cast<void*>(ServiceSetGraphicsOrigin);
}

namespace {

HostClass* sPicture = nullptr;

struct PictureState : NativeState {
    std::shared_ptr<Surface> surface;
    TULEobject graphics = nullptr;  // made on the first read of "Graphics"; one reference held
    // Drops only the picture's own reference; a Graphics that someone else still holds lives on
    // and keeps the surface. Unlocking null is harmless.
    ~PictureState() override { UnlockObject(graphics); }
};
using PictureClass = NativeClass<PictureState, &sPicture>;

// Any depth is taken as 32 bits; a size that is not positive gives an empty picture.
void Construct(TULEobject self, int32_t width, int32_t height, int32_t)
{
    if (PictureState* state = PictureClass::IfA(self))
        state->surface = MakeSurface(width, height);
}

// The same Graphics object on every read; nil for an empty picture.
bool GetGraphics(TULEobject self, Value& out)
{
    PictureState* state = PictureClass::IfA(self);
    // The reference MakeGraphics returns stays with the picture. The value handed out is borrowed,
    // so a caller that keeps it must lock it.
    if (!state->graphics && state->surface)
        state->graphics = MakeGraphics(state->surface);
    out = ObjectValue(state->graphics);
    return true;
}

TULEobject ServiceBuildPictureFromBuffer(int32_t width, int32_t height, int32_t depth, const void* rows,
                                         int32_t bytesPerRow)
{
    if (depth != 1 || width <= 0 || height <= 0 || !rows)
        return nullptr;
    const int64_t rowBytes = int64_t(width) * 3;
    // Rows may be padded but not shorter than their pixels: a width of 5 needs at least 15 bytes,
    // so 16 per row is accepted.
    if (bytesPerRow < rowBytes || rowBytes * height > std::numeric_limits<int32_t>::max())
        return nullptr;
    std::shared_ptr<Surface> surface = MakeSurface(width, height);
    if (!surface)
        return nullptr;
    const auto* source = static_cast<const uint8_t*>(rows);
    for (int32_t y = 0; y < height; ++y) {
        // Source rows advance by bytesPerRow, which skips padding, while surface rows are exactly
        // width pixels long.
        const uint8_t* pixel = source + size_t(y) * size_t(bytesPerRow);
        uint32_t* out = surface->bits + size_t(y) * size_t(width);
        for (int32_t x = 0; x < width; ++x, pixel += 3)
            out[x] = uint32_t(pixel[0]) << 16 | uint32_t(pixel[1]) << 8 | pixel[2];
    }
    // The object is created only once the pixels are ready, so the earlier failures leave nothing
    // to release.
    TULEobject picture = CreateObject(sPicture);
    if (PictureState* state = PictureClass::IfA(picture))
        state->surface = std::move(surface);
    return picture;
}

}  // namespace

Surface* SurfaceOfPicture(TULEobject picture)
{
    PictureState* state = PictureClass::IfA(picture);
    return state ? state->surface.get() : nullptr;
}

void InstallPicture()
{
    sPicture =
        DefineClass("Picture", "", sizeof(NativeState*), PictureClass::Construct, PictureClass::Destroy);
    // This is separate from PictureClass::Construct, which runs at creation and makes an empty
    // state; this method then gives that state its surface.
    AddMethod(sPicture, "Constructor( width as integer, height as integer, depth as integer )",
              reinterpret_cast<AnyFunction>(Construct));
    AddNativeProperty(sPicture, "Width", "Integer", GetSurfaceSize<SurfaceOfPicture, &Surface::width>,
                      nullptr);
    AddNativeProperty(sPicture, "Height", "Integer", GetSurfaceSize<SurfaceOfPicture, &Surface::height>,
                      nullptr);
    AddNativeProperty(sPicture, "Graphics", "Graphics", GetGraphics, nullptr);
}

void AddPictureServices(ServiceTable& table)
{
    table["TULEBuildPictureFromBuffer"] = reinterpret_cast<void*>(ServiceBuildPictureFromBuffer);
}

}  // namespace tarnhost::detail

namespace tarnhost {

using namespace detail;

TULEobject NewGraphics(int32_t width, int32_t height) { return MakeGraphics(MakeSurface(width, height)); }

TULEobject NewPicture(int32_t width, int32_t height)
{
    TULEobject picture = CreateObject(sPicture);
    // Calls the declared constructor's function directly, since CreateObject alone leaves the
    // picture empty.
    Construct(picture, width, height, 32);
    return picture;
}

// Tries the object as a Picture, then as a Graphics; null when it is neither or has no surface.
const PicturePixels* PictureContents(TULEobject pictureOrGraphics)
{
    Surface* surface = SurfaceOfPicture(pictureOrGraphics);
    if (!surface)
        surface = SurfaceOfGraphics(pictureOrGraphics);
    return surface ? surface->Snapshot() : nullptr;
}

PictureBitmap PictureBits(TULEobject pictureOrGraphics)
{
    Surface* surface = SurfaceOfPicture(pictureOrGraphics);
    if (!surface)
        surface = SurfaceOfGraphics(pictureOrGraphics);
    if (!surface)
        return {};
    GdiFlush();
    // Points at the live pixels rather than a copy, so it is valid only while the surface exists,
    // and later drawing needs another flush before it is read.
    return {surface->width, surface->height, surface->bits};
}

uint32_t PicturePixels::At(int32_t x, int32_t y) const
{
    // The result for a point outside cannot be mistaken for a pixel, because colours use only the
    // low 24 bits.
    if (x < 0 || y < 0 || x >= width || y >= height)
        return 0xFFFFFFFF;
    // Three bytes per pixel, row by row: with width 4, point (1, 2) starts at byte (2 * 4 + 1) * 3
    // = 27.
    const uint8_t* pixel = &rgb[(size_t(y) * size_t(width) + size_t(x)) * 3];
    return uint32_t(pixel[0]) << 16 | uint32_t(pixel[1]) << 8 | pixel[2];
}

}  // namespace tarnhost

// Pictures in the stand-in host: the built-in class "Picture", whose pixels live on a Surface, and
// the service "TULEBuildPictureFromBuffer", which makes one from 24-bit rows.
#include "HostSurface.h"

#include <limits>

namespace tarnhost::detail {
namespace {

// Builds the Picture class around a pixel surface held by a per-object native state.
// InstallPicture must run first, since creating a picture and recognising one both go through the
// class it stores here. Pictures come from the constructor, from NewPicture or from a plug-in's
// buffer of rows. Drawing goes through a Graphics object made on demand, and the functions at the
// end read pixels back from either object.
HostClass* sPicture = nullptr;

struct PictureState : NativeState {
    std::shared_ptr<Surface> surface;
    TULEobject graphics = nullptr;  // made on the first read of "Graphics"; one reference held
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
    // Computed in 64 bits because width * 3 can exceed an int32_t.
    const int64_t rowBytes = int64_t(width) * 3;
    // Checking the stride first bounds rowBytes by an int32_t, so the product cannot overflow 64
    // bits. A 40000 by 20000 picture needs 2,400,000,000 bytes, above the limit of 2,147,483,647,
    // and gives null.
    if (bytesPerRow < rowBytes || rowBytes * height > std::numeric_limits<int32_t>::max())
        return nullptr;
    std::shared_ptr<Surface> surface = MakeSurface(width, height);
    if (!surface)
        return nullptr;
    const auto* source = static_cast<const uint8_t*>(rows);
    for (int32_t y = 0; y < height; ++y) {
        // Source rows advance by bytesPerRow, which may include padding, while surface rows are
        // exactly width pixels apart.
        const uint8_t* pixel = source + size_t(y) * size_t(bytesPerRow);
        uint32_t* out = surface->bits + size_t(y) * size_t(width);
        // Packs red, green and blue bytes into one word with a zero top byte: 0x12, 0x34, 0x56
        // become 0x123456.
        for (int32_t x = 0; x < width; ++x, pixel += 3)
            out[x] = uint32_t(pixel[0]) << 16 | uint32_t(pixel[1]) << 8 | pixel[2];
    }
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

// An object's data is a single pointer to its native state. Passing nullptr as the setter leaves
// the three properties without a built-in way to write them.
void InstallPicture()
{
    sPicture =
        DefineClass("Picture", "", sizeof(NativeState*), PictureClass::Construct, PictureClass::Destroy);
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

// Runs the constructor function directly, so a size that is not positive still yields a Picture
// object, unlike the buffer service, which returns null.
TULEobject NewPicture(int32_t width, int32_t height)
{
    TULEobject picture = CreateObject(sPicture);
    Construct(picture, width, height, 32);
    return picture;
}

const PicturePixels* PictureContents(TULEobject pictureOrGraphics)
{
    // A Graphics object is accepted too: it is tried when the argument yields no surface as a
    // Picture.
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
    // GDI may batch drawing calls; flushing completes them before the caller reads the bits
    // directly. The pointer returned refers to the surface's own memory, not to a copy.
    GdiFlush();
    return {surface->width, surface->height, surface->bits};
}

uint32_t PicturePixels::At(int32_t x, int32_t y) const
{
    // The out-of-range result cannot be mistaken for a pixel, whose value is at most 0x00FFFFFF.
    if (x < 0 || y < 0 || x >= width || y >= height)
        return 0xFFFFFFFF;
    // Three bytes per pixel without padding: in a picture 4 wide, x = 1 and y = 2 start at byte (2
    // * 4 + 1) * 3 = 27.
    const uint8_t* pixel = &rgb[(size_t(y) * size_t(width) + size_t(x)) * 3];
    return uint32_t(pixel[0]) << 16 | uint32_t(pixel[1]) << 8 | pixel[2];
}

}  // namespace tarnhost

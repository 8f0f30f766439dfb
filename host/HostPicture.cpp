#include "HostPicture.h"

#include "HostInternal.h"

#include <cstring>
#include <limits>

namespace tarnhost::detail {
namespace {

struct PictureState : NativeState {
    PicturePixels pixels;
};

HostClass* PictureClass() { return FindClass("Picture"); }

void ConstructPicture(TULEobject self) { CreateState<PictureState>(self, PictureClass()); }

void DestructPicture(TULEobject self) { DestroyState(self, PictureClass()); }

bool GetWidth(TULEobject self, Value& out)
{
    out.type = Value::Type::Integer;
    out.integer = StateOf<PictureState>(self, PictureClass())->pixels.width;
    return true;
}

bool GetHeight(TULEobject self, Value& out)
{
    out.type = Value::Type::Integer;
    out.integer = StateOf<PictureState>(self, PictureClass())->pixels.height;
    return true;
}

TULEobject ServiceBuildPictureFromBuffer(int32_t width, int32_t height, int32_t depth,
                                         const void* rows, int32_t bytesPerRow)
{
    if (depth != 1 || width <= 0 || height <= 0 || !rows)
        return nullptr;
    const int64_t rowBytes = int64_t(width) * 3;
    if (bytesPerRow < rowBytes || rowBytes * height > std::numeric_limits<int32_t>::max())
        return nullptr;
    TULEobject picture = CreateObject(PictureClass());
    if (!picture)
        return nullptr;
    PicturePixels& pixels = StateOf<PictureState>(picture, PictureClass())->pixels;
    pixels.width = width;
    pixels.height = height;
    pixels.rgb.resize(static_cast<size_t>(rowBytes * height));
    const auto* source = static_cast<const uint8_t*>(rows);
    for (int32_t y = 0; y < height; ++y)
        std::memcpy(&pixels.rgb[size_t(y) * size_t(rowBytes)], source + size_t(y) * size_t(bytesPerRow),
                    size_t(rowBytes));
    return picture;
}

}  // namespace

void InstallPicture()
{
    HostClass* cls = DefineClass("Picture", "", sizeof(NativeState*), ConstructPicture,
                                 DestructPicture);
    AddNativeProperty(cls, "Width", "Integer", GetWidth, nullptr);
    AddNativeProperty(cls, "Height", "Integer", GetHeight, nullptr);
}

void AddPictureServices(ServiceTable& table)
{
    table["TULEBuildPictureFromBuffer"] = reinterpret_cast<void*>(ServiceBuildPictureFromBuffer);
}

}  // namespace tarnhost::detail

namespace tarnhost {

const PicturePixels* PictureContents(TULEobject picture)
{
    using namespace detail;
    if (!IsA(picture, "Picture"))
        return nullptr;
    auto* state = StateOf<PictureState>(picture, PictureClass());
    return state ? &state->pixels : nullptr;
}

}  // namespace tarnhost

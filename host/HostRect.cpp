// The host class "Brume.Rect": a rectangle with Integer properties "Left", "Top", "Width" and
// "Height" (all 0 in a new one) and "Constructor( x as integer, y as integer, width as integer,
// height as integer )", which sets all four.
#include "HostInternal.h"

namespace tarnhost::detail {
namespace {

HostClass* sRect = nullptr;

struct RectData {
    int32_t values[4];  // left, top, width, height
};

RectData* RectOf(TULEobject self) { return reinterpret_cast<RectData*>(DataOf(self, sRect)); }

template <int Which>
bool GetSide(TULEobject self, Value& out)
{
    out.type = Value::Type::Integer;
    out.integer = RectOf(self)->values[Which];
    return true;
}

template <int Which>
bool SetSide(TULEobject self, const Value& in)
{
    if (in.type != Value::Type::Integer)
        return false;
    RectOf(self)->values[Which] = in.integer;
    return true;
}

void ConstructRect(TULEobject self, int32_t left, int32_t top, int32_t width, int32_t height)
{
    *RectOf(self) = RectData{{left, top, width, height}};
}

}  // namespace

void InstallRect()
{
    sRect = DefineClass("Brume.Rect", "", sizeof(RectData), nullptr, nullptr);
    AddNativeProperty(sRect, "Left", "Integer", GetSide<0>, SetSide<0>);
    AddNativeProperty(sRect, "Top", "Integer", GetSide<1>, SetSide<1>);
    AddNativeProperty(sRect, "Width", "Integer", GetSide<2>, SetSide<2>);
    AddNativeProperty(sRect, "Height", "Integer", GetSide<3>, SetSide<3>);
    AddMethod(sRect, "Constructor( x as integer, y as integer, width as integer, height as integer )",
              reinterpret_cast<AnyFunction>(ConstructRect));
}

}  // namespace tarnhost::detail

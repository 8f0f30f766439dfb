#include "InstanceReport.h"

#include <cmath>
#include <cstdio>
#include <set>
#include <vector>

#include "PluginControlInstance.h"
#include "PngFile.h"
#include "Utf8Text.h"

namespace {

constexpr const char* kProp = "Prop( propertyName as string ) as Variant";

// The declaration is the lookup key and must match the host's text for the method. When nothing is
// found, the result is a null object, or nothing for void, so callers test what they get.
template <typename Result = TULEobject, typename... Args>
Result Call(TULEobject object, const char* declaration, Args... args)
{
    tarnhost::AnyFunction method = tarnhost::FindMethod(object, declaration);
    return method ? tarnhost::Call<Result>(method, object, args...) : Result{};
}

// Reads the value only if the type name fits and the getter succeeds; otherwise the property is
// reported as null. The variant remains the caller's to release.
report::Value ValueOf(TULEobject variant)
{
    const std::string type = tarnhost::VariantType(variant);
    int32_t integer = 0;
    double real = 0;
    bool boolean = false;
    std::string text;
    if ((type == "Integer" || type == "Color") && tarnhost::GetInt(variant, "IntegerValue", &integer))
        return int64_t{integer};
    // A whole number is reported as an integer, one JSON cannot hold (infinite, not a number) as null.
    if ((type == "Double" || type == "Single") && tarnhost::GetDouble(variant, "DoubleValue", &real)) {
        if (!std::isfinite(real))
            return std::monostate();
        // 3.0 becomes the integer 3 and 2.5 stays real. The bound lies just under 2^53 (about
        // 9.007e15), below which a double holds each whole number exactly, so the conversion loses
        // nothing.
        if (real == std::trunc(real) && std::fabs(real) < 9e15)
            return static_cast<int64_t>(real);
        return real;
    }
    if (type == "Boolean" && tarnhost::GetBool(variant, "BooleanValue", &boolean))
        return boolean;
    if (type == "String" && tarnhost::GetString(variant, "StringValue", &text))
        return text;
    return std::monostate();
}

// Prop(name) of every own property of the type, first name first.
std::vector<std::pair<std::string, report::Value>> Properties(TULEobject type, TULEobject instance)
{
    std::vector<std::pair<std::string, report::Value>> properties;
    std::set<std::string> seen;
    int32_t count = 0;
    tarnhost::GetInt(type, "PropertyCount", &count);
    for (int32_t i = 0; i < count; ++i) {
        TULEobject property = Call(type, "GetProperty( index as integer ) as PluginProperty", i);
        std::string name;
        bool shared = false;
        tarnhost::GetString(property, "Name", &name);
        tarnhost::GetBool(property, "IsShared", &shared);
        if (property)
            tarnhost::Release(property);
        // Shared properties belong to the type, not the instance. Being tested first, they do not
        // enter seen, so an instance property of the same name is still reported; of two instance
        // properties with one name the first counts.
        if (shared || !seen.insert(name).second)
            continue;
        // The name string and the returned value are both released here, the value only after
        // ValueOf has copied what it holds.
        TULEstring text = tarnhost::NewString(name);
        TULEobject value = Call(instance, kProp, text);
        tarnhost::ReleaseString(text);
        properties.emplace_back(name, ValueOf(value));
        if (value)
            tarnhost::Release(value);
    }
    return properties;
}

}  // namespace

// Draws the control into a white Graphics of its default size, writes the picture into the render
// folder and keeps it when asked to.
void DesignInstances::Render(TULEobject control, TULEobject instance, const std::wstring& stem,
                             report::Instance* made)
{
    int32_t width = 0, height = 0;
    tarnhost::GetInt(control, "DefaultWidth", &width);
    tarnhost::GetInt(control, "DefaultHeight", &height);
    TULEobject graphics = tarnhost::NewGraphics(width, height);
    tarnhost::SetInt(graphics, "ForeColor", 0xFFFFFF);
    Call<void>(graphics, "FillRect( X as Integer, Y as Integer, Width as Integer, Height as Integer )", 0, 0,
               width, height);
    Call<void>(instance, "Draw( g as Graphics )", graphics);
    // The pixels are used before graphics is released at the end. If there are none, no drawing is
    // kept and the file counts as not written.
    const tarnhost::PicturePixels* pixels = tarnhost::PictureContents(graphics);
    if (pixels && mKeepDrawings)
        made->drawn =
            report::Picture{pixels->width, pixels->height, PngOf(pixels->width, pixels->height, pixels->rgb)};
    if (!mRenderFolder.empty()) {
        const std::wstring name = stem + L".png";
        const bool written =
            pixels && WritePng(mRenderFolder + L"\\" + name, pixels->width, pixels->height, pixels->rgb);
        if (!written)
            std::fprintf(stderr, "portage-inspect: cannot write %s\n",
                         Utf8Of(mRenderFolder + L"\\" + name).c_str());
        // A failed write leaves the report without a file name and puts a message on stderr, but
        // the inspection goes on.
        made->render = written ? report::Text(Utf8Of(name)) : std::nullopt;
    }
    tarnhost::Release(graphics);
}

// One window serves as the parent of all controls made by this object.
DesignInstances::DesignInstances(const std::wstring& renderFolder, bool keepDrawings)
    : mRenderFolder(renderFolder), mKeepDrawings(keepDrawings), mWindow(tarnhost::NewWindow(640, 480))
{}

// Releases the instances last made first, and the window after them, since the controls were
// created with it as their parent.
DesignInstances::~DesignInstances()
{
    for (auto it = mInstances.rbegin(); it != mInstances.rend(); ++it)
        tarnhost::Release(*it);
    if (mWindow)
        tarnhost::Release(mWindow);
}

report::Instance DesignInstances::OfClass(TULEobject cls)
{
    report::Instance made;
    TULEobject instance = Call(cls, "Create() as PluginClassInstance");
    if (!instance)
        return made;
    // From here mInstances owns the instance, and the destructor releases it.
    mInstances.push_back(instance);
    made.created = true;
    made.properties = Properties(cls, instance);
    return made;
}

// Order matters: the properties and the two state flags are read before Render, so what Draw
// changes does not show in them. When Create gives nothing, the result is marked as a control and
// nothing more is read.
report::Instance DesignInstances::OfControl(TULEobject control, const std::wstring& stem)
{
    report::Instance made;
    made.isControl = true;
    TULEobject instance = Call(control, "Create( parent as window ) as PluginControlInstance", mWindow);
    if (!instance)
        return made;
    mInstances.push_back(instance);
    made.created = true;
    made.properties = Properties(control, instance);
    // The enabled and visible bytes of the control block, as the plug-in's callbacks left them.
    auto* data = static_cast<char* const*>(tarnhost::InstanceData(instance, "PluginControlInstance"));
    // Each pointer is tested before it is followed; if either is null, both flags are reported as
    // false.
    const auto* header = data && data[4] ? reinterpret_cast<const ControlInstanceHeader*>(data[4]) : nullptr;
    made.enabledAfterCreate = header && header->enabled;
    made.visibleAfterCreate = header && header->visible;
    if (!mRenderFolder.empty() || mKeepDrawings)
        Render(control, instance, stem, &made);
    return made;
}

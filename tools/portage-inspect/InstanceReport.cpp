#include "InstanceReport.h"

#include <cstdio>
#include <set>
#include <vector>

#include "PluginControlInstance.h"
#include "PngFile.h"
#include "Utf8Text.h"

namespace {

constexpr const char* kProp = "Prop( propertyName as string ) as Variant";

std::vector<TULEobject> sInstances;
TULEobject sWindow = nullptr;
std::wstring sRenderFolder;

template <typename Result = TULEobject, typename... Args>
Result Call(TULEobject object, const char* declaration, Args... args)
{
    tarnhost::AnyFunction method = tarnhost::FindMethod(object, declaration);
    return method ? tarnhost::Call<Result>(method, object, args...) : Result{};
}

ReportNode ValueOf(TULEobject variant)
{
    const std::string type = tarnhost::VariantType(variant);
    int32_t integer = 0;
    double real = 0;
    bool boolean = false;
    std::string text;
    if ((type == "Integer" || type == "Color") && tarnhost::GetInt(variant, "IntegerValue", &integer))
        return ReportNode::Integer(integer);
    if ((type == "Double" || type == "Single") && tarnhost::GetDouble(variant, "DoubleValue", &real))
        return ReportNode::Number(real);
    if (type == "Boolean" && tarnhost::GetBool(variant, "BooleanValue", &boolean))
        return ReportNode::Boolean(boolean);
    if (type == "String" && tarnhost::GetString(variant, "StringValue", &text))
        return ReportNode::String(text);
    return ReportNode();
}

// Prop(name) of every own property of the type, first name first.
ReportNode Properties(TULEobject type, TULEobject instance)
{
    ReportNode properties = ReportNode::Object();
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
        if (shared || !seen.insert(name).second)
            continue;
        TULEstring text = tarnhost::NewString(name);
        TULEobject value = Call(instance, kProp, text);
        tarnhost::ReleaseString(text);
        properties.Add(name, ValueOf(value));
        if (value)
            tarnhost::Release(value);
    }
    return properties;
}

// Draws the control into a white Graphics of its default size and writes the picture.
ReportNode Render(TULEobject control, TULEobject instance, const std::wstring& stem)
{
    int32_t width = 0, height = 0;
    tarnhost::GetInt(control, "DefaultWidth", &width);
    tarnhost::GetInt(control, "DefaultHeight", &height);
    TULEobject graphics = tarnhost::NewGraphics(width, height);
    tarnhost::SetInt(graphics, "ForeColor", 0xFFFFFF);
    Call<void>(graphics, "FillRect( X as Integer, Y as Integer, Width as Integer, Height as Integer )", 0, 0,
               width, height);
    Call<void>(instance, "Draw( g as Graphics )", graphics);
    const tarnhost::PicturePixels* pixels = tarnhost::PictureContents(graphics);
    const std::wstring name = stem + L".png";
    const bool written =
        pixels && WritePng(sRenderFolder + L"\\" + name, pixels->width, pixels->height, pixels->rgb);
    if (!written)
        std::fprintf(stderr, "portage-inspect: cannot write %s\n",
                     Utf8Of(sRenderFolder + L"\\" + name).c_str());
    tarnhost::Release(graphics);
    return written ? ReportNode::String(Utf8Of(name)) : ReportNode();
}

}  // namespace

void BeginInstances(const std::wstring& renderFolder)
{
    sRenderFolder = renderFolder;
    sWindow = tarnhost::NewWindow(640, 480);
}

ReportNode ClassInstance(TULEobject cls)
{
    TULEobject instance = Call(cls, "Create() as PluginClassInstance");
    if (!instance)
        return ReportNode();
    sInstances.push_back(instance);
    ReportNode node = ReportNode::Object();
    node.Add("properties", Properties(cls, instance));
    return node;
}

ReportNode ControlInstance(TULEobject control, const std::wstring& stem)
{
    TULEobject instance = Call(control, "Create( parent as window ) as PluginControlInstance", sWindow);
    if (!instance)
        return ReportNode();
    sInstances.push_back(instance);
    ReportNode node = ReportNode::Object();
    node.Add("properties", Properties(control, instance));
    // The enabled and visible bytes of the control block, as the plug-in's callbacks left them.
    auto* data = static_cast<char* const*>(tarnhost::InstanceData(instance, "PluginControlInstance"));
    const auto* header = data && data[4] ? reinterpret_cast<const ControlInstanceHeader*>(data[4]) : nullptr;
    node.Add("enabledAfterCreate", ReportNode::Boolean(header && header->enabled));
    node.Add("visibleAfterCreate", ReportNode::Boolean(header && header->visible));
    if (!sRenderFolder.empty())
        node.Add("render", Render(control, instance, stem));
    return node;
}

void EndInstances()
{
    for (auto it = sInstances.rbegin(); it != sInstances.rend(); ++it)
        tarnhost::Release(*it);
    sInstances.clear();
    if (sWindow)
        tarnhost::Release(sWindow);
    sWindow = nullptr;
}

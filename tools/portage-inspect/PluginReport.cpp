#include "PluginReport.h"

#include <windows.h>

#include <bcrypt.h>

#include <cstdio>
#include <set>
#include <vector>

#include "DatabaseReport.h"
#include "InstanceReport.h"
#include "PngFile.h"
#include "TarnHost.h"
#include "Utf8Text.h"

namespace {

template <typename Function>
Function Service(const char* name)
{
    return reinterpret_cast<Function>(tarnhost::HostResolver()(name));
}

std::string Sha256Hex(const std::string& bytes)
{
    BCRYPT_ALG_HANDLE algorithm = nullptr;
    BCRYPT_HASH_HANDLE hash = nullptr;
    unsigned char digest[32] = {};
    if (BCryptOpenAlgorithmProvider(&algorithm, BCRYPT_SHA256_ALGORITHM, nullptr, 0) != 0)
        return "";
    bool done = BCryptCreateHash(algorithm, &hash, nullptr, 0, nullptr, 0, 0) == 0 &&
                BCryptHashData(hash, reinterpret_cast<PUCHAR>(const_cast<char*>(bytes.data())),
                               static_cast<ULONG>(bytes.size()), 0) == 0 &&
                BCryptFinishHash(hash, digest, sizeof digest, 0) == 0;
    if (hash)
        BCryptDestroyHash(hash);
    BCryptCloseAlgorithmProvider(algorithm, 0);
    if (!done)
        return "";
    std::string hex;
    for (unsigned char byte : digest) {
        char pair[3];
        std::snprintf(pair, sizeof pair, "%02x", byte);
        hex += pair;
    }
    return hex;
}

// A host string as a report value, released; nil stays null. Text tagged UTF-8 keeps its bytes,
// so the checks can tell a name that is not UTF-8; the report's writers print such bytes as U+FFFD.
ReportNode TakeString(TULEstring s)
{
    if (!s)
        return ReportNode();
    ReportNode node = ReportNode::String(
        tarnhost::Encoding(s) == tarnhost::kEncodingUTF8 ? tarnhost::Bytes(s) : tarnhost::Utf8(s));
    tarnhost::ReleaseString(s);
    return node;
}

ReportNode StringProperty(TULEobject object, const char* name)
{
    TULEstring s = nullptr;
    auto get = Service<bool (*)(TULEobject, const char*, TULEstring*)>("TULEGetPropValueString");
    return get(object, name, &s) ? TakeString(s) : ReportNode();
}

bool ReadInteger(TULEobject object, const char* name, int32_t* value)
{
    auto get = Service<bool (*)(TULEobject, const char*, int32_t*)>("TULEGetPropValueInt");
    return get(object, name, value);
}

int32_t Count(TULEobject object, const char* name)
{
    int32_t value = 0;
    return ReadInteger(object, name, &value) ? value : 0;
}

ReportNode IntegerProperty(TULEobject object, const char* name)
{
    int32_t value = 0;
    return ReadInteger(object, name, &value) ? ReportNode::Integer(value) : ReportNode();
}

bool ReadBoolean(TULEobject object, const char* name, bool* value)
{
    auto get = Service<bool (*)(TULEobject, const char*, bool*)>("TULEGetPropValueBool");
    return get(object, name, value);
}

ReportNode BooleanProperty(TULEobject object, const char* name)
{
    bool value = false;
    return ReadBoolean(object, name, &value) ? ReportNode::Boolean(value) : ReportNode();
}

// "Getter" and "Setter" words: null for none, "direct" for storage in the instance data.
ReportNode FunctionWord(TULEobject object, const char* name)
{
    int32_t value = 0;
    if (!ReadInteger(object, name, &value) || value == 0)
        return ReportNode();
    return ReportNode::String(value == -1 ? "direct" : "function");
}

// A Dictionary's pairs in insertion order, keys and values read as their "StringValue".
ReportNode AttributeList(TULEobject object)
{
    TULEobject dictionary = nullptr;
    auto get = Service<bool (*)(TULEobject, const char*, TULEobject*)>("TULEGetPropValueObject");
    if (!get(object, "AttributeList", &dictionary) || !dictionary)
        return ReportNode();
    ReportNode pairs = ReportNode::Object();
    for (auto& [key, value] : tarnhost::DictionaryPairs(dictionary))
        pairs.Add(tarnhost::VariantText(key), StringProperty(value, "StringValue"));
    tarnhost::Release(dictionary);
    return pairs;
}

// Calls an object's method of one Integer argument that returns an object or a string owned by
// the caller; null when the method is missing.
template <typename Result>
Result CallIndexed(TULEobject object, const char* declaration, int32_t index)
{
    tarnhost::AnyFunction method = tarnhost::FindMethod(object, declaration);
    return method ? tarnhost::Call<Result>(method, object, index) : nullptr;
}

using Describe = ReportNode (*)(TULEobject);

// describe(GetX(i)) for every i below the count; a nil object appears as null.
ReportNode Members(TULEobject owner, const char* countName, const char* declaration, Describe describe)
{
    ReportNode list = ReportNode::Array();
    int32_t count = Count(owner, countName);
    for (int32_t i = 0; i < count; ++i) {
        TULEobject member = CallIndexed<TULEobject>(owner, declaration, i);
        list.Append(member ? describe(member) : ReportNode());
        if (member)
            tarnhost::Release(member);
    }
    return list;
}

ReportNode Texts(TULEobject owner, const char* countName, const char* declaration)
{
    ReportNode list = ReportNode::Array();
    int32_t count = Count(owner, countName);
    for (int32_t i = 0; i < count; ++i)
        list.Append(TakeString(CallIndexed<TULEstring>(owner, declaration, i)));
    return list;
}

void AddStrings(ReportNode& node, TULEobject object, std::initializer_list<const char*> names)
{
    for (const char* name : names)
        node.Add(name, StringProperty(object, name));
}

ReportNode DescribeMethod(TULEobject method)
{
    ReportNode node = ReportNode::Object();
    AddStrings(node, method, {"Name", "Parameters", "ReturnType", "Declaration"});
    node.Add("Getter", FunctionWord(method, "Getter"));
    node.Add("Setter", FunctionWord(method, "Setter"));
    node.Add("CompatibilityFlags", StringProperty(method, "CompatibilityFlags"));
    node.Add("IsShared", BooleanProperty(method, "IsShared"));
    node.Add("Scope", StringProperty(method, "Scope"));
    node.Add("AttributeList", AttributeList(method));
    return node;
}

ReportNode DescribeProperty(TULEobject property)
{
    ReportNode node = ReportNode::Object();
    AddStrings(node, property, {"Name", "Group", "ReturnType"});
    node.Add("ParameterValue", IntegerProperty(property, "ParameterValue"));
    node.Add("Getter", FunctionWord(property, "Getter"));
    node.Add("Setter", FunctionWord(property, "Setter"));
    node.Add("IsRuntimeOnly", BooleanProperty(property, "IsRuntimeOnly"));
    node.Add("InvalidatesControl", BooleanProperty(property, "InvalidatesControl"));
    node.Add("CompatibilityFlags", StringProperty(property, "CompatibilityFlags"));
    node.Add("IsShared", BooleanProperty(property, "IsShared"));
    node.Add("Scope", StringProperty(property, "Scope"));
    node.Add("AttributeList", AttributeList(property));
    node.Add("enums", Texts(property, "EnumCount", "GetEnum( index As Integer ) As String"));
    return node;
}

ReportNode DescribeConstant(TULEobject constant)
{
    ReportNode node = ReportNode::Object();
    AddStrings(node, constant, {"Name", "Declaration", "Value", "Scope"});
    node.Add("AttributeList", AttributeList(constant));
    return node;
}

ReportNode DescribeStructure(TULEobject structure)
{
    ReportNode node = ReportNode::Object();
    AddStrings(node, structure, {"Name", "Scope"});
    node.Add("AttributeList", AttributeList(structure));
    node.Add("fields", Texts(structure, "FieldCount", "GetField( index as Integer ) as String"));
    return node;
}

ReportNode DescribeEnum(TULEobject enumeration)
{
    ReportNode node = ReportNode::Object();
    AddStrings(node, enumeration, {"Name", "Type", "Scope"});
    node.Add("AttributeList", AttributeList(enumeration));
    node.Add("fields", Texts(enumeration, "FieldCount", "GetField( index as Integer ) as String"));
    return node;
}

ReportNode DescribeDelegate(TULEobject delegate)
{
    ReportNode node = ReportNode::Object();
    AddStrings(node, delegate,
               {"Name", "Parameters", "ReturnType", "Declaration", "CompatibilityFlags", "Scope"});
    node.Add("AttributeList", AttributeList(delegate));
    return node;
}

// The member lists classes and controls share, in report order.
void AddTypeMembers(ReportNode& node, TULEobject type)
{
    node.Add("events",
             Members(type, "EventCount", "GetEvent( index as integer ) as PluginMethod", DescribeMethod));
    node.Add("newEvents", Members(type, "NewEventCount", "GetNewEvent( index as integer ) as PluginMethod",
                                  DescribeMethod));
    node.Add("methods",
             Members(type, "MethodCount", "GetMethod( index as integer ) as PluginMethod", DescribeMethod));
    node.Add("properties", Members(type, "PropertyCount", "GetProperty( index as integer ) as PluginProperty",
                                   DescribeProperty));
    node.Add("constants", Members(type, "ConstantCount", "GetConstant( index As Integer ) As PluginConstant",
                                  DescribeConstant));
    node.Add("enums", Members(type, "EnumCount", "GetEnum( index as Integer ) As PluginEnum", DescribeEnum));
    node.Add("delegates", Members(type, "DelegateCount", "GetDelegate( index as Integer ) As PluginDelegate",
                                  DescribeDelegate));
}

// Whether classes and controls get design-time instances (InstanceReport.h).
bool sRunInstances = false;

ReportNode DescribeClass(TULEobject cls)
{
    ReportNode node = ReportNode::Object();
    AddStrings(node, cls, {"Name", "Superclass"});
    node.Add("DataSize", IntegerProperty(cls, "DataSize"));
    node.Add("DataOffset", IntegerProperty(cls, "DataOffset"));
    node.Add("HasInitializer", BooleanProperty(cls, "HasInitializer"));
    node.Add("HasFinalizer", BooleanProperty(cls, "HasFinalizer"));
    AddStrings(node, cls, {"CompatibilityFlags", "Interfaces"});
    node.Add("AttributeList", AttributeList(cls));
    AddTypeMembers(node, cls);
    if (sRunInstances)
        node.Add("instance", ClassInstance(cls));
    return node;
}

std::wstring sIconFolder;
std::set<std::wstring> sIconStems;
bool sRunDataSources = false;
std::wstring sRenderFolder;

// A file name stem for a control's icons inside the icon folder: the control's name with every
// character Windows does not take in a file name replaced by "_", made distinct from the stems
// already used in this run. Control names come from the plug-in, so nothing in them may name a
// device or lead out of the folder.
std::wstring IconStem(TULEobject control)
{
    std::string utf8;
    tarnhost::GetString(control, "Name", &utf8);
    std::wstring name = WideOf(utf8);
    for (wchar_t& c : name)
        if (c < 0x20 || c == 0x7F || std::wstring(L"\\/:*?\"<>|").find(c) != std::wstring::npos)
            c = L'_';
    if (name.empty() || name.back() == L'.' || name.back() == L' ')
        name += L'_';
    // Device names (CON, NUL, COM1 ...) with any extension: a leading "_" makes them plain names.
    std::wstring device = name.substr(0, name.find(L'.'));
    while (!device.empty() && device.back() == L' ')
        device.pop_back();
    CharUpperW(device.data());
    if (device == L"CON" || device == L"PRN" || device == L"AUX" || device == L"NUL" ||
        (device.size() == 4 && (device.rfind(L"COM", 0) == 0 || device.rfind(L"LPT", 0) == 0) &&
         device[3] >= L'1' && device[3] <= L'9'))
        name = L"_" + name;
    std::wstring stem = name;
    for (int n = 2; !sIconStems.insert(stem).second; ++n)
        stem = name + L"-" + std::to_wstring(n);
    return stem;
}

// Whether a method without arguments returns a picture; with an icon folder the picture is
// written there as stem + suffix + ".png". The picture is released.
ReportNode PaletteIcon(TULEobject control, const char* declaration, const std::wstring& stem,
                       const wchar_t* suffix)
{
    tarnhost::AnyFunction method = tarnhost::FindMethod(control, declaration);
    TULEobject picture = method ? tarnhost::Call<TULEobject>(method, control) : nullptr;
    if (!picture)
        return ReportNode::Boolean(false);
    const tarnhost::PictureBitmap bitmap = tarnhost::PictureBits(picture);
    if (bitmap.pixels && !stem.empty()) {
        const std::wstring path = sIconFolder + L"\\" + stem + suffix + L".png";
        if (!WritePng(path, bitmap.width, bitmap.height, bitmap.pixels))
            std::fprintf(stderr, "portage-inspect: cannot write %s\n", Utf8Of(path).c_str());
    }
    tarnhost::Release(picture);
    return ReportNode::Boolean(true);
}

ReportNode DescribeControl(TULEobject control)
{
    ReportNode node = ReportNode::Object();
    node.Add("Name", StringProperty(control, "Name"));
    for (const char* name : {"DefaultWidth", "DefaultHeight", "DataSize", "DataOffset"})
        node.Add(name, IntegerProperty(control, name));
    node.Add("CompatibilityFlags", StringProperty(control, "CompatibilityFlags"));
    node.Add("Flags", IntegerProperty(control, "Flags"));
    node.Add("AttributeList", AttributeList(control));
    const std::wstring stem =
        sIconFolder.empty() && sRenderFolder.empty() ? std::wstring() : IconStem(control);
    node.Add("hasToolbarIcon",
             PaletteIcon(control, "GetToolbarIcon() As Picture", sIconFolder.empty() ? L"" : stem, L""));
    node.Add("hasToolbarIconMask", PaletteIcon(control, "GetToolbarIconMask() As Picture",
                                               sIconFolder.empty() ? L"" : stem, L"-mask"));
    AddTypeMembers(node, control);
    if (sRunInstances)
        node.Add("instance", ControlInstance(control, stem));
    return node;
}

ReportNode DescribeInterface(TULEobject interface)
{
    ReportNode node = ReportNode::Object();
    node.Add("Name", StringProperty(interface, "Name"));
    node.Add("AttributeList", AttributeList(interface));
    node.Add("methods", Members(interface, "MethodCount", "GetMethod( index as integer ) as PluginMethod",
                                DescribeMethod));
    return node;
}

// Modules may hold modules; a chain deeper than this (a module that holds itself) is cut off and
// shown as null.
constexpr int kModuleDepthLimit = 32;
int sModuleDepth = 0;

ReportNode DescribeModule(TULEobject module)
{
    if (sModuleDepth >= kModuleDepthLimit)
        return ReportNode();
    ++sModuleDepth;
    ReportNode node = ReportNode::Object();
    node.Add("Name", StringProperty(module, "Name"));
    node.Add("AttributeList", AttributeList(module));
    node.Add("methods",
             Members(module, "MethodCount", "GetMethod( index as integer ) as PluginMethod", DescribeMethod));
    node.Add("constants", Members(module, "ConstantCount",
                                  "GetConstant( index As Integer ) As PluginConstant", DescribeConstant));
    node.Add("structures", Members(module, "StructureCount",
                                   "GetStructure( index as Integer ) As PluginStructure", DescribeStructure));
    node.Add("enums",
             Members(module, "EnumCount", "GetEnum( index as Integer ) As PluginEnum", DescribeEnum));
    node.Add("properties", Members(module, "PropertyCount",
                                   "GetProperty( index as Integer ) As PluginProperty", DescribeProperty));
    node.Add("delegates", Members(module, "DelegateCount",
                                  "GetDelegate( index as Integer ) As PluginDelegate", DescribeDelegate));
    node.Add("classes",
             Members(module, "ClassCount", "GetClass( index as Integer ) As PluginClass", DescribeClass));
    node.Add("modules",
             Members(module, "ModuleCount", "GetModule( index as Integer ) As PluginModule", DescribeModule));
    node.Add("interfaces", Members(module, "InterfaceCount",
                                   "GetInterface( index as Integer ) As PluginInterface", DescribeInterface));
    node.Add("controls", Members(module, "ControlCount", "GetControl( index as Integer ) As PluginControl",
                                 DescribeControl));
    --sModuleDepth;
    return node;
}

ReportNode Libraries(TULEobject definition)
{
    static const char* const kFlags[] = {"IsTargetClassic",       "IsTargetWin32", "IsTargetCarbon",
                                         "IsTargetMachO",         "IsTargetLinux", "IsTargetCocoa",
                                         "IsTargetMachOUniversal"};
    ReportNode libraries = ReportNode::Object();
    for (int32_t target = 0; target < 7; ++target) {
        bool present = false;
        if (!ReadBoolean(definition, kFlags[target], &present) || !present)
            continue;
        ReportNode library = ReportNode::Object();
        library.Add("name", TakeString(CallIndexed<TULEstring>(
                                definition, "GetLibraryName( whichTarget as integer ) as string", target)));
        TULEstring bytes =
            CallIndexed<TULEstring>(definition, "GetLibrary( whichTarget as integer ) as string", target);
        std::string contents = bytes ? tarnhost::Bytes(bytes) : std::string();
        if (bytes)
            tarnhost::ReleaseString(bytes);
        library.Add("size", ReportNode::Integer(static_cast<int64_t>(contents.size())));
        library.Add("sha256", ReportNode::String(Sha256Hex(contents)));
        libraries.Add(std::to_string(target), std::move(library));
    }
    return libraries;
}

ReportNode DescribeDefinition(TULEobject definition)
{
    ReportNode node = ReportNode::Object();
    node.Add("ID", StringProperty(definition, "ID"));
    ReportNode& targets = node.Add("targets", ReportNode::Object());
    for (const char* target : {"Classic", "Win32", "Carbon", "Cocoa", "Linux", "MachO", "MachOUniversal"})
        targets.Add(target, BooleanProperty(definition, ("IsTarget" + std::string(target)).c_str()));
    node.Add("libraries", Libraries(definition));
    node.Add("classes",
             Members(definition, "ClassCount", "GetClass( index as integer ) as PluginClass", DescribeClass));
    node.Add("controls", Members(definition, "ControlCount",
                                 "GetControl( index as integer ) as PluginControl", DescribeControl));
    node.Add("interfaces", Members(definition, "InterfaceCount",
                                   "GetInterface( index as integer ) as PluginInterface", DescribeInterface));
    node.Add("methods", Members(definition, "MethodCount", "GetMethod( index as integer ) as PluginMethod",
                                DescribeMethod));
    node.Add("structures", Members(definition, "StructureCount",
                                   "GetStructure( index as integer ) as PluginStructure", DescribeStructure));
    node.Add("enums",
             Members(definition, "EnumCount", "GetEnum( index as integer ) as PluginEnum", DescribeEnum));
    node.Add("modules", Members(definition, "ModuleCount", "GetModule( index as integer ) as PluginModule",
                                DescribeModule));
    node.Add("classExtensions",
             Members(definition, "ClassExtensionCount",
                     "GetClassExtension( index As Integer ) As PluginClass", DescribeClass));
    for (const char* name :
         {"DatabaseEngineCount", "DatabaseConnectionCount", "DataSourceInterfaceCount", "DataSourceCount"}) {
        std::string key = name;
        key[0] = static_cast<char>(key[0] - 'A' + 'a');
        node.Add(key, IntegerProperty(definition, name));
    }
    node.Add("dataSourceInterfaces", DataSourceInterfaceNames(definition));
    node.Add("dataSources", DataSourceNames(definition));
    if (sRunDataSources)
        node.Add("databases", DataSourceDatabases(definition));
    return node;
}

// A host FolderItem for a path, owned by the caller.
TULEobject NewFolderItem(const std::string& utf8Path)
{
    TULEobject item = tarnhost::NewObject("FolderItem");
    tarnhost::AnyFunction construct =
        tarnhost::FindMethod(item, "Constructor(path as string, type as integer)");
    if (!item || !construct)
        return item;
    TULEstring path = tarnhost::NewString(utf8Path);
    tarnhost::Call<void>(construct, item, path, static_cast<int32_t>(3));
    tarnhost::ReleaseString(path);
    return item;
}

bool LoadInto(TULEobject portage, const std::string& location)
{
    tarnhost::AnyFunction load =
        tarnhost::FindMethod(portage, "LoadPlugin( location as FolderItem ) as Boolean");
    if (!load)
        return false;
    TULEobject item = NewFolderItem(location);
    bool loaded = tarnhost::Call<bool>(load, portage, item);
    if (item)
        tarnhost::Release(item);
    return loaded;
}

// The native path of the FolderItem that the Portage object's ExtractHelp gives; null for nil.
ReportNode ExtractedHelp(TULEobject portage)
{
    tarnhost::AnyFunction extract = tarnhost::FindMethod(portage, "ExtractHelp() as FolderItem");
    TULEobject folder = extract ? tarnhost::Call<TULEobject>(extract, portage) : nullptr;
    if (!folder)
        return ReportNode();
    ReportNode path = StringProperty(folder, "NativePath");
    tarnhost::Release(folder);
    return path;
}

ReportNode Reports()
{
    ReportNode asserts = ReportNode::Array();
    for (const tarnhost::AssertReport& report : tarnhost::AssertReports()) {
        ReportNode& entry = asserts.Append(ReportNode::Object());
        entry.Add("source", ReportNode::String(report.source));
        entry.Add("line", ReportNode::Integer(report.line));
        entry.Add("condition", ReportNode::String(report.condition));
    }
    return asserts;
}

}  // namespace

PluginReportResult ReportPlugin(const std::wstring& portageLibrary, const std::wstring& location,
                                const PluginReportOptions& options)
{
    sIconFolder = options.iconFolder;
    sIconStems.clear();
    sRunDataSources = options.databases;
    sRunInstances = options.instances || !options.renderFolder.empty();
    sRenderFolder = options.renderFolder;
    PluginReportResult result;
    if (!tarnhost::LoadPlugin(portageLibrary, &result.error))
        return result;
    TULEobject portage = tarnhost::NewObject("Portage");
    if (!portage) {
        result.error = "Portage.dll registered no class Portage";
        return result;
    }
    result.portageLoaded = true;

    std::string where = Utf8Of(location);
    result.pluginLoaded = LoadInto(portage, where);
    ReportNode& report = result.report = ReportNode::Object();
    report.Add("schemaVersion", ReportNode::Integer(2));
    report.Add("location", ReportNode::String(where));
    report.Add("loaded", ReportNode::Boolean(result.pluginLoaded));
    report.Add("count", IntegerProperty(portage, "Count"));
    report.Add("pluginName", StringProperty(portage, "PluginName"));
    report.Add("hasHelp", BooleanProperty(portage, "HasHelp"));
    if (options.helpFolder)
        report.Add("helpFolder", ExtractedHelp(portage));
    report.Add("dependencies",
               Texts(portage, "DependencyCount", "GetDependency( index as Integer ) as String"));
    if (sRunInstances)
        BeginInstances(sRenderFolder);
    report.Add("definitions",
               Members(portage, "Count", "GetPluginDefinition( index as integer ) as PluginDefinition",
                       DescribeDefinition));
    EndInstances();
    tarnhost::Release(portage);

    report.Add("asserts", Reports());
    ReportNode& debug = report.Add("debugOutput", ReportNode::Array());
    for (const std::string& text : tarnhost::DebugOutput())
        debug.Append(ReportNode::String(text));
    ReportNode& exceptions = report.Add("exceptions", ReportNode::Array());
    for (TULEobject exception : tarnhost::RaisedExceptions())
        exceptions.Append(ReportNode::String(tarnhost::ClassNameOf(exception)));
    return result;
}

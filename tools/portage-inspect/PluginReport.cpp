/*
 * Turns one plug-in package into a report structure by loading the Portage library into the host,
 * letting its Portage object load the package, and then reading what that object exposes through
 * methods looked up by their declaration text. ReportPlugin drives the run. A single Describer
 * walks definitions, modules, classes and controls, with Members as the shared loop that fetches,
 * describes and releases one object at a time. The Describer carries state across the whole walk:
 * the icon stems already taken, the module depth and the optional design-time instances. What the
 * host recorded along the way (asserts, debug output, exceptions) is gathered last, after the
 * Describer and the Portage object are gone.
 */
#include "PluginReport.h"

#include <windows.h>

#include <cstdio>
#include <optional>
#include <set>
#include <vector>

#include "DatabaseReport.h"
#include "InstanceReport.h"
#include "MemberReport.h"
#include "PngFile.h"
#include "Sha256.h"
#include "TarnHost.h"
#include "Utf8Text.h"

namespace {

using report::Text;

// A file name stem for a control's icons inside the icon folder: the control's name with every
// character Windows does not take in a file name replaced by "_", made distinct from the stems
// already used in this run. Control names come from the plug-in, so nothing in them may name a
// device or lead out of the folder.
std::wstring IconStem(TULEobject control, std::set<std::wstring>& used)
{
    // Stays empty when the control gives no name; the steps below then turn it into "_".
    std::string utf8;
    tarnhost::GetString(control, "Name", &utf8);
    std::wstring name = WideOf(utf8);
    // Replacement is one for one, so "A/B:C" becomes "A_B_C". Both separators are in the list, so
    // the result is always a single path component.
    for (wchar_t& c : name)
        if (c < 0x20 || c == 0x7F || std::wstring(L"\\/:*?\"<>|").find(c) != std::wstring::npos)
            c = L'_';
    // Windows drops dots and spaces at the end of a path component, so a name like ".." would not
    // survive as written; it becomes ".._".
    if (name.empty() || name.back() == L'.' || name.back() == L' ')
        name += L'_';
    // Device names (CON, NUL, COM1 ...) with any extension: a leading "_" makes them plain names.
    std::wstring device = name.substr(0, name.find(L'.'));
    // Windows also ignores spaces between a device name and its extension: "CON .txt" is cut at
    // the dot to "CON " and trimmed here to "CON".
    while (!device.empty() && device.back() == L' ')
        device.pop_back();
    // Upper-cases only the copy used for the comparison; the stem keeps the control's own case.
    CharUpperW(device.data());
    // The digit test takes 1 to 9 and the size test exactly four characters, so "com1.x" becomes
    // "_com1.x" while "COM10" stays as it is.
    if (device == L"CON" || device == L"PRN" || device == L"AUX" || device == L"NUL" ||
        (device.size() == 4 && (device.rfind(L"COM", 0) == 0 || device.rfind(L"LPT", 0) == 0) &&
         device[3] >= L'1' && device[3] <= L'9'))
        name = L"_" + name;
    std::wstring stem = name;
    // The insert both tests and reserves the stem. Three controls named "Grid" get "Grid",
    // "Grid-2" and "Grid-3"; a numbered form that is already taken is passed over for the next
    // number.
    for (int n = 2; !used.insert(stem).second; ++n)
        stem = name + L"-" + std::to_wstring(n);
    return stem;
}

// Reads everything a Portage object shows, with the options of one report.
class Describer {
public:
    // Keeps a reference to the options, not a copy, so they must outlive the Describer.
    explicit Describer(const PluginReportOptions& options) : mOptions(options)
    {
        // A render folder alone is enough to turn instances on, even when options.instances is
        // false.
        if (options.instances || !options.renderFolder.empty())
            mDesignInstances.emplace(options.renderFolder, options.pictures);
    }

    report::Definition Definition(TULEobject definition);

    // describe(GetX(i)) for every i below the count; a nil object becomes a nil entry.
    template <typename Describe>
    static auto Members(TULEobject owner, const char* countName, const char* declaration, Describe describe)
    {
        // The entry type is whatever describe returns; it must be default constructible and have a
        // nil member, because missing objects are entered without calling describe.
        std::vector<std::invoke_result_t<Describe, TULEobject>> list;
        // The count is read once, before the first fetch.
        for (int32_t i = 0, count = Count(owner, countName); i < count; ++i) {
            TULEobject member = CallIndexed<TULEobject>(owner, declaration, i);
            if (member) {
                // The reference that the getter returned is given up right after describe, so a
                // describe function must not keep the object for later use.
                list.push_back(describe(member));
                tarnhost::Release(member);
            } else {
                // Keeps list positions equal to plug-in indexes: with a count of 3 and nil at
                // index 1, the list still has three entries and the last one is index 2.
                list.emplace_back();
                list.back().nil = true;
            }
        }
        return list;
    }

private:
    report::TypeMembers TypeMembers(TULEobject type);
    report::Class Class(TULEobject cls);
    report::Control Control(TULEobject control);
    report::Interface Interface(TULEobject interface);
    report::Module Module(TULEobject module);
    bool PaletteIcon(TULEobject control, const char* declaration, const std::wstring& stem,
                     const wchar_t* suffix, std::optional<report::Picture>* kept);

    const PluginReportOptions& mOptions;
    // Shared by all controls of the walk, including those inside modules, so equal names in
    // different places still get different stems.
    std::set<std::wstring> mIconStems;
    // Number of Module calls currently in progress, which is the nesting depth of the module being
    // read.
    int mModuleDepth = 0;
    // While it lives, classes and controls get design-time instances (InstanceReport.h).
    std::optional<DesignInstances> mDesignInstances;
};

// The part that classes and controls have in common; Class and Control add their own properties
// and instance around it.
report::TypeMembers Describer::TypeMembers(TULEobject type)
{
    report::TypeMembers m;
    m.events = Members(type, "EventCount", "GetEvent( index as integer ) as PluginMethod", DescribeMethod);
    m.newEvents =
        Members(type, "NewEventCount", "GetNewEvent( index as integer ) as PluginMethod", DescribeMethod);
    m.methods = Members(type, "MethodCount", "GetMethod( index as integer ) as PluginMethod", DescribeMethod);
    m.properties =
        Members(type, "PropertyCount", "GetProperty( index as integer ) as PluginProperty", DescribeProperty);
    m.constants =
        Members(type, "ConstantCount", "GetConstant( index As Integer ) As PluginConstant", DescribeConstant);
    m.enums = Members(type, "EnumCount", "GetEnum( index as Integer ) As PluginEnum", DescribeEnum);
    m.delegates =
        Members(type, "DelegateCount", "GetDelegate( index as Integer ) As PluginDelegate", DescribeDelegate);
    return m;
}

report::Class Describer::Class(TULEobject cls)
{
    report::Class c;
    ReadProperties(cls, c);
    c.members = TypeMembers(cls);
    // Without design-time instances the field keeps its default value.
    if (mDesignInstances)
        c.instance = mDesignInstances->OfClass(cls);
    return c;
}

// Whether a method without arguments returns a picture; with an icon folder the picture is
// written there as stem + suffix + ".png", and when pictures are kept it goes into kept. The
// picture is released.
bool Describer::PaletteIcon(TULEobject control, const char* declaration, const std::wstring& stem,
                            const wchar_t* suffix, std::optional<report::Picture>* kept)
{
    // A missing method and a nil picture both end in false, with nothing written and kept left
    // untouched.
    tarnhost::AnyFunction method = tarnhost::FindMethod(control, declaration);
    TULEobject picture = method ? tarnhost::Call<TULEobject>(method, control) : nullptr;
    if (!picture)
        return false;
    const tarnhost::PictureBitmap bitmap = tarnhost::PictureBits(picture);
    // An empty stem is how Control says that no icon files are wanted. With stem "Grid" and suffix
    // "-mask" the file is "Grid-mask.png" in the icon folder.
    if (bitmap.pixels && !stem.empty()) {
        const std::wstring path = mOptions.iconFolder + L"\\" + stem + suffix + L".png";
        // A failed write is only reported on stderr; the walk goes on and the return value does
        // not change.
        if (!WritePng(path, bitmap.width, bitmap.height, bitmap.pixels))
            std::fprintf(stderr, "portage-inspect: cannot write %s\n", Utf8Of(path).c_str());
    }
    if (bitmap.pixels && mOptions.pictures)
        *kept =
            report::Picture{bitmap.width, bitmap.height, PngOf(bitmap.width, bitmap.height, bitmap.pixels)};
    // Released only after the pixels have served both the file and the kept copy.
    tarnhost::Release(picture);
    // True even when the picture gave no pixels: the control then counts as having an icon,
    // although no file or kept picture exists for it.
    return true;
}

report::Control Describer::Control(TULEobject control)
{
    report::Control c;
    ReadProperties(control, c);
    // Rendered instances use the stem as well, so it is made when either folder is set. It is made
    // once per control, since a second IconStem call would return a different, numbered stem.
    const std::wstring stem = mOptions.iconFolder.empty() && mOptions.renderFolder.empty()
                                  ? std::wstring()
                                  : IconStem(control, mIconStems);
    // With only a render folder set this is empty, which stops PaletteIcon from writing files
    // while OfControl below still gets the real stem.
    const std::wstring iconStem = mOptions.iconFolder.empty() ? L"" : stem;
    c.hasToolbarIcon = PaletteIcon(control, "GetToolbarIcon() As Picture", iconStem, L"", &c.toolbarIcon);
    c.hasToolbarIconMask =
        PaletteIcon(control, "GetToolbarIconMask() As Picture", iconStem, L"-mask", &c.toolbarIconMask);
    c.members = TypeMembers(control);
    if (mDesignInstances)
        c.instance = mDesignInstances->OfControl(control, stem);
    return c;
}

report::Interface Describer::Interface(TULEobject interface)
{
    report::Interface i;
    ReadProperties(interface, i);
    i.methods =
        Members(interface, "MethodCount", "GetMethod( index as integer ) as PluginMethod", DescribeMethod);
    return i;
}

// Modules may hold modules; a chain deeper than this (a module that holds itself) is cut off and
// shown as nil.
constexpr int kModuleDepthLimit = 32;

report::Module Describer::Module(TULEobject module)
{
    report::Module m;
    // The outermost module runs at depth 0, so 32 nested levels are described and the next one
    // comes back as nil. Returning before the increment keeps the counter balanced.
    if (mModuleDepth >= kModuleDepthLimit) {
        m.nil = true;
        return m;
    }
    ++mModuleDepth;
    ReadProperties(module, m);
    m.methods =
        Members(module, "MethodCount", "GetMethod( index as integer ) as PluginMethod", DescribeMethod);
    m.constants = Members(module, "ConstantCount", "GetConstant( index As Integer ) As PluginConstant",
                          DescribeConstant);
    m.structures = Members(module, "StructureCount", "GetStructure( index as Integer ) As PluginStructure",
                           DescribeStructure);
    m.enums = Members(module, "EnumCount", "GetEnum( index as Integer ) As PluginEnum", DescribeEnum);
    m.properties = Members(module, "PropertyCount", "GetProperty( index as Integer ) As PluginProperty",
                           DescribeProperty);
    m.delegates = Members(module, "DelegateCount", "GetDelegate( index as Integer ) As PluginDelegate",
                          DescribeDelegate);
    m.classes = Members(module, "ClassCount", "GetClass( index as Integer ) As PluginClass",
                        [this](TULEobject o) { return Class(o); });
    // Comes back into this function for each inner module, with mModuleDepth one higher.
    m.modules = Members(module, "ModuleCount", "GetModule( index as Integer ) As PluginModule",
                        [this](TULEobject o) { return Module(o); });
    m.interfaces = Members(module, "InterfaceCount", "GetInterface( index as Integer ) As PluginInterface",
                           [this](TULEobject o) { return Interface(o); });
    m.controls = Members(module, "ControlCount", "GetControl( index as Integer ) As PluginControl",
                         [this](TULEobject o) { return Control(o); });
    // Undone once all members are read, so that sibling modules start from the same depth.
    --mModuleDepth;
    return m;
}

std::vector<report::Library> Libraries(TULEobject definition)
{
    std::vector<report::Library> libraries;
    // The target number does double duty: it picks the name that completes the "IsTarget" property
    // and is the argument to GetLibraryName and GetLibrary.
    for (int32_t target = 0; target < report::kTargetCount; ++target) {
        bool present = false;
        const std::string flag = std::string("IsTarget") + report::kTargetNames[target];
        // Targets that are unset or cannot be read are skipped, so a library's position in the
        // list is not its target number; library.target holds that.
        if (!tarnhost::GetBool(definition, flag, &present) || !present)
            continue;
        report::Library library;
        library.target = target;
        library.name = TakeString(CallIndexed<TULEstring>(
            definition, "GetLibraryName( whichTarget as integer ) as string", target));
        TULEstring bytes =
            CallIndexed<TULEstring>(definition, "GetLibrary( whichTarget as integer ) as string", target);
        // The bytes are copied before the host string is released. A null string counts as empty,
        // giving size 0 and the hash of no data.
        std::string contents = bytes ? tarnhost::Bytes(bytes) : std::string();
        if (bytes)
            tarnhost::ReleaseString(bytes);
        // Only the size in bytes and the hash go into the report; the contents are dropped after
        // each round.
        library.size = static_cast<int64_t>(contents.size());
        library.sha256 = Sha256Hex(contents);
        libraries.push_back(std::move(library));
    }
    return libraries;
}

report::Definition Describer::Definition(TULEobject definition)
{
    report::Definition d;
    d.id = StringProperty(definition, "ID");
    // Every name gets an entry whether its flag is set or not, unlike d.libraries, which leaves
    // out targets that are not present.
    for (const char* target : {"Classic", "Win32", "Carbon", "Cocoa", "Linux", "MachO", "MachOUniversal"})
        d.targets.push_back(
            {target, BooleanProperty(definition, ("IsTarget" + std::string(target)).c_str())});
    d.libraries = Libraries(definition);
    d.classes = Members(definition, "ClassCount", "GetClass( index as integer ) as PluginClass",
                        [this](TULEobject o) { return Class(o); });
    d.controls = Members(definition, "ControlCount", "GetControl( index as integer ) as PluginControl",
                         [this](TULEobject o) { return Control(o); });
    d.interfaces =
        Members(definition, "InterfaceCount", "GetInterface( index as integer ) as PluginInterface",
                [this](TULEobject o) { return Interface(o); });
    d.methods =
        Members(definition, "MethodCount", "GetMethod( index as integer ) as PluginMethod", DescribeMethod);
    d.structures = Members(definition, "StructureCount",
                           "GetStructure( index as integer ) as PluginStructure", DescribeStructure);
    d.enums = Members(definition, "EnumCount", "GetEnum( index as integer ) as PluginEnum", DescribeEnum);
    d.modules = Members(definition, "ModuleCount", "GetModule( index as integer ) as PluginModule",
                        [this](TULEobject o) { return Module(o); });
    d.classExtensions =
        Members(definition, "ClassExtensionCount", "GetClassExtension( index As Integer ) As PluginClass",
                [this](TULEobject o) { return Class(o); });
    d.databaseEngineCount = IntegerProperty(definition, "DatabaseEngineCount");
    d.databaseConnectionCount = IntegerProperty(definition, "DatabaseConnectionCount");
    d.dataSourceInterfaceCount = IntegerProperty(definition, "DataSourceInterfaceCount");
    d.dataSourceCount = IntegerProperty(definition, "DataSourceCount");
    d.dataSourceInterfaces = DataSourceInterfaceNames(definition);
    d.dataSources = DataSourceNames(definition);
    // Read only on request; otherwise the list stays empty while the counts and names above are
    // still filled in.
    if (mOptions.databases)
        d.databases = DataSourceDatabases(definition);
    return d;
}

// A host FolderItem for a path, owned by the caller.
TULEobject NewFolderItem(const std::string& utf8Path)
{
    TULEobject item = tarnhost::NewObject("FolderItem");
    tarnhost::AnyFunction construct =
        tarnhost::FindMethod(item, "Constructor(path as string, type as integer)");
    // The caller may get nil, or an item whose constructor never ran, so it has to check before
    // releasing.
    if (!item || !construct)
        return item;
    TULEstring path = tarnhost::NewString(utf8Path);
    tarnhost::Call<void>(construct, item, path, static_cast<int32_t>(3));
    tarnhost::ReleaseString(path);
    return item;
}

// The native path of the FolderItem that the Portage object's ExtractHelp gives; null for nil.
Text ExtractedHelp(TULEobject portage)
{
    tarnhost::AnyFunction extract = tarnhost::FindMethod(portage, "ExtractHelp() as FolderItem");
    TULEobject folder = extract ? tarnhost::Call<TULEobject>(extract, portage) : nullptr;
    if (!folder)
        return std::nullopt;
    // The path must be read before the folder item is released on the next line.
    Text path = StringProperty(folder, "NativePath");
    tarnhost::Release(folder);
    return path;
}

}  // namespace

bool LoadPackage(TULEobject portage, const std::string& location)
{
    tarnhost::AnyFunction load =
        tarnhost::FindMethod(portage, "LoadPlugin( location as FolderItem ) as Boolean");
    // A missing LoadPlugin method gives the same false as a package that was refused; the caller
    // cannot tell the two apart.
    if (!load)
        return false;
    TULEobject item = NewFolderItem(location);
    bool loaded = tarnhost::Call<bool>(load, portage, item);
    if (item)
        tarnhost::Release(item);
    return loaded;
}

PluginReportResult ReportPlugin(const std::wstring& portageLibrary, const std::wstring& location,
                                const PluginReportOptions& options)
{
    PluginReportResult result;
    // On this return and the next, portageLoaded is still false and result.error says why; the
    // report is left unfilled.
    if (!tarnhost::LoadPlugin(portageLibrary, &result.error))
        return result;
    TULEobject portage = tarnhost::NewObject("Portage");
    if (!portage) {
        result.error = "Portage.dll registered no class Portage";
        return result;
    }
    result.portageLoaded = true;

    const std::string where = Utf8Of(location);
    // A refusal does not end the run: the properties and definitions are still read, and the
    // report shows loaded as false beside them.
    result.pluginLoaded = LoadPackage(portage, where);
    report::Package& report = result.report;
    report.described = true;
    report.location = where;
    report.loaded = result.pluginLoaded;
    report.count = IntegerProperty(portage, "Count");
    report.pluginName = StringProperty(portage, "PluginName");
    report.hasHelp = BooleanProperty(portage, "HasHelp");
    // ExtractHelp is called only when the help folder was asked for; otherwise report.helpFolder
    // keeps its default.
    if (options.helpFolder)
        report.helpFolder = ExtractedHelp(portage);
    report.dependencies = Texts(portage, "DependencyCount", "GetDependency( index as Integer ) as String");
    {
        // The inner scope destroys the Describer, and with it any design-time instances, before
        // the Portage object is released and before the host's records are read below.
        Describer describer(options);
        report.definitions =
            describer.Members(portage, "Count", "GetPluginDefinition( index as integer ) as PluginDefinition",
                              [&](TULEobject o) { return describer.Definition(o); });
    }
    tarnhost::Release(portage);

    // Read after the last call into the plug-in, so that asserts, output and exceptions caused by
    // the describing and by the releases are included.
    for (const tarnhost::AssertReport& assertion : tarnhost::AssertReports())
        report.asserts.push_back({assertion.source, assertion.line, assertion.condition});
    report.debugOutput = tarnhost::DebugOutput();
    // Only the class name of each exception is kept.
    for (TULEobject exception : tarnhost::RaisedExceptions())
        report.exceptions.push_back(tarnhost::ClassNameOf(exception));
    return result;
}

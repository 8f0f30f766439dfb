// ReportModel: what the inspector found about one package, as plain values, built once from what
// was loaded (PluginReport.h), completed by the checks (Validator.h) and, for a run in a child
// process, by the isolation (IsolatedRun.h).
//
// Contract: the writers (the JSON report, the readable text, an HTML page), the checks and the
// comparison with a saved report read this model and nothing else; none of them looks a value up
// by a JSON key. Texts keep the bytes the plug-in gave (a name need not be UTF-8): whoever shows
// one to a person or writes it out replaces what is not UTF-8 with U+FFFD. A value the host did
// not give (a nil string, a property it could not read) is an empty optional and is written as
// null; an entry of a list for which the host gave nil has `nil` set and nothing else. Field
// names follow the report's JSON keys (ReportKeys.h maps them one to one, ReportJson.h writes and
// reads them); struct and field names are stable: fields may be added, none renamed.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "CheckRegistry.h"
#include "ToolVersion.h"

namespace report {

using Text = std::optional<std::string>;
using Int = std::optional<int64_t>;
using Flag = std::optional<bool>;

// A text the host may give nil for, with nil as "".
inline std::string Of(const Text& text) { return text.value_or(""); }

// An element of a list the host may give nil for.
struct Entry {
    bool nil = false;
};

// A Dictionary's pairs in insertion order ("AttributeList"); absent when there is none.
struct Attribute {
    std::string key;
    Text value;
};
using Attributes = std::optional<std::vector<Attribute>>;

// How a property or method is read or written: not at all, by storage in the instance data, or
// by a function ("Getter", "Setter": null, "direct", "function").
enum class Access { None, Direct, Function };

struct Method : Entry {  // also events and global methods
    Text name, parameters, returnType, declaration;
    Access getter = Access::None, setter = Access::None;
    Text compatibilityFlags;
    Flag isShared;
    Text scope;
    Attributes attributes;
};

struct Property : Entry {
    Text name, group, returnType;
    Int parameterValue;
    Access getter = Access::None, setter = Access::None;
    Flag isRuntimeOnly, invalidatesControl;
    Text compatibilityFlags;
    Flag isShared;
    Text scope;
    Attributes attributes;
    std::vector<Text> enums;  // the choices of an enumerated property
};

struct Constant : Entry {
    Text name, declaration, value, scope;
    Attributes attributes;
};

struct Structure : Entry {
    Text name, scope;
    Attributes attributes;
    std::vector<Text> fields;
};

struct Enumeration : Entry {
    Text name, type, scope;
    Attributes attributes;
    std::vector<Text> fields;
};

struct Delegate : Entry {
    Text name, parameters, returnType, declaration, compatibilityFlags, scope;
    Attributes attributes;
};

// What classes and controls both have, in report order.
struct TypeMembers {
    std::vector<Method> events;     // event handlers the type implements
    std::vector<Method> newEvents;  // events it raises
    std::vector<Method> methods;
    std::vector<Property> properties;
    std::vector<Constant> constants;
    std::vector<Enumeration> enums;
    std::vector<Delegate> delegates;
};

// A property value of a design-time instance: null, an integer, a number, a truth value or a text.
using Value = std::variant<std::monostate, int64_t, double, bool, std::string>;

// A picture kept whole for a page that shows it (--html): its size and its PNG file's bytes.
struct Picture {
    int32_t width = 0, height = 0;
    std::string png;
};

// A design-time instance (--instances): created is false when "Create" gave nil.
struct Instance {
    bool created = false;
    std::vector<std::pair<std::string, Value>> properties;  // in declaration order
    // Controls only: the enabled and visible bytes as the plug-in's callbacks left them.
    bool isControl = false;
    bool enabledAfterCreate = false, visibleAfterCreate = false;
    // Controls with a render folder only: the PNG written, empty when it could not be.
    std::optional<Text> render;
    // Controls, when pictures are kept: the instance drawn at its default size.
    std::optional<Picture> drawn;
};

struct Class : Entry {  // also class extensions
    Text name, superclass;
    Int dataSize, dataOffset;
    Flag hasInitializer, hasFinalizer;
    Text compatibilityFlags, interfaces;
    Attributes attributes;
    TypeMembers members;
    std::optional<Instance> instance;  // only when instances were made
};

struct Control : Entry {
    Text name;
    Int defaultWidth, defaultHeight, dataSize, dataOffset;
    Text compatibilityFlags;
    Int flags;
    Attributes attributes;
    bool hasToolbarIcon = false, hasToolbarIconMask = false;
    std::optional<Picture> toolbarIcon, toolbarIconMask;  // only when pictures are kept
    TypeMembers members;
    std::optional<Instance> instance;
};

struct Interface : Entry {
    Text name;
    Attributes attributes;
    std::vector<Method> methods;
};

// Modules may hold modules; one nested deeper than the reader follows is nil.
struct Module : Entry {
    Text name;
    Attributes attributes;
    std::vector<Method> methods;
    std::vector<Constant> constants;
    std::vector<Structure> structures;
    std::vector<Enumeration> enums;
    std::vector<Property> properties;
    std::vector<Delegate> delegates;
    std::vector<Class> classes;
    std::vector<Module> modules;
    std::vector<Interface> interfaces;
    std::vector<Control> controls;
};

// The host's target numbers, as "libraries" keys them; targets are reported in another order.
constexpr int kTargetCount = 7;
constexpr const char* kTargetNames[kTargetCount] = {"Classic", "Win32", "Carbon",        "MachO",
                                                    "Linux",   "Cocoa", "MachOUniversal"};
constexpr int kWin32Target = 1;

struct Target {
    std::string name;  // "Win32"
    Flag present;
};

struct Library {
    int target = 0;  // index into kTargetNames
    Text name;
    int64_t size = 0;
    std::string sha256;  // lower-case hex; empty when it could not be computed
};

struct Engine {
    int64_t options = 0;
    std::vector<std::pair<std::string, std::string>> supportedTypes;  // ID, name
    std::vector<std::string> implemented;  // schema functions it implements, in table order
};

// What running one data source's Action opened (--databases).
struct DataSourceRun : Entry {
    Text dataSource;
    bool database = false;
    std::optional<Engine> engine;
};

struct Definition : Entry {
    Text id;
    std::vector<Target> targets;     // Classic, Win32, Carbon, Cocoa, Linux, MachO, MachOUniversal
    std::vector<Library> libraries;  // present targets in target order
    std::vector<Class> classes;
    std::vector<Control> controls;
    std::vector<Interface> interfaces;
    std::vector<Method> methods;  // global methods
    std::vector<Structure> structures;
    std::vector<Enumeration> enums;
    std::vector<Module> modules;
    std::vector<Class> classExtensions;
    Int databaseEngineCount, databaseConnectionCount, dataSourceInterfaceCount, dataSourceCount;
    std::vector<Text> dataSourceInterfaces, dataSources;
    std::optional<std::vector<DataSourceRun>> databases;  // only when data sources were run

    // Whether the Win32 target is present, and the name of its library.
    bool HasWin32() const;
    std::string Win32LibraryName() const;
};

struct Assertion {
    std::string source;
    int64_t line = 0;
    std::string condition;
};

struct Verdict {
    bool passed = true;
    int errors = 0, warnings = 0;
    bool strict = false;
    std::string text;  // "PASS", "PASS with N warnings" or "FAIL: N errors, M warnings"
};

// How a crashed child ended.
struct Crash {
    std::string exceptionCode;  // "0xC0000005"
    std::string exception;      // "access violation"
    Text module, moduleFile, offset;
};

// A run in a child process: outcome is "completed", "crashed", "hung", "exited" or "not started".
struct Isolation {
    std::string outcome;
    int64_t milliseconds = 0;
    Int timeLimit;               // hung: the limit it did not meet, in seconds
    std::optional<Crash> crash;  // crashed
    Int exitCode;                // exited
};

// The version of the report's form, "schemaVersion" in every report; a saved report of another
// version is not read.
constexpr int kSchemaVersion = 2;

// One package's report. `described` is false for a package that was not looked at (a failed or
// cached-as-failed run): only location, loaded, kind, checks, verdict and what follows are then
// reported.
struct Package {
    bool described = false;
    int schemaVersion = kSchemaVersion;
    std::string toolVersion = kToolVersion;  // the version of the inspector that made the report
    std::string location;  // as given, UTF-8
    bool loaded = false;   // what LoadPlugin returned
    Int count;
    Text pluginName;
    Flag hasHelp;
    std::optional<Text> helpFolder;  // only when asked for; empty Text when ExtractHelp gave nil
    std::vector<Text> dependencies;
    std::vector<Definition> definitions;
    std::vector<Assertion> asserts;
    std::vector<std::string> debugOutput;
    std::vector<std::string> exceptions;  // class names of what reached the host

    // Filled in by the checks.
    Text kind;                        // "folder", "zip", "volume", "library"; empty when not recognised
    bool checked = false;             // the checks and the verdict below are set
    std::vector<CheckResult> checks;  // one per registered check, in registry order
    Verdict verdict;

    std::optional<Isolation> isolation;
    bool cached = false;  // a scan took it from its cache
    Text blocklisted;     // a scan skipped it: the outcome it is blocklisted for

    // The names of the definitions' Win32 libraries: the libraries that started.
    std::vector<std::string> Win32Libraries() const;
};

}  // namespace report

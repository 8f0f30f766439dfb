/*
 * Turns report structures into indented plain text. The Line overloads word a single item, Shown
 * makes plug-in text fit to print, and Writer collects the finished lines in one string, leaving
 * out blocks that have no items. Types and Module call each other to follow nested modules. The
 * public functions each build their own string and share no state, so what they print depends on
 * their arguments alone.
 */
#include "ReadableReport.h"

#include <algorithm>
#include <cstdio>

#include "Utf8Text.h"

namespace {

using report::Text;

// Plug-in texts may be anything; the text form shows them with U+FFFD for what is not UTF-8, and
// a CR as "\r", so that the report's lines end in LF alone whatever a plug-in wrote.
std::string Shown(const std::string& text)
{
    std::string shown = WithReplacements(text);
    // The search resumes two characters on, past the backslash and the r just written. "a\rb" has
    // its CR at 1, grows to four characters, and the search goes on at 3.
    for (size_t at = shown.find('\r'); at != std::string::npos; at = shown.find('\r', at + 2))
        shown.replace(at, 1, "\\r");
    return shown;
}
// A missing text shows as an empty one, so callers need not test for it first.
std::string Shown(const Text& text) { return Shown(text.value_or("")); }
bool Set(const report::Flag& flag) { return flag.value_or(false); }

// Builds the prefix from the inside out: "Shared " goes on first and the scope before it, so "Sub
// A()" becomes "Public Shared Sub A()". A missing or empty scope adds nothing, not even a space,
// and scope is dereferenced only once it is known to hold text.
std::string Scoped(const Text& scope, const report::Flag& shared, std::string text)
{
    if (Set(shared))
        text = "Shared " + text;
    return scope.value_or("").empty() ? text : *scope + " " + text;
}

std::string Line(const report::Method& method)
{
    return Scoped(method.scope, method.isShared, Shown(method.declaration));
}
std::string Line(const report::Delegate& delegate)
{
    return Scoped(delegate.scope, {}, Shown(delegate.declaration));
}
std::string Line(const report::Constant& constant)
{
    return Scoped(constant.scope, {}, Shown(constant.declaration));
}

// Gives the name and type, then bracketed notes that start with the access and go on with whatever
// else is set, such as "Size As Integer  [read-only, group Layout]".
std::string Line(const report::Property& property)
{
    std::string text = Shown(property.name) + " As " + Shown(property.returnType);
    // Only the presence of an accessor counts here; which kind of access it has is not shown.
    const bool get = property.getter != report::Access::None, set = property.setter != report::Access::None;
    std::string notes = get && set ? "read-write" : get ? "read-only" : set ? "write-only" : "no access";
    if (Set(property.isRuntimeOnly))
        notes += ", run time only";
    if (!property.group.value_or("").empty())
        notes += ", group " + Shown(property.group);
    // Joined separately so that the "one of" note can be left out when there are no choices. The
    // separator goes before each choice but the first, a pattern used for the other lists here
    // too.
    std::string choices;
    for (const Text& choice : property.enums)
        choices += (choices.empty() ? "" : ", ") + Shown(choice);
    if (!choices.empty())
        notes += ", one of " + choices;
    return Scoped(property.scope, property.isShared, text + "  [" + notes + "]");
}

// Takes the item types that have no Line of their own but do have a name, a scope and fields. An
// ordinary overload that matches equally well is preferred to this template, so adding one for a
// type takes that type out of here.
template <typename Fielded>
std::string Line(const Fielded& item)
{
    std::string text = Shown(item.name);
    // Tested at compile time, so item types without a type member can share this template.
    if constexpr (requires { item.type; })
        if (!item.type.value_or("").empty())
            text += " As " + Shown(item.type);
    std::string fields;
    for (const Text& field : item.fields)
        fields += (fields.empty() ? "" : "; ") + Shown(field);
    return Scoped(item.scope, {}, text + " { " + fields + " }");
}

// A property value of an instance as the host language writes it.
std::string Line(const report::Value& value)
{
    // get_if matches the alternative actually stored and converts nothing, so a bool is never
    // printed as a number, and the order of these tests does not matter.
    if (const auto* number = std::get_if<int64_t>(&value))
        return std::to_string(*number);
    if (const auto* real = std::get_if<double>(&value)) {
        char text[32];
        // %g keeps six significant digits: 0.5 prints as 0.5, but 1234567.0 as 1.23457e+06. The
        // longest such text fits the buffer easily.
        std::snprintf(text, sizeof text, "%g", *real);
        return text;
    }
    if (const auto* truth = std::get_if<bool>(&value))
        return *truth ? "True" : "False";
    if (const auto* text = std::get_if<std::string>(&value))
        return "\"" + Shown(*text) + "\"";
    // Reached when the value holds none of the alternatives tested above.
    return "Nil";
}

// What running a data source's Action opened, in words.
std::string Line(const report::DataSourceRun& run)
{
    std::string text = Shown(run.dataSource) + ": ";
    // Each early return completes the sentence begun with the data source's name. The engine may
    // be read only after both tests have passed.
    if (!run.database)
        return text + "opened no database";
    if (!run.engine)
        return text + "opened a database that gives no engine";
    const report::Engine& engine = *run.engine;
    char options[16];
    std::snprintf(options, sizeof options, "0x%llX", static_cast<unsigned long long>(engine.options));
    std::string types, implemented;
    // Each type is written as its name with its ID in brackets, although the pair holds the ID
    // first.
    for (const auto& [id, name] : engine.supportedTypes)
        types += (types.empty() ? "" : ", ") + Shown(name) + " (" + Shown(id) + ")";
    for (const std::string& function : engine.implemented)
        implemented += (implemented.empty() ? "" : ", ") + Shown(function);
    return text + "opened a database; its engine has options " + options + ", supports " +
           (types.empty() ? "no column types" : "the column types " + types) + ", and implements " +
           (implemented.empty() ? "no schema function" : implemented);
}

// Collects the text of one report. The methods take the indent as a level, and a method that
// writes a heading passes indent + 1 for what belongs under it. Lines are only ever appended, so
// the order of calls is the order of the report.
class Writer {
public:
    std::string& Out() { return mOut; }

    // Two spaces per level, then the text and an LF. An empty text at level 0 gives the blank line
    // between sections. The indent must not be negative, since it is converted to an unsigned
    // count.
    void Put(int indent, const std::string& text)
    {
        mOut.append(static_cast<size_t>(indent) * 2, ' ');
        mOut += text;
        mOut += '\n';
    }

    // A titled block of lines, left out when there are none.
    template <typename Item, typename Describe>
    void Block(int indent, const char* title, const std::vector<Item>& list, Describe describe)
    {
        // Returning before the title is written lets callers pass every list without testing it
        // first.
        if (list.empty())
            return;
        Put(indent, title);
        for (const Item& item : list) {
            // Only items derived from report::Entry can be nil. The test is made at compile time,
            // so lists of plain strings or check results work too. A nil entry still gets its
            // line, which keeps the number and order of entries visible, and describe is not
            // called for it.
            if constexpr (std::is_base_of_v<report::Entry, Item>)
                if (item.nil) {
                    Put(indent + 1, "(nil)");
                    continue;
                }
            Put(indent + 1, describe(item));
        }
    }
    template <typename Item>
    void Block(int indent, const char* title, const std::vector<Item>& list)
    {
        // Line is chosen by the item's type, so a list of a new item type needs a matching
        // overload or must fit the template above.
        Block(indent, title, list, [](const Item& item) { return Line(item); });
    }

    // Shared by classes and controls, so both list their members in the same order.
    void Members(int indent, const report::TypeMembers& type)
    {
        Block(indent, "Properties:", type.properties);
        Block(indent, "Methods:", type.methods);
        Block(indent, "Events:", type.newEvents);
        Block(indent, "Event handlers:", type.events);
        Block(indent, "Constants:", type.constants);
        Block(indent, "Delegates:", type.delegates);
        Block(indent, "Enumerations:", type.enums);
    }

    // Puts the whole heading on one line, then the instance and the members one level deeper. The
    // kind is the first word, which lets class extensions use the same code.
    void Class(int indent, const report::Class& cls, const char* kind)
    {
        std::string head = std::string(kind) + " " + Shown(cls.name);
        if (!cls.superclass.value_or("").empty())
            head += " Inherits " + Shown(cls.superclass);
        if (!cls.interfaces.value_or("").empty())
            head += " Implements " + Shown(cls.interfaces);
        // A missing size prints as 0. The bracket stays open here for the notes below and is
        // closed in the Put.
        head += "  (" + std::to_string(cls.dataSize.value_or(0)) + " bytes of data";
        if (Set(cls.hasInitializer))
            head += ", constructor";
        if (Set(cls.hasFinalizer))
            head += ", destructor";
        Put(indent, head + ")");
        Instance(indent + 1, cls.instance);
        Members(indent + 1, cls.members);
    }

    // A design-time instance (--instances): how it was made, its property values, its drawing.
    void Instance(int indent, const std::optional<report::Instance>& instance)
    {
        // No value means that no instance was asked for or recorded, which prints nothing; an
        // instance that could not be created gets a line of its own.
        if (!instance)
            return;
        if (!instance->created)
            return Put(indent, "Instance:    none (creating one gave nil)");
        std::string head = "Instance:    created";
        // Enabled and visible are shown for controls only; for other classes the line ends after
        // "created".
        if (instance->isControl)
            head += std::string(", then ") + (instance->enabledAfterCreate ? "enabled" : "disabled") +
                    " and " + (instance->visibleAfterCreate ? "visible" : "hidden");
        Put(indent, head);
        for (const auto& [name, value] : instance->properties)
            Put(indent + 1, Shown(name) + " = " + Line(value));
        // There are two levels here: without render no line is written, while a render that holds
        // no text is reported as a drawing that failed.
        if (instance->render)
            Put(indent, "Drawn into:  " + (instance->render->value_or("").empty()
                                               ? std::string("(could not be drawn)")
                                               : Shown(*instance->render)));
    }

    // Built like Class, but with the default size and the palette icon in the heading. Missing
    // numbers print as 0.
    void Control(int indent, const report::Control& control)
    {
        std::string head = "Control " + Shown(control.name) + "  (" +
                           std::to_string(control.defaultWidth.value_or(0)) + " x " +
                           std::to_string(control.defaultHeight.value_or(0)) + ", " +
                           std::to_string(control.dataSize.value_or(0)) + " bytes of data, ";
        const bool icon = control.hasToolbarIcon, mask = control.hasToolbarIconMask;
        // Icon and mask are tested together first, so the two cases after it mean that one is
        // there without the other.
        head += icon && mask ? "palette icon and mask"
                : icon       ? "palette icon, no mask"
                : mask       ? "palette mask only"
                             : "no palette icon";
        Put(indent, head + ")");
        Instance(indent + 1, control.instance);
        Members(indent + 1, control.members);
    }

    void Interface(int indent, const report::Interface& interface)
    {
        Put(indent, "Interface " + Shown(interface.name));
        Block(indent + 1, "Methods:", interface.methods);
    }

    void Module(int indent, const report::Module& module)
    {
        // A nil module marks where the nesting was cut off. It has no contents to show, and the
        // recursion ends here.
        if (module.nil)
            return Put(indent, "Module (nested too deep)");
        Put(indent, "Module " + Shown(module.name));
        Block(indent + 1, "Properties:", module.properties);
        Block(indent + 1, "Methods:", module.methods);
        Block(indent + 1, "Constants:", module.constants);
        Block(indent + 1, "Delegates:", module.delegates);
        Block(indent + 1, "Enumerations:", module.enums);
        Block(indent + 1, "Structures:", module.structures);
        // Types calls Module again for each nested module, one level deeper each time.
        Types(indent + 1, module);
    }

    // Works for any owner that has these lists, whether a definition or a module, so types look
    // the same at the top and inside modules.
    template <typename Owner>
    void Types(int indent, const Owner& owner)
    {
        for (const report::Control& control : owner.controls)
            Control(indent, control);
        for (const report::Class& cls : owner.classes)
            Class(indent, cls, "Class");
        // Checked at compile time, because an owner type need not have class extensions.
        if constexpr (requires { owner.classExtensions; })
            for (const report::Class& cls : owner.classExtensions)
                Class(indent, cls, "Class extension");
        for (const report::Module& module : owner.modules)
            Module(indent, module);
        for (const report::Interface& interface : owner.interfaces)
            Interface(indent, interface);
    }

private:
    std::string mOut;
};

// Groups the digits in threes from the right, for sizes that are not negative.
std::string Bytes(int64_t size)
{
    std::string digits = std::to_string(size), out;
    for (size_t i = 0; i < digits.size(); ++i) {
        // A space goes in where the digits still to come are a multiple of three, except before
        // the first. For 1234567 that is at i = 1 (six left) and i = 4 (three left), giving "1 234
        // 567 bytes".
        if (i && (digits.size() - i) % 3 == 0)
            out += ' ';
        out += digits[i];
    }
    return out + " bytes";
}

// "pass", "FAIL" or "skip", the severity and the ID in columns, before the message.
std::string CheckHead(const CheckResult& check, const char* indent, const TextStyle& style)
{
    char head[80];
    // The widths are minimums: a longer ID pushes the message to the right and is not cut at the
    // column. The outcome word is added outside this buffer, since the style may decorate it.
    std::snprintf(head, sizeof head, "  %-7s  %-22s  ", SeverityName(check.check->severity), check.check->id);
    return indent + style.OutcomeWord(check.outcome, 4) + head;
}

// The check results of a report, each a line; with --quiet only the failed ones.
std::vector<CheckResult> ShownChecks(const report::Package& report, const TextStyle& style)
{
    std::vector<CheckResult> shown;
    // The results keep the report's order; they are copied, so the list does not depend on the
    // report afterwards.
    for (const CheckResult& check : report.checks)
        if (!style.quiet || check.outcome == Outcome::Fail)
            shown.push_back(check);
    return shown;
}

}  // namespace

// Has two forms. Quiet gives the failed checks and the verdict; otherwise come the package header,
// each definition after a blank line, what reached the host, and last the checks if any were made.
std::string ReadableReport(const report::Package& report, const TextStyle& style)
{
    Writer writer;
    if (style.quiet) {
        // With no failed check the block writes nothing, title included, and the verdict stands
        // alone.
        writer.Block(0, "Checks failed:", ShownChecks(report, style),
                     [&](const CheckResult& check) { return CheckHead(check, "", style) + check.message; });
        writer.Put(0, style.Verdict(report.verdict.text));
        return writer.Out();
    }
    const std::string kind = report.kind.value_or("");
    writer.Put(0, "Package " + Shown(report.location));
    writer.Put(1, "Kind:        " + (kind.empty() ? std::string("not recognised") : kind));
    writer.Put(1, "Plug-in:     " + (report.pluginName.value_or("").empty() ? std::string("(no name)")
                                                                            : Shown(report.pluginName)));
    writer.Put(1, std::string("Loaded:      ") + (report.loaded ? "yes" : "no"));
    writer.Put(1, std::string("Help:        ") + (Set(report.hasHelp) ? "yes" : "no"));
    // The folder may be absent or present without text; both leave the line out.
    if (report.helpFolder && !report.helpFolder->value_or("").empty())
        writer.Put(1, "Help folder: " + Shown(*report.helpFolder));
    std::string dependencies;
    for (const Text& dependency : report.dependencies)
        dependencies += (dependencies.empty() ? "" : ", ") + Shown(dependency);
    if (!dependencies.empty())
        writer.Put(1, "Asks for:    " + dependencies);

    for (const report::Definition& definition : report.definitions) {
        writer.Put(0, "");
        writer.Put(0, "Definition " + Shown(definition.id));
        std::string targets;
        // Only targets marked present are named; a missing flag counts as not present.
        for (const report::Target& target : definition.targets)
            if (Set(target.present))
                targets += (targets.empty() ? "" : ", ") + target.name;
        writer.Put(1, "Targets:     " + (targets.empty() ? std::string("none") : targets));
        for (const report::Library& library : definition.libraries) {
            // The target indexes a fixed table, so a number outside it shows as "?" and does not
            // read past the end.
            const char* name = library.target >= 0 && library.target < report::kTargetCount
                                   ? report::kTargetNames[library.target]
                                   : "?";
            writer.Put(1, "Library:     " + std::string(name) + "  " + Shown(library.name) + "  " +
                              Bytes(library.size));
        }
        writer.Types(1, definition);
        // Global methods show their declaration alone, without the scope and "Shared" that Line
        // would add for a method.
        writer.Block(1, "Global methods:", definition.methods,
                     [](const report::Method& method) { return Shown(method.declaration); });
        writer.Block(1, "Enumerations:", definition.enums);
        writer.Block(1, "Structures:", definition.structures);
        const std::pair<const char*, report::Int> counts[] = {
            {"database engine", definition.databaseEngineCount},
            {"database connection", definition.databaseConnectionCount},
            {"data source interface", definition.dataSourceInterfaceCount},
            {"data source", definition.dataSourceCount}};
        std::string databases;
        // Zero and missing counts are skipped, so *count is read only when it holds a number.
        // Counts of 1, 0, none and 3 give "1 database engine, 3 data sources".
        for (const auto& [noun, count] : counts)
            if (count.value_or(0) > 0)
                databases += (databases.empty() ? "" : ", ") + std::to_string(*count) + " " + noun +
                             (*count == 1 ? "" : "s");
        if (!databases.empty())
            writer.Put(1, "Databases:   " + databases);
        // Names the wanted overload of Shown, which could not be passed to Block by its bare name.
        auto shown = [](const Text& name) { return Shown(name); };
        writer.Block(1, "Data source interfaces:", definition.dataSourceInterfaces, shown);
        writer.Block(1, "Data sources:", definition.dataSources, shown);
        // Present only when there are results of running the data sources; each is worded by the
        // Line for DataSourceRun.
        if (definition.databases)
            writer.Block(1, "Data sources run:", *definition.databases);
    }

    writer.Put(0, "");
    writer.Block(0, "Assertions reported:", report.asserts, [](const report::Assertion& assertion) {
        return Shown(assertion.source) + ":" + std::to_string(assertion.line) + ": " +
               Shown(assertion.condition);
    });
    writer.Block(0, "Exceptions raised:", report.exceptions,
                 [](const std::string& name) { return Shown(name); });
    // Debugger output comes with the line breaks it was written with.
    writer.Block(0, "Debugger output:", report.debugOutput, [](const std::string& line) {
        // Cuts only the breaks at the end; a CR further in is left for Shown. "a\r\n" has its last
        // other character at 0 and keeps one character. For a line of breaks alone the search
        // gives npos, and adding 1 wraps to 0, so an empty line is printed.
        return Shown(line.substr(0, line.find_last_not_of("\r\n") + 1));
    });
    // Without this test a report whose checks were not run would still end with a verdict.
    if (report.checked) {
        writer.Block(0, "Checks:", report.checks,
                     [&](const CheckResult& check) { return CheckHead(check, "", style) + check.message; });
        writer.Put(0, style.Verdict(report.verdict.text));
    }
    return writer.Out();
}

std::string CheckLines(const PackageResult& result, const TextStyle& style, bool withVerdict)
{
    const std::vector<CheckResult> shown = ShownChecks(result.report, style);
    // Comes before the heading, so a quiet run prints nothing at all for a package without
    // failures, not even the verdict when withVerdict is set. When not quiet, the heading is
    // written even with no checks.
    if (shown.empty() && style.quiet)
        return std::string();
    const std::string kind = result.report.kind.value_or("");
    // A library is named as such, and any other kind gets " package" after it. The conditional has
    // to yield a std::string in its last branch, which makes the others convert to one.
    std::string out = Shown(result.location) + ": " +
                      (kind.empty()        ? "not recognised"
                       : kind == "library" ? "library"
                                           : kind + " package") +
                      "\n";
    for (const CheckResult& check : shown)
        out += CheckHead(check, "  ", style) + check.message + "\n";
    if (withVerdict)
        out += Shown(result.location) + ": " + style.Verdict(result.report.verdict.text) + "\n";
    return out;
}

// Uses Writer for the lines and blocks, but words the headings itself, since registrations are not
// report classes. The records come out in the order of registration, each followed by its members
// grouped by kind.
std::string ReadableSelfReport(const SelfReportResult& self)
{
    // The order of this table is also the order of the blocks in the output.
    static constexpr std::pair<const char*, const char*> kMemberTitles[] = {
        {"property", "Properties:"}, {"sharedProperty", "Shared properties:"},
        {"method", "Methods:"},      {"sharedMethod", "Shared methods:"},
        {"event", "Events:"},        {"eventHandler", "Event handlers:"},
        {"constant", "Constants:"},  {"delegate", "Delegates:"},
        {"enum", "Enumerations:"},   {"field", "Fields:"}};
    static constexpr std::pair<tarnhost::Kind, const char*> kKindNames[] = {
        {tarnhost::Kind::Class, "Class"},         {tarnhost::Kind::ClassExtension, "Class extension"},
        {tarnhost::Kind::Control, "Control"},     {tarnhost::Kind::Interface, "Interface"},
        {tarnhost::Kind::Module, "Module"},       {tarnhost::Kind::GlobalMethod, "Global method"},
        {tarnhost::Kind::Structure, "Structure"}, {tarnhost::Kind::Enum, "Enumeration"}};
    Writer writer;
    writer.Put(0, "Portage.dll");
    // A negative version stands for none announced; 0 is printed as a version.
    writer.Put(1, "Version:     " + (self.announcedVersion < 0 ? std::string("none announced")
                                                               : std::to_string(self.announcedVersion)));
    writer.Put(1, "Registered:  " + std::to_string(self.registrations.size()) + " records");
    writer.Put(0, "");
    for (const tarnhost::Registered& registered : self.registrations) {
        // The host's own name for the kind is the fallback; the table replaces it where it has a
        // readable one.
        std::string head = tarnhost::KindName(registered.kind);
        for (const auto& [kind, name] : kKindNames)
            if (kind == registered.kind)
                head = name;
        head += " " + Shown(registered.name);
        // Superclass, sizes and the constructor and destructor notes are written for these two
        // kinds only; other records show just their kind and name.
        if (registered.kind == tarnhost::Kind::Class || registered.kind == tarnhost::Kind::Control) {
            if (!registered.superclass.empty())
                head += " Inherits " + Shown(registered.superclass);
            head += "  (" + std::to_string(registered.dataSize) + " bytes of data at offset " +
                    std::to_string(registered.dataOffset) + ", objects of " +
                    std::to_string(registered.objectSize) + " bytes";
            if (registered.hasConstructor)
                head += ", constructor";
            if (registered.hasDestructor)
                head += ", destructor";
            head += ")";
        }
        writer.Put(0, head);
        // Members by kind, kinds in the order of the table, then any other in the order met.
        std::vector<std::string> kinds;
        for (const auto& [kind, title] : kMemberTitles)
            kinds.push_back(kind);
        // Looking in the growing list adds an unknown kind only once. Members of kinds method,
        // note, note leave the table's kinds followed by a single "note".
        for (const tarnhost::Member& member : registered.members)
            if (std::find(kinds.begin(), kinds.end(), member.kind) == kinds.end())
                kinds.push_back(member.kind);
        // One pass over the members per kind keeps their registered order within each block. Kinds
        // without members give an empty list, which Block leaves out.
        for (const std::string& kind : kinds) {
            std::vector<std::string> texts;
            for (const tarnhost::Member& member : registered.members)
                if (member.kind == kind)
                    texts.push_back(member.text);
            // A kind missing from the table is titled with its own name, so "note" becomes "note:"
            // and its members are still shown.
            std::string title = kind + ":";
            for (const auto& [known, knownTitle] : kMemberTitles)
                if (kind == known)
                    title = knownTitle;
            writer.Block(1, title.c_str(), texts, [](const std::string& text) { return Shown(text); });
        }
    }
    return writer.Out();
}

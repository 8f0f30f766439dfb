#include "ReadableReport.h"

#include <cstdio>
#include <cstdlib>

#include "Utf8Text.h"

namespace {

const ReportNode kNothing;

const ReportNode& At(const ReportNode& node, const char* key)
{
    const ReportNode* found = node.Find(key);
    return found ? *found : kNothing;
}

bool Flag(const ReportNode& node, const char* key)
{
    const ReportNode* found = node.Find(key);
    return found && found->type() == ReportNode::Type::Boolean && found->BooleanValue();
}

// Plug-in texts may be anything; the text form shows them with U+FFFD for what is not UTF-8.
std::string Shown(const std::string& text) { return WithReplacements(text); }

class Writer {
public:
    std::string& Out() { return mOut; }

    void Line(int indent, const std::string& text)
    {
        mOut.append(static_cast<size_t>(indent) * 2, ' ');
        mOut += text;
        mOut += '\n';
    }

    // A titled block of member lines, left out when there are none.
    template <typename Describe>
    void Block(int indent, const char* title, const ReportNode& list, Describe describe)
    {
        if (list.Items().empty())
            return;
        Line(indent, title);
        for (const auto& [key, item] : list.Items())
            Line(indent + 1, item.type() == ReportNode::Type::Null ? "(nil)" : describe(item));
    }

    void Members(int indent, const ReportNode& type)
    {
        Block(indent, "Properties:", At(type, "properties"), Property);
        Block(indent, "Methods:", At(type, "methods"), Method);
        Block(indent, "Events:", At(type, "newEvents"), Method);
        Block(indent, "Event handlers:", At(type, "events"), Method);
        Block(indent, "Constants:", At(type, "constants"), Constant);
        Block(indent, "Delegates:", At(type, "delegates"), Method);
        Block(indent, "Enumerations:", At(type, "enums"), Fields);
        Block(indent, "Structures:", At(type, "structures"), Fields);
    }

    void Class(int indent, const ReportNode& cls, const char* kind)
    {
        std::string head = std::string(kind) + " " + Shown(cls.StringOf("Name"));
        if (!cls.StringOf("Superclass").empty())
            head += " Inherits " + Shown(cls.StringOf("Superclass"));
        if (!cls.StringOf("Interfaces").empty())
            head += " Implements " + Shown(cls.StringOf("Interfaces"));
        head += "  (" + std::to_string(At(cls, "DataSize").IntegerValue()) + " bytes of data";
        if (Flag(cls, "HasInitializer"))
            head += ", constructor";
        if (Flag(cls, "HasFinalizer"))
            head += ", destructor";
        Line(indent, head + ")");
        Members(indent + 1, cls);
    }

    void Control(int indent, const ReportNode& control)
    {
        std::string head = "Control " + Shown(control.StringOf("Name")) + "  (" +
                           std::to_string(At(control, "DefaultWidth").IntegerValue()) + " x " +
                           std::to_string(At(control, "DefaultHeight").IntegerValue()) + ", " +
                           std::to_string(At(control, "DataSize").IntegerValue()) + " bytes of data, ";
        const bool icon = Flag(control, "hasToolbarIcon"), mask = Flag(control, "hasToolbarIconMask");
        head += icon && mask ? "palette icon and mask"
                : icon       ? "palette icon, no mask"
                : mask       ? "palette mask only"
                             : "no palette icon";
        Line(indent, head + ")");
        Members(indent + 1, control);
    }

    void Interface(int indent, const ReportNode& interface)
    {
        Line(indent, "Interface " + Shown(interface.StringOf("Name")));
        Block(indent + 1, "Methods:", At(interface, "methods"), Method);
    }

    void Module(int indent, const ReportNode& module)
    {
        if (module.type() == ReportNode::Type::Null)
            return Line(indent, "Module (nested too deep)");
        Line(indent, "Module " + Shown(module.StringOf("Name")));
        Members(indent + 1, module);
        Types(indent + 1, module);
    }

    void Types(int indent, const ReportNode& owner)
    {
        for (const auto& [key, control] : At(owner, "controls").Items())
            Control(indent, control);
        for (const auto& [key, cls] : At(owner, "classes").Items())
            Class(indent, cls, "Class");
        for (const auto& [key, cls] : At(owner, "classExtensions").Items())
            Class(indent, cls, "Class extension");
        for (const auto& [key, module] : At(owner, "modules").Items())
            Module(indent, module);
        for (const auto& [key, interface] : At(owner, "interfaces").Items())
            Interface(indent, interface);
    }

private:
    static std::string Scoped(const ReportNode& member, std::string text)
    {
        const std::string scope = member.StringOf("Scope");
        if (Flag(member, "IsShared"))
            text = "Shared " + text;
        return scope.empty() ? text : scope + " " + text;
    }
    static std::string Method(const ReportNode& method)
    {
        return Scoped(method, Shown(method.StringOf("Declaration")));
    }
    static std::string Constant(const ReportNode& constant)
    {
        return Scoped(constant, Shown(constant.StringOf("Declaration")));
    }
    static std::string Property(const ReportNode& property)
    {
        std::string text = Shown(property.StringOf("Name")) + " As " + Shown(property.StringOf("ReturnType"));
        const bool get = At(property, "Getter").type() != ReportNode::Type::Null;
        const bool set = At(property, "Setter").type() != ReportNode::Type::Null;
        std::string notes = get && set ? "read-write" : get ? "read-only" : set ? "write-only" : "no access";
        if (Flag(property, "IsRuntimeOnly"))
            notes += ", run time only";
        if (!property.StringOf("Group").empty())
            notes += ", group " + Shown(property.StringOf("Group"));
        std::string choices;
        for (const auto& [key, choice] : At(property, "enums").Items())
            choices += (choices.empty() ? "" : ", ") + Shown(choice.StringValue());
        if (!choices.empty())
            notes += ", one of " + choices;
        return Scoped(property, text + "  [" + notes + "]");
    }
    static std::string Fields(const ReportNode& item)
    {
        std::string text = Shown(item.StringOf("Name"));
        if (!item.StringOf("Type").empty())
            text += " As " + Shown(item.StringOf("Type"));
        std::string fields;
        for (const auto& [key, field] : At(item, "fields").Items())
            fields += (fields.empty() ? "" : "; ") + Shown(field.StringValue());
        return Scoped(item, text + " { " + fields + " }");
    }

    std::string mOut;
};

std::string Bytes(int64_t size)
{
    std::string digits = std::to_string(size), out;
    for (size_t i = 0; i < digits.size(); ++i) {
        if (i && (digits.size() - i) % 3 == 0)
            out += ' ';
        out += digits[i];
    }
    return out + " bytes";
}

const char* const kTargetNames[] = {"Classic", "Win32", "Carbon",        "MachO",
                                    "Linux",   "Cocoa", "MachOUniversal"};

}  // namespace

std::string ReadableReport(const ReportNode& report)
{
    Writer writer;
    const std::string kind = report.StringOf("kind");
    writer.Line(0, "Package " + Shown(report.StringOf("location")));
    writer.Line(1, "Kind:        " + (kind.empty() ? std::string("not recognised") : kind));
    writer.Line(1, "Plug-in:     " + (report.StringOf("pluginName").empty()
                                          ? std::string("(no name)")
                                          : Shown(report.StringOf("pluginName"))));
    writer.Line(1, std::string("Loaded:      ") + (Flag(report, "loaded") ? "yes" : "no"));
    writer.Line(1, std::string("Help:        ") + (Flag(report, "hasHelp") ? "yes" : "no"));
    if (!report.StringOf("helpFolder").empty())
        writer.Line(1, "Help folder: " + Shown(report.StringOf("helpFolder")));
    std::string dependencies;
    for (const auto& [key, dependency] : At(report, "dependencies").Items())
        dependencies += (dependencies.empty() ? "" : ", ") + Shown(dependency.StringValue());
    if (!dependencies.empty())
        writer.Line(1, "Asks for:    " + dependencies);

    for (const auto& [key, definition] : At(report, "definitions").Items()) {
        writer.Line(0, "");
        writer.Line(0, "Definition " + Shown(definition.StringOf("ID")));
        std::string targets;
        for (const auto& [name, present] : At(definition, "targets").Items())
            if (present.BooleanValue())
                targets += (targets.empty() ? "" : ", ") + name;
        writer.Line(1, "Targets:     " + (targets.empty() ? std::string("none") : targets));
        for (const auto& [target, library] : At(definition, "libraries").Items()) {
            const int index = std::atoi(target.c_str());
            const char* name = index >= 0 && index < 7 ? kTargetNames[index] : "?";
            writer.Line(1, "Library:     " + std::string(name) + "  " + Shown(library.StringOf("name")) +
                               "  " + Bytes(At(library, "size").IntegerValue()));
        }
        writer.Types(1, definition);
        writer.Block(1, "Global methods:", At(definition, "methods"),
                     [](const ReportNode& method) { return Shown(method.StringOf("Declaration")); });
        writer.Members(1, [&] {
            ReportNode onlyTypes = ReportNode::Object();
            onlyTypes.Add("structures", At(definition, "structures"));
            onlyTypes.Add("enums", At(definition, "enums"));
            return onlyTypes;
        }());
        for (const char* count : {"databaseEngineCount", "databaseConnectionCount",
                                  "dataSourceInterfaceCount", "dataSourceCount"}) {
            if (At(definition, count).IntegerValue() > 0)
                writer.Line(1,
                            std::string(count) + ": " + std::to_string(At(definition, count).IntegerValue()));
        }
    }

    writer.Line(0, "");
    writer.Block(0, "Assertions reported:", At(report, "asserts"), [](const ReportNode& assertion) {
        return Shown(assertion.StringOf("source")) + ":" +
               std::to_string(At(assertion, "line").IntegerValue()) + ": " +
               Shown(assertion.StringOf("condition"));
    });
    writer.Block(0, "Exceptions raised:", At(report, "exceptions"),
                 [](const ReportNode& name) { return Shown(name.StringValue()); });
    writer.Block(0, "Debugger output:", At(report, "debugOutput"),
                 [](const ReportNode& line) { return Shown(line.StringValue()); });
    writer.Block(0, "Checks:", At(report, "checks"), [](const ReportNode& check) {
        char head[64];
        const std::string outcome = check.StringOf("outcome");
        std::snprintf(head, sizeof head, "%-4s  %-7s  %-22s  ", outcome == "fail" ? "FAIL" : outcome.c_str(),
                      check.StringOf("severity").c_str(), check.StringOf("id").c_str());
        return head + check.StringOf("message");
    });
    if (const ReportNode* verdict = report.Find("verdict"))
        writer.Line(0, verdict->StringOf("text"));
    return writer.Out();
}

std::string CheckLines(const PackageResult& result)
{
    const std::string kind = result.report.StringOf("kind");
    std::string out = Shown(result.location) + ": " +
                      (kind.empty()        ? "not recognised"
                       : kind == "library" ? "library"
                                           : kind + " package") +
                      "\n";
    for (const CheckResult& check : result.checks) {
        char head[64];
        std::snprintf(head, sizeof head, "  %-4s  %-7s  %-22s  ",
                      check.outcome == Outcome::Fail ? "FAIL" : OutcomeName(check.outcome),
                      SeverityName(check.check->severity), check.check->id);
        out += head + check.message + "\n";
    }
    return out;
}

// The checks on what Portage made of the plug-in, read from the report model, the host's ledger
// and what the direct load noted (the Loaded rows of Checks.def).
#include <algorithm>

#include "CheckContext.h"
#include "RegisteredTexts.h"
#include "ReportSources.h"
#include "TULEstring.h"
#include "Utf8Text.h"

namespace {

EncodedString Encoded(const std::string& utf8)
{
    return EncodedString::Create(utf8.data(), kEncodingUTF8, static_cast<int32_t>(utf8.size()));
}

// One entry in one list, or one count above zero, is enough. The lists are tested by size alone,
// so a nil entry inside one still counts as registered; a nil definition does not.
bool RegisteredAnything(const report::Package& report)
{
    for (const report::Definition& d : report.definitions) {
        if (d.nil)
            continue;
        const bool lists = !d.classes.empty() || !d.controls.empty() || !d.interfaces.empty() ||
                           !d.methods.empty() || !d.structures.empty() || !d.enums.empty() ||
                           !d.modules.empty() || !d.classExtensions.empty() ||
                           !d.dataSourceInterfaces.empty() || !d.dataSources.empty() ||
                           (d.databases && !d.databases->empty());
        // An absent count reads as 0, the same as a count of none.
        const bool counts = d.databaseEngineCount.value_or(0) > 0 ||
                            d.databaseConnectionCount.value_or(0) > 0 ||
                            d.dataSourceInterfaceCount.value_or(0) > 0 || d.dataSourceCount.value_or(0) > 0;
        if (lists || counts)
            return true;
    }
    return false;
}

// Every class and control, also inside modules, got a design-time instance; what its constructor
// and destructor let reach the host is counted by the assertion, exception, misuse and leak checks.
template <typename Owner>
void InstanceTypes(const Owner& owner, const std::string& where, Finding& finding, int depth)
{
    // Adds one failure for each type that has no instance or whose instance was not created. Nil
    // types are passed over, since there is no type to create.
    auto each = [&](const auto& types, const char* kind) {
        for (const auto& type : types)
            if (!type.nil && !(type.instance && type.instance->created))
                finding.Fail(
                    where + kind + " " + Quoted(type.name.value_or("")) +
                    " gave no design-time instance: check its superclass, data size and constructor");
    };
    each(owner.classes, "class");
    each(owner.controls, "control");
    // The definition itself is depth 0, so modules are entered down to 32 levels. The prefix grows
    // with each one, as in module "Kit": module "Inner": class "Mixer".
    if (depth < 32)
        for (const report::Module& module : owner.modules)
            if (!module.nil)
                InstanceTypes(module, where + "module " + Quoted(module.name.value_or("")) + ": ", finding,
                              depth + 1);
}

}  // namespace

void CheckLoads(const Inspection& inspection, Finding& finding)
{
    // A copy, because each match below removes its name from the list.
    std::vector<std::string> started = inspection.report.Win32Libraries();
    const std::vector<std::string>& debug = inspection.report.debugOutput;
    for (const LibraryFile& library : inspection.survey.libraries) {
        if (!library.Loadable())
            continue;
        bool loaded = false;
        // A bare library is judged by the one flag of the direct load; the list of started
        // libraries is used for the other kinds of package.
        if (inspection.survey.kind == PackageKind::kBareLibrary) {
            loaded = inspection.pluginLoaded;
        } else {
            auto found = std::find_if(started.begin(), started.end(), [&](const std::string& name) {
                return CompareNoCase(Encoded(name), Encoded(library.name)) == 0;
            });
            if (found != started.end()) {
                loaded = true;
                // Each started name answers for one library only. With two loadable libraries of
                // the same name and one start in the report, the first counts as loaded and the
                // second fails.
                started.erase(found);
            }
        }
        if (loaded)
            continue;
        // The last line of debug output serves as the reason for each library that failed,
        // whichever library it came from.
        std::string reason =
            debug.empty() ? "Windows gave no reason" : "Windows says " + Quoted(debug.back());
        // Quoted has put a closing quote after any line end of the message. The loop strips the
        // quote and the line end together, and the quote is put back below, so the reason stays on
        // one line. The text used when there is no debug output ends in a letter and is left
        // alone.
        while (!reason.empty() && (reason.back() == '\n' || reason.back() == '\r' || reason.back() == '"'))
            reason.pop_back();
        if (!debug.empty())
            reason += "\"";
        finding.Fail(library.label + " did not load (" + reason +
                     "): check what it needs at load time, such as DLLs it loads itself");
    }
}

// Refused records are the exceptions of class kPortageExceptionClass. CheckExceptions leaves out
// exactly these, so no exception is reported by both checks. One gives "1 record was refused",
// three give "3 records were refused".
void CheckVersions(const Inspection& inspection, Finding& finding)
{
    const auto& exceptions = inspection.report.exceptions;
    const auto refused = std::count(exceptions.begin(), exceptions.end(), kPortageExceptionClass);
    if (refused > 0)
        finding.Fail(
            std::to_string(refused) + " record" + (refused > 1 ? "s were" : " was") +
            " refused for a version above 13, the highest Portage accepts: build the plug-in with an "
            "SDK of version 13 or lower");
}

void CheckMisuse(const Inspection& inspection, Finding& finding)
{
    // Keeps the order in which the misuses were first seen, so a misuse repeated many times gives
    // one failure, in a stable place.
    std::vector<std::string> distinct;
    for (const std::string& misuse : inspection.misuses)
        if (std::find(distinct.begin(), distinct.end(), misuse) == distinct.end())
            distinct.push_back(misuse);
    for (const std::string& misuse : distinct) {
        // The first matching word decides, and case counts. A text with both "superclass" and
        // "null" gets the superclass remedy, so the order of these tests matters.
        const char* remedy =
            misuse.find("superclass") != std::string::npos
                ? "register the superclass before its subclasses, or name a class the IDE has"
            : misuse.find("null") != std::string::npos  ? "register only records that exist"
            : misuse.find("Raise") != std::string::npos ? "raise only a live exception object"
                                                        : "lock and release only what the plug-in holds";
        finding.Fail("the host noted \"" + WithReplacements(misuse) +
                     "\", which the IDE would not survive: " + remedy);
    }
}

// Only texts with a problem fail; plain names never have one. The form comes from the same entry,
// so the advice fits the kind of declaration.
void CheckDeclarations(const Inspection& inspection, Finding& finding)
{
    for (const RegisteredText& text : RegisteredTexts(inspection.report))
        if (!text.problem.empty())
            finding.Fail(text.label + " does not parse (" + text.problem + "): write it as " + text.form);
}

// Tests every listed text, names and superclasses included. A declaration can fail here and in
// CheckDeclarations too, as the two tests are independent.
void CheckNames(const Inspection& inspection, Finding& finding)
{
    for (const RegisteredText& text : RegisteredTexts(inspection.report))
        if (!IsValidUtf8(text.text))
            finding.Fail(
                text.label +
                " is not valid UTF-8 (shown with U+FFFD): write every text the plug-in registers in UTF-8");
}

// Every assertion gives its own failure, with no merging of repeats as in CheckMisuse.
void CheckAsserts(const Inspection& inspection, Finding& finding)
{
    for (const report::Assertion& assertion : inspection.report.asserts)
        finding.Fail("the assertion " + Quoted(assertion.condition) + " failed at " +
                     WithReplacements(assertion.source) + ":" + std::to_string(assertion.line) +
                     ": make that condition hold");
}

void CheckExceptions(const Inspection& inspection, Finding& finding)
{
    std::vector<std::string> raised;
    for (const std::string& exception : inspection.report.exceptions)
        if (exception != kPortageExceptionClass)
            raised.push_back(exception);
    // Without this return, a run with no such exceptions would fail with an empty list of names.
    if (raised.empty())
        return;
    // All the names go into one failure, repeats included: two exceptions A and B give "let A, B
    // reach the host: catch them".
    std::string names;
    for (const std::string& name : raised)
        names += (names.empty() ? "" : ", ") + name;
    finding.Fail("the plug-in let " + names + " reach the host: catch " +
                 (raised.size() > 1 ? "them" : "it") + " inside the plug-in");
}

void CheckLeaks(const Inspection& inspection, Finding& finding)
{
    const std::vector<std::string>& leaks = inspection.leaks;
    if (leaks.empty())
        return;
    std::string listed;
    // Only the first kListedProblems leaks are named, but the count in the message is that of all
    // of them.
    for (size_t i = 0; i < leaks.size() && i < kListedProblems; ++i)
        listed += (i ? ", " : "") + WithReplacements(leaks[i]);
    finding.Fail(std::to_string(leaks.size()) + " host object" +
                 (leaks.size() > 1 ? "s or strings were" : " or string was") + " still alive at the end (" +
                 listed + "): release every string and object the plug-in makes or locks");
}

void CheckInstances(const Inspection& inspection, Finding& finding)
{
    // Without instances every type would look as if its creation had failed, so the check is
    // skipped before it looks at any.
    if (!inspection.instances) {
        finding.Skip("run with --instances to create every class and control");
        return;
    }
    for (const report::Definition& definition : inspection.report.definitions)
        if (!definition.nil)
            InstanceTypes(definition, "", finding, 0);
    finding.Note("every class and control was created, read and destroyed");
}

void CheckContent(const Inspection& inspection, Finding& finding)
{
    if (!RegisteredAnything(inspection.report))
        finding.Fail(
            "the plug-in registered nothing: register its classes, controls or modules in TULEPluginMain");
}

// Reaching the checks means the run completed; a run in a child process that did not complete is
// failed by the parent (IsolatedRun.h).
void CheckRunCompletes(const Inspection&, Finding&) {}

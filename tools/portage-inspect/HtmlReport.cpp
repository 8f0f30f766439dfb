/*
 * Writes inspection reports as self-contained HTML pages: one for a single package, or an index
 * with a section for each package. The small helpers at the top turn values into page text, and a
 * PackageWriter turns one package into its banner, facts, checks and elements. It writes the
 * elements first, because doing so collects the link targets that check messages and changes are
 * then linked to. Pages are built as strings, and text is escaped where it is put in, so a string
 * named html or returned by a helper is already markup and must not be escaped again.
 */
#include "HtmlReport.h"

#include <algorithm>
#include <cstdio>
#include <set>

#include "AsciiCase.h"
#include "Base64.h"
#include "Utf8Text.h"

namespace {

using report::Access;
using report::Text;

// ---- Text ----

// A text from the plug-in or the report as page text (MarkupEscaped); nil where the host gave none.
std::string Escaped(const Text& text) { return text ? MarkupEscaped(*text) : "<i>nil</i>"; }

// A path with a place to break the line after each separator.
std::string Path(const std::string& path)
{
    // The text is escaped before the breaks are added; the other way round the "<wbr>" tags would
    // be escaped too and show up as text.
    std::string out;
    for (char c : Escaped(path)) {
        out += c;
        if (c == '\\' || c == '/')
            out += "<wbr>";
    }
    return out;
}

// Number gives "<i>nil</i>" for a value that is not there, which keeps it apart from a real 0. The
// result is markup, so do not pass it through Escaped.
std::string Number(int64_t value) { return std::to_string(value); }
std::string Number(const report::Int& value) { return value ? std::to_string(*value) : "<i>nil</i>"; }

std::string Hex(int64_t value)
{
    // "0x" and 16 digits are the longest result, 19 bytes with the terminator. A negative value is
    // shown as its 64-bit pattern: -1 gives 0xFFFFFFFFFFFFFFFF.
    char text[24];
    std::snprintf(text, sizeof text, "0x%llX", static_cast<unsigned long long>(value));
    return text;
}

std::string Seconds(int64_t milliseconds)
{
    // Two decimals are kept: 1234 milliseconds become "1.23 s", and anything under 5 shows as
    // "0.00 s".
    char text[32];
    std::snprintf(text, sizeof text, "%.2f s", static_cast<double>(milliseconds) / 1000);
    return text;
}

// Every count but 1 takes the plural form, 0 included: "0 errors", "1 error".
std::string Plural(size_t count, const char* one, const char* many)
{
    return std::to_string(count) + " " + (count == 1 ? one : many);
}

// ---- The page's frame ----

constexpr const char* kStyle = R"(
:root { --pass: #17692d; --warn: #7a4d00; --fail: #a4161a; --line: #c8c8c8; --soft: #f3f3f3; }
* { box-sizing: border-box; }
body { font: 1rem/1.45 "Liberation Sans", Arial, sans-serif; margin: 0 auto; padding: 1rem;
       max-width: 75rem; color: #111; background: #fff; }
h1 { font-size: 1.6rem; margin: 0 0 .75rem; overflow-wrap: anywhere; }
h2 { font-size: 1.3rem; margin: 1.5rem 0 .5rem; border-bottom: 1px solid var(--line); }
h3, h4, h5, h6 { font-size: 1.05rem; margin: .25rem 0; display: inline; overflow-wrap: anywhere; }
code, pre { font-family: "Liberation Mono", monospace; font-size: .92em; overflow-wrap: break-word;
            white-space: pre-wrap; }
.banner { color: #fff; padding: .75rem 1rem; margin: 0 0 1rem; border: 3px solid #000; }
.banner p { margin: 0; }
.banner .verdict { font-size: 1.5rem; font-weight: bold; }
.banner.pass { background: var(--pass); } .banner.warn { background: var(--warn); }
.banner.fail { background: var(--fail); } .banner.none { background: #444; }
.table { overflow-x: auto; }
table { border-collapse: collapse; width: 100%; }
th, td { border: 1px solid var(--line); padding: .25rem .5rem; text-align: left; vertical-align: top;
         overflow-wrap: break-word; }
td.text { overflow-wrap: anywhere; }
td.word { white-space: nowrap; }
th { background: var(--soft); }
tr.fail td.outcome { color: var(--fail); font-weight: bold; }
tr.skip td.outcome { color: #555; }
td.pass, span.pass { color: var(--pass); font-weight: bold; }
td.fail, span.fail { color: var(--fail); font-weight: bold; }
td.warn, span.warn { color: var(--warn); font-weight: bold; }
.cards { display: flex; flex-wrap: wrap; gap: 1rem; }
.card { border: 1px solid var(--line); padding: .75rem; flex: 1 1 22rem; min-width: 0; }
.pictures { display: flex; flex-wrap: wrap; gap: .75rem; align-items: flex-end; margin: .5rem 0; }
figure { margin: 0; }
figcaption { font-size: .85rem; color: #444; }
img { display: block; box-sizing: content-box; border: 1px solid #888; background: repeating-conic-gradient(#ddd 0 25%, #fff 0 50%) 0 0 / 8px 8px; }
img.x4 { image-rendering: pixelated; image-rendering: crisp-edges; }
dl { display: grid; grid-template-columns: max-content minmax(0, 1fr); gap: .1rem .75rem; margin: .5rem 0; }
dt { font-weight: bold; } dd { margin: 0; overflow-wrap: anywhere; }
details { border: 1px solid var(--line); padding: .25rem .75rem; margin: .5rem 0; }
details details { border-style: dashed; }
summary { cursor: pointer; padding: .15rem 0; }
ul.members { margin: .25rem 0; padding-left: 1.25rem; }
.note { color: #444; }
:target { outline: 3px solid #1a4fd0; }
@media (max-width: 40rem) {
  body { padding: .5rem; }
  td.word { white-space: normal; }
  table { font-size: .85rem; }
  th, td { padding: .2rem .3rem; }
  dl { grid-template-columns: minmax(0, 1fr); }
  dd { margin-bottom: .25rem; }
}
@media print {
  body { max-width: none; padding: 0; }
  .banner { color: #000; background: none !important; }
  a { color: inherit; text-decoration: none; }
  .card, details, tr { break-inside: avoid; }
  summary { cursor: auto; }
}
)";

// The title goes in as it is, so it must be escaped already. The policy lets the page load nothing
// but data: images and its inline style, so a script, font or linked picture added later would not
// work until the policy is widened.
std::string PageStart(const std::string& title)
{
    return "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n"
           "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n"
           "<meta http-equiv=\"Content-Security-Policy\" content=\"default-src 'none'; img-src data:; "
           "style-src 'unsafe-inline'\">\n<title>" +
           title + "</title>\n<style>" + kStyle + "</style>\n</head>\n<body>\n";
}

constexpr const char* kPageEnd = "</body>\n</html>\n";

// Takes finished markup. HTML has no heading below h6, so deeper levels, which nested modules can
// reach, all become h6. Without an id the attribute is left out.
std::string Heading(int level, const std::string& html, const std::string& id = "")
{
    const std::string tag = "h" + std::to_string(std::min(level, 6));
    return "<" + tag + (id.empty() ? "" : " id=\"" + id + "\"") + ">" + html + "</" + tag + ">";
}

// ---- Verdicts ----

struct Counts {
    int errors = 0, warnings = 0, infos = 0, passed = 0, skipped = 0;
};

// Passed and skipped checks are counted whatever their severity; only the rest are divided into
// errors, warnings and infos. The five counts therefore add up to the number of checks.
Counts CountsOf(const report::Package& package)
{
    Counts counts;
    for (const CheckResult& check : package.checks) {
        if (check.outcome == Outcome::Pass)
            ++counts.passed;
        else if (check.outcome == Outcome::Skip)
            ++counts.skipped;
        else if (check.check->severity == Severity::Error)
            ++counts.errors;
        else if (check.check->severity == Severity::Warning)
            ++counts.warnings;
        else
            ++counts.infos;
    }
    return counts;
}

// "pass", "warn" or "fail" (the banner's class) and the words for it.
std::pair<const char*, const char*> VerdictWords(bool passed, int warnings)
{
    // A failure outweighs warnings. The first word is also a CSS class of the style above, used by
    // the banner and by the index's verdict cells, so renaming it means changing the style too.
    if (!passed)
        return {"fail", "FAIL"};
    return warnings ? std::pair{"warn", "PASS with warnings"} : std::pair{"pass", "PASS"};
}

std::string CountLine(const Counts& counts)
{
    std::string line = Plural(static_cast<size_t>(counts.errors), "error", "errors") + ", " +
                       Plural(static_cast<size_t>(counts.warnings), "warning", "warnings");
    // Notes are mentioned only when there are some; errors and warnings are given even at 0. An
    // example: "1 error, 0 warnings · 12 checks passed, 3 skipped".
    if (counts.infos)
        line += ", " + Plural(static_cast<size_t>(counts.infos), "note", "notes");
    return line + " · " + Plural(static_cast<size_t>(counts.passed), "check passed", "checks passed") + ", " +
           std::to_string(counts.skipped) + " skipped";
}

std::string Banner(const report::Package& package)
{
    // Without checks there is no verdict to show, so this comes before the verdict is read.
    if (!package.checked)
        return "<div class=\"banner none\" role=\"status\"><p class=\"verdict\">NOT CHECKED</p></div>\n";
    const Counts counts = CountsOf(package);
    const auto [css, words] = VerdictWords(package.verdict.passed, counts.warnings);
    return std::string("<div class=\"banner ") + css + "\" role=\"status\"><p class=\"verdict\">" + words +
           "</p><p>" + CountLine(counts) + (package.verdict.strict ? " (strict: warnings fail)" : "") +
           "</p></div>\n";
}

// ---- One package ----

// A registered element a check message may name: the words it is named with ("class \"Name\"")
// and its link target.
struct Target {
    // Compared byte for byte with the text of messages, so it must be spelled as the checks spell
    // it, including the replacements made by WithReplacements.
    std::string named;
    std::string id;
};

// Writes the part of a page that belongs to one package. The level is that of its section
// headings, and the prefix starts its ids, so that several packages can share a page. Use a new
// writer for each Write: the ids and targets collected stay in the object, and a second run would
// find every id taken and add "-2" to it.
class PackageWriter {
public:
    // The package is kept by reference and must outlive the writer. Both callers use the writer as
    // a temporary within one expression.
    PackageWriter(const report::Package& package, int level, std::string prefix)
        : mPackage(package), mLevel(level), mPrefix(std::move(prefix))
    {}

    std::string Write(const std::vector<ApiChange>* changes)
    {
        // The elements come first, so that every link target is known when the checks are written.
        const std::string elements = Elements();
        std::string out = Banner(mPackage);
        out += Facts();
        // A null pointer means no comparison was asked for and leaves the section out; an empty
        // list still writes it, with "None." under both headings.
        if (changes)
            out += Changes(*changes);
        out += Checks();
        return out + elements;
    }

private:
    // ---- Link targets ----

    // The link target of an element: prefix, slug, "-" and the name, every byte but letters, digits,
    // "_", "-" and "." spelled "~XX"; made distinct with "-2", "-3" ... A part of the page that
    // belongs to an element adds "~" and a word, which no name spells.
    std::string Anchor(const char* slug, const char* kind, const Text& name)
    {
        // With the prefix "p2-", a class named "My Class" gets "p2-class-My~20Class". An empty or
        // nil name gets "p2-class-~", which no real name can give, as a "~" in a name is spelled
        // "~7E".
        std::string id = mPrefix + slug + "-";
        const std::string text = name.value_or("");
        if (text.empty())
            id += "~";
        for (unsigned char c : text) {
            if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' ||
                c == '-' || c == '.') {
                id += static_cast<char>(c);
            } else {
                // Exactly "~", two digits and the terminator; the loop variable is unsigned, so a
                // byte cannot print as more than two digits.
                char escape[4];
                std::snprintf(escape, sizeof escape, "~%02X", c);
                id += escape;
            }
        }
        std::string unique = id;
        // The set takes part in the numbering, so a made-up id cannot clash with a real one: two
        // classes "A" take class-A and class-A-2, and a class really named "A-2" then gets
        // class-A-2-2.
        for (int n = 2; !mIds.insert(unique).second; ++n)
            unique = id + "-" + std::to_string(n);
        // An element without a name gets an id but no target, as no message could name it.
        if (name)
            mTargets.push_back({std::string(kind) + " \"" + WithReplacements(*name) + "\"", unique});
        return unique;
    }

    // A check message with every element it names linked to the element; the targets it named.
    std::string Linked(const std::string& message, std::vector<const Target*>* named) const
    {
        // These pointers, and those handed back in named, point into mTargets. They hold because
        // no element is registered once the checks and changes are being written.
        std::vector<const Target*> targets;
        for (const Target& target : mTargets)
            targets.push_back(&target);
        // Longest first, so that where one target's words begin another's, the fuller one is
        // linked. The sort is stable, so of two elements with the same words the one registered
        // first gets the link.
        std::stable_sort(targets.begin(), targets.end(),
                         [](const Target* a, const Target* b) { return a->named.size() > b->named.size(); });
        std::string out, plain;
        for (size_t i = 0; i < message.size();) {
            // A match must not start in the middle of a word: without this, the end of 'subclass
            // "A"' would be linked as 'class "A"'.
            const bool wordStart = i == 0 || !IsAsciiLetter(message[i - 1]);
            const Target* found = nullptr;
            for (const Target* target : targets)
                if (wordStart && message.compare(i, target->named.size(), target->named) == 0) {
                    found = target;
                    break;
                }
            if (!found) {
                plain += message[i++];
                continue;
            }
            // The plain text so far is escaped and written before the link, which keeps the order.
            // What follows the last link is flushed by the return.
            out += Escaped(plain);
            plain.clear();
            out += "<a href=\"#" + found->id + "\">" + Escaped(found->named) + "</a>";
            // An element named twice is linked at both places but listed once, since Checks shows
            // this list in a column of its own.
            if (std::find(named->begin(), named->end(), found) == named->end())
                named->push_back(found);
            i += found->named.size();
        }
        return out + Escaped(plain);
    }

    // ---- Banner, facts, changes, checks ----

    std::string Facts() const
    {
        const report::Package& p = mPackage;
        std::string out = "<dl>\n<dt>Location</dt><dd><code>" + Path(p.location) + "</code></dd>\n";
        out += "<dt>Kind</dt><dd>" + (p.kind && !p.kind->empty() ? Escaped(*p.kind) : "not recognised") +
               "</dd>\n";
        // These facts come from loading the plug-in, so for a package that was not described the
        // rows are left out rather than shown as "no".
        if (p.described) {
            out += "<dt>Plug-in</dt><dd>" + (p.pluginName ? Escaped(*p.pluginName) : "(no name)") + "</dd>\n";
            out += std::string("<dt>Loaded</dt><dd>") + (p.loaded ? "yes" : "no") + "</dd>\n";
            out += std::string("<dt>Help</dt><dd>") + (p.hasHelp.value_or(false) ? "yes" : "no") + "</dd>\n";
            // Two levels of "not there": the outer one when the report has no help folder entry,
            // the inner one when the entry is nil. Both leave the row out.
            if (p.helpFolder && *p.helpFolder)
                out += "<dt>Help folder</dt><dd><code>" + Escaped(**p.helpFolder) + "</code></dd>\n";
            std::string dependencies;
            for (const Text& dependency : p.dependencies)
                dependencies += (dependencies.empty() ? "" : ", ") + Escaped(dependency);
            if (!dependencies.empty())
                out += "<dt>Asks for</dt><dd>" + dependencies + "</dd>\n";
        }
        if (p.isolation) {
            out += "<dt>Run</dt><dd>" + Escaped(p.isolation->outcome) + " in " +
                   Seconds(p.isolation->milliseconds) + "</dd>\n";
            // The module is named only when the crash has one: the exception, its code in
            // brackets, then "in" and the module.
            if (p.isolation->crash)
                out += "<dt>Crash</dt><dd>" + Escaped(p.isolation->crash->exception) + " (" +
                       Escaped(p.isolation->crash->exceptionCode) + ")" +
                       (p.isolation->crash->module ? " in " + Escaped(p.isolation->crash->module) : "") +
                       "</dd>\n";
        }
        if (p.cached)
            out += "<dt>Cached</dt><dd>yes, from an earlier scan</dd>\n";
        if (p.blocklisted)
            out += "<dt>Blocklisted</dt><dd>" + Escaped(*p.blocklisted) + "</dd>\n";
        return out + "</dl>\n";
    }

    std::string Changes(const std::vector<ApiChange>& changes) const
    {
        std::string out = Heading(mLevel, "Changes since the saved report", mPrefix + "changes") + "\n";
        // Two passes over the same list, breaking changes first. The rows are built before the
        // heading because it gives their number.
        for (const bool breaking : {true, false}) {
            std::string rows;
            size_t count = 0;
            for (const ApiChange& change : changes) {
                if (change.breaking != breaking)
                    continue;
                ++count;
                // Linked wants a list to fill, but this table has no column for it, so it is
                // dropped.
                std::vector<const Target*> named;
                rows += "<tr><td class=\"text\">" + Linked(change.Where(), &named) + "</td><td>" +
                        Escaped(change.change) + "</td><td class=\"text\"><code>" + Escaped(change.before) +
                        "</code></td><td class=\"text\"><code>" + Escaped(change.after) +
                        "</code></td></tr>\n";
            }
            const std::string title = std::string(breaking ? "Breaking" : "Compatible") + " changes (" +
                                      std::to_string(count) + ")";
            out += "<details open><summary>" + Heading(mLevel + 1, title) + "</summary>\n";
            out += count == 0 ? "<p>None.</p>\n"
                              : "<div class=\"table\"><table>\n<tr><th scope=\"col\">Element</th><th "
                                "scope=\"col\">Change</th><th scope=\"col\">Before</th><th "
                                "scope=\"col\">After</th></tr>\n" +
                                    rows + "</table></div>\n";
            out += "</details>\n";
        }
        return out;
    }

    std::string Checks() const
    {
        std::string out = Heading(mLevel, "Checks", mPrefix + "checks") + "\n";
        if (mPackage.checks.empty())
            return out + "<p>No check ran.</p>\n";
        // Pointers are reordered, not the results, as the package is const.
        std::vector<const CheckResult*> ordered;
        for (const CheckResult& check : mPackage.checks)
            ordered.push_back(&check);
        // Failures move to the top; within both groups the checks keep the order they have in the
        // report, which a plain partition would not promise.
        std::stable_partition(ordered.begin(), ordered.end(),
                              [](const CheckResult* c) { return c->outcome == Outcome::Fail; });
        out +=
            "<div class=\"table\"><table>\n<tr><th scope=\"col\">Outcome</th><th scope=\"col\">Severity</th>"
            "<th scope=\"col\">ID</th><th scope=\"col\">Message</th><th scope=\"col\">Element</th></tr>\n";
        for (const CheckResult* check : ordered) {
            const char* outcome = OutcomeName(check->outcome);
            std::vector<const Target*> named;
            const std::string message = Linked(check->message, &named);
            std::string elements;
            for (const Target* target : named)
                elements += (elements.empty() ? "" : "<br>") + std::string("<a href=\"#") + target->id +
                            "\">" + Escaped(target->named) + "</a>";
            // The outcome's name is also the row's class, by which the style picks out failed and
            // skipped rows. Each id cell carries its own anchor, prefix, "check-" and the check's
            // id, so a single check can be linked to.
            out += std::string("<tr class=\"") + outcome + "\"><td class=\"outcome word\">" +
                   (check->outcome == Outcome::Fail ? "FAIL" : outcome) + "</td><td class=\"word\">" +
                   SeverityName(check->check->severity) + "</td><td class=\"word\"><code id=\"" + mPrefix +
                   "check-" + check->check->id + "\">" + check->check->id +
                   "</code></td><td class=\"text\">" + message + "</td><td class=\"text\">" + elements +
                   "</td></tr>\n";
        }
        return out + "</table></div>\n";
    }

    // ---- Elements ----

    std::string Elements()
    {
        // One string per kind, filled across all definitions, so the page is grouped by kind and
        // not by definition. The order of these loops also decides which of two equal names gets
        // the unnumbered id.
        std::string controls, classes, extensions, modules, interfaces, structures, enums, methods, data;
        for (const report::Definition& definition : mPackage.definitions) {
            for (const report::Control& control : definition.controls)
                controls += Control(control, mLevel + 1);
            for (const report::Class& cls : definition.classes)
                classes += Class(cls, "class", "class", "Class", mLevel + 1);
            for (const report::Class& cls : definition.classExtensions)
                extensions += Class(cls, "extension", "class extension", "Class extension", mLevel + 1);
            for (const report::Module& module : definition.modules)
                modules += Module(module, mLevel + 1);
            for (const report::Interface& interface : definition.interfaces)
                interfaces += Interface(interface, mLevel + 1);
            for (const report::Structure& structure : definition.structures)
                structures += Structure(structure, mLevel + 1);
            for (const report::Enumeration& enumeration : definition.enums)
                enums += Enumeration(enumeration, mLevel + 1);
            // Global methods are plain list items without an anchor, so messages do not link to
            // them.
            methods += MethodItems(definition.methods);
            data += DataSources(definition);
        }
        std::string out;
        if (!controls.empty())
            out += Heading(mLevel, "Controls", mPrefix + "controls") + "\n<div class=\"cards\">\n" +
                   controls + "</div>\n";
        const std::pair<const char*, const std::string*> sections[] = {
            {"Classes", &classes},       {"Class extensions", &extensions}, {"Modules", &modules},
            {"Interfaces", &interfaces}, {"Structures", &structures},       {"Enumerations", &enums}};
        // A kind with nothing in it gets no heading.
        for (const auto& [title, html] : sections)
            if (!html->empty())
                out += Heading(mLevel, title) + "\n" + *html;
        if (!methods.empty())
            out += Heading(mLevel, "Global methods") + "\n<ul class=\"members\">\n" + methods + "</ul>\n";
        if (!data.empty())
            out += Heading(mLevel, "Data sources and engines", mPrefix + "databases") + "\n" + data;
        return out + Package();
    }

    // The controls' card: pictures, size and flags, instance, members.
    std::string Control(const report::Control& control, int level)
    {
        // A nil entry still shows as a card, so the number of cards matches what was registered.
        // It has no name and gets no anchor.
        if (control.nil)
            return "<div class=\"card\"><p>(nil control)</p></div>\n";
        const std::string id = Anchor("control", "control", control.name);
        // Meant for the pictures' alt texts. A nil name becomes empty here, because the
        // "<i>nil</i>" of Escaped is markup and cannot stand inside an attribute.
        const std::string name = Escaped(control.name.value_or(""));
        // The section is labelled by its own heading. Its id is the card's with "~title" added,
        // which cannot equal another element's id.
        std::string out = "<section class=\"card\" aria-labelledby=\"" + id + "~title\" id=\"" + id +
                          "\">\n" + Heading(level, "Control " + Escaped(control.name), id + "~title") + "\n";
        out += "<div class=\"pictures\">\n";
        out += Pictures(control.toolbarIcon, control.hasToolbarIcon, "palette icon", name);
        out += Pictures(control.toolbarIconMask, control.hasToolbarIconMask, "palette mask", name);
        // For a package from the cache, a created instance without a drawing gets a note, so the
        // gap is not taken for a control that drew nothing.
        if (mPackage.cached && control.instance && control.instance->created && !control.instance->drawn)
            out += std::string("<p class=\"note\">drawn instance") + kNotCached + "</p>\n";
        if (control.instance && control.instance->drawn) {
            const report::Picture& drawn = *control.instance->drawn;
            out += "<figure>" +
                   Image(drawn, 1,
                         "the design-time instance of " + name + " drawn at " +
                             Size(drawn.width, drawn.height)) +
                   "<figcaption>drawn instance, " + Size(drawn.width, drawn.height) +
                   "</figcaption></figure>\n";
        }
        out += "</div>\n<dl>\n";
        out += "<dt>Default size</dt><dd>" + Number(control.defaultWidth) + " × " +
               Number(control.defaultHeight) + "</dd>\n";
        out += "<dt>Flags</dt><dd>" + (control.flags ? Hex(*control.flags) : "<i>nil</i>") + "</dd>\n";
        out += "<dt>Data size</dt><dd>" + Number(control.dataSize) + " bytes</dd>\n";
        if (control.compatibilityFlags && !control.compatibilityFlags->empty())
            out += "<dt>Compatibility</dt><dd>" + Escaped(control.compatibilityFlags) + "</dd>\n";
        out += Attributes(control.attributes) + "</dl>\n";
        out += Instance(control.instance);
        out += Members(control.members);
        return out + "</section>\n";
    }

    static std::string Size(int32_t width, int32_t height)
    {
        return std::to_string(width) + " × " + std::to_string(height);
    }

    static std::string Image(const report::Picture& picture, int scale, const std::string& alt)
    {
        // The picture is embedded as base64, in keeping with the page's policy. Scaling is left to
        // the browser: a 16 by 16 picture at scale 4 gets width and height 64, and the class "x4"
        // keeps its pixels sharp.
        return "<img src=\"data:image/png;base64," + Base64Of(picture.png) + "\" width=\"" +
               std::to_string(picture.width * scale) + "\" height=\"" +
               std::to_string(picture.height * scale) + "\"" + (scale > 1 ? " class=\"x4\"" : "") +
               " alt=\"" + alt + "\">";
    }

    // What a card says of a picture a package taken from the scan cache has but does not show.
    static constexpr const char* kNotCached = " not shown here: pictures are not kept in the scan cache";

    // A palette picture at 1× and 4×, or a note saying there is none or that it was not kept (and
    // why, for a package from the scan cache).
    std::string Pictures(const std::optional<report::Picture>& picture, bool present, const char* what,
                         const std::string& name) const
    {
        // Three cases without a picture to show: not present gives "no palette icon", present in a
        // cached package explains the cache, and present otherwise says only that it is not shown.
        // kNotCached starts with its own space.
        if (!picture || picture->png.empty())
            return std::string("<p class=\"note\">") +
                   (present ? what + std::string(mPackage.cached ? kNotCached : " not shown here")
                            : std::string("no ") + what) +
                   "</p>\n";
        std::string out;
        for (const int scale : {1, 4}) {
            const std::string alt = std::string(what) + " of " + name + ", " +
                                    Size(picture->width, picture->height) +
                                    (scale > 1 ? ", shown at 4×" : "");
            out += "<figure>" + Image(*picture, scale, alt) + "<figcaption>" + what + " " +
                   std::to_string(scale) + "×</figcaption></figure>\n";
        }
        return out;
    }

    static std::string Attributes(const report::Attributes& attributes)
    {
        // Nil and empty are treated alike. Returns a dt and dd pair, so the caller must have a
        // "<dl>" open.
        if (!attributes || attributes->empty())
            return "";
        std::string out;
        for (const report::Attribute& attribute : *attributes)
            out += (out.empty() ? "" : "<br>") + Escaped(attribute.key) + " = " + Escaped(attribute.value);
        return "<dt>Attributes</dt><dd>" + out + "</dd>\n";
    }

    static std::string Instance(const std::optional<report::Instance>& instance)
    {
        // No value at all means there is nothing to say about an instance and writes nothing; a
        // value with created false means one was tried and Create gave nil, which is written as a
        // failure.
        if (!instance)
            return "";
        if (!instance->created)
            return "<p><span class=\"fail\">No design-time instance:</span> Create gave nil.</p>\n";
        std::string out = "<details open><summary>Design-time instance";
        // Enabled and visible are given only for controls; instances of other classes go without
        // them.
        if (instance->isControl)
            out += std::string(", ") + (instance->enabledAfterCreate ? "enabled" : "disabled") + " and " +
                   (instance->visibleAfterCreate ? "visible" : "invisible") + " after creation";
        out += "</summary>\n";
        if (instance->properties.empty())
            return out + "<p>No properties.</p></details>\n";
        out += "<div class=\"table\"><table>\n<tr><th scope=\"col\">Property</th><th "
               "scope=\"col\">Value</th></tr>\n";
        for (const auto& [name, value] : instance->properties)
            out += "<tr><td>" + Escaped(name) + "</td><td><code>" + ValueText(value) + "</code></td></tr>\n";
        return out + "</table></div></details>\n";
    }

    static std::string ValueText(const report::Value& value)
    {
        if (std::holds_alternative<int64_t>(value))
            return Number(std::get<int64_t>(value));
        if (std::holds_alternative<double>(value)) {
            char text[32];
            // "%g" keeps six significant digits, so 3.14159265 shows as 3.14159 and 1234567 as
            // 1.23457e+06.
            std::snprintf(text, sizeof text, "%g", std::get<double>(value));
            return text;
        }
        if (std::holds_alternative<bool>(value))
            return std::get<bool>(value) ? "true" : "false";
        if (std::holds_alternative<std::string>(value))
            return "\"" + Escaped(std::get<std::string>(value)) + "\"";
        // Whatever alternative is left counts as nil. Only the string case needed escaping, and
        // the caller puts the result in unescaped.
        return "<i>nil</i>";
    }

    // A class or a class extension: slug starts its link target, kind names it in messages.
    std::string Class(const report::Class& cls, const char* slug, const char* kind, const char* title,
                      int level)
    {
        // The kind is used here as well, giving "(nil class)" or "(nil class extension)".
        if (cls.nil)
            return "<p>(nil " + std::string(kind) + ")</p>\n";
        const std::string id = Anchor(slug, kind, cls.name);
        std::string head = std::string(title) + " " + Escaped(cls.name);
        // Built as a declaration reads, for instance "Class Child Inherits Parent"; an empty
        // superclass is left out just as a nil one is.
        if (cls.superclass && !cls.superclass->empty())
            head += " Inherits " + Escaped(cls.superclass);
        std::string out =
            "<details open id=\"" + id + "\"><summary>" + Heading(level, head) + "</summary>\n<dl>\n";
        if (cls.interfaces && !cls.interfaces->empty())
            out += "<dt>Implements</dt><dd>" + Escaped(cls.interfaces) + "</dd>\n";
        out += "<dt>Data size</dt><dd>" + Number(cls.dataSize) + " bytes</dd>\n";
        std::string life;
        // Gives "constructor", "destructor" or "constructor and destructor": the second part looks
        // at whether the first has written anything. An unknown flag counts as absent.
        if (cls.hasInitializer.value_or(false))
            life = "constructor";
        if (cls.hasFinalizer.value_or(false))
            life += life.empty() ? "destructor" : " and destructor";
        if (!life.empty())
            out += "<dt>Has</dt><dd>" + life + "</dd>\n";
        if (cls.compatibilityFlags && !cls.compatibilityFlags->empty())
            out += "<dt>Compatibility</dt><dd>" + Escaped(cls.compatibilityFlags) + "</dd>\n";
        out += Attributes(cls.attributes) + "</dl>\n";
        out += Instance(cls.instance);
        return out + Members(cls.members) + "</details>\n";
    }

    std::string Module(const report::Module& module, int level)
    {
        if (module.nil)
            return "<p>(a module nested too deep)</p>\n";
        // The module takes its id before its contents do, so outer elements are registered ahead
        // of inner ones.
        const std::string id = Anchor("module", "module", module.name);
        std::string out = "<details open id=\"" + id + "\"><summary>" +
                          Heading(level, "Module " + Escaped(module.name)) + "</summary>\n";
        if (module.attributes && !module.attributes->empty())
            out += "<dl>\n" + Attributes(module.attributes) + "</dl>\n";
        out += List("Properties", module.properties, PropertyItem);
        out += List("Methods", module.methods, MethodItem);
        out += List("Constants", module.constants, ConstantItem);
        out += List("Delegates", module.delegates, DelegateItem);
        // Structures and enumerations inside a module are written as one-line items without an
        // anchor, unlike the top-level ones. Messages are therefore not linked to them.
        out += List("Structures", module.structures, StructureItem);
        out += List("Enumerations", module.enums, EnumerationItem);
        std::string controls;
        // Controls are collected first so that the cards' container is written only when there is
        // a card to put in it.
        for (const report::Control& control : module.controls)
            controls += Control(control, level + 1);
        if (!controls.empty())
            out += "<div class=\"cards\">\n" + controls + "</div>\n";
        for (const report::Class& cls : module.classes)
            out += Class(cls, "class", "class", "Class", level + 1);
        for (const report::Interface& interface : module.interfaces)
            out += Interface(interface, level + 1);
        // Recursion for nested modules. Each goes one heading level deeper, and Heading stops at
        // h6.
        for (const report::Module& inner : module.modules)
            out += Module(inner, level + 1);
        return out + "</details>\n";
    }

    std::string Interface(const report::Interface& interface, int level)
    {
        if (interface.nil)
            return "<p>(nil interface)</p>\n";
        const std::string id = Anchor("interface", "interface", interface.name);
        std::string out = "<details open id=\"" + id + "\"><summary>" +
                          Heading(level, "Interface " + Escaped(interface.name)) + "</summary>\n";
        if (interface.attributes && !interface.attributes->empty())
            out += "<dl>\n" + Attributes(interface.attributes) + "</dl>\n";
        return out + List("Methods", interface.methods, MethodItem) + "</details>\n";
    }

    std::string Structure(const report::Structure& structure, int level)
    {
        if (structure.nil)
            return "<p>(nil structure)</p>\n";
        const std::string id = Anchor("structure", "structure", structure.name);
        return "<details open id=\"" + id + "\"><summary>" +
               Heading(level, "Structure " + Escaped(structure.name)) + "</summary>\n" +
               Fields(structure.fields) + "</details>\n";
    }

    std::string Enumeration(const report::Enumeration& enumeration, int level)
    {
        if (enumeration.nil)
            return "<p>(nil enumeration)</p>\n";
        const std::string id = Anchor("enumeration", "enumeration", enumeration.name);
        std::string head = "Enumeration " + Escaped(enumeration.name);
        if (enumeration.type && !enumeration.type->empty())
            head += " As " + Escaped(enumeration.type);
        return "<details open id=\"" + id + "\"><summary>" + Heading(level, head) + "</summary>\n" +
               Fields(enumeration.fields) + "</details>\n";
    }

    static std::string Fields(const std::vector<Text>& fields)
    {
        // Says so in words, as an empty list would look like a fault in the page.
        if (fields.empty())
            return "<p>No fields.</p>\n";
        std::string out = "<ul class=\"members\">\n";
        for (const Text& field : fields)
            out += "<li><code>" + Escaped(field) + "</code></li>\n";
        return out + "</ul>\n";
    }

    // ---- Members ----

    static std::string Members(const report::TypeMembers& members)
    {
        // Newly defined events and handled events are separate lists. The labels are "Events" for
        // the first and "Event handlers" for the second.
        return List("Properties", members.properties, PropertyItem) +
               List("Methods", members.methods, MethodItem) + List("Events", members.newEvents, MethodItem) +
               List("Event handlers", members.events, MethodItem) +
               List("Constants", members.constants, ConstantItem) +
               List("Delegates", members.delegates, DelegateItem) +
               List("Enumerations", members.enums, EnumerationItem);
    }

    template <typename Item, typename Describe>
    static std::string List(const char* title, const std::vector<Item>& items, Describe describe)
    {
        // An empty list vanishes altogether, its title included. Items need a nil flag; a nil one
        // is shown as "(nil)" and is part of the count, and describe is not called for it.
        if (items.empty())
            return "";
        std::string out = "<details open><summary>" + std::string(title) + " (" +
                          std::to_string(items.size()) + ")</summary>\n<ul class=\"members\">\n";
        for (const Item& item : items)
            out += item.nil ? "<li>(nil)</li>\n" : "<li>" + describe(item) + "</li>\n";
        return out + "</ul></details>\n";
    }

    static std::string Scoped(const Text& scope, const report::Flag& shared, const std::string& html)
    {
        // The html is already escaped and the scope is escaped here. Scope "Public" with shared
        // set and "Foo()" gives "Public Shared Foo()"; without a scope the text starts at
        // "Shared".
        std::string out = shared.value_or(false) ? "Shared " + html : html;
        return "<code>" + (scope && !scope->empty() ? Escaped(*scope) + " " + out : out) + "</code>";
    }

    static std::string MethodItem(const report::Method& method)
    {
        return Scoped(method.scope, method.isShared, Escaped(method.declaration));
    }

    std::string MethodItems(const std::vector<report::Method>& methods) const
    {
        std::string out;
        // Bare items without the frame List would add, since Elements joins the methods of all
        // definitions inside a single list.
        for (const report::Method& method : methods)
            out += method.nil ? "<li>(nil)</li>\n" : "<li>" + MethodItem(method) + "</li>\n";
        return out;
    }

    static std::string ConstantItem(const report::Constant& constant)
    {
        return Scoped(constant.scope, std::nullopt, Escaped(constant.declaration));
    }

    static std::string DelegateItem(const report::Delegate& delegate)
    {
        return Scoped(delegate.scope, std::nullopt, Escaped(delegate.declaration));
    }

    static std::string PropertyItem(const report::Property& property)
    {
        const bool get = property.getter != Access::None, set = property.setter != Access::None;
        // Read top down: both accessors, then the getter alone, then the setter alone, then
        // neither. The notes that follow are added behind it, as in "read-only, run time only,
        // group Appearance".
        std::string notes = get && set ? "read-write" : get ? "read-only" : set ? "write-only" : "no access";
        if (property.isRuntimeOnly.value_or(false))
            notes += ", run time only";
        if (property.group && !property.group->empty())
            notes += ", group " + Escaped(*property.group);
        std::string choices;
        // The choices of a property that takes one of a fixed set of values; without any the note
        // is left out.
        for (const Text& choice : property.enums)
            choices += (choices.empty() ? "" : ", ") + Escaped(choice);
        if (!choices.empty())
            notes += ", one of " + choices;
        return Scoped(property.scope, property.isShared,
                      Escaped(property.name) + " As " + Escaped(property.returnType)) +
               " <span class=\"note\">[" + notes + "]</span>";
    }

    static std::string StructureItem(const report::Structure& structure)
    {
        std::string fields;
        for (const Text& field : structure.fields)
            fields += (fields.empty() ? "" : "; ") + Escaped(field);
        // Put on one line, as in "Point { x As Integer; y As Integer }". The scope goes in front,
        // and nullopt leaves out "Shared", which does not apply to it.
        return Scoped(structure.scope, std::nullopt, Escaped(structure.name) + " { " + fields + " }");
    }

    static std::string EnumerationItem(const report::Enumeration& enumeration)
    {
        std::string fields;
        for (const Text& field : enumeration.fields)
            fields += (fields.empty() ? "" : "; ") + Escaped(field);
        std::string head = Escaped(enumeration.name);
        if (enumeration.type && !enumeration.type->empty())
            head += " As " + Escaped(enumeration.type);
        return Scoped(enumeration.scope, std::nullopt, head + " { " + fields + " }");
    }

    // ---- Data sources, and the package's details ----

    static std::string DataSources(const report::Definition& definition)
    {
        std::string out;
        auto names = [](const char* title, const std::vector<Text>& list) {
            std::string items;
            for (const Text& name : list)
                items += "<li>" + Escaped(name) + "</li>\n";
            return items.empty() ? std::string()
                                 : "<p>" + std::string(title) + ":</p>\n<ul>\n" + items + "</ul>\n";
        };
        // The pairs refer to the definition's own fields, so nothing is copied. A count that is
        // nil or 0 writes no line.
        const std::pair<const char*, const report::Int&> counts[] = {
            {"database engines", definition.databaseEngineCount},
            {"database connections", definition.databaseConnectionCount}};
        for (const auto& [what, count] : counts)
            if (count.value_or(0) > 0)
                out += "<p>" + std::to_string(*count) + " " + what + " registered.</p>\n";
        out += names("Data source interfaces", definition.dataSourceInterfaces);
        out += names("Data sources", definition.dataSources);
        // Without a value the data sources were not asked to open anything, and the table is left
        // out; an empty list means they were, but there was none to run.
        if (!definition.databases)
            return out;
        if (definition.databases->empty())
            return out + "<p>No data source was run.</p>\n";
        out += "<div class=\"table\"><table>\n<tr><th scope=\"col\">Data source</th><th "
               "scope=\"col\">Opened</th>"
               "<th scope=\"col\">Engine options</th><th scope=\"col\">Supported types</th><th "
               "scope=\"col\">Implemented</th></tr>\n";
        for (const report::DataSourceRun& run : *definition.databases) {
            if (run.nil) {
                // The table has five columns. A nil run spans all five, and a run without an
                // engine fills two cells and spans the other three, so rows stay aligned.
                out += "<tr><td colspan=\"5\">(nil)</td></tr>\n";
                continue;
            }
            out += "<tr><td>" + Escaped(run.dataSource) + "</td><td>" +
                   (run.database ? "a database" : "nothing") + "</td>";
            if (!run.engine) {
                out += "<td colspan=\"3\">no engine</td></tr>\n";
                continue;
            }
            std::string types, implemented;
            for (const auto& [id, name] : run.engine->supportedTypes)
                types += (types.empty() ? "" : "<br>") + Escaped(id) + " " + Escaped(name);
            for (const std::string& function : run.engine->implemented)
                implemented += (implemented.empty() ? "" : ", ") + Escaped(function);
            // The options are a set of bits and are shown in hexadecimal.
            out += "<td>" + Hex(run.engine->options) + "</td><td>" + types + "</td><td>" + implemented +
                   "</td></tr>\n";
        }
        return out + "</table></div>\n";
    }

    std::string Package() const
    {
        const report::Package& p = mPackage;
        std::string out;
        for (const report::Definition& definition : p.definitions) {
            if (definition.nil)
                continue;
            std::string targets, libraries;
            // Not the link Target above but the report's own type, which tells whether a
            // definition has an entry for that target. Unknown counts as not present.
            for (const report::Target& target : definition.targets)
                if (target.present.value_or(false))
                    targets += (targets.empty() ? "" : ", ") + Escaped(target.name);
            for (const report::Library& library : definition.libraries)
                libraries +=
                    "<li>" +
                    std::string(library.target >= 0 && library.target < report::kTargetCount
                                    ? report::kTargetNames[library.target]
                                    : "?") +
                    ": <code>" + Escaped(library.name) + "</code>, " + Number(library.size) + " bytes" +
                    (library.sha256.empty() ? "" : ", SHA-256 <code>" + Escaped(library.sha256) + "</code>") +
                    "</li>\n";
            out += "<details open><summary>Definition " + Escaped(definition.id) +
                   "</summary>\n<dl>\n<dt>Targets</dt><dd>" + (targets.empty() ? "none" : targets) +
                   "</dd>\n</dl>\n" + (libraries.empty() ? "" : "<ul>\n" + libraries + "</ul>\n") +
                   "</details>\n";
        }
        // Shared by the three logs below. An empty log gives an empty string, which is what lets
        // the last line notice that nothing was written.
        auto lines = [](const char* title, const std::vector<std::string>& list) {
            std::string items;
            for (const std::string& line : list)
                items += "<li><code>" + Escaped(line) + "</code></li>\n";
            return items.empty()
                       ? std::string()
                       : "<details open><summary>" + std::string(title) + " (" + std::to_string(list.size()) +
                             ")</summary>\n<ul>\n" + items + "</ul></details>\n";
        };
        std::vector<std::string> asserts;
        // Put in the form compilers use, such as "Main.cpp:42: x != 0"; lines escapes it.
        for (const report::Assertion& assertion : p.asserts)
            asserts.push_back(assertion.source + ":" + std::to_string(assertion.line) + ": " +
                              assertion.condition);
        out += lines("Assertions reported", asserts);
        out += lines("Exceptions raised", p.exceptions);
        out += lines("Debugger output", p.debugOutput);
        // The heading is added last, and only when there is something under it.
        return out.empty() ? out : Heading(mLevel, "Package details", mPrefix + "details") + "\n" + out;
    }

    const report::Package& mPackage;
    int mLevel;
    std::string mPrefix;
    // Every id handed out by Anchor, kept to spot duplicates.
    std::set<std::string> mIds;
    // What Linked searches, in order of registration. Filled while Elements runs and only read
    // afterwards.
    std::vector<Target> mTargets;
};

// The plug-in's name, or where there is none its location; for a heading, or with breakable false
// for the page's title.
std::string TitleOf(const report::Package& package, bool breakable = true)
{
    // A nil and an empty name both fall back to the location. The page's title needs the unbroken
    // form, because browsers show tags inside "<title>" as text.
    if (package.pluginName && !package.pluginName->empty())
        return Escaped(*package.pluginName);
    return breakable ? Path(package.location) : Escaped(package.location);
}

// What went wrong for a package of the index: how its run ended when it did not complete, else
// the first failed check that fails the verdict.
std::string Problem(const report::Package& package)
{
    std::string out;
    // An outcome of "completed" says nothing went wrong, so it is not repeated in the index.
    if (package.isolation && package.isolation->outcome != "completed")
        out = Escaped(package.isolation->outcome);
    // A blocklist reason takes the place of the run's outcome.
    if (package.blocklisted)
        out = "blocklisted: " + Escaped(*package.blocklisted);
    for (const CheckResult& check : package.checks) {
        // Warnings count only under a strict verdict. The first check that does count is joined to
        // the text so far with ": " and ends the search; with no such check the outcome or
        // blocklist text stands alone, or the cell stays empty.
        const bool fails = check.outcome == Outcome::Fail &&
                           (check.check->severity == Severity::Error ||
                            (package.verdict.strict && check.check->severity == Severity::Warning));
        if (fails)
            return out + (out.empty() ? "" : ": ") + "<code>" + check.check->id + "</code> " +
                   Escaped(check.message);
    }
    return out;
}

struct ElementCounts {
    size_t classes = 0, controls = 0, modules = 0;
};

void CountModules(const std::vector<report::Module>& modules, ElementCounts* counts, int depth)
{
    // Adds to the counts it is given, so the caller's totals carry on. The depth limit bounds the
    // recursion: starting from 0, modules are counted down to depth 32 and what is nested below
    // that is not visited.
    for (const report::Module& module : modules) {
        ++counts->modules;
        counts->classes += module.classes.size();
        counts->controls += module.controls.size();
        if (depth < 32)
            CountModules(module.modules, counts, depth + 1);
    }
}

ElementCounts ElementCountsOf(const report::Package& package)
{
    ElementCounts counts;
    // Top-level elements and those inside modules are added together. Class extensions are not
    // part of the class count.
    for (const report::Definition& definition : package.definitions) {
        counts.classes += definition.classes.size();
        counts.controls += definition.controls.size();
        CountModules(definition.modules, &counts, 0);
    }
    return counts;
}

}  // namespace

std::string HtmlPage(const report::Package& package, const std::vector<ApiChange>* changes)
{
    // One package needs no prefix for its ids. The page's h1 is the package's title, so its
    // sections start at level 2.
    return PageStart(TitleOf(package, false) + " — portage-inspect") + "<main>\n" +
           Heading(1, TitleOf(package)) + "\n" + PackageWriter(package, 2, "").Write(changes) + "</main>\n" +
           kPageEnd;
}

std::string HtmlIndexPage(const std::vector<report::Package>& packages, bool strict)
{
    size_t passed = 0, cached = 0;
    int warnings = 0;
    std::string rows;
    // The rows are built before the page because the banner above them needs the totals gathered
    // here.
    for (size_t i = 0; i < packages.size(); ++i) {
        const report::Package& package = packages[i];
        const Counts counts = CountsOf(package);
        const ElementCounts elements = ElementCountsOf(package);
        const auto [css, words] = VerdictWords(package.verdict.passed, counts.warnings);
        // Adding a bool adds 1 for true and 0 for false, so these count packages.
        passed += package.verdict.passed;
        cached += package.cached;
        warnings += counts.warnings;
        // Counted from 1. The same id is made again in the loop below for the package's heading,
        // and the two must agree or this link leads nowhere.
        const std::string id = "p" + std::to_string(i + 1);
        rows +=
            "<tr><td><a href=\"#" + id + "\">" + Path(package.location) + "</a></td><td class=\"" + css +
            " word\">" + words + "</td><td>" +
            (package.kind && !package.kind->empty() ? Escaped(*package.kind) : "not recognised") +
            "</td><td>" + Plural(elements.classes, "class", "classes") + ", " +
            Plural(elements.controls, "control", "controls") + ", " +
            Plural(elements.modules, "module", "modules") + "</td><td>" +
            Plural(static_cast<size_t>(counts.errors), "error", "errors") + ", " +
            Plural(static_cast<size_t>(counts.warnings), "warning", "warnings") + "</td><td class=\"word\">" +
            (package.isolation ? Seconds(package.isolation->milliseconds) : "—") + "</td><td>" +
            (package.cached ? "yes" : "no") + "</td><td class=\"text\">" + Problem(package) + "</td></tr>\n";
    }
    // The page passes only when every package does; one failure is enough to turn the banner red.
    // Warnings are summed over all packages, so a single one changes the words to "PASS with
    // warnings".
    const bool all = passed == packages.size();
    const auto [css, words] = VerdictWords(all, warnings);
    std::string out = PageStart("portage-inspect: " + Plural(packages.size(), "package", "packages")) +
                      "<main>\n" +
                      Heading(1, "portage-inspect: " + Plural(packages.size(), "package", "packages")) + "\n";
    out += std::string("<div class=\"banner ") + css + "\" role=\"status\"><p class=\"verdict\">" + words +
           "</p><p>" + std::to_string(passed) + " passed, " + std::to_string(packages.size() - passed) +
           " failed; " + std::to_string(cached) + " from the cache" +
           (strict ? " (strict: warnings fail)" : "") + "</p></div>\n";
    out += Heading(2, "Packages", "index") + "\n";
    out += "<div class=\"table\"><table>\n<tr><th scope=\"col\">Package</th><th scope=\"col\">Verdict</th>"
           "<th scope=\"col\">Kind</th><th scope=\"col\">Registers</th><th scope=\"col\">Failed checks</th>"
           "<th scope=\"col\">Time</th><th scope=\"col\">Cached</th><th scope=\"col\">What went "
           "wrong</th></tr>\n" +
           rows + "</table></div>\n";
    // Each package's ids start with "p1-", "p2-" and so on, so equal class names in two packages
    // stay apart. Its title is an h2 and its sections start at level 3. Null is passed for the
    // changes, so an index page has no such section.
    for (size_t i = 0; i < packages.size(); ++i) {
        const std::string id = "p" + std::to_string(i + 1);
        out += "<section aria-labelledby=\"" + id + "\">\n" + Heading(2, TitleOf(packages[i]), id) + "\n" +
               PackageWriter(packages[i], 3, id + "-").Write(nullptr) +
               "<p><a href=\"#index\">Back to the index</a></p>\n</section>\n";
    }
    return out + "</main>\n" + kPageEnd;
}

#include "ReportDiff.h"

#include <map>

#include "Utf8Text.h"

namespace {

const ReportNode kNothing;

const ReportNode& At(const ReportNode& node, const char* key)
{
    const ReportNode* found = node.Find(key);
    return found ? *found : kNothing;
}

std::string Quoted(const std::string& text) { return "\"" + WithReplacements(text) + "\""; }

// The form two texts are compared in: ASCII letters folded, blanks collapsed to one and dropped
// next to punctuation.
std::string Normalised(const std::string& text)
{
    std::string out;
    bool blank = false;
    auto punctuation = [](char c) { return c == '(' || c == ')' || c == ',' || c == '=' || c == '.'; };
    for (char c : text) {
        if (c == ' ' || c == '\t') {
            blank = true;
            continue;
        }
        if (blank && !out.empty() && !punctuation(out.back()) && !punctuation(c))
            out += ' ';
        blank = false;
        out += c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
    }
    return out;
}

// Items of a list by normalised name; a name seen twice (overloads) keeps every item in order.
std::multimap<std::string, const ReportNode*> ByName(const ReportNode& list)
{
    std::multimap<std::string, const ReportNode*> items;
    for (const auto& [key, item] : list.Items())
        if (item.type() == ReportNode::Type::Object)
            items.emplace(Normalised(item.StringOf("Name")), &item);
    return items;
}

class Comparison {
public:
    std::vector<ApiChange> changes;

    void Definitions(const ReportNode& before, const ReportNode& after)
    {
        // Every definition of a package adds to one API: types are found by name across them.
        ReportNode oldAll = Merged(before), newAll = Merged(after);
        Types("", oldAll, newAll);
        Callables("", "global method", At(oldAll, "methods"), At(newAll, "methods"));
        Fielded("", "structure", At(oldAll, "structures"), At(newAll, "structures"));
        Fielded("", "enumeration", At(oldAll, "enums"), At(newAll, "enums"));
    }

private:
    static ReportNode Merged(const ReportNode& report)
    {
        ReportNode merged = ReportNode::Object();
        for (const char* list : {"classes", "classExtensions", "controls", "modules", "interfaces", "methods",
                                 "structures", "enums"}) {
            ReportNode& all = merged.Add(list, ReportNode::Array());
            for (const auto& [key, definition] : At(report, "definitions").Items())
                for (const auto& [k, item] : At(definition, list).Items())
                    all.Append(item);
        }
        return merged;
    }

    void Note(bool breaking, const std::string& element, const std::string& change,
              const std::string& before = "", const std::string& after = "")
    {
        changes.push_back({breaking, element, change, WithReplacements(before), WithReplacements(after)});
    }

    static std::string Inside(const std::string& where, const std::string& what)
    {
        return where.empty() ? what : where + ": " + what;
    }

    // Pairs the items of two lists by name; calls same(old, new) for pairs, and notes the rest as
    // removed or added. Overloads are paired in order.
    template <typename Same>
    void Pair(const std::string& where, const char* kind, const ReportNode& before, const ReportNode& after,
              Same same)
    {
        auto oldItems = ByName(before), newItems = ByName(after);
        for (auto it = oldItems.begin(); it != oldItems.end();) {
            auto [first, last] = newItems.equal_range(it->first);
            const std::string element =
                Inside(where, std::string(kind) + " " + Quoted(it->second->StringOf("Name")));
            if (first == last) {
                Note(true, element, "removed", Describe(*it->second));
                it = oldItems.erase(it);
                continue;
            }
            same(element, *it->second, *first->second);
            newItems.erase(first);
            it = oldItems.erase(it);
        }
        for (const auto& [name, item] : newItems)
            Note(false, Inside(where, std::string(kind) + " " + Quoted(item->StringOf("Name"))), "added", "",
                 Describe(*item));
    }

    static std::string Describe(const ReportNode& item)
    {
        if (!item.StringOf("Declaration").empty())
            return item.StringOf("Declaration");
        if (item.Find("ReturnType") && item.Find("Group"))  // a property
            return item.StringOf("Name") + " As " + item.StringOf("ReturnType");
        return item.StringOf("Name");
    }

    void Types(const std::string& where, const ReportNode& before, const ReportNode& after)
    {
        auto classLike = [this](const std::string& element, const ReportNode& a, const ReportNode& b) {
            if (Normalised(a.StringOf("Superclass")) != Normalised(b.StringOf("Superclass")))
                Note(true, element, "superclass changed", a.StringOf("Superclass"), b.StringOf("Superclass"));
            Members(element, a, b);
        };
        Pair(where, "class", At(before, "classes"), At(after, "classes"), classLike);
        Pair(where, "class extension", At(before, "classExtensions"), At(after, "classExtensions"),
             classLike);
        Pair(where, "control", At(before, "controls"), At(after, "controls"), classLike);
        Pair(where, "interface", At(before, "interfaces"), At(after, "interfaces"),
             [this](const std::string& element, const ReportNode& a, const ReportNode& b) {
                 Callables(element, "method", At(a, "methods"), At(b, "methods"));
             });
        Pair(where, "module", At(before, "modules"), At(after, "modules"),
             [this](const std::string& element, const ReportNode& a, const ReportNode& b) {
                 if (mDepth >= 32)
                     return;
                 ++mDepth;
                 Members(element, a, b);
                 Fielded(element, "structure", At(a, "structures"), At(b, "structures"));
                 Types(element, a, b);
                 --mDepth;
             });
    }

    void Members(const std::string& element, const ReportNode& a, const ReportNode& b)
    {
        Callables(element, "method", At(a, "methods"), At(b, "methods"));
        Callables(element, "event", At(a, "newEvents"), At(b, "newEvents"));
        Callables(element, "delegate", At(a, "delegates"), At(b, "delegates"));
        Properties(element, At(a, "properties"), At(b, "properties"));
        Pair(element, "constant", At(a, "constants"), At(b, "constants"),
             [this](const std::string& constant, const ReportNode& x, const ReportNode& y) {
                 if (Normalised(x.StringOf("Declaration")) != Normalised(y.StringOf("Declaration")))
                     Note(true, constant, "changed", x.StringOf("Declaration"), y.StringOf("Declaration"));
             });
        Fielded(element, "enumeration", At(a, "enums"), At(b, "enums"));
    }

    void Callables(const std::string& where, const char* kind, const ReportNode& before,
                   const ReportNode& after)
    {
        // Overloads share a name; a declaration found unchanged in the other list pairs first.
        ReportNode oldLeft = ReportNode::Array(), newLeft = ReportNode::Array();
        std::vector<bool> newTaken(after.Items().size());
        for (const auto& [key, x] : before.Items()) {
            bool found = false;
            for (size_t i = 0; i < after.Items().size() && !found; ++i) {
                if (!newTaken[i] &&
                    Normalised(after.Items()[i].second.StringOf("Declaration")) ==
                        Normalised(x.StringOf("Declaration")) &&
                    Flag(after.Items()[i].second, "IsShared") == Flag(x, "IsShared"))
                    found = newTaken[i] = true;
            }
            if (!found)
                oldLeft.Append(x);
        }
        for (size_t i = 0; i < after.Items().size(); ++i)
            if (!newTaken[i])
                newLeft.Append(after.Items()[i].second);
        Pair(where, kind, oldLeft, newLeft,
             [this](const std::string& element, const ReportNode& x, const ReportNode& y) {
                 Note(true, element,
                      Normalised(x.StringOf("ReturnType")) != Normalised(y.StringOf("ReturnType"))
                          ? "return type changed"
                          : "changed",
                      x.StringOf("Declaration"), y.StringOf("Declaration"));
             });
    }

    static bool Flag(const ReportNode& node, const char* key)
    {
        const ReportNode* found = node.Find(key);
        return found && found->BooleanValue();
    }

    void Properties(const std::string& where, const ReportNode& before, const ReportNode& after)
    {
        Pair(where, "property", before, after,
             [this](const std::string& element, const ReportNode& x, const ReportNode& y) {
                 if (Normalised(x.StringOf("ReturnType")) != Normalised(y.StringOf("ReturnType")))
                     Note(true, element, "type changed", x.StringOf("ReturnType"), y.StringOf("ReturnType"));
                 if (Flag(x, "IsShared") != Flag(y, "IsShared"))
                     Note(true, element, Flag(y, "IsShared") ? "made shared" : "no longer shared");
                 for (const char* side : {"Getter", "Setter"}) {
                     const bool had = At(x, side).type() != ReportNode::Type::Null;
                     const bool has = At(y, side).type() != ReportNode::Type::Null;
                     const std::string word = side[0] == 'G' ? "getter" : "setter";
                     if (had && !has)
                         Note(true, element, word + " removed");
                     else if (!had && has)
                         Note(false, element, word + " added");
                 }
             });
    }

    void Fielded(const std::string& where, const char* kind, const ReportNode& before,
                 const ReportNode& after)
    {
        Pair(where, kind, before, after,
             [this](const std::string& element, const ReportNode& x, const ReportNode& y) {
                 if (Normalised(x.StringOf("Type")) != Normalised(y.StringOf("Type")))
                     Note(true, element, "type changed", x.StringOf("Type"), y.StringOf("Type"));
                 std::multimap<std::string, std::string> newFields;
                 for (const auto& [key, field] : At(y, "fields").Items())
                     newFields.emplace(Normalised(field.StringValue()), field.StringValue());
                 for (const auto& [key, field] : At(x, "fields").Items()) {
                     auto found = newFields.find(Normalised(field.StringValue()));
                     if (found == newFields.end())
                         Note(true, element, "field removed or changed", field.StringValue());
                     else
                         newFields.erase(found);
                 }
                 for (const auto& [normal, field] : newFields)
                     Note(false, element, "field added", "", field);
             });
    }

    int mDepth = 0;
};

}  // namespace

std::vector<ApiChange> CompareReports(const ReportNode& before, const ReportNode& after)
{
    Comparison comparison;
    comparison.Definitions(before, after);
    return comparison.changes;
}

std::string ChangeLines(const std::vector<ApiChange>& changes)
{
    std::string out;
    size_t breaking = 0;
    for (const ApiChange& change : changes) {
        breaking += change.breaking;
        out += std::string(change.breaking ? "breaking: " : "compatible: ") + change.element + " " +
               change.change;
        if (!change.before.empty() && !change.after.empty())
            out += ": " + Quoted(change.before) + " -> " + Quoted(change.after);
        else if (!change.before.empty() || !change.after.empty())
            out += ": " + Quoted(change.before.empty() ? change.after : change.before);
        out += "\n";
    }
    out += changes.empty() ? "no API changes\n"
                           : std::to_string(breaking) + " breaking, " +
                                 std::to_string(changes.size() - breaking) + " compatible changes\n";
    return out;
}

ReportNode ChangeReport(const std::vector<ApiChange>& changes)
{
    ReportNode report = ReportNode::Object();
    report.Add("schemaVersion", ReportNode::Integer(2));
    ReportNode& breaking = report.Add("breaking", ReportNode::Array());
    ReportNode& compatible = report.Add("compatible", ReportNode::Array());
    for (const ApiChange& change : changes) {
        ReportNode& entry = (change.breaking ? breaking : compatible).Append(ReportNode::Object());
        entry.Add("element", ReportNode::String(change.element));
        entry.Add("change", ReportNode::String(change.change));
        entry.Add("before", change.before.empty() ? ReportNode() : ReportNode::String(change.before));
        entry.Add("after", change.after.empty() ? ReportNode() : ReportNode::String(change.after));
    }
    return report;
}

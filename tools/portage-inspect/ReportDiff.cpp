/*
 * Finds what changed between two reports and renders the result as text or JSON. CompareReports
 * merges the definitions of each package, then Comparison pairs the items of both sides by
 * normalised name and goes down into each pair. Every difference is recorded through Note, which
 * gives it its place and whether it breaks callers. Normalised texts decide what matches, while
 * the texts shown keep their own spelling. ChangeLines and ChangeReport work from the finished
 * list alone, so a new kind of change needs only a Note call to appear in both.
 */
#include "ReportDiff.h"

#include <map>

#include "AsciiCase.h"
#include "ToolVersion.h"
#include "Utf8Text.h"

namespace {

using report::Text;

using report::Of;

// The form two texts are compared in: ASCII letters folded, blanks collapsed to one and dropped
// next to punctuation.
std::string Normalised(const std::string& text)
{
    // A blank is remembered rather than written, because whether it stays depends on the next
    // character too. "Blend( x  As Integer ) " becomes "blend(x as integer)": the blanks beside
    // the parentheses go, the two before "As" become one, and the last is never written as nothing
    // follows it.
    std::string out;
    bool blank = false;
    // Blanks next to other signs still count, so "1 + 2" and "1+2" are different texts.
    auto punctuation = [](char c) { return c == '(' || c == ')' || c == ',' || c == '=' || c == '.'; };
    for (char c : text) {
        if (c == ' ' || c == '\t') {
            blank = true;
            continue;
        }
        if (blank && !out.empty() && !punctuation(out.back()) && !punctuation(c))
            out += ' ';
        blank = false;
        out += AsciiLower(c);
    }
    return out;
}
std::string Normalised(const Text& text) { return Normalised(Of(text)); }

// Items of a list by normalised name; a name seen twice (overloads) keeps every item in order.
template <typename Item>
std::multimap<std::string, const Item*> ByName(const std::vector<const Item*>& list)
{
    // Equal keys stay in the order they were inserted, which the standard guarantees for a
    // multimap. Pair relies on that to match overloads first to first.
    std::multimap<std::string, const Item*> items;
    for (const Item* item : list)
        items.emplace(Normalised(item->name), item);
    return items;
}

// The pointers lead into the list passed in, so it must outlive them and not be resized meanwhile.
// As nil items are dropped on both sides, an item that is nil only in the new report counts as
// removed.
template <typename Item>
std::vector<const Item*> Present(const std::vector<Item>& list)
{
    std::vector<const Item*> items;
    for (const Item& item : list)
        if (!item.nil)
            items.push_back(&item);
    return items;
}

// How an element is shown in a change: its declaration, a property as "Name As Type", else its name.
template <typename Item>
std::string Describe(const Item& item)
{
    // Types without a declaration member skip this at compile time. One whose declaration is empty
    // falls through and is shown by its name.
    if constexpr (requires { item.declaration; })
        if (!Of(item.declaration).empty())
            return Of(item.declaration);
    if constexpr (std::is_same_v<Item, report::Property>)
        return Of(item.name) + " As " + Of(item.returnType);
    return Of(item.name);
}

// Every definition of a package adds to one API: types are found by name across them.
struct Merged {
    // The lists are copies, so the pointers taken during a comparison depend on this object and
    // not on the package. The same name from two definitions is kept twice and paired in order, as
    // overloads are.
    std::vector<report::Class> classes, classExtensions;
    std::vector<report::Control> controls;
    std::vector<report::Module> modules;
    std::vector<report::Interface> interfaces;
    std::vector<report::Method> methods;
    std::vector<report::Structure> structures;
    std::vector<report::Enumeration> enums;

    explicit Merged(const report::Package& package)
    {
        for (const report::Definition& d : package.definitions) {
            classes.insert(classes.end(), d.classes.begin(), d.classes.end());
            classExtensions.insert(classExtensions.end(), d.classExtensions.begin(), d.classExtensions.end());
            controls.insert(controls.end(), d.controls.begin(), d.controls.end());
            modules.insert(modules.end(), d.modules.begin(), d.modules.end());
            interfaces.insert(interfaces.end(), d.interfaces.begin(), d.interfaces.end());
            methods.insert(methods.end(), d.methods.begin(), d.methods.end());
            structures.insert(structures.end(), d.structures.begin(), d.structures.end());
            enums.insert(enums.end(), d.enums.begin(), d.enums.end());
        }
    }
};

// Where a change is: an element (`class "Swatch"`, `module "Kit": class "Mixer"`), and the member
// of it that changed (`method "Blend"`), empty for a change of the element itself.
struct Place {
    std::string element, member;
};

// Holds the state of one comparison, the changes found so far and the module depth, so each
// comparison needs a fresh object.
class Comparison {
public:
    std::vector<ApiChange> changes;

    void Packages(const report::Package& before, const report::Package& after)
    {
        // Both must live until the last call below, as the pairing works with pointers into their
        // lists.
        const Merged oldAll(before), newAll(after);
        Types("", oldAll, newAll);
        Callables("", "global method", oldAll.methods, newAll.methods);
        Fielded("", "structure", oldAll.structures, newAll.structures);
        Fielded("", "enumeration", oldAll.enums, newAll.enums);
    }

private:
    // The texts pass through WithReplacements only here, after all comparing is done, so matching
    // works on the registered text and only what is shown can differ.
    void Note(bool breaking, const Place& place, const std::string& change, const std::string& before = "",
              const std::string& after = "")
    {
        changes.push_back({breaking, place.element, place.member, change, WithReplacements(before),
                           WithReplacements(after)});
    }

    // Where an item of a kind is, inside where (the path of an element, or empty at the top): a
    // type, or anything at the top, is an element of its own; anything else a member of where.
    static Place At(const std::string& where, const char* kind, const Text& name, bool type)
    {
        const std::string item = std::string(kind) + " " + Quoted(Of(name));
        // With where empty, a global method becomes an element. Inside module "Kit", a class gives
        // the element module "Kit": class "Mixer" with no member, while a method gives the element
        // module "Kit" and the member method "Blend".
        if (where.empty())
            return {item, ""};
        return type ? Place{where + ": " + item, ""} : Place{where, item};
    }

    // Pairs the items of two lists by name; calls same(place, old, new) for pairs, and notes the
    // rest as removed or added. Overloads are paired in order. type: the items are types.
    template <typename Item, typename Same>
    void Pair(const std::string& where, const char* kind, bool type, const std::vector<const Item*>& before,
              const std::vector<const Item*>& after, Same same)
    {
        // Each old item takes the first new one left under its name, and both leave their maps.
        // With old overloads A and B and a single new C of the same name, A is paired with C and B
        // is removed; whatever stays in newItems was added. Changes therefore come sorted by
        // normalised name, with the additions of a list last.
        auto oldItems = ByName(before), newItems = ByName(after);
        for (auto it = oldItems.begin(); it != oldItems.end();) {
            auto [first, last] = newItems.equal_range(it->first);
            const Place place = At(where, kind, it->second->name, type);
            if (first == last) {
                // A type that is gone gives this one change; its members are not listed one by
                // one. The same holds for a type that was added.
                Note(true, place, "removed", Describe(*it->second));
                it = oldItems.erase(it);
                continue;
            }
            // Must run before the erasing below, which makes both iterators invalid. Erasing also
            // moves the loop on, which is why its header has no increment.
            same(place, *it->second, *first->second);
            newItems.erase(first);
            it = oldItems.erase(it);
        }
        for (const auto& [name, item] : newItems)
            Note(false, At(where, kind, item->name, type), "added", "", Describe(*item));
    }

    // For lists of the items themselves, from which nil ones are dropped first. A list of
    // pointers, as Callables passes, goes to the overload above because that one is the more
    // specialised match.
    template <typename Item, typename Same>
    void Pair(const std::string& where, const char* kind, bool type, const std::vector<Item>& before,
              const std::vector<Item>& after, Same same)
    {
        Pair(where, kind, type, Present(before), Present(after), same);
    }

    // Serves the merged package and a module alike; lists that only one of them has are found by
    // the requires tests.
    template <typename Owner>
    void Types(const std::string& where, const Owner& before, const Owner& after)
    {
        // A changed superclass does not end the comparison, so the members of both types are still
        // compared.
        auto classLike = [this](const Place& place, const auto& a, const auto& b) {
            if constexpr (requires { a.superclass; })
                if (Normalised(a.superclass) != Normalised(b.superclass))
                    Note(true, place, "superclass changed", Of(a.superclass), Of(b.superclass));
            Members(place.element, a.members, b.members);
        };
        Pair(where, "class", true, before.classes, after.classes, classLike);
        if constexpr (requires { before.classExtensions; })
            Pair(where, "class extension", true, before.classExtensions, after.classExtensions, classLike);
        Pair(where, "control", true, before.controls, after.controls, classLike);
        Pair(where, "interface", true, before.interfaces, after.interfaces,
             [this](const Place& place, const report::Interface& a, const report::Interface& b) {
                 Callables(place.element, "method", a.methods, b.methods);
             });
        Pair(where, "module", true, before.modules, after.modules,
             [this](const Place& place, const report::Module& a, const report::Module& b) {
                 // The recursion runs through Pair and its callback, which carry no depth, so it
                 // is counted in a member. Modules are entered 32 levels deep; below that, a
                 // module can still be noted as removed or added, but its contents are not
                 // compared. The return comes before the increment, so the count stays balanced.
                 if (mDepth >= 32)
                     return;
                 ++mDepth;
                 // A module holds its member lists directly, so it is passed itself where a class
                 // passes its members.
                 Members(place.element, a, b);
                 Fielded(place.element, "structure", a.structures, b.structures);
                 Types(place.element, a, b);
                 --mDepth;
             });
    }

    // What classes, controls and modules have in common.
    template <typename Owner>
    void Members(const std::string& element, const Owner& a, const Owner& b)
    {
        Callables(element, "method", a.methods, b.methods);
        if constexpr (requires { a.newEvents; })
            Callables(element, "event", a.newEvents, b.newEvents);
        Callables(element, "delegate", a.delegates, b.delegates);
        Properties(element, a.properties, b.properties);
        // The whole declaration is compared, so a new value and a new type are both noted as
        // "changed".
        Pair(element, "constant", false, a.constants, b.constants,
             [this](const Place& constant, const report::Constant& x, const report::Constant& y) {
                 if (Normalised(x.declaration) != Normalised(y.declaration))
                     Note(true, constant, "changed", Of(x.declaration), Of(y.declaration));
             });
        Fielded(element, "enumeration", a.enums, b.enums);
    }

    // These two overloads let Callables treat methods and delegates alike. An absent flag counts
    // as not shared.
    static bool Shared(const report::Method& method) { return method.isShared.value_or(false); }
    static bool Shared(const report::Delegate&) { return false; }

    template <typename Callable>
    void Callables(const std::string& where, const char* kind, const std::vector<Callable>& before,
                   const std::vector<Callable>& after)
    {
        // Overloads share a name; a declaration found unchanged in the other list pairs first.
        std::vector<const Callable*> oldLeft, newLeft;
        const std::vector<const Callable*> newItems = Present(after);
        std::vector<bool> newTaken(newItems.size());
        // Takes out the unchanged declarations before any pairing by order. With old f(a) and new
        // f(b), f(a), the two f(a) match and f(b) is left as added; pairing by order alone would
        // report f(a) as changed to f(b). newTaken keeps one new item from answering for two equal
        // old ones.
        for (const Callable* x : Present(before)) {
            bool found = false;
            for (size_t i = 0; i < newItems.size() && !found; ++i)
                if (!newTaken[i] && Normalised(newItems[i]->declaration) == Normalised(x->declaration) &&
                    Shared(*newItems[i]) == Shared(*x))
                    found = newTaken[i] = true;
            if (!found)
                oldLeft.push_back(x);
        }
        for (size_t i = 0; i < newItems.size(); ++i)
            if (!newTaken[i])
                newLeft.push_back(newItems[i]);
        Pair(where, kind, false, oldLeft, newLeft,
             [this](const Place& place, const Callable& x, const Callable& y) {
                 // A changed return type is named even if the parameters changed as well. A method
                 // that differs only in being shared also ends up here, as "changed" with the same
                 // declaration on both sides.
                 Note(true, place,
                      Normalised(x.returnType) != Normalised(y.returnType) ? "return type changed"
                                                                           : "changed",
                      Of(x.declaration), Of(y.declaration));
             });
    }

    void Properties(const std::string& where, const std::vector<report::Property>& before,
                    const std::vector<report::Property>& after)
    {
        // One pair can give several changes, as the type, the shared flag and both accessors are
        // tested separately.
        Pair(where, "property", false, before, after,
             [this](const Place& place, const report::Property& x, const report::Property& y) {
                 if (Normalised(x.returnType) != Normalised(y.returnType))
                     Note(true, place, "type changed", Of(x.returnType), Of(y.returnType));
                 const bool wasShared = x.isShared.value_or(false), isShared = y.isShared.value_or(false);
                 // Breaking in both directions, unlike an accessor, where gaining one is
                 // compatible.
                 if (wasShared != isShared)
                     Note(true, place, isShared ? "made shared" : "no longer shared");
                 // Only whether an accessor exists counts, so going from direct access to a
                 // function is no change. A getter that becomes None is "getter removed" and
                 // breaking; a setter that was None and is now Direct is "setter added" and
                 // compatible.
                 const std::pair<const char*, bool> sides[] = {{"getter", x.getter != report::Access::None},
                                                               {"setter", x.setter != report::Access::None}};
                 const bool now[] = {y.getter != report::Access::None, y.setter != report::Access::None};
                 for (size_t i = 0; i < 2; ++i) {
                     const std::string word = sides[i].first;
                     if (sides[i].second && !now[i])
                         Note(true, place, word + " removed");
                     else if (!sides[i].second && now[i])
                         Note(false, place, word + " added");
                 }
             });
    }

    template <typename Item>
    void Fielded(const std::string& where, const char* kind, const std::vector<Item>& before,
                 const std::vector<Item>& after)
    {
        Pair(where, kind, false, before, after, [this](const Place& place, const Item& x, const Item& y) {
            if constexpr (requires { x.type; })
                if (Normalised(x.type) != Normalised(y.type))
                    Note(true, place, "type changed", Of(x.type), Of(y.type));
            // A multimap, so equal fields are matched one for one: erasing by iterator below
            // removes a single entry. Old "x As Integer" against new "x As Double" gives two
            // changes, the old field as removed or changed, which is breaking, and the new one as
            // added, which is compatible.
            std::multimap<std::string, std::string> newFields;
            for (const Text& field : y.fields)
                newFields.emplace(Normalised(field), Of(field));
            for (const Text& field : x.fields) {
                auto found = newFields.find(Normalised(field));
                if (found == newFields.end())
                    Note(true, place, "field removed or changed", Of(field));
                else
                    newFields.erase(found);
            }
            for (const auto& [normal, field] : newFields)
                Note(false, place, "field added", "", field);
        });
    }

    int mDepth = 0;
};

}  // namespace

std::string ApiChange::Where() const { return member.empty() ? element : element + ": " + member; }

// The order of the arguments matters: swapped, every removal would turn into an addition and count
// as compatible.
std::vector<ApiChange> CompareReports(const report::Package& before, const report::Package& after)
{
    Comparison comparison;
    comparison.Packages(before, after);
    return comparison.changes;
}

std::string ChangeLines(const std::vector<ApiChange>& changes)
{
    std::string out;
    size_t breaking = 0;
    for (const ApiChange& change : changes) {
        breaking += change.breaking;
        out += std::string(change.breaking ? "breaking: " : "compatible: ") + change.Where() + " " +
               change.change;
        // With both texts the line shows old -> new; with one, as for a removal or an addition, it
        // shows just that one.
        if (!change.before.empty() && !change.after.empty())
            out += ": " + Quoted(change.before) + " -> " + Quoted(change.after);
        else if (!change.before.empty() || !change.after.empty())
            out += ": " + Quoted(change.before.empty() ? change.after : change.before);
        out += "\n";
    }
    // The sum binds tighter than the conditional, so the whole count line is the second branch.
    // Five changes with two breaking give "2 breaking, 3 compatible changes".
    out += changes.empty() ? "no API changes\n"
                           : std::to_string(breaking) + " breaking, " +
                                 std::to_string(changes.size() - breaking) + " compatible changes\n";
    return out;
}

Json ChangeReport(const std::vector<ApiChange>& changes)
{
    Json report = Json::object();
    // The local variable hides the namespace of the same name, yet report:: still finds the
    // namespace, as a name before :: is never looked up as a variable.
    report["schemaVersion"] = report::kSchemaVersion;
    report["toolVersion"] = kToolVersion;
    // Both arrays are created up front, so a reader finds them even when there are no changes.
    report["breaking"] = Json::array();
    report["compatible"] = Json::array();
    for (const ApiChange& change : changes) {
        auto text = [](const std::string& value) { return value.empty() ? Json() : Json(value); };
        report[change.breaking ? "breaking" : "compatible"].push_back({{"element", change.element},
                                                                       {"member", text(change.member)},
                                                                       {"change", change.change},
                                                                       {"before", text(change.before)},
                                                                       {"after", text(change.after)}});
    }
    return report;
}

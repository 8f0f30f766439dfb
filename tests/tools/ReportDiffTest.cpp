/*
 * Checks CompareReports by editing one saved report as text and comparing the outcome with the
 * unedited one. Changed makes the edit, Parsed turns the text into a package, and each case lists
 * the expected changes as lines. The same changes then go through ChangeReport, whose JSON must
 * give the same lines grouped by kind. The edits are found by text search, so the spelling and
 * spacing of kBase and of the search strings must agree.
 */
#include "ReportDiff.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

// A saved report reduced to what the comparison reads.
const char kBase[] = R"j({"definitions": [{
  "classes": [{"Name": "Swatch", "Superclass": "Control",
    "methods": [{"Name": "Blend", "Declaration": "Blend( a as Color ) as Color", "ReturnType": "Color", "IsShared": false},
                {"Name": "Blend", "Declaration": "Blend( a as Color, b as Color ) as Color", "ReturnType": "Color", "IsShared": false}],
    "properties": [{"Name": "Level", "Group": null, "ReturnType": "Integer", "Getter": "direct", "Setter": "function", "IsShared": false}],
    "constants": [{"Name": "kLimit", "Declaration": "kLimit = 10"}],
    "enums": [{"Name": "Mode", "Type": null, "fields": ["Off", "On"]}]}],
  "modules": [{"Name": "Kit", "methods": [{"Name": "Mix", "Declaration": "Mix() As Integer", "ReturnType": "Integer"}],
               "modules": [{"Name": "Inner", "methods": [{"Name": "Deep", "Declaration": "Deep()"}]}]}],
  "methods": [{"Name": "Hello", "Declaration": "Hello()"}]}]})j";

// Replaces only the first occurrence, so from must be long enough to hit the intended place. If it
// is not found the test is marked failed and the text comes back unedited, which lets the other
// cases still run. The text is taken by value, so the shared base is not touched.
std::string Changed(std::string text, const std::string& from, const std::string& to)
{
    const size_t at = text.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    return at == std::string::npos ? text : text.replace(at, from.size(), to);
}

// Uses EXPECT_TRUE because the ASSERT macros return without a value and cannot stand in a function
// that returns one. After a parse error the conversion therefore still runs, on whatever json
// holds.
report::Package Parsed(const std::string& text)
{
    Json json;
    std::string error;
    EXPECT_TRUE(ParseJson(text, &json, &error)) << error;
    return PackageFromJson(json);
}

TEST(ReportDiff, ListsBreakingAndCompatibleChangesPerElement)
{
    const std::string base = kBase;
    // Each case makes one edit and names its whole effect. Emptying out "Mix" or "Deep" leaves
    // valid JSON because each is the sole entry of its array; taking one of several would leave a
    // stray comma. A renamed class counts as one removed and one added, and an edited return type
    // gives a single line although both the declaration and the type field differ.
    const struct {
        const char* label;
        std::string after;
        std::vector<std::string> changes;  // "breaking|compatible element change"
    } cases[] = {
        {"nothing changed", base, {}},
        {"only blanks and letter case",
         Changed(base, "Blend( a as Color ) as Color", "blend(a As COLOR) As Color"),
         {}},
        {"removed method",
         Changed(base, R"j({"Name": "Mix", "Declaration": "Mix() As Integer", "ReturnType": "Integer"})j",
                 ""),
         {"breaking module \"Kit\": method \"Mix\" removed"}},
        {"changed return type",
         Changed(base, R"j("Mix() As Integer", "ReturnType": "Integer")j",
                 R"j("Mix() As String", "ReturnType": "String")j"),
         {"breaking module \"Kit\": method \"Mix\" return type changed"}},
        {"changed overload",
         Changed(base, "Blend( a as Color, b as Color )", "Blend( a as Color, b as Integer )"),
         {"breaking class \"Swatch\": method \"Blend\" changed"}},
        {"added property",
         Changed(
             base, R"j("properties": [)j",
             R"j("properties": [{"Name": "Size", "Group": null, "ReturnType": "Integer", "Getter": "direct", "Setter": null}, )j"),
         {"compatible class \"Swatch\": property \"Size\" added"}},
        {"setter gone, getter kept",
         Changed(base, R"j("Setter": "function")j", R"j("Setter": null)j"),
         {"breaking class \"Swatch\": property \"Level\" setter removed"}},
        {"property type changed",
         Changed(base, R"j("ReturnType": "Integer", "Getter")j", R"j("ReturnType": "Double", "Getter")j"),
         {"breaking class \"Swatch\": property \"Level\" type changed"}},
        {"renamed class",
         Changed(base, R"j("Name": "Swatch")j", R"j("Name": "Swatches")j"),
         {"breaking class \"Swatch\" removed", "compatible class \"Swatches\" added"}},
        {"superclass changed",
         Changed(base, R"j("Superclass": "Control")j", R"j("Superclass": "Canvas")j"),
         {"breaking class \"Swatch\" superclass changed"}},
        {"constant value changed",
         Changed(base, "kLimit = 10", "kLimit = 12"),
         {"breaking class \"Swatch\": constant \"kLimit\" changed"}},
        {"enumeration field added",
         Changed(base, R"j(["Off", "On"])j", R"j(["Off", "On", "Auto"])j"),
         {"compatible class \"Swatch\": enumeration \"Mode\" field added"}},
        {"nested module method removed",
         Changed(base, R"j({"Name": "Deep", "Declaration": "Deep()"})j", ""),
         {"breaking module \"Kit\": module \"Inner\": method \"Deep\" removed"}},
        {"global method added",
         Changed(base, R"j({"Name": "Hello", "Declaration": "Hello()"})j",
                 R"j({"Name": "Hello", "Declaration": "Hello()"}, {"Name": "Bye", "Declaration": "Bye()"})j"),
         {"compatible global method \"Bye\" added"}},
    };
    const report::Package before = Parsed(base);
    for (const auto& c : cases) {
        const std::vector<ApiChange> changes = CompareReports(before, Parsed(c.after));
        std::vector<std::string> found;
        // Builds a line in the form of the table, for instance "breaking", then the place module
        // "Kit": method "Mix", then "removed".
        for (const ApiChange& change : changes)
            found.push_back(std::string(change.breaking ? "breaking " : "compatible ") + change.Where() +
                            " " + change.change);
        // Vectors compare element by element, so the order in which CompareReports returns the
        // changes is checked too.
        EXPECT_EQ(found, c.changes) << c.label;
        // The JSON form lists the same changes, breaking ones first, each member apart from its
        // element (null for a change of the element itself).
        std::vector<std::string> listed;
        const Json report = ChangeReport(changes);
        // Breaking comes first here, which is the order that the partition below gives to found.
        for (const char* kind : {"breaking", "compatible"})
            for (const Json& change : report[kind]) {
                // Checked before the value is taken, since get<std::string> needs a string.
                ASSERT_TRUE(change["element"].is_string()) << c.label;
                // Puts element and member together again as in found: module "Kit" and method
                // "Mix" are joined by a colon, while a null member leaves the element alone, as in
                // class "Swatch" removed.
                listed.push_back(
                    std::string(kind) + " " + change["element"].get<std::string>() +
                    (change["member"].is_null() ? "" : ": " + change["member"].get<std::string>()) + " " +
                    change["change"].get<std::string>());
            }
        // Brings found into the order of the JSON, and so has to come after the check of the
        // original order above. The partition is stable because the order within each kind must
        // also match. Calling rfind with position 0 tests only the start of the line.
        std::stable_partition(found.begin(), found.end(),
                              [](const std::string& line) { return line.rfind("breaking", 0) == 0; });
        EXPECT_EQ(listed, found) << c.label;
    }
}

}  // namespace

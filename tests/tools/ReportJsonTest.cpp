// The report as JSON: whatever bytes a name holds, the JSON written is UTF-8, with U+FFFD for
// each ill-formed sequence, and no name is dropped; a report read back is the report
// written; what is no JSON is refused with a reason.
#include "ReportJson.h"

#include <gtest/gtest.h>

namespace {

const std::string kReplacement = "\xEF\xBF\xBD";

Json ReportOf(const std::string& key, const std::string& value) { return {{key, value}, {"list", {value}}}; }

TEST(ReportWriters, IllFormedUtf8IsWrittenAsReplacementCharacters)
{
    const Json report = ReportOf("name\xFF", "Caf\xE9 \xC3\xA9");
    const std::string name = "name" + kReplacement;
    const std::string value = "Caf" + kReplacement + " \xC3\xA9";
    EXPECT_EQ(JsonLine(report), "{\"" + name + "\":\"" + value + "\",\"list\":[\"" + value + "\"]}\n");
}

TEST(ReportWriters, WellFormedTextIsWrittenAsItIs)
{
    const Json report = ReportOf("k", "\xF0\x9F\x98\x80 \"q\"\t");
    EXPECT_EQ(JsonLine(report),
              "{\"k\":\"\xF0\x9F\x98\x80 \\\"q\\\"\\t\",\"list\":[\"\xF0\x9F\x98\x80 \\\"q\\\"\\t\"]}\n");
}

// A report with a value in every kind of field, nil entries and optional parts, written, read
// back and written again, gives the same text; a name that is not UTF-8 reads back replaced.
TEST(ReportModelJson, ReadsBackWhatItWrote)
{
    report::Package package;
    package.described = true;
    package.location = "C:\\p\\Swatch.tarn_plugin";
    package.loaded = true;
    package.count = 1;
    package.helpFolder = report::Text();
    package.dependencies = {"Other", std::nullopt};
    report::Definition& definition = package.definitions.emplace_back();
    definition.id = "plugin:Swatch";
    definition.targets = {{"Classic", false}, {"Win32", true}, {"Carbon", std::nullopt}};
    definition.libraries = {{1, "Swatch.dll", 1234, "ab12"}};
    report::Class& cls = definition.classes.emplace_back();
    cls.name = "Swatch";
    cls.attributes = std::vector<report::Attribute>{{"Hidden", "true"}};
    report::Method method;
    method.name = "Blend";
    method.getter = report::Access::Function;
    method.setter = report::Access::Direct;
    cls.members.methods = {method, report::Method{{true}}};
    cls.instance = report::Instance{true,
                                    {{"Level", int64_t{3}},
                                     {"Ratio", 0.5},
                                     {"On", true},
                                     {"Name", std::string("x")},
                                     {"Nil", std::monostate()}}};
    report::Control& control = definition.controls.emplace_back();
    control.instance = report::Instance{true, {}, true, true, false, report::Text("Swatch.png")};
    report::Module& module = definition.modules.emplace_back();
    module.modules.emplace_back().nil = true;
    definition.databases = std::vector<report::DataSourceRun>{
        {{}, "Source", true, report::Engine{3, {{"1", "Integer"}}, {"CreateTable"}}}};
    package.asserts = {{"a.cpp", 7, "x > 0"}};
    package.checked = true;
    package.kind = "zip";
    package.checks = {{&CheckTable()[0], Outcome::Fail, "m"}};
    package.verdict = {false, 1, 0, false, "FAIL: 1 error, 0 warnings"};
    package.isolation =
        report::Isolation{"crashed", 12, std::nullopt,
                          report::Crash{"0xC0000005", "access violation", "P.dll", std::nullopt, "0x10"}};
    package.cached = true;
    package.blocklisted = "crashed";
    package.toolVersion = "0.9.1";  // a report saved by an earlier inspector keeps its maker

    const std::string written = JsonLine(PackageJson(package));
    Json json;
    std::string error;
    ASSERT_TRUE(ParseJson(written, &json, &error)) << error;
    EXPECT_EQ(JsonLine(PackageJson(PackageFromJson(json))), written);
    EXPECT_EQ(written.find("\"schemaVersion\":2,\"toolVersion\":\"0.9.1\",\"location\":"), 1u);
    EXPECT_EQ(report::Package().toolVersion, kToolVersion);
    EXPECT_NE(
        written.find("\"kind\":\"zip\",\"checks\":[{\"id\":\"package.recognised\",\"severity\":\"error\","
                     "\"outcome\":\"fail\",\"message\":\"m\"}],\"verdict\":"),
        std::string::npos);
    EXPECT_NE(written.find("\"isolation\":{\"outcome\":\"crashed\",\"milliseconds\":12,\"exceptionCode\":"),
              std::string::npos);

    cls.name = "Sw\xFF";
    ASSERT_TRUE(ParseJson(JsonLine(PackageJson(package)), &json, &error)) << error;
    EXPECT_EQ(PackageFromJson(json).definitions[0].classes[0].name, "Sw" + kReplacement);
}

TEST(ReportModelJson, ReaderRefusesWhatIsNoJson)
{
    for (const char* text : {"", "{", "{\"a\": }", "[1, 2", "\"\\q\"", "{} {}", "nul"}) {
        Json json;
        std::string error;
        EXPECT_FALSE(ParseJson(text, &json, &error)) << text;
        EXPECT_FALSE(error.empty()) << text;
    }
    std::string deep(100000, '[');
    Json json;
    std::string error;
    EXPECT_FALSE(ParseJson(deep, &json, &error));
    EXPECT_TRUE(ParseJson(R"j({"a": ["\u00e9\ud83d\ude00", -3, true, null]})j", &json, &error)) << error;
    EXPECT_EQ(JsonLine(json), "{\"a\":[\"\xC3\xA9\xF0\x9F\x98\x80\",-3,true,null]}\n");
}

// A saved report of another shape leaves what it lacks at its defaults instead of failing, and a
// module chain nested deeper than a report holds reads as nil instead of exhausting the stack.
TEST(ReportModelJson, ReaderTakesAnyShape)
{
    Json json;
    std::string error;
    ASSERT_TRUE(ParseJson(
        R"j({"definitions": [{"classes": [{"Name": 5, "methods": "no"}, null]}], "loaded": "yes"})j", &json,
        &error));
    const report::Package package = PackageFromJson(json);
    ASSERT_EQ(package.definitions.size(), 1u);
    ASSERT_EQ(package.definitions[0].classes.size(), 2u);
    EXPECT_FALSE(package.definitions[0].classes[0].name);
    EXPECT_TRUE(package.definitions[0].classes[1].nil);
    EXPECT_FALSE(package.loaded);

    std::string open, close;
    for (int i = 0; i < 5000; ++i) {
        open += "{\"modules\": [";
        close += "]}";
    }
    ASSERT_TRUE(ParseJson("{\"definitions\": [" + open + close + "]}", &json, &error)) << error;
    const report::Package deep = PackageFromJson(json);
    ASSERT_EQ(deep.definitions.size(), 1u);
    const report::Module* module = &deep.definitions[0].modules.at(0);
    int depth = 0;
    for (; !module->nil && !module->modules.empty(); module = &module->modules[0])
        ++depth;
    EXPECT_TRUE(module->nil);
    EXPECT_EQ(depth, 32);
}

}  // namespace

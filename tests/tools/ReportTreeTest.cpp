// The report's writers: whatever bytes a name holds, both printed forms are UTF-8, with U+FFFD
// for each ill-formed sequence, and no name is dropped.
#include "ReportTree.h"

#include <gtest/gtest.h>

namespace {

const std::string kReplacement = "\xEF\xBF\xBD";

ReportNode ReportOf(const std::string& key, const std::string& value)
{
    ReportNode report = ReportNode::Object();
    report.Add(key, ReportNode::String(value));
    ReportNode& list = report.Add("list", ReportNode::Array());
    list.Append(ReportNode::String(value));
    return report;
}

TEST(ReportWriters, IllFormedUtf8IsWrittenAsReplacementCharacters)
{
    const ReportNode report = ReportOf("name\xFF", "Caf\xE9 \xC3\xA9");
    const std::string name = "name" + kReplacement;
    const std::string value = "Caf" + kReplacement + " \xC3\xA9";
    EXPECT_EQ(report.Json(), "{\"" + name + "\":\"" + value + "\",\"list\":[\"" + value + "\"]}\n");
    EXPECT_EQ(report.Text(), name + ": \"" + value + "\"\nlist:\n  [0]: \"" + value + "\"\n");
}

TEST(ReportWriters, WellFormedTextIsWrittenAsItIs)
{
    const ReportNode report = ReportOf("k", "\xF0\x9F\x98\x80 \"q\"\t");
    EXPECT_EQ(report.Json(),
              "{\"k\":\"\xF0\x9F\x98\x80 \\\"q\\\"\\t\",\"list\":[\"\xF0\x9F\x98\x80 \\\"q\\\"\\t\"]}\n");
}

}  // namespace

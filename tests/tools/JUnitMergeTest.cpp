/*
 * Checks MergeJUnit, which takes pairs of input name and text and fills in either the merged
 * document or an error. One test covers joining and summing, the other the refusal of bad input.
 */
#include "JUnitMerge.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// B.dll has no time attribute, so the sum must manage without it.
const char kShard[] = R"x(<?xml version="1.0" encoding="UTF-8"?>
<!-- written by one shard -->
<testsuites name="portage-inspect" tests="3" failures="1" errors="0" skipped="1">
  <testsuite name="A.dll" tests="2" failures="1" errors="0" skipped="0" time="0.250">
    <testcase classname="A.dll" name="x"><failure message="a &gt; b">a > b</failure></testcase>
    <testcase classname="A.dll" name="y"/>
  </testsuite>
  <testsuite name="B.dll" tests="1" failures="0" errors="0" skipped="1"><testcase name="z"><skipped/></testcase></testsuite>
</testsuites>
)x";

// Tests add up as 2 + 1 + 4 = 7, and time as 0.250 + 1.5 = 1.750. The nested suite's 9 tests are
// not added.
TEST(JUnitMerge, JoinsEverySuiteOfEveryInputAndSumsTheirCounts)
{
    // The root is a lone testsuite with single-quoted attributes, and both must be accepted.
    const std::string lone =
        "<testsuite name='C.dll' tests='4' failures='0' errors='1' skipped='0' time='1.5'>"
        "<testcase name='w'><error/></testcase><testsuite name='nested' tests='9'/>"
        "</testsuite>";
    const std::string empty = "<testsuites name=\"portage-inspect\" tests=\"0\"/>";
    std::string merged, error;
    ASSERT_TRUE(MergeJUnit({{"one", kShard}, {"two", lone}, {"three", empty}}, &merged, &error)) << error;
    // The XML declaration's newline is at index 38, so searching from 40 finds the end of the
    // second line and the comparison covers the first two lines.
    EXPECT_EQ(merged.substr(0, merged.find('\n', 40) + 1),
              "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<testsuites name=\"portage-inspect\" tests=\"7\" "
              "failures=\"1\" errors=\"1\" skipped=\"1\" time=\"1.750\">\n");
    const size_t a = merged.find("<testsuite name=\"A.dll\""), b = merged.find("<testsuite name=\"B.dll\""),
                 c = merged.find("<testsuite name='C.dll'");
    ASSERT_TRUE(a != std::string::npos && b != std::string::npos && c != std::string::npos) << merged;
    EXPECT_TRUE(a < b && b < c) << merged;
    EXPECT_NE(merged.find("a > b</failure></testcase>"), std::string::npos);
    // The nested suite must be kept as written inside its parent.
    EXPECT_NE(merged.find("<testsuite name='nested' tests='9'/></testsuite>\n</testsuites>\n"),
              std::string::npos)
        << merged;
}

// A valid input precedes the bad one, so the error has to name the second.
TEST(JUnitMerge, RefusesWhatIsNoJUnitFileNamingTheInput)
{
    const struct {
        const char* text;
        const char* reason;
    } kCases[] = {
        {"", "holds no XML element"},
        {"{\"json\": true}", "holds no XML element"},
        {"<report><testsuite/></report>", "root element is <report>"},
        {"<testsuites><testsuite name=\"a\"></testsuites>", "</testsuites> closes <testsuite>"},
        {"<testsuites><testsuite name=\"a\">", "<testsuite> does not end"},
        {"<testsuites><testsuite name=a/></testsuites>", "not well formed"},
        {"<testsuites><!-- open", "does not end"},
    };
    for (const auto& c : kCases) {
        std::string merged, error;
        EXPECT_FALSE(MergeJUnit({{"good", kShard}, {"shard.xml", c.text}}, &merged, &error)) << c.text;
        // With a start position of 0, rfind can match only at the beginning, which makes this a
        // prefix test.
        EXPECT_EQ(error.rfind("shard.xml is no JUnit file: ", 0), 0u) << error;
        EXPECT_NE(error.find(c.reason), std::string::npos) << c.text << ": " << error;
    }
}

}  // namespace

/*
 * Builds the whole report as one string. Each package gets a suite whose attributes come from its
 * counts and time, followed by its cases, and the package figures are added to running totals as
 * the loop goes. The root element is put in front last, because its attributes need the finished
 * totals. A package whose portageLoaded is false is written as one failed case named "portage", so
 * its suite shows a failure instead of looking empty.
 */
#include "JUnit.h"

#include <cstdio>

#include "Utf8Text.h"
#include "Verdict.h"

namespace {

// Seconds as JUnit gives them, to the millisecond.
std::string Time(double seconds)
{
    char text[32];
    // Zero, negative and NaN values fail the comparison and print as "0.000", so no minus sign
    // reaches the report.
    std::snprintf(text, sizeof text, "%.3f", seconds > 0 ? seconds : 0.0);
    return text;
}

// The package's file name: the last part of its location.
std::string FileName(const std::string& location)
{
    std::string name = location;
    // Trailing separators go first, or the search below would find the last one and return an
    // empty name: "C:\pkg\" becomes "C:\pkg" and then "pkg".
    while (name.size() > 1 && (name.back() == '\\' || name.back() == '/'))
        name.pop_back();
    const size_t slash = name.find_last_of("\\/");
    return slash == std::string::npos ? name : name.substr(slash + 1);
}

}  // namespace

std::string JUnitXml(const std::vector<PackageResult>& results, bool strict)
{
    auto counts = [&](const PackageResult& result, int& failures, int& skipped) {
        failures = skipped = 0;
        for (const CheckResult& check : result.report.checks) {
            // Each comparison adds 0 or 1. A failed check whose severity does not count under
            // strict is left out here, which must agree with the branches that write the cases
            // below.
            failures += check.outcome == Outcome::Fail && Counts(check.check->severity, strict);
            skipped += check.outcome == Outcome::Skip;
        }
        if (!result.portageLoaded)
            failures = 1;
    };
    int allTests = 0, allFailures = 0, allSkipped = 0;
    double allSeconds = 0;
    std::string suites;
    for (const PackageResult& result : results) {
        int failures = 0, skipped = 0;
        counts(result, failures, skipped);
        // The 1 stands for the "portage" case written below for a package that did not load.
        const int tests = result.portageLoaded ? static_cast<int>(result.report.checks.size()) : 1;
        allTests += tests;
        allFailures += failures;
        allSkipped += skipped;
        const std::string name = MarkupEscaped(result.location);
        const std::string classname = MarkupEscaped(FileName(result.location));
        // An isolated run took as long as its child; a report from the scan cache no time at all.
        const report::Package& report = result.report;
        // Isolation time is in milliseconds, so 1500 gives 1.5 and is written as "1.500".
        const double seconds = report.cached      ? 0
                               : report.isolation ? static_cast<double>(report.isolation->milliseconds) / 1000
                                                  : result.seconds;
        allSeconds += seconds;
        suites += "  <testsuite name=\"" + name + "\" tests=\"" + std::to_string(tests) + "\" failures=\"" +
                  std::to_string(failures) + "\" errors=\"0\" skipped=\"" + std::to_string(skipped) +
                  "\" time=\"" + Time(seconds) + "\">\n";
        if (!result.portageLoaded) {
            suites += "    <testcase classname=\"" + classname + "\" name=\"portage\" time=\"" +
                      Time(seconds) +
                      "\">\n      <failure type=\"error\" "
                      "message=\"cannot load Portage.dll: " +
                      MarkupEscaped(result.error) + "\"/>\n    </testcase>\n";
        }
        for (const CheckResult& check : result.report.checks) {
            suites += "    <testcase classname=\"" + classname + "\" name=\"" + check.check->id +
                      "\" time=\"" + Time(report.cached ? 0 : check.seconds) + "\">\n";
            const std::string message = MarkupEscaped(check.message);
            const char* severity = SeverityName(check.check->severity);
            const bool counts = Counts(check.check->severity, strict);
            // A check that is neither skipped nor failed matches no branch, and its case stays
            // without children, which JUnit readers take as passed.
            if (check.outcome == Outcome::Skip)
                suites += "      <skipped message=\"" + message + "\"/>\n";
            else if (check.outcome == Outcome::Fail && counts)
                suites += "      <failure type=\"" + std::string(severity) + "\" message=\"" + message +
                          "\">" + message + "</failure>\n";
            else if (check.outcome == Outcome::Fail)
                suites += "      <system-out>" + std::string(severity) + ": " + message + "</system-out>\n";
            suites += "    </testcase>\n";
        }
        suites += "  </testsuite>\n";
    }
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<testsuites name=\"portage-inspect\" tests=\"" +
           std::to_string(allTests) + "\" failures=\"" + std::to_string(allFailures) +
           "\" errors=\"0\" skipped=\"" + std::to_string(allSkipped) + "\" time=\"" + Time(allSeconds) +
           "\">\n" + suites + "</testsuites>\n";
}

#include "JUnit.h"

#include "Utf8Text.h"
#include "Verdict.h"

std::string JUnitXml(const std::vector<PackageResult>& results, bool strict)
{
    auto counts = [&](const PackageResult& result, int& failures, int& skipped) {
        failures = skipped = 0;
        for (const CheckResult& check : result.report.checks) {
            failures += check.outcome == Outcome::Fail && Counts(check.check->severity, strict);
            skipped += check.outcome == Outcome::Skip;
        }
        if (!result.portageLoaded)
            failures = 1;
    };
    int allTests = 0, allFailures = 0, allSkipped = 0;
    std::string suites;
    for (const PackageResult& result : results) {
        int failures = 0, skipped = 0;
        counts(result, failures, skipped);
        const int tests = result.portageLoaded ? static_cast<int>(result.report.checks.size()) : 1;
        allTests += tests;
        allFailures += failures;
        allSkipped += skipped;
        const std::string name = MarkupEscaped(result.location);
        suites += "  <testsuite name=\"" + name + "\" tests=\"" + std::to_string(tests) + "\" failures=\"" +
                  std::to_string(failures) + "\" errors=\"0\" skipped=\"" + std::to_string(skipped) + "\">\n";
        if (!result.portageLoaded) {
            suites += "    <testcase classname=\"" + name +
                      "\" name=\"portage\">\n      <failure type=\"error\" "
                      "message=\"cannot load Portage.dll: " +
                      MarkupEscaped(result.error) + "\"/>\n    </testcase>\n";
        }
        for (const CheckResult& check : result.report.checks) {
            suites += "    <testcase classname=\"" + name + "\" name=\"" + check.check->id + "\">\n";
            const std::string message = MarkupEscaped(check.message);
            const char* severity = SeverityName(check.check->severity);
            const bool counts = Counts(check.check->severity, strict);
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
           "\" errors=\"0\" skipped=\"" + std::to_string(allSkipped) + "\">\n" + suites + "</testsuites>\n";
}

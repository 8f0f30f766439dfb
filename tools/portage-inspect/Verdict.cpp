/*
 * Counts failed checks by severity and turns the two counts into a verdict, its numbers and its
 * line of text.
 */
#include "Verdict.h"

#include <algorithm>

namespace {

int Failed(const std::vector<CheckResult>& checks, Severity severity)
{
    return static_cast<int>(std::count_if(checks.begin(), checks.end(), [&](const CheckResult& r) {
        // The check pointer is followed only for failed results, which must therefore have one.
        return r.outcome == Outcome::Fail && r.check->severity == severity;
    }));
}

// No errors and two warnings give "PASS with 2 warnings", or under strict "FAIL: 0 errors, 2
// warnings". TextStyle::Verdict picks its colour from these opening words.
std::string VerdictText(int errors, int warnings, bool strict)
{
    auto counted = [](int count, const char* noun) {
        return std::to_string(count) + " " + noun + (count == 1 ? "" : "s");
    };
    if (errors == 0 && (!strict || warnings == 0))
        return warnings == 0 ? "PASS" : "PASS with " + counted(warnings, "warning");
    return "FAIL: " + counted(errors, "error") + ", " + counted(warnings, "warning");
}

}  // namespace

int FailedErrors(const std::vector<CheckResult>& checks) { return Failed(checks, Severity::Error); }

int FailedWarnings(const std::vector<CheckResult>& checks) { return Failed(checks, Severity::Warning); }

bool Counts(Severity severity, bool strict)
{
    return severity == Severity::Error || (strict && severity == Severity::Warning);
}

report::Verdict MakeVerdict(int errors, int warnings, bool strict)
{
    // The pass condition is repeated in VerdictText and PackageResult::Passed; the three must
    // change together, or flag and text disagree.
    return {errors == 0 && (!strict || warnings == 0), errors, warnings, strict,
            VerdictText(errors, warnings, strict)};
}

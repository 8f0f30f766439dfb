#include "Verdict.h"

#include <algorithm>

namespace {

int Failed(const std::vector<CheckResult>& checks, Severity severity)
{
    return static_cast<int>(std::count_if(checks.begin(), checks.end(), [&](const CheckResult& r) {
        return r.outcome == Outcome::Fail && r.check->severity == severity;
    }));
}

}  // namespace

int FailedErrors(const std::vector<CheckResult>& checks) { return Failed(checks, Severity::Error); }

int FailedWarnings(const std::vector<CheckResult>& checks) { return Failed(checks, Severity::Warning); }

bool Counts(Severity severity, bool strict)
{
    return severity == Severity::Error || (strict && severity == Severity::Warning);
}

std::string VerdictText(int errors, int warnings, bool strict)
{
    if (errors == 0 && (!strict || warnings == 0))
        return "PASS";
    return "FAIL: " + std::to_string(errors) + " errors, " + std::to_string(warnings) + " warnings";
}

report::Verdict MakeVerdict(int errors, int warnings, bool strict)
{
    return {errors == 0 && (!strict || warnings == 0), errors, warnings, strict,
            VerdictText(errors, warnings, strict)};
}

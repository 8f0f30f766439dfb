// Verdict: what a run's check results add up to. Only failed checks count: an error fails the
// verdict, a warning only when strict, an info never.
#pragma once

#include <string>
#include <vector>

#include "ReportModel.h"

int FailedErrors(const std::vector<CheckResult>& checks);
int FailedWarnings(const std::vector<CheckResult>& checks);
// Whether a failed check of this severity fails the verdict.
bool Counts(Severity severity, bool strict);

// "PASS", or "FAIL: N errors, M warnings" (warnings count only when strict).
std::string VerdictText(int errors, int warnings, bool strict);
report::Verdict MakeVerdict(int errors, int warnings, bool strict);

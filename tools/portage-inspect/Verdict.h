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

// The verdict of so many failed errors and warnings; its text is "PASS", "PASS with N warnings"
// (failed warnings that do not count), or "FAIL: N errors, M warnings" (warnings fail it only when
// strict), with "1 error" and "1 warning" for one.
report::Verdict MakeVerdict(int errors, int warnings, bool strict);

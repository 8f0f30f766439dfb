/*
 * Decides which checks were selected and overwrites the results of the others with skips, then
 * makes the verdict again.
 */
#include "CheckSelection.h"

#include <algorithm>

#include "Verdict.h"

namespace {

// Compares addresses, not IDs, so the lists and the results must point into the same check table.
bool Holds(const std::vector<const CheckInfo*>& list, const CheckInfo& check)
{
    return std::find(list.begin(), list.end(), &check) != list.end();
}

}  // namespace

bool CheckSelection::Selects(const CheckInfo& check) const
{
    // Skip wins over only: a check named in both is left out.
    return (only.empty() || Holds(only, check)) && !Holds(skip, check);
}

void ApplySelection(const CheckSelection& selection, bool strict, report::Package& report)
{
    if (!report.checked)
        return;
    for (CheckResult& result : report.checks)
        if (!selection.Selects(*result.check))
            result = {result.check, Outcome::Skip,
                      Holds(selection.skip, *result.check) ? "not selected (--skip)"
                                                           : "not selected (--only)"};
    // Must follow the replacement, so that the counts are taken from the new outcomes.
    report.verdict = MakeVerdict(FailedErrors(report.checks), FailedWarnings(report.checks), strict);
}

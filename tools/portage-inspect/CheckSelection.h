// CheckSelection: the checks --only and --skip leave out. What they read is loaded for the report
// anyway, so they are not kept from running; their results are replaced by a skip naming the
// option, so that they count in no verdict, JUnit marks them skipped and every form of the report
// says why.
#pragma once

#include <vector>

#include "CheckRegistry.h"
#include "ReportModel.h"

struct CheckSelection {
    std::vector<const CheckInfo*> only;  // empty: every check that is not skipped
    std::vector<const CheckInfo*> skip;

    bool Selects(const CheckInfo& check) const;
};

// Marks the checks selection leaves out as skipped, "not selected (--only)" or "not selected
// (--skip)", and makes the verdict of a checked report again.
void ApplySelection(const CheckSelection& selection, bool strict, report::Package& report);

/*
 * Turns a check's recorded findings into one result: any problem makes it a failure, otherwise a
 * skip reason makes it a skip, otherwise it passes with the note or the check's title.
 */
#include "CheckContext.h"

CheckResult Finding::Result(const CheckInfo& check) const
{
    if (mProblems.empty())
        return mSkipped.empty() ? CheckResult{&check, Outcome::Pass, mNote.empty() ? check.title : mNote}
                                : CheckResult{&check, Outcome::Skip, mSkipped};
    std::string message;
    for (size_t k = 0; k < mProblems.size() && k < kListedProblems; ++k)
        message += (k ? "; " : "") + mProblems[k];
    // Five problems give the first three, then "; and 2 more".
    if (mProblems.size() > kListedProblems)
        message += "; and " + std::to_string(mProblems.size() - kListedProblems) + " more";
    return {&check, Outcome::Fail, message};
}

// CheckContext: what a check function sees and how it reports. Every check of Checks.def is a
// function Check<Name>(inspection, finding), in FileChecks.cpp or ReportChecks.cpp by its stage;
// it reads the inspection and records in its finding the problems it found (each a sentence
// saying what is wrong and what to do), or why it could not run, or a note for its passing line.
#pragma once

#include <string>
#include <vector>

#include "CheckRegistry.h"
#include "PackageSurvey.h"
#include "ReportModel.h"

struct Inspection {
    const Survey& survey;
    // What Portage.dll showed of the plug-in; empty for the checks on files.
    const report::Package& report;
    bool pluginLoaded = false;         // what LoadPlugin returned
    std::vector<std::string> leaks;    // what the host still held after the run
    std::vector<std::string> misuses;  // what the host noted, in this run and in the direct load
    bool instances = false;            // design-time instances were made
};

// One check's findings; the first three problems are listed in its message.
class Finding {
public:
    void Fail(std::string problem) { mProblems.push_back(std::move(problem)); }
    // The first reason given is kept; a check that failed is reported as failed all the same.
    void Skip(std::string reason)
    {
        if (mSkipped.empty())
            mSkipped = std::move(reason);
    }
    void Note(std::string note) { mNote = std::move(note); }
    bool Failed() const { return !mProblems.empty(); }

    CheckResult Result(const CheckInfo& check) const;

private:
    std::vector<std::string> mProblems;
    std::string mSkipped;
    std::string mNote;
};

constexpr size_t kListedProblems = 3;

#define CHECK(name, id, severity, stage, needs, title, description)                                          \
    void Check##name(const Inspection&, Finding&);
#include "Checks.def"
#undef CHECK

// CheckRegistry: the inspector's checks as one list (Checks.def), and what is said of them: their
// IDs, severities, titles and descriptions, the names of severities and outcomes, and the list
// printed by --list-checks. Only failed checks count: an error fails the verdict, a warning fails
// it only when strict, an info never.
#pragma once

#include <cstddef>
#include <string>

enum class Severity { Error, Warning, Info };
enum class Outcome { Pass, Fail, Skip };
// When a check runs: on the package's files before anything is loaded, or on what was loaded.
enum class Stage { Files, Loaded };

enum class CheckId {
#define CHECK(name, id, severity, stage, title, description) name,
#include "Checks.def"
#undef CHECK
};

struct CheckInfo {
    CheckId check;
    const char* id;  // "library.format"
    Severity severity;
    Stage stage;
    const char* title;        // what passing means, as a phrase
    const char* description;  // when it passes, one line
};

constexpr size_t kCheckCount = 0
#define CHECK(name, id, severity, stage, title, description) +1
#include "Checks.def"
#undef CHECK
    ;

// Every check, in the order they run and are reported.
const CheckInfo (&CheckTable())[kCheckCount];
// The check of an ID; null when there is none.
const CheckInfo* CheckById(const std::string& id);

const char* SeverityName(Severity severity);  // "error", "warning", "info"
const char* OutcomeName(Outcome outcome);     // "pass", "fail", "skip"
// The outcome of a name OutcomeName gives; false for any other text.
bool OutcomeByName(const std::string& name, Outcome* outcome);

struct CheckResult {
    const CheckInfo* check;
    Outcome outcome;
    std::string message;  // one line, UTF-8
};

// --list-checks: one line per check (ID, severity, description), or with json an array of
// {"id", "severity", "title", "description"}.
std::string CheckList(bool json);

// CheckRegistry: the inspector's checks as one list (Checks.def), and what is said of them: their
// IDs, severities, titles and descriptions, the names of severities and outcomes, and the list
// printed by --list-checks. Only failed checks count: an error fails the verdict, a warning fails
// it only when strict, an info never.
#pragma once

#include <cstddef>
#include <functional>
#include <string>

enum class Severity { Error, Warning, Info };
enum class Outcome { Pass, Fail, Skip };
// When a check runs: on the package's files before anything is loaded, or on what was loaded.
enum class Stage { Files, Loaded };

// What a check needs in order to run. The first five are rungs, each holding the ones before it:
// a recognised package, a library in it, a library that is a 32-bit Windows DLL, one that passed
// every check before loading, one that loaded. Volume is a recognised package that is a volume.
enum class Needs { Nothing, Package, Library, Dll, Loadable, Loaded, Volume };

enum class CheckId {
#define CHECK(name, id, severity, stage, needs, title, description) name,
#include "Checks.def"
#undef CHECK
};

struct CheckInfo {
    CheckId check;
    const char* id;  // "library.format"
    Severity severity;
    Stage stage;
    Needs needs;
    const char* title;        // what passing means, as a phrase
    const char* description;  // when it passes, one line
};

constexpr size_t kCheckCount = 0
#define CHECK(name, id, severity, stage, needs, title, description) +1
#include "Checks.def"
#undef CHECK
    ;

// Every check, in the order they run and are reported.
const CheckInfo (&CheckTable())[kCheckCount];
// The check of an ID; null when there is none.
const CheckInfo* CheckById(const std::string& id);

// Why a check that needs `needs` is skipped, empty when the need is met: what is missing, with the
// checks that failed on the way up to the lowest rung not met ("no library loaded: library.format
// failed"). met says whether a need is met (asked for the rungs from Package up); failed whether
// a check failed.
std::string SkipReason(Needs needs, const std::function<bool(Needs)>& met,
                       const std::function<bool(CheckId)>& failed);

const char* SeverityName(Severity severity);  // "error", "warning", "info"
const char* OutcomeName(Outcome outcome);     // "pass", "fail", "skip"
// The outcome of a name OutcomeName gives; false for any other text.
bool OutcomeByName(const std::string& name, Outcome* outcome);

struct CheckResult {
    const CheckInfo* check;
    Outcome outcome;
    std::string message;  // one line, UTF-8
    // How long it ran, library.loads with the load itself; kept out of saved reports, so 0 for a
    // result read back from one.
    double seconds = 0;
};

// What a check is skipped for when its need is not met, as docs/checks.md says it
// ("a library loaded"); empty for Nothing.
const char* NeedsText(Needs needs);

// --list-checks: one line per check (ID, severity, description), or with json an array of
// {"id", "severity", "needs", "title", "description"}.
std::string CheckList(bool json);

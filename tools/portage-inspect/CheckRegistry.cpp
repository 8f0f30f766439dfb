/*
 * Builds the check table from Checks.def and answers questions about it: lookups by ID, names, the
 * printed list and the reasons for skips. A second table links each need to the one below it and
 * to the checks that decide it; SkipReason climbs that chain to explain an unmet need. Both tables
 * are indexed by enum value, so their order must follow the enums, and a compile-time check ties
 * the order of the checks to their needs.
 */
#include "CheckRegistry.h"

#include <nlohmann/json.hpp>

#include <vector>

namespace {

// Expands the same list as CheckId, in the same order, so a CheckId cast to size_t is the index of
// its own entry.
constexpr CheckInfo kChecks[kCheckCount] = {
#define CHECK(name, id, severity, stage, needs, title, description)                                          \
    {CheckId::name, id, Severity::severity, Stage::stage, Needs::needs, title, description},
#include "Checks.def"
#undef CHECK
};

// A need: what is missing when it is not met, the need below it and the checks that decide it.
struct NeedInfo {
    Needs needs;
    // Nothing ends the chain; Volume branches off at Package and does not pass through the library
    // rungs.
    Needs below;
    const char* wanted;   // "a library loaded"
    const char* missing;  // "no library loaded"
    CheckId decidedBy[2];
    // How many entries of decidedBy count. The unused ones are zero-initialised and would read as
    // the first CheckId, so loops must stop here.
    size_t decided;
};

// In the order of Needs.
constexpr NeedInfo kNeeds[] = {
    {Needs::Nothing, Needs::Nothing, "", "", {}, 0},
    {Needs::Package, Needs::Nothing, "a package", "the path is no package", {CheckId::Recognised}, 1},
    {Needs::Library, Needs::Package, "a library", "no library found", {CheckId::Win32Library}, 1},
    {Needs::Dll,
     Needs::Library,
     "a 32-bit Windows DLL",
     "no library is a 32-bit Windows DLL",
     {CheckId::Format},
     1},
    {Needs::Loadable,
     Needs::Dll,
     "a library that passed the checks before loading",
     "no library passed the checks before loading",
     {CheckId::Imports, CheckId::Entry},
     2},
    {Needs::Loaded, Needs::Loadable, "a library loaded", "no library loaded", {CheckId::Loads}, 1},
    {Needs::Volume, Needs::Package, "a volume", "the path is no volume", {}, 0},
};

// Every check comes after the checks that decide its need, and none on files needs what only the
// load gives, since the checks on files run first.
constexpr bool NeedsComeFirst()
{
    for (size_t i = 0; i < kCheckCount; ++i) {
        if (kChecks[i].stage == Stage::Files && kChecks[i].needs == Needs::Loaded)
            return false;
        // Follows the whole chain down, so a check that needs Dll must also come after the checks
        // that decide Library and Package.
        for (Needs n = kChecks[i].needs; n != Needs::Nothing; n = kNeeds[static_cast<size_t>(n)].below) {
            const NeedInfo& need = kNeeds[static_cast<size_t>(n)];
            // Catches a row of kNeeds out of enum order, which would make every lookup by index
            // give the wrong need.
            if (need.needs != n)
                return false;
            // An equal index is refused too: a check cannot decide its own need.
            for (size_t k = 0; k < need.decided; ++k)
                if (static_cast<size_t>(need.decidedBy[k]) >= i)
                    return false;
        }
    }
    return true;
}
static_assert(NeedsComeFirst(), "Checks.def: a check runs before a check its need depends on");

constexpr const char* kSeverityNames[] = {"error", "warning", "info"};
constexpr const char* kOutcomeNames[] = {"pass", "fail", "skip"};

const NeedInfo& Need(Needs needs) { return kNeeds[static_cast<size_t>(needs)]; }

}  // namespace

const CheckInfo (&CheckTable())[kCheckCount] { return kChecks; }

// The pointer given is the table's own entry, so two lookups of one ID can be compared by address.
const CheckInfo* CheckById(const std::string& id)
{
    for (const CheckInfo& check : kChecks)
        if (id == check.id)
            return &check;
    return nullptr;
}

const char* NeedsText(Needs needs) { return Need(needs).wanted; }

std::string SkipReason(Needs needs, const std::function<bool(Needs)>& met,
                       const std::function<bool(CheckId)>& failed)
{
    // The chain can be followed only downwards, so it is collected first and then walked in
    // reverse, from Package up.
    std::vector<Needs> rungs;  // from needs down
    for (Needs n = needs; n != Needs::Nothing; n = Need(n).below)
        rungs.push_back(n);
    std::string failedChecks;
    // The failed checks of a rung are gathered before met is asked, so those that decide the unmet
    // rung are named as well. The wording comes from the need asked for, not from the rung where
    // the climb stopped: for Loadable with Dll unmet because Format failed, it is "no library
    // passed the checks before loading: " with Format's ID and " failed".
    for (auto rung = rungs.rbegin(); rung != rungs.rend(); ++rung) {
        const NeedInfo& need = Need(*rung);
        for (size_t i = 0; i < need.decided; ++i)
            if (failed(need.decidedBy[i]))
                failedChecks += (failedChecks.empty() ? "" : " and ") +
                                std::string(kChecks[static_cast<size_t>(need.decidedBy[i])].id);
        if (!met(*rung))
            return Need(needs).missing + (failedChecks.empty() ? "" : ": " + failedChecks + " failed");
    }
    return {};
}

const char* SeverityName(Severity severity) { return kSeverityNames[static_cast<size_t>(severity)]; }

const char* OutcomeName(Outcome outcome) { return kOutcomeNames[static_cast<size_t>(outcome)]; }

// The index of the name becomes the Outcome, so kOutcomeNames must keep the enum's order. The
// output is left untouched when no name matches.
bool OutcomeByName(const std::string& name, Outcome* outcome)
{
    for (size_t i = 0; i < std::size(kOutcomeNames); ++i)
        if (name == kOutcomeNames[i]) {
            *outcome = static_cast<Outcome>(i);
            return true;
        }
    return false;
}

std::string CheckList(bool json)
{
    if (json) {
        // The ordered form keeps the keys as written here, where plain nlohmann::json would sort
        // them. A check that needs nothing gets null for "needs".
        nlohmann::ordered_json list = nlohmann::ordered_json::array();
        for (const CheckInfo& check : kChecks)
            list.push_back(
                {{"id", check.id},
                 {"severity", SeverityName(check.severity)},
                 {"needs", check.needs == Needs::Nothing ? nlohmann::ordered_json() : NeedsText(check.needs)},
                 {"title", check.title},
                 {"description", check.description}});
        return list.dump() + "\n";
    }
    std::string out;
    for (const CheckInfo& check : kChecks)
        out += std::string(check.id) + "  " + SeverityName(check.severity) + "  " + check.description + "\n";
    return out;
}

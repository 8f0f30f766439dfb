#include "CheckRegistry.h"

#include <nlohmann/json.hpp>

namespace {

const CheckInfo kChecks[kCheckCount] = {
#define CHECK(name, id, severity, stage, title, description)                                                 \
    {CheckId::name, id, Severity::severity, Stage::stage, title, description},
#include "Checks.def"
#undef CHECK
};

constexpr const char* kSeverityNames[] = {"error", "warning", "info"};
constexpr const char* kOutcomeNames[] = {"pass", "fail", "skip"};

}  // namespace

const CheckInfo (&CheckTable())[kCheckCount] { return kChecks; }

const CheckInfo* CheckById(const std::string& id)
{
    for (const CheckInfo& check : kChecks)
        if (id == check.id)
            return &check;
    return nullptr;
}

const char* SeverityName(Severity severity) { return kSeverityNames[static_cast<size_t>(severity)]; }

const char* OutcomeName(Outcome outcome) { return kOutcomeNames[static_cast<size_t>(outcome)]; }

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
        nlohmann::ordered_json list = nlohmann::ordered_json::array();
        for (const CheckInfo& check : kChecks)
            list.push_back({{"id", check.id},
                            {"severity", SeverityName(check.severity)},
                            {"title", check.title},
                            {"description", check.description}});
        return list.dump() + "\n";
    }
    std::string out;
    for (const CheckInfo& check : kChecks)
        out += std::string(check.id) + "  " + SeverityName(check.severity) + "  " + check.description + "\n";
    return out;
}

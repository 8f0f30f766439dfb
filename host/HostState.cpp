// The host's state and the helpers every other host file may use; this file uses none of theirs.
#include "HostInternal.h"

namespace tarnhost::detail {

namespace {

HostState* sState = nullptr;

}  // namespace

HostState& State()
{
    if (!sState)
        sState = new HostState();
    return *sState;
}

bool StateExists() { return sState != nullptr; }

void EndState()
{
    delete sState;
    sState = nullptr;
}

void ReportMisuse(const std::string& what) { State().misuses.push_back(what); }

std::string Lower(std::string text)
{
    for (char& c : text)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return text;
}

}  // namespace tarnhost::detail

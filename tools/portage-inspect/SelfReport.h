// The inspector's --self mode: what Portage.dll itself registers with the host at start-up, in
// registration order, read from the host's own record of each registration.
#pragma once

#include <string>
#include <vector>

#include "ReportJson.h"
#include "TarnHost.h"

struct SelfReportResult {
    bool portageLoaded = false;  // false: Portage.dll could not be loaded (error says why)
    std::string error;
    Json report;
    // What the report holds, for the text form.
    int announcedVersion = -1;
    std::vector<tarnhost::Registered> registrations;
};

// Loads Portage.dll from portageLibrary into the installed host and reports the announced
// version and every registration: kind, name, superclass, instance-data size and offset, object
// size, constructor and destructor, and members.
SelfReportResult ReportSelf(const std::wstring& portageLibrary);

// DirectLoad: loads every library that passed the checks on files straight into a fresh host,
// where its records meet the host's own reading (null records, unknown superclasses) as the IDE
// would meet them. A library inside an archive or volume is loaded from a temporary copy, deleted
// afterwards.
#pragma once

#include <string>
#include <vector>

#include "PackageSurvey.h"

// What the host noted; the host is reset again before this returns.
std::vector<std::string> LoadDirectly(const Survey& survey);

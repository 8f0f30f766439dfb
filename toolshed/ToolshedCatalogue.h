// Toolshed's catalogue: every record Toolshed registers is built at interface version 12 from the
// shared entry builders.
#pragma once

#include <iterator>

#include "RecordEntries.h"

constexpr int32_t kToolshedRecordVersion = 12;

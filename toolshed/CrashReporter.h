// The `CrashReporter` module: declared so that IDE code using crash reports runs on Windows,
// where there are none. Every method gives a fixed answer and leaves its ByRef arguments alone.
#pragma once

#include "PluginRecords.h"

ModuleRecord* CrashReporterModuleRecord();

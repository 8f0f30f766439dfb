// ReportJson: the report model (ReportModel.h) as JSON and back, through nlohmann's library, with
// the report's keys in their order (scripts and saved reports depend on both), as ReportKeys.h
// lists them for the writer and the reader alike.
//
// The reader takes whatever a saved report holds: a missing member or one of another type
// leaves the field at its default, checks with IDs this inspector does not know are left out.
#pragma once

#include "JsonText.h"
#include "ReportModel.h"

Json PackageJson(const report::Package& package);
report::Package PackageFromJson(const Json& json);

// A report saved with --json from an earlier version, read back for a comparison: text holding one
// report, or one per line (--check --json), of which the first is read. False, with the reason,
// for text that is no JSON and for a value that is no report of a described package: not an
// object, a "schemaVersion" other than this inspector's, no "location" text or no "definitions"
// list (the report of a run that crashed, or a comparison's output).
bool ReadSavedReport(const std::string& text, report::Package* package, std::string* error);

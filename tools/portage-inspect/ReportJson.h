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

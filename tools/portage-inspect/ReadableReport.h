// ReadableReport: a plug-in report (ReportModel.h) written for a person: a header for the package
// (kind, plug-in name, help, targets, libraries with their size), then per definition its
// controls, classes, modules and interfaces with their members written as declarations and
// indented under them, what reached the host, and the check results at the end.
#pragma once

#include <string>

#include "ReportModel.h"
#include "SelfReport.h"
#include "TextStyle.h"
#include "Validator.h"

// Quiet: only the failed checks and the verdict.
std::string ReadableReport(const report::Package& report, const TextStyle& style);

// One line per check (outcome, severity, ID, message) under a line naming the package; quiet: the
// failed checks alone, nothing when none failed. withVerdict: a last line naming the package again
// with its verdict.
std::string CheckLines(const PackageResult& result, const TextStyle& style, bool withVerdict);

// What Portage.dll registers itself (--self), in the form of a plug-in report: its announced
// version, then every registration in order as a type with its members in blocks by kind.
std::string ReadableSelfReport(const SelfReportResult& self);

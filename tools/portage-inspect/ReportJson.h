// ReportJson: the report model (ReportModel.h) as JSON and back, through nlohmann's library, with
// the report's keys in their order (scripts and saved reports depend on both). One list of keys
// per struct serves the writer and the reader alike.
//
// The reader takes whatever a saved report holds: a missing member or one of another type
// leaves the field at its default, checks with IDs this inspector does not know are left out.
#pragma once

#include <nlohmann/json.hpp>

#include <string>

#include "ReportModel.h"

using Json = nlohmann::ordered_json;

Json PackageJson(const report::Package& package);
report::Package PackageFromJson(const Json& json);

// The "checks" member: one {"id", "severity", "outcome", "message"} per result.
Json ChecksJson(const std::vector<CheckResult>& checks);

// A value as one line of JSON ending in a line feed; bytes that are not UTF-8 are written as
// U+FFFD, so the text is UTF-8 whatever the texts hold.
std::string JsonLine(const Json& value);
// Reads text holding one JSON value; false, with what is wrong and where, when it holds none.
bool ParseJson(const std::string& text, Json* value, std::string* error);
// The value as indented text a person reads: one line per scalar ("key: value", texts quoted, nil
// for null), arrays and objects as indented blocks, array elements numbered.
std::string IndentedText(const Json& value);

// JUnit XML of validator results: one test suite per package, one test case per check; a failed
// check that counts is a failure with its message, a skipped one is skipped, any other failed one
// a passing case with its message as system-out. UTF-8.
#pragma once

#include <string>
#include <vector>

#include "Validator.h"

std::string JUnitXml(const std::vector<PackageResult>& results, bool strict);

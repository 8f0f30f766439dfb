// JUnit XML of validator results: one test suite per package (named by its location), one test
// case per check (classname the package's file name, name the check's ID); a failed check that
// counts is a failure with its message, a skipped one is skipped with its reason, any other failed
// one a passing case with its message as system-out. Every suite and case has its time in seconds.
// UTF-8.
#pragma once

#include <string>
#include <vector>

#include "Validator.h"

std::string JUnitXml(const std::vector<PackageResult>& results, bool strict);

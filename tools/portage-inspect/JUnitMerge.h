// JUnitMerge: joins JUnit XML files, such as the shards of one scan run on several machines wrote,
// into one. Every <testsuite> element of the inputs (the children of a <testsuites> root, or a
// <testsuite> root itself) is copied as it is, in the order of the inputs, under one <testsuites>
// root whose tests, failures, errors, skipped and time are the sums of the suites' own.
#pragma once

#include <string>
#include <vector>

struct JUnitInput {
    std::string name;  // for messages: the file it came from
    std::string text;
};

// The joined file; false with what is wrong and in which input when an input is no JUnit file
// (no <testsuites> or <testsuite> root, or elements that do not close).
bool MergeJUnit(const std::vector<JUnitInput>& inputs, std::string* merged, std::string* error);

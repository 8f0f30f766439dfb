/*
 * Checks that a runtime error reaches the installed reporter with its source, line and condition
 * intact, and that raising one with a null reporter neither crashes nor throws.
 */
#include <gtest/gtest.h>
#include <string>
#include "PluginRuntimeError.h"

namespace {
std::string sLast;
void Record(const char* source, int line, const char* condition)
{
    sLast = std::string(source) + ":" + std::to_string(line) + ":" + condition;
}
}

TEST(PluginRuntimeError, ReachesTheInstalledReporterAndIsSilentWithoutOne)
{
    SetAssertionReporter(nullptr);
    PluginRuntimeError("a", 1, "b");
    SetAssertionReporter(Record);
    PluginRuntimeError("Source\\Portage", 42, "constructor");
    EXPECT_EQ(sLast, "Source\\Portage:42:constructor");
    SetAssertionReporter(nullptr);
}

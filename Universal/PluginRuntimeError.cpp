/*
 * Forwards failed consistency checks to one process-wide function pointer, and drops them while
 * none is installed.
 */
#include "PluginRuntimeError.h"

static AssertionReporter sAssertionReporter = nullptr;

void SetAssertionReporter(AssertionReporter reporter) { sAssertionReporter = reporter; }

void PluginRuntimeError(const char* source, int line, const char* condition)
{
    if (sAssertionReporter)
        sAssertionReporter(source, line, condition);
}

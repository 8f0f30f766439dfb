// The assertion reporter: internal consistency checks report the source name, line and condition
// text through the function installed here and then carry on with a safe result. The owner of the
// process-wide reporter (Portage's host binding) installs a function that reaches the host.
#pragma once

using AssertionReporter = void (*)(const char* source, int line, const char* condition);

void SetAssertionReporter(AssertionReporter reporter);
void PluginRuntimeError(const char* source, int line, const char* condition);

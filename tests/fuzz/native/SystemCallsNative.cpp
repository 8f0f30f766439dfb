// The system-call table for builds without Windows: every call is the stand-in's own (no test
// replaces one here), and allocation stays with the sanitizer's operator new.
#include "SystemCalls.h"

void* SystemCallReplacement(SystemCallId) { return nullptr; }

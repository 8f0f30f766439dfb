// The threads of the running test program, as Windows lists them.
#pragma once

#include <windows.h>

#include <vector>

// The identifiers of this process's threads other than the calling one and those in `besides`.
std::vector<DWORD> OtherThreads(const std::vector<DWORD>& besides = {});

// Waits until OtherThreads(besides) is empty, for at most timeoutMs; true when it is.
bool AwaitOtherThreads(DWORD timeoutMs, const std::vector<DWORD>& besides = {});

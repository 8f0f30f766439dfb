// The C runtime's descriptor calls of Windows, for the native fuzz build: a Win32 handle of the
// stand-in windows.h is a descriptor plus one.
#pragma once

#include <cstdint>
#include <cstdio>

#include "windows.h"

#define _O_BINARY 0
#define _O_RDWR O_RDWR

inline int _open_osfhandle(intptr_t handle, int) { return dup(static_cast<int>(handle) - 1); }
inline intptr_t _get_osfhandle(int descriptor) { return descriptor < 0 ? -1 : descriptor + 1; }
inline FILE* _fdopen(int descriptor, const char* mode) { return fdopen(descriptor, mode); }
inline int _fileno(FILE* file) { return fileno(file); }

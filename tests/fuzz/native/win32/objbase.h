// The COM declarations the system-call table names, for the native fuzz build (no target makes them).
#pragma once

#include "windows.h"

struct GUID {
    uint32_t data1;
    uint16_t data2, data3;
    uint8_t data4[8];
};
using REFCLSID = const GUID&;
using REFIID = const GUID&;
struct IUnknown;
using LPUNKNOWN = IUnknown*;

constexpr HRESULT E_NOTIMPL = static_cast<HRESULT>(0x80004001);

inline HRESULT CoCreateInstance(REFCLSID, LPUNKNOWN, DWORD, REFIID, LPVOID* object)
{
    *object = nullptr;
    return E_NOTIMPL;
}

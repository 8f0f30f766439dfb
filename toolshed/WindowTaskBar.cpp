#include "WindowTaskBar.h"

#include <shobjidl.h>

#include <cmath>
#include <cstdint>

namespace {

ITaskbarList3* sTaskBarList = nullptr;

constexpr DWORD kAnyClassContext = 0x17;

ITaskbarList3* TaskBarList() {
  if (!sTaskBarList) {
    CoInitialize(nullptr);
    CoCreateInstance(CLSID_TaskbarList, nullptr, kAnyClassContext, IID_ITaskbarList3,
                     reinterpret_cast<void**>(&sTaskBarList));
  }
  return sTaskBarList;
}

ULONGLONG CompletedCount(double percent) {
  if (!(percent > 0)) return 0;  // also NaN
  if (percent >= 18446744073709551616.0) return UINT64_MAX;
  return static_cast<ULONGLONG>(std::trunc(percent));
}

}  // namespace

void SetTaskBarProgress(HWND window, double percent) {
  if (ITaskbarList3* list = TaskBarList()) list->SetProgressValue(window, CompletedCount(percent), 100);
}

void SetTaskBarState(HWND window, int state) {
  if (ITaskbarList3* list = TaskBarList()) list->SetProgressState(window, static_cast<TBPFLAG>(state));
}

void ReleaseTaskBarList() {
  if (!sTaskBarList) return;
  sTaskBarList->Release();
  sTaskBarList = nullptr;
}

#include "WindowTaskBar.h"

#include <shobjidl.h>

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

// Every call that reaches a taskbar list object, with the object's serial number.
std::vector<std::string> gCalls;
int gObjectsMade = 0;
int gObjectsAlive = 0;

std::string HandleText(HWND window) {
  return std::to_string(reinterpret_cast<uintptr_t>(window));
}

class RecordingTaskbarList final : public ITaskbarList3 {
 public:
  RecordingTaskbarList() : mSerial(++gObjectsMade) { ++gObjectsAlive; }

  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override {
    if (iid == IID_IUnknown || iid == IID_ITaskbarList || iid == IID_ITaskbarList2 ||
        iid == IID_ITaskbarList3) {
      *out = static_cast<ITaskbarList3*>(this);
      AddRef();
      return S_OK;
    }
    *out = nullptr;
    return E_NOINTERFACE;
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return ++mReferences; }
  ULONG STDMETHODCALLTYPE Release() override {
    const ULONG left = --mReferences;
    if (left == 0) {
      --gObjectsAlive;
      delete this;
    }
    return left;
  }

  HRESULT STDMETHODCALLTYPE SetProgressValue(HWND window, ULONGLONG done, ULONGLONG total) override {
    gCalls.push_back("#" + std::to_string(mSerial) + " SetProgressValue " + HandleText(window) +
                     " " + std::to_string(done) + "/" + std::to_string(total));
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE SetProgressState(HWND window, TBPFLAG state) override {
    gCalls.push_back("#" + std::to_string(mSerial) + " SetProgressState " + HandleText(window) +
                     " " + std::to_string(state));
    return S_OK;
  }

  HRESULT STDMETHODCALLTYPE HrInit() override { return Unexpected("HrInit"); }
  HRESULT STDMETHODCALLTYPE AddTab(HWND) override { return Unexpected("AddTab"); }
  HRESULT STDMETHODCALLTYPE DeleteTab(HWND) override { return Unexpected("DeleteTab"); }
  HRESULT STDMETHODCALLTYPE ActivateTab(HWND) override { return Unexpected("ActivateTab"); }
  HRESULT STDMETHODCALLTYPE SetActiveAlt(HWND) override { return Unexpected("SetActiveAlt"); }
  HRESULT STDMETHODCALLTYPE MarkFullscreenWindow(HWND, WINBOOL) override {
    return Unexpected("MarkFullscreenWindow");
  }
  HRESULT STDMETHODCALLTYPE RegisterTab(HWND, HWND) override { return Unexpected("RegisterTab"); }
  HRESULT STDMETHODCALLTYPE UnregisterTab(HWND) override { return Unexpected("UnregisterTab"); }
  HRESULT STDMETHODCALLTYPE SetTabOrder(HWND, HWND) override { return Unexpected("SetTabOrder"); }
  HRESULT STDMETHODCALLTYPE SetTabActive(HWND, HWND, DWORD) override {
    return Unexpected("SetTabActive");
  }
  HRESULT STDMETHODCALLTYPE ThumbBarAddButtons(HWND, UINT, LPTHUMBBUTTON) override {
    return Unexpected("ThumbBarAddButtons");
  }
  HRESULT STDMETHODCALLTYPE ThumbBarUpdateButtons(HWND, UINT, LPTHUMBBUTTON) override {
    return Unexpected("ThumbBarUpdateButtons");
  }
  HRESULT STDMETHODCALLTYPE ThumbBarSetImageList(HWND, HIMAGELIST) override {
    return Unexpected("ThumbBarSetImageList");
  }
  HRESULT STDMETHODCALLTYPE SetOverlayIcon(HWND, HICON, LPCWSTR) override {
    return Unexpected("SetOverlayIcon");
  }
  HRESULT STDMETHODCALLTYPE SetThumbnailTooltip(HWND, LPCWSTR) override {
    return Unexpected("SetThumbnailTooltip");
  }
  HRESULT STDMETHODCALLTYPE SetThumbnailClip(HWND, RECT*) override {
    return Unexpected("SetThumbnailClip");
  }

 private:
  HRESULT Unexpected(const char* name) {
    gCalls.push_back(std::string("unexpected ") + name);
    return E_NOTIMPL;
  }

  ULONG mReferences = 1;
  int mSerial;
};

class RecordingTaskbarListFactory final : public IClassFactory {
 public:
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override {
    if (iid == IID_IUnknown || iid == IID_IClassFactory) {
      *out = static_cast<IClassFactory*>(this);
      return S_OK;
    }
    *out = nullptr;
    return E_NOINTERFACE;
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return 2; }
  ULONG STDMETHODCALLTYPE Release() override { return 1; }
  HRESULT STDMETHODCALLTYPE CreateInstance(IUnknown* outer, REFIID iid, void** out) override {
    *out = nullptr;
    if (outer) return CLASS_E_NOAGGREGATION;
    RecordingTaskbarList* list = new RecordingTaskbarList;
    const HRESULT result = list->QueryInterface(iid, out);
    list->Release();
    return result;
  }
  HRESULT STDMETHODCALLTYPE LockServer(WINBOOL) override { return S_OK; }
};

RecordingTaskbarListFactory gFactory;

class WindowTaskBar : public testing::Test {
 protected:
  void SetUp() override {
    CoInitialize(nullptr);
    ASSERT_EQ(CoRegisterClassObject(CLSID_TaskbarList, &gFactory, CLSCTX_INPROC_SERVER,
                                    REGCLS_MULTIPLEUSE, &mCookie),
              S_OK);
    gCalls.clear();
    gObjectsMade = 0;
  }
  void TearDown() override {
    ReleaseTaskBarList();
    CoRevokeClassObject(mCookie);
  }

  DWORD mCookie = 0;
};

const HWND kWindow = reinterpret_cast<HWND>(0x1234);

TEST_F(WindowTaskBar, ProgressArrivesAsWholePercentOfOneHundred) {
  SetTaskBarProgress(kWindow, 42.9);
  SetTaskBarProgress(kWindow, 100.0);
  SetTaskBarProgress(kWindow, -3.0);
  SetTaskBarProgress(kWindow, NAN);
  EXPECT_EQ(gCalls, (std::vector<std::string>{
                        "#1 SetProgressValue 4660 42/100",
                        "#1 SetProgressValue 4660 100/100",
                        "#1 SetProgressValue 4660 0/100",
                        "#1 SetProgressValue 4660 0/100",
                    }));
}

TEST_F(WindowTaskBar, StatesPassUncheckedAndReleaseMakesTheNextSetterCreateANewObject) {
  SetTaskBarState(kWindow, 1);
  SetTaskBarState(kWindow, 0);
  ReleaseTaskBarList();
  EXPECT_EQ(gObjectsAlive, 0);
  ReleaseTaskBarList();
  SetTaskBarState(kWindow, 99);
  EXPECT_EQ(gCalls, (std::vector<std::string>{
                        "#1 SetProgressState 4660 1",
                        "#1 SetProgressState 4660 0",
                        "#2 SetProgressState 4660 99",
                    }));
  EXPECT_EQ(gObjectsMade, 2);
}

TEST_F(WindowTaskBar, SettersDoNothingWhenTheObjectCannotBeMade) {
  CoRevokeClassObject(mCookie);
  mCookie = 0;
  SetTaskBarProgress(kWindow, 50.0);
  SetTaskBarState(kWindow, 2);
  EXPECT_EQ(gObjectsMade, 0);
}

}  // namespace

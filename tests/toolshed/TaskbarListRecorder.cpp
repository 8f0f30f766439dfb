/*
 * Puts a recording object in place of the shell's taskbar list by registering a class factory with
 * COM in this process. Code that creates CLSID_TaskbarList then receives a RecordingTaskbarList
 * from gFactory, and its progress calls are appended to gCalls as text. The records are file-wide
 * because COM creates the objects, so the TaskbarListRecorder that a test holds has no pointer to
 * them. A recorder must be constructed before the code under test creates its object.
 */
#include "TaskbarListRecorder.h"

#include <shobjidl.h>

namespace {

std::vector<std::string> gCalls;
int gObjectsMade = 0;
// Raised by the constructor and lowered when the last reference goes, so a value above zero at the
// end of a test points to a reference still held.
int gObjectsAlive = 0;
bool gRefusing = false;

std::string HandleText(HWND window) { return std::to_string(reinterpret_cast<uintptr_t>(window)); }

class RecordingTaskbarList final : public ITaskbarList3 {
public:
    // The serial comes from the running count, so the first object made after a recorder starts
    // logs as "#1" and a second one as "#2".
    RecordingTaskbarList() : mSerial(++gObjectsMade) { ++gObjectsAlive; }

    // The accepted interfaces form a single inheritance chain, so one pointer serves for all of
    // them. Each success adds a reference that the caller has to release.
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override
    {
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
    ULONG STDMETHODCALLTYPE Release() override
    {
        // The count is kept in a local variable because the members are gone after delete this.
        const ULONG left = --mReferences;
        if (left == 0) {
            --gObjectsAlive;
            delete this;
        }
        return left;
    }

    HRESULT STDMETHODCALLTYPE SetProgressValue(HWND window, ULONGLONG done, ULONGLONG total) override
    {
        gCalls.push_back("#" + std::to_string(mSerial) + " SetProgressValue " + HandleText(window) + " " +
                         std::to_string(done) + "/" + std::to_string(total));
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE SetProgressState(HWND window, TBPFLAG state) override
    {
        // The state is written as its number, so TBPF_NORMAL appears as 2.
        gCalls.push_back("#" + std::to_string(mSerial) + " SetProgressState " + HandleText(window) + " " +
                         std::to_string(state));
        return S_OK;
    }

    HRESULT STDMETHODCALLTYPE HrInit() override { return Unexpected("HrInit"); }
    HRESULT STDMETHODCALLTYPE AddTab(HWND) override { return Unexpected("AddTab"); }
    HRESULT STDMETHODCALLTYPE DeleteTab(HWND) override { return Unexpected("DeleteTab"); }
    HRESULT STDMETHODCALLTYPE ActivateTab(HWND) override { return Unexpected("ActivateTab"); }
    HRESULT STDMETHODCALLTYPE SetActiveAlt(HWND) override { return Unexpected("SetActiveAlt"); }
    HRESULT STDMETHODCALLTYPE MarkFullscreenWindow(HWND, WINBOOL) override
    {
        return Unexpected("MarkFullscreenWindow");
    }
    HRESULT STDMETHODCALLTYPE RegisterTab(HWND, HWND) override { return Unexpected("RegisterTab"); }
    HRESULT STDMETHODCALLTYPE UnregisterTab(HWND) override { return Unexpected("UnregisterTab"); }
    HRESULT STDMETHODCALLTYPE SetTabOrder(HWND, HWND) override { return Unexpected("SetTabOrder"); }
    HRESULT STDMETHODCALLTYPE SetTabActive(HWND, HWND, DWORD) override { return Unexpected("SetTabActive"); }
    HRESULT STDMETHODCALLTYPE ThumbBarAddButtons(HWND, UINT, LPTHUMBBUTTON) override
    {
        return Unexpected("ThumbBarAddButtons");
    }
    HRESULT STDMETHODCALLTYPE ThumbBarUpdateButtons(HWND, UINT, LPTHUMBBUTTON) override
    {
        return Unexpected("ThumbBarUpdateButtons");
    }
    HRESULT STDMETHODCALLTYPE ThumbBarSetImageList(HWND, HIMAGELIST) override
    {
        return Unexpected("ThumbBarSetImageList");
    }
    HRESULT STDMETHODCALLTYPE SetOverlayIcon(HWND, HICON, LPCWSTR) override
    {
        return Unexpected("SetOverlayIcon");
    }
    HRESULT STDMETHODCALLTYPE SetThumbnailTooltip(HWND, LPCWSTR) override
    {
        return Unexpected("SetThumbnailTooltip");
    }
    HRESULT STDMETHODCALLTYPE SetThumbnailClip(HWND, RECT*) override
    {
        return Unexpected("SetThumbnailClip");
    }

private:
    // Methods that are not expected leave a line too, so a test comparing the full list of calls
    // notices them, and the caller gets a failure code.
    HRESULT Unexpected(const char* name)
    {
        gCalls.push_back(std::string("unexpected ") + name);
        return E_NOTIMPL;
    }

    // Starts at one, the creator's own reference, which CreateInstance gives up.
    ULONG mReferences = 1;
    int mSerial;
};

// The one factory has static storage and is never deleted, so its reference counts are constants
// and QueryInterface does not need to count.
class RecordingTaskbarListFactory final : public IClassFactory {
public:
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override
    {
        if (iid == IID_IUnknown || iid == IID_IClassFactory) {
            *out = static_cast<IClassFactory*>(this);
            return S_OK;
        }
        *out = nullptr;
        return E_NOINTERFACE;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return 2; }
    ULONG STDMETHODCALLTYPE Release() override { return 1; }
    HRESULT STDMETHODCALLTYPE CreateInstance(IUnknown* outer, REFIID iid, void** out) override
    {
        *out = nullptr;
        if (outer)
            return CLASS_E_NOAGGREGATION;
        // Refused before anything is constructed, so ObjectsMade() does not go up.
        if (gRefusing)
            return E_OUTOFMEMORY;
        RecordingTaskbarList* list = new RecordingTaskbarList;
        const HRESULT result = list->QueryInterface(iid, out);
        // Drops the creation reference. After a successful query the count goes from 2 to 1 and
        // the caller owns the object; after a failed one it goes from 1 to 0 and the object
        // deletes itself.
        list->Release();
        return result;
    }
    HRESULT STDMETHODCALLTYPE LockServer(WINBOOL) override { return S_OK; }
};

RecordingTaskbarListFactory gFactory;

}  // namespace

TaskbarListRecorder::TaskbarListRecorder()
{
    CoInitialize(nullptr);
    // Multiple use lets one registration serve any number of creations. The cookie is what the
    // destructor needs to revoke it.
    CoRegisterClassObject(CLSID_TaskbarList, &gFactory, CLSCTX_INPROC_SERVER, REGCLS_MULTIPLEUSE, &mCookie);
    gCalls.clear();
    // Serials start again from 1. The count of living objects is left alone, since an object kept
    // from before will still lower it when released.
    gObjectsMade = 0;
    gRefusing = false;
}

TaskbarListRecorder::~TaskbarListRecorder() { CoRevokeClassObject(mCookie); }

void TaskbarListRecorder::RefuseCreation() { gRefusing = true; }

// This is the live list, not a copy: calls made later show up through the same reference, and a
// new recorder empties it.
const std::vector<std::string>& TaskbarListRecorder::Calls() { return gCalls; }
int TaskbarListRecorder::ObjectsMade() { return gObjectsMade; }
int TaskbarListRecorder::ObjectsAlive() { return gObjectsAlive; }

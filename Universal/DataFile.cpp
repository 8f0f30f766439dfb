/*
 * Implements ByteStream over a Win32 file handle, with functions that create, open or wrap one.
 * Every way of gaining a handle ends in TakeHandle, which gives up the file held before. Reading,
 * writing and seeking share the handle's single file position, so a method that moves it for its
 * own ends has to put it back. Failed system calls leave their code in mLastError, and a later
 * success does not clear it.
 */
#include "DataFile.h"

#include <windows.h>

#include <fcntl.h>
#include <io.h>

#include "PluginRuntimeError.h"
#include "SystemCalls.h"
#include "UniversalReportSources.h"
#include "Win32Path.h"

namespace {
constexpr const char* kSource = kDataFileSource;
// The temporary attribute asks Windows to keep the data in its cache rather than write it out
// while memory allows.
constexpr DWORD kTemporaryFileFlags = FILE_FLAG_DELETE_ON_CLOSE | FILE_ATTRIBUTE_TEMPORARY;
constexpr int kDescriptorMode = _O_BINARY | _O_RDWR;

HANDLE OpenFile(const EncodedString& path, DWORD access, DWORD share, DWORD disposition, DWORD flags)
{
    const EncodedString wide = WidePath(path);
    return SystemCall::CreateFileW(wide.WideData(), access, share, nullptr, disposition, flags, nullptr);
}
}

DataFile::~DataFile() { Close(); }

// Call this straight after the failing call: the next system call may overwrite the thread's error
// code.
void DataFile::RecordError() { mLastError = static_cast<int32_t>(GetLastError()); }

bool DataFile::TakeHandle(void* handle)
{
    // CreateFileW reports failure as INVALID_HANDLE_VALUE, not null, so both are refused. The test
    // comes before Close, so a failed open leaves the file already held open.
    if (handle == INVALID_HANDLE_VALUE || handle == nullptr) {
        RecordError();
        return false;
    }
    // Close clears the handle and the flags, so it has to run before the new handle is stored.
    Close();
    mHandle = handle;
    mReleased = false;
    return true;
}

bool DataFile::Read(void* buffer, uint32_t count, uint32_t& actual)
{
    // Set first, so that the early return below also leaves a defined count.
    actual = 0;
    if (count == 0)
        return true;
    DWORD read = 0;
    const BOOL ok = SystemCall::ReadFile(mHandle, buffer, count, &read, nullptr);
    if (!ok)
        RecordError();
    actual = read;
    return ok != FALSE;
}

bool DataFile::Write(const void* buffer, uint32_t count)
{
    // Windows requires this count's address when no overlapped structure is passed.
    DWORD written = 0;
    const BOOL ok = SystemCall::WriteFile(mHandle, buffer, count, &written, nullptr);
    if (!ok)
        RecordError();
    return ok != FALSE;
}

// A released handle is only forgotten here, since ReleaseHandle has closed it already. Clearing
// mHandle makes a second call, such as the destructor's, do nothing.
bool DataFile::Close()
{
    // A temporary file is opened delete-on-close, so closing it removes it at once.
    if (mHandle && !mReleased)
        CloseHandle(mHandle);
    mHandle = nullptr;
    mReleased = false;
    mTemporary = false;
    return true;
}

bool DataFile::IsEOF()
{
    const int64_t position = Position();
    // Without a position there is nothing more to read.
    return position < 0 || position >= Length();
}

bool DataFile::Seek(int64_t position)
{
    LARGE_INTEGER to;
    to.QuadPart = position;
    if (!SystemCall::SetFilePointerEx(mHandle, to, nullptr, FILE_BEGIN)) {
        RecordError();
        return false;
    }
    return true;
}

int64_t DataFile::Length()
{
    LARGE_INTEGER size;
    if (!SystemCall::GetFileSizeEx(mHandle, &size)) {
        RecordError();
        return 0;
    }
    return size.QuadPart;
}

bool DataFile::SetLength(int64_t length)
{
    // With 100 bytes and the position at 40, SetLength(10) seeks to 10, cuts there and seeks back
    // to 40. The position then lies past the end, and IsEOF is true.
    const int64_t position = Position();
    // Setting the end where the position happens to be would cut the file short.
    if (!Seek(length))
        return false;
    const BOOL ok = SystemCall::SetEndOfFile(mHandle);
    if (!ok)
        RecordError();
    if (position >= 0)
        Seek(position);
    // The result tells of the cut alone; a failure to restore the position is only recorded.
    return ok != FALSE;
}

int64_t DataFile::Position()
{
    LARGE_INTEGER zero;
    zero.QuadPart = 0;
    LARGE_INTEGER at;
    // Moving by zero from the current position is how Win32 tells where the position is.
    if (!SystemCall::SetFilePointerEx(mHandle, zero, &at, FILE_CURRENT)) {
        RecordError();
        return -1;
    }
    return at.QuadPart;
}

void DataFile::Flush()
{
    if (!SystemCall::FlushFileBuffers(mHandle))
        RecordError();
}

int32_t DataFile::NativeHandle(int32_t kind)
{
    switch (kind) {
    case 1:
        // Windows handles have only 32 significant bits, even in a 64-bit process, so the
        // narrowing loses nothing.
        return static_cast<int32_t>(reinterpret_cast<intptr_t>(mHandle));
    case 2:
        if (!mFile) {
            const int descriptor = _open_osfhandle(reinterpret_cast<intptr_t>(mHandle), kDescriptorMode);
            if (descriptor < 0)
                return -1;
            mFile = _fdopen(descriptor, "r+b");
            if (!mFile)
                return -1;
        }
        return static_cast<int32_t>(reinterpret_cast<intptr_t>(mFile));
    case 3:
        return _open_osfhandle(reinterpret_cast<intptr_t>(mHandle), kDescriptorMode);
    default:
        return -1;
    }
}

// Each kind is reduced to the next simpler one: a FILE to its descriptor, a descriptor to its
// system handle, which TakeHandle then stores.
bool DataFile::AttachHandle(intptr_t value, int32_t kind)
{
    switch (kind) {
    case 1:
        return TakeHandle(reinterpret_cast<void*>(value));
    case 2: {
        FILE* file = reinterpret_cast<FILE*>(value);
        const int descriptor = file ? _fileno(file) : -1;
        // Descriptor 0 is valid, so only negative values are refused.
        return descriptor >= 0 && AttachHandle(descriptor, 3);
    }
    case 3: {
        const intptr_t handle = _get_osfhandle(static_cast<int>(value));
        return handle != -1 && TakeHandle(reinterpret_cast<void*>(handle));
    }
    default:
        return false;
    }
}

bool DataFile::OpenTemporary(const EncodedString& path)
{
    EncodedString target = path;
    if (target.IsEmpty()) {
        wchar_t dir[MAX_PATH];
        wchar_t filePath[MAX_PATH];
        if (0 == SystemCall::GetTempPathW(MAX_PATH, dir)) {
            RecordError();
            PluginRuntimeError(kSource, __LINE__, "0 != ::GetTempPathW( _MAX_PATH, dir )");
            return false;
        }
        // With 0 as the unique number, Windows picks an unused name and also creates the empty
        // file.
        if (0 == SystemCall::GetTempFileNameW(dir, L"qzt", 0, filePath)) {
            RecordError();
            PluginRuntimeError(kSource, __LINE__, "0 != ::GetTempFileNameW( dir, L\"qzt\", 0, filePath )");
            return false;
        }
        target = EncodedString::CreateUTF16(filePath, static_cast<uint32_t>(wcslen(filePath)));
    }
    // OPEN_EXISTING fits the file just created above; a path given by the caller must likewise
    // name an existing file, or the open fails.
    const HANDLE handle =
        OpenFile(target, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ, OPEN_EXISTING, kTemporaryFileFlags);
    if (!TakeHandle(handle))
        return false;
    // This has to follow TakeHandle, whose call to Close resets the flag.
    mTemporary = true;
    return true;
}

void DataFile::ReleaseHandle()
{
    if (mHandle && !mReleased && !CloseHandle(mHandle))
        RecordError();
    // The value stays readable through NativeHandle, but it is never closed a second time.
    mReleased = true;
}

void DataFile::ReservedOperation16() {}

void DataFile::FlushAgain() { Flush(); }

// An existing file at path is emptied. While this handle is open, others may open the file for
// reading but not for writing.
bool DataFile::CreateAt(const EncodedString& path)
{
    return TakeHandle(
        OpenFile(path, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL));
}

// The file must exist already. With neither access flag set the open can still succeed, but no
// bytes can be read or written. Unless kOpenUnshared is given, others may write, rename or delete
// the file meanwhile.
bool DataFile::OpenAt(const EncodedString& path, int32_t flags)
{
    DWORD access = 0;
    if (flags & kOpenForReading)
        access |= GENERIC_READ;
    if (flags & kOpenForWriting)
        access |= GENERIC_WRITE;
    const DWORD share = (flags & kOpenUnshared) ? 0 : FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
    return TakeHandle(OpenFile(path, access, share, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL));
}

namespace {
// Takes charge of file: on failure it reads the error code before deleting the object that holds
// it. On success error is not written, so its value means something only when the result is null.
DataFile* Made(DataFile* file, bool ok, int32_t* error)
{
    if (ok)
        return file;
    if (error)
        *error = file->LastError();
    delete file;
    return nullptr;
}
}

DataFile* CreateDataFile(const EncodedString& path, int32_t* error)
{
    auto* file = new DataFile;
    // The open runs while the arguments are evaluated, so its error code is in place when Made
    // looks for it.
    return Made(file, file->CreateAt(path), error);
}

DataFile* OpenDataFile(const EncodedString& path, int32_t* error, int32_t flags)
{
    auto* file = new DataFile;
    return Made(file, file->OpenAt(path, flags), error);
}

// On success the new object owns the handle and closes it. A null or invalid handle gives null,
// with no error code passed on.
DataFile* WrapHandle(void* handle)
{
    auto* file = new DataFile;
    return Made(file, file->AttachHandle(reinterpret_cast<intptr_t>(handle), 1), nullptr);
}

/*
 * Runs DataFile against real files in a scratch folder, from opening and creating through reads,
 * writes and length changes to closing. The helpers Str and Open turn wide paths into the UTF-8
 * strings the factories take and put the result under a unique_ptr, so a file closes when its
 * scope ends. Several tests depend on that, because sharing rules refuse a second open while the
 * first handle lives. Failures are checked through the stored or returned Win32 error, and system
 * calls that rarely fail are replaced for the length of one call.
 */
#include <gtest/gtest.h>

#include <windows.h>

#include <cstdio>
#include <cstring>
#include <io.h>
#include <memory>
#include <string>

#include "AssertionRecorder.h"
#include "DataFile.h"
#include "FolderItemImp/FolderItemImpWin32.h"
#include "ScratchFolder.h"
#include "SystemCallOverride.h"
#include "WideText.h"

namespace {
EncodedString Str(const std::wstring& path)
{
    const std::string utf8 = Utf8Of(path);
    return EncodedString::Create(utf8.data(), kEncodingUTF8, static_cast<int32_t>(utf8.size()));
}

// Returns null after a failure, so callers have to check before use. EXPECT is used because the
// fatal ASSERT form can't be used in a function that returns a value.
std::unique_ptr<DataFile> Open(const std::wstring& path, int32_t flags)
{
    int32_t error = 0;
    std::unique_ptr<DataFile> file(OpenDataFile(Str(path), &error, flags));
    EXPECT_NE(file, nullptr) << "error " << error;
    return file;
}
}

TEST(DataFile, ZeroByteReadsAndTheEndOfTheFile)
{
    ScratchFolder scratch;
    ScratchFolder::WriteFile(scratch / L"f.bin", "abc");
    auto file = Open(scratch / L"f.bin", kOpenForReading);
    ASSERT_NE(file, nullptr);

    char buffer[8];
    // The filler shows that Read sets the count itself, even when it delivers no bytes.
    uint32_t actual = 0xDEADBEEF;
    EXPECT_TRUE(file->Read(buffer, 0, actual));
    EXPECT_EQ(actual, 0u);
    EXPECT_EQ(file->Position(), 0);
    EXPECT_FALSE(file->IsEOF());

    // Asking for 8 bytes of a 3-byte file succeeds with a short count; reading again at the end
    // also succeeds, with 0. Callers therefore have to look at the count, not only at the result.
    EXPECT_TRUE(file->Read(buffer, sizeof buffer, actual));
    EXPECT_EQ(std::string(buffer, actual), "abc");
    EXPECT_TRUE(file->IsEOF());
    actual = 0xDEADBEEF;
    EXPECT_TRUE(file->Read(buffer, sizeof buffer, actual));
    EXPECT_EQ(actual, 0u);

    // A reader opened for reading only cannot write, and the cause is kept.
    EXPECT_FALSE(file->Write("x", 1));
    EXPECT_EQ(file->LastError(), ERROR_ACCESS_DENIED);
    EXPECT_EQ(file->Length(), 3);

    // A closed file counts as at its end, but a read from it fails, unlike a read at the end of an
    // open file.
    EXPECT_TRUE(file->Close());
    EXPECT_TRUE(file->IsEOF());
    EXPECT_FALSE(file->Read(buffer, 1, actual));
}

TEST(DataFile, FactoriesReportTheWin32Error)
{
    ScratchFolder scratch;
    int32_t error = 0;
    EXPECT_EQ(OpenDataFile(Str(scratch / L"missing"), &error, kOpenForReading), nullptr);
    EXPECT_EQ(error, ERROR_FILE_NOT_FOUND);
    // The error pointer is optional; null only means that the caller doesn't get the cause.
    EXPECT_EQ(OpenDataFile(Str(scratch / L"missing"), nullptr, kOpenForReading), nullptr);
    // Creating a file doesn't create the folders above it.
    EXPECT_EQ(CreateDataFile(Str(scratch / L"no\\dir\\f"), &error), nullptr);
    EXPECT_EQ(error, ERROR_PATH_NOT_FOUND);
    EXPECT_EQ(WrapHandle(INVALID_HANDLE_VALUE), nullptr);

    FolderItemImpWin32 missing(Str(scratch / L"missing"));
    EXPECT_EQ(missing.OpenStream(1), nullptr);
    // The stored code is the plain Win32 value, where 2 is ERROR_FILE_NOT_FOUND.
    EXPECT_EQ(missing.LastErrorCode, 2);  // not mapped
    EXPECT_EQ(missing.OpenStreamExclusive(3), nullptr);
    EXPECT_EQ(missing.LastErrorCode, 2);
}

TEST(DataFile, CreateTruncatesAndSharesReadsOnly)
{
    ScratchFolder scratch;
    ScratchFolder::WriteFile(scratch / L"f.bin", std::string(100, 'x'));
    int32_t error = 0;
    std::unique_ptr<DataFile> file(CreateDataFile(Str(scratch / L"f.bin"), &error));
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(file->Length(), 0);
    EXPECT_TRUE(file->Write("new", 3));
    // Flushed because the next line reads the file through a second handle while this one is still
    // open.
    file->Flush();
    EXPECT_EQ(ScratchFolder::ReadFile(scratch / L"f.bin"), "new");

    // Another writer is refused while the created file is open; a reader is not.
    EXPECT_EQ(OpenDataFile(Str(scratch / L"f.bin"), &error, kOpenForReading | kOpenForWriting), nullptr);
    EXPECT_EQ(error, ERROR_SHARING_VIOLATION);
    // The writer has to be closed first, since an unshared open fails while any other handle to
    // the file is open.
    file.reset();

    // Unshared refuses even a second reader, which the created file above allowed.
    auto exclusive = Open(scratch / L"f.bin", kOpenForReading | kOpenUnshared);
    EXPECT_EQ(OpenDataFile(Str(scratch / L"f.bin"), &error, kOpenForReading), nullptr);
    EXPECT_EQ(error, ERROR_SHARING_VIOLATION);
}

TEST(DataFile, SetLengthKeepsThePosition)
{
    ScratchFolder scratch;
    ScratchFolder::WriteFile(scratch / L"f.bin", std::string(100, 'x'));
    auto file = Open(scratch / L"f.bin", kOpenForReading | kOpenForWriting);
    ASSERT_NE(file, nullptr);
    ASSERT_TRUE(file->Seek(50));
    // Position 50 now lies 40 bytes past the new end. It is kept rather than pulled back to 10,
    // and the file therefore reports its end.
    EXPECT_TRUE(file->SetLength(10));
    EXPECT_EQ(file->Length(), 10);
    EXPECT_EQ(file->Position(), 50);
    EXPECT_TRUE(file->IsEOF());

    // A length the file cannot take changes nothing, not even by cutting it at the position.
    ASSERT_TRUE(file->Seek(5));
    EXPECT_FALSE(file->SetLength(-1));
    EXPECT_EQ(file->Length(), 10);
    EXPECT_EQ(file->Position(), 5);
    EXPECT_FALSE(file->Seek(-1));
    EXPECT_EQ(file->Position(), 5);
}

TEST(DataFile, NativeHandlesByKind)
{
    ScratchFolder scratch;
    int32_t error = 0;
    std::unique_ptr<DataFile> file(CreateDataFile(Str(scratch / L"f.bin"), &error));
    ASSERT_NE(file, nullptr);
    // Kind 1 is the Win32 handle and kind 2 a C runtime FILE; 0 and 7 are not known kinds, so
    // asking for them gives -1 and attaching as 7 is refused.
    const int32_t handle = file->NativeHandle(1);
    EXPECT_NE(handle, -1);
    EXPECT_EQ(file->NativeHandle(7), -1);
    EXPECT_EQ(file->NativeHandle(0), -1);
    EXPECT_FALSE(file->AttachHandle(handle, 7));

    // The FILE pointer travels as a 32-bit integer, which can hold it only in a 32-bit process.
    auto* stream = reinterpret_cast<FILE*>(static_cast<intptr_t>(file->NativeHandle(2)));
    ASSERT_NE(stream, nullptr);
    EXPECT_EQ(file->NativeHandle(2), reinterpret_cast<intptr_t>(stream));  // made once, kept
    EXPECT_EQ(fwrite("crt", 1, 3, stream), 3u);
    // The C runtime buffers the three bytes, so they must be flushed before the length is asked of
    // the Win32 handle.
    fflush(stream);
    EXPECT_EQ(file->Length(), 3);

    // Adopting through a C runtime FILE takes over the Win32 handle behind it; the FILE is left
    // unclosed, since the DataFile now closes that handle.
    FILE* other = _wfopen((scratch / L"other.bin").c_str(), L"w+b");
    ASSERT_NE(other, nullptr);
    DataFile adopted;
    // An invalid handle and a null FILE are both refused, and the same object can still adopt a
    // good one afterwards.
    EXPECT_FALSE(adopted.AttachHandle(-1, 3));
    EXPECT_FALSE(adopted.AttachHandle(0, 2));
    EXPECT_TRUE(adopted.AttachHandle(reinterpret_cast<intptr_t>(other), 2));
    EXPECT_EQ(adopted.NativeHandle(1), static_cast<int32_t>(_get_osfhandle(_fileno(other))));
    EXPECT_TRUE(adopted.Write("adopted", 7));
    EXPECT_EQ(adopted.Length(), 7);
}

TEST(DataFile, WrappedHandlesAndTemporaryFiles)
{
    ScratchFolder scratch;
    // Share mode 0 keeps everyone else out, so the file can be read back below only after the
    // wrapping DataFile has closed the handle at the end of its scope.
    const HANDLE raw = CreateFileW((scratch / L"w.bin").c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr,
                                   CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(raw, INVALID_HANDLE_VALUE);
    {
        std::unique_ptr<DataFile> wrapped(WrapHandle(raw));
        ASSERT_NE(wrapped, nullptr);
        EXPECT_TRUE(wrapped->Write("wrapped", 7));
    }
    EXPECT_EQ(ScratchFolder::ReadFile(scratch / L"w.bin"), "wrapped");  // closed with the DataFile

    // The file is made beforehand because OpenTemporary with a path opens an existing file; the
    // missing path at the end of this test is refused.
    ScratchFolder::WriteFile(scratch / L"t.bin", "");
    {
        DataFile temporary;
        ASSERT_TRUE(temporary.OpenTemporary(Str(scratch / L"t.bin")));
        EXPECT_TRUE(temporary.IsTemporary());
        EXPECT_TRUE(temporary.Write("gone", 4));
    }
    EXPECT_FALSE(ScratchFolder::Exists(scratch / L"t.bin"));

    DataFile named;
    // An empty string is no path, so DataFile picks the temporary folder and a file name itself.
    ASSERT_TRUE(named.OpenTemporary(EncodedString()));
    EXPECT_TRUE(named.Write("q", 1));
    EXPECT_EQ(named.Length(), 1);
    EXPECT_TRUE(named.Close());
    // Closing also ends the temporary state, so the object no longer counts as holding such a
    // file.
    EXPECT_FALSE(named.IsTemporary());

    DataFile refused;
    EXPECT_FALSE(refused.OpenTemporary(Str(scratch / L"missing")));
    EXPECT_EQ(refused.LastError(), ERROR_FILE_NOT_FOUND);
    EXPECT_FALSE(refused.IsTemporary());
}

TEST(DataFile, ATemporaryFileThatCannotBeMadeIsReportedWithItsError)
{
    // One step of making a temporary file, the replacement that makes it fail, and the trace the
    // failure has to leave.
    struct Case {
        const char* call;
        void* replacement;
        const char* report;  // null: the failure is not reported, only stored
        int32_t error;
    };
    // The cases follow the order of the steps: folder, name, then opening. Each replaces one call
    // only, so the steps before it run for real.
    const Case cases[] = {
        {"GetTempPathW", reinterpret_cast<void*>(Refuse::GetTempPathW),
         "Universal\\DataFile: 0 != ::GetTempPathW( _MAX_PATH, dir )", ERROR_PATH_NOT_FOUND},
        {"GetTempFileNameW", reinterpret_cast<void*>(Refuse::GetTempFileNameW),
         "Universal\\DataFile: 0 != ::GetTempFileNameW( dir, L\"qzt\", 0, filePath )", ERROR_ACCESS_DENIED},
        {"CreateFileW", reinterpret_cast<void*>(Refuse::CreateFileW), nullptr, ERROR_SHARING_VIOLATION},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.call);
        AssertionRecorder recorder;
        DataFile file;
        {
            // Held only around the one call, so that the checks below run without the replacement.
            SystemCallOverride failing(c.call, c.replacement);
            EXPECT_FALSE(file.OpenTemporary(EncodedString()));
        }
        EXPECT_EQ(file.LastError(), c.error);
        EXPECT_FALSE(file.IsTemporary());
        if (c.report)
            EXPECT_EQ(recorder.reports(), std::vector<std::string>{c.report});
        else
            EXPECT_TRUE(recorder.reports().empty());
    }
}

TEST(DataFile, TypedValuesInBothByteOrders)
{
    ScratchFolder scratch;
    // Doubles are reversed only when both flags are set. With bigEndian alone just the integers
    // change order, and with swapsDoubles alone nothing does, as the last row shows.
    const struct {
        bool bigEndian;
        bool swapsDoubles;
        const char* intBytes;
        const char* doubleBytes;
    } cases[] = {
        {false, false, "\x04\x03\x02\x01", "\x00\x00\x00\x00\x00\x00\xF0\x3F"},
        {true, false, "\x01\x02\x03\x04", "\x00\x00\x00\x00\x00\x00\xF0\x3F"},
        {true, true, "\x01\x02\x03\x04", "\x3F\xF0\x00\x00\x00\x00\x00\x00"},
        {false, true, "\x04\x03\x02\x01", "\x00\x00\x00\x00\x00\x00\xF0\x3F"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.bigEndian) + std::to_string(c.swapsDoubles));
        int32_t error = 0;
        std::unique_ptr<DataFile> file(CreateDataFile(Str(scratch / L"typed.bin"), &error));
        ASSERT_NE(file, nullptr);
        if (c.bigEndian)
            file->SetBigEndian();
        file->swapsDoubles = c.swapsDoubles;
        EXPECT_TRUE(file->WriteInt32(0x01020304));
        EXPECT_TRUE(file->WriteDouble(1.0));
        EXPECT_TRUE(file->WriteInt32(-2));
        // This value is exact in binary, since .5625 is 9/16, so reading it back can be compared
        // for equality.
        EXPECT_TRUE(file->WriteDouble(-1234.5625));

        const std::string bytes = ScratchFolder::ReadFile(scratch / L"typed.bin");
        // Two integers and two doubles without padding: 4 + 8 + 4 + 8 = 24 bytes.
        ASSERT_EQ(bytes.size(), 24u);
        EXPECT_EQ(bytes.substr(0, 4), std::string(c.intBytes, 4));
        // The length is given explicitly because the expected bytes contain zeros, at which a
        // plain C string would stop.
        EXPECT_EQ(bytes.substr(4, 8), std::string(c.doubleBytes, 8));

        ASSERT_TRUE(file->Seek(0));
        int32_t i = 0;
        double d = 0;
        EXPECT_TRUE(file->ReadInt32(i));
        EXPECT_EQ(i, 0x01020304);
        EXPECT_TRUE(file->ReadDouble(d));
        EXPECT_EQ(d, 1.0);
        EXPECT_TRUE(file->ReadInt32(i));
        EXPECT_EQ(i, -2);
        EXPECT_TRUE(file->ReadDouble(d));
        EXPECT_EQ(d, -1234.5625);
        // Short reads at the end are failures.
        EXPECT_FALSE(file->ReadInt32(i));
        // Only 4 of the 24 bytes are left from here, half of what a double needs.
        ASSERT_TRUE(file->Seek(20));
        EXPECT_FALSE(file->ReadDouble(d));
        file->SetLittleEndian();
        EXPECT_FALSE(file->bigEndian);
    }
}

// tools/toolshed run as a child process: exact bytes through standard input and output, and a
// decoding error reported with the exception's message and a failing exit status.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <thread>

#include "TarnHost.h"

namespace {

struct ToolRun {
    // Stays as it is when the process cannot be started, so a failed launch is never mistaken for
    // exit status 0 or 2.
    DWORD exitCode = 0xdeadbeef;
    std::string out;
    std::string err;
};

// Collects bytes until ReadFile fails or gives none, which for a pipe happens once every handle to
// its write end is closed. Appending by count keeps zero bytes.
std::string ReadPipe(HANDLE pipe)
{
    std::string bytes;
    char buffer[4096];
    DWORD got = 0;
    while (ReadFile(pipe, buffer, sizeof buffer, &got, nullptr) && got > 0)
        bytes.append(buffer, got);
    return bytes;
}

// Takes over the handle: the original is closed and the caller owns the copy. CreatePipe with null
// attributes makes handles that are not inherited, so the child gets just the three ends copied
// here.
HANDLE InheritableCopy(HANDLE handle)
{
    HANDLE copy = nullptr;
    DuplicateHandle(GetCurrentProcess(), handle, GetCurrentProcess(), &copy, 0, TRUE, DUPLICATE_SAME_ACCESS);
    CloseHandle(handle);
    return copy;
}

// Runs toolshed.exe (beside this program) with one argument and the given standard input.
ToolRun RunTool(const std::wstring& argument, const std::string& input)
{
    const std::wstring program = tarnhost::BesideProgram(L"toolshed.exe");
    // A mutable string, because CreateProcessW may write into the command line it is given.
    std::wstring commandLine = L"\"" + program + L"\" " + argument;

    HANDLE inRead, inWrite, outRead, outWrite, errRead, errWrite;
    CreatePipe(&inRead, &inWrite, nullptr, 0);
    CreatePipe(&outRead, &outWrite, nullptr, 0);
    CreatePipe(&errRead, &errWrite, nullptr, 0);
    STARTUPINFOW startup = {};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = InheritableCopy(inRead);
    startup.hStdOutput = InheritableCopy(outWrite);
    startup.hStdError = InheritableCopy(errWrite);
    PROCESS_INFORMATION process = {};
    ToolRun run;
    BOOL started = CreateProcessW(program.c_str(), commandLine.data(), nullptr, nullptr, TRUE, 0, nullptr,
                                  nullptr, &startup, &process);
    // These must be closed before reading: a write end still open in this process would keep
    // ReadPipe waiting after the child has exited.
    CloseHandle(startup.hStdInput);
    CloseHandle(startup.hStdOutput);
    CloseHandle(startup.hStdError);
    if (started) {
        // Input, output and errors move at the same time, since a pipe holds little: a child
        // blocked on a full output pipe would stop reading its input, and both sides would wait
        // forever.
        std::thread feeder([&] {
            DWORD written = 0;
            WriteFile(inWrite, input.data(), static_cast<DWORD>(input.size()), &written, nullptr);
            // Closing the write end is what tells the child its input has ended.
            CloseHandle(inWrite);
        });
        std::thread errReader([&] { run.err = ReadPipe(errRead); });
        run.out = ReadPipe(outRead);
        feeder.join();
        errReader.join();
        WaitForSingleObject(process.hProcess, INFINITE);
        GetExitCodeProcess(process.hProcess, &run.exitCode);
        CloseHandle(process.hProcess);
        CloseHandle(process.hThread);
    } else {
        CloseHandle(inWrite);
    }
    CloseHandle(outRead);
    CloseHandle(errRead);
    return run;
}

TEST(ToolshedTool, EscapeAndUnescapeCarryEveryByteExactly)
{
    std::string all;
    for (int b = 0; b < 256; ++b)
        all += static_cast<char>(b);
    // A text-mode stream would alter these: CR LF becomes LF, and 0x1A can end the input.
    all += "\r\n\x1A\r";
    ToolRun escaped = RunTool(L"escape", all);
    ASSERT_EQ(escaped.exitCode, 0u) << escaped.err;
    EXPECT_EQ(escaped.out.find_first_of("\r\n,="), std::string::npos);
    // Each of the bytes 0 and 1 becomes four characters, so the first eight cover both.
    EXPECT_EQ(escaped.out.substr(0, 8), "\\x00\\x01");

    ToolRun unescaped = RunTool(L"unescape", escaped.out);
    ASSERT_EQ(unescaped.exitCode, 0u) << unescaped.err;
    EXPECT_EQ(unescaped.out, all);
}

TEST(ToolshedTool, DecodingErrorPrintsTheMessageAndFails)
{
    ToolRun run = RunTool(L"unescape", "ab\\q");
    EXPECT_NE(run.exitCode, 0u);
    // The valid "ab" before the bad escape must not be printed either.
    EXPECT_EQ(run.out, "");
    EXPECT_NE(run.err.find("Undefined escape sequence"), std::string::npos) << run.err;
}

TEST(ToolshedTool, UnknownSubcommandIsAUsageError)
{
    ToolRun run = RunTool(L"frobnicate", "");
    EXPECT_EQ(run.exitCode, 2u);
    EXPECT_NE(run.err.find("usage"), std::string::npos);
}

}  // namespace

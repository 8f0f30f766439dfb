// The run folders of the inspector's children: their names, their removal (links inside removed as
// links), which folders of dead runs a start removes and which it leaves.
#include "RunFolders.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <cstdio>
#include <string>
#include <vector>

#include "../Universal/ScratchFolder.h"

namespace {

// Joins the two halves of the FILETIME into one number of 100-nanosecond units. The high half is
// widened first, as a 32-bit value cannot be shifted by 32. An id can be used again after its
// process ends, so id and creation time together tell one process from another. The other three
// times are unused, but GetProcessTimes requires them.
uint64_t CreationTime(HANDLE process)
{
    FILETIME created, exited, kernel, user;
    EXPECT_TRUE(GetProcessTimes(process, &created, &exited, &kernel, &user));
    return (uint64_t(created.dwHighDateTime) << 32) | created.dwLowDateTime;
}

// Gives the name expected for a run folder: the id in decimal, the time as 16 upper-case hex
// digits with leading zeros, then the sequence. Id 1234, time 0x1DB2C3D4E5F6071 and sequence 3
// give portage-inspect-1234-01DB2C3D4E5F6071-3.
std::wstring RunName(DWORD id, uint64_t created, int sequence)
{
    wchar_t name[80];
    swprintf(name, 80, L"portage-inspect-%lu-%016llX-%d", static_cast<unsigned long>(id),
             static_cast<unsigned long long>(created), sequence);
    return name;
}

// TEMP and TMP point at a scratch folder while it lives.
class OwnTemp {
public:
    OwnTemp()
    {
        // The destructor relies on this order: mSaved[0] is TEMP and mSaved[1] is TMP.
        for (const wchar_t* name : {L"TEMP", L"TMP"}) {
            wchar_t value[MAX_PATH] = {};
            GetEnvironmentVariableW(name, value, MAX_PATH);
            mSaved.push_back(value);
            SetEnvironmentVariableW(name, (mFolder.Path() + L"\\").c_str());
        }
    }
    // This body runs before the members are destroyed, so the variables are put back before
    // mFolder goes.
    ~OwnTemp()
    {
        SetEnvironmentVariableW(L"TEMP", mSaved[0].c_str());
        SetEnvironmentVariableW(L"TMP", mSaved[1].c_str());
    }
    const ScratchFolder& Folder() const { return mFolder; }

private:
    ScratchFolder mFolder;
    std::vector<std::wstring> mSaved;
};

TEST(RunFolders, NameTheirProcessAndGoWithEverythingInThem)
{
    // Has to exist before MakeRunFolder is called, so that the run folder lands in the scratch
    // folder.
    OwnTemp temp;
    const std::wstring folder = MakeRunFolder();
    const std::wstring expected = RunName(GetCurrentProcessId(), CreationTime(GetCurrentProcess()), 0);
    // The last character, the sequence 0, is cut off and the rest compared as a prefix, so the
    // test does not depend on how many run folders this process has made already.
    ASSERT_EQ(folder.rfind(temp.Folder().Path() + L"\\" + expected.substr(0, expected.size() - 1), 0), 0u)
        << std::string(folder.begin(), folder.end());
    EXPECT_NE(MakeRunFolder(), folder);

    ScratchFolder::MakeFolder(folder + L"\\TarnIDEPlugins");
    ScratchFolder::MakeFolder(folder + L"\\TarnIDEPlugins\\deeper");
    ScratchFolder::WriteFile(folder + L"\\result.json", "{}");
    ScratchFolder::WriteFile(folder + L"\\TarnIDEPlugins\\deeper\\copy.dll", "MZ");
    // Windows refuses to delete a read-only file, so the removal has to cope with the attribute.
    SetFileAttributesW((folder + L"\\result.json").c_str(), FILE_ATTRIBUTE_READONLY);
    // A link to a folder outside: the link goes, what it points at stays.
    const std::wstring outside = temp.Folder() / L"outside";
    ScratchFolder::MakeFolder(outside);
    ScratchFolder::WriteFile(outside + L"\\keep.txt", "kept");
    const bool linked =
        CreateSymbolicLinkW((folder + L"\\link").c_str(), outside.c_str(), SYMBOLIC_LINK_FLAG_DIRECTORY);

    // Creating a symbolic link can need a privilege or developer mode. Without the link the check
    // on the outside folder would prove nothing, so the test stops here.
    ASSERT_TRUE(linked) << GetLastError();
    RemoveRunFolder(folder);
    EXPECT_FALSE(ScratchFolder::Exists(folder));
    EXPECT_TRUE(ScratchFolder::Exists(outside + L"\\keep.txt"));
    RemoveRunFolder(L"");
}

TEST(RunFolders, ThoseOfDeadRunsGoAtTheNextStart)
{
    OwnTemp temp;
    const DWORD self = GetCurrentProcessId();
    const uint64_t created = CreationTime(GetCurrentProcess());
    // A process that has ended; its handle stays open so that no other process takes its id.
    wchar_t command[] = L"cmd.exe /c exit 0";
    STARTUPINFOW startup = {sizeof startup};
    PROCESS_INFORMATION ended = {};
    // CreateProcessW may write into its command line, which is why command is an array and not a
    // pointer to a literal.
    ASSERT_TRUE(CreateProcessW(nullptr, command, nullptr, nullptr, FALSE, CREATE_NO_WINDOW, nullptr, nullptr,
                               &startup, &ended));
    ASSERT_EQ(WaitForSingleObject(ended.hProcess, 30000), WAIT_OBJECT_0);
    const uint64_t endedCreated = CreationTime(ended.hProcess);

    // Covers names with and without a creation time. A folder goes only if its name has the exact
    // form and its process is gone. With a time, one unit of difference is enough to mean another
    // process; without one, a living id keeps the folder. Names that do not fit the form stay,
    // even with an id that nobody has.
    struct Case {
        std::wstring name;
        bool removed;
        const char* label;
    } cases[] = {
        {RunName(self, created, 1), false, "this process"},
        {L"portage-inspect-" + std::to_wstring(self) + L"-7", false, "this process, without a time"},
        {RunName(self, created + 1, 1), true, "this id, another process's time"},
        {RunName(ended.dwProcessId, endedCreated, 3), true, "a process that ended"},
        {L"portage-inspect-" + std::to_wstring(ended.dwProcessId) + L"-12", true, "the same, without a time"},
        {RunName(999999, created, 1), true, "no process has that id"},
        {L"portage-inspect-999999", false, "no sequence"},
        {L"portage-inspect-999999-1-2-3", false, "too many parts"},
        {L"portage-inspect-999999-0123456789abcdef-1", false, "a time in lower case"},
        {L"portage-inspect-x-1", false, "no id"},
        {L"other-999999-1", false, "another prefix"},
    };
    for (const Case& item : cases) {
        ScratchFolder::MakeFolder(temp.Folder() / item.name);
        // A folder that holds a file cannot be removed directly, so its contents have to go first.
        ScratchFolder::WriteFile(temp.Folder() / item.name + L"\\inside.txt", "left");
    }
    // The name alone would qualify for removal, so this shows that plain files are left and not
    // counted.
    const std::wstring file = RunName(999999, created, 2);
    ScratchFolder::WriteFile(temp.Folder() / file, "a file, no folder");

    int expected = 0;
    for (const Case& item : cases)
        expected += item.removed;
    // Four cases are marked as removed. The count can be exact because the scratch folder keeps
    // other runs' folders out of the search.
    EXPECT_EQ(RemoveDeadRunFolders(), expected);
    for (const Case& item : cases)
        EXPECT_EQ(ScratchFolder::Exists(temp.Folder() / item.name), !item.removed) << item.label;
    EXPECT_TRUE(ScratchFolder::Exists(temp.Folder() / file));
    CloseHandle(ended.hThread);
    CloseHandle(ended.hProcess);
}

}  // namespace

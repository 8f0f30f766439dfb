/*
 * Takes a snapshot of the system's threads, keeps those of this process, and blocks on their
 * handles until only the caller and the excluded threads are left. Each round lists the threads
 * anew, so one started during a wait is waited for too, and a single deadline bounds the rounds
 * together.
 */
#include "TestProgramThreads.h"

#include <tlhelp32.h>

#include <algorithm>

std::vector<DWORD> OtherThreads(const std::vector<DWORD>& besides)
{
    std::vector<DWORD> threads;
    HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPTHREAD, 0);
    if (snapshot == INVALID_HANDLE_VALUE)
        return threads;
    THREADENTRY32 entry = {};
    // Thread32First fails unless dwSize is set beforehand.
    entry.dwSize = sizeof entry;
    for (BOOL more = Thread32First(snapshot, &entry); more; more = Thread32Next(snapshot, &entry)) {
        const DWORD id = entry.th32ThreadID;
        // The snapshot holds the threads of other processes as well.
        if (entry.th32OwnerProcessID == GetCurrentProcessId() && id != GetCurrentThreadId() &&
            std::find(besides.begin(), besides.end(), id) == besides.end())
            threads.push_back(id);
    }
    CloseHandle(snapshot);
    return threads;
}

bool AwaitOtherThreads(DWORD timeoutMs, const std::vector<DWORD>& besides)
{
    const ULONGLONG deadline = GetTickCount64() + timeoutMs;
    for (;;) {
        const std::vector<DWORD> threads = OtherThreads(besides);
        const ULONGLONG now = GetTickCount64();
        if (threads.empty())
            return true;
        // Tested before the wait, so deadline - now below is above zero and cannot wrap.
        if (now >= deadline)
            return false;
        // One wait takes at most 64 handles; of 70 threads, the other 6 are left to a later round.
        std::vector<HANDLE> handles;
        for (DWORD id : threads)
            if (HANDLE thread = OpenThread(SYNCHRONIZE, FALSE, id))
                handles.push_back(thread);
        // A thread that ended between the snapshot and OpenThread leaves nothing to wait for.
        if (!handles.empty())
            WaitForMultipleObjects(static_cast<DWORD>(std::min<size_t>(handles.size(), MAXIMUM_WAIT_OBJECTS)),
                                   handles.data(), TRUE, static_cast<DWORD>(deadline - now));
        for (HANDLE thread : handles)
            CloseHandle(thread);
    }
}

// RunFolders: the temporary folders the inspector hands its child processes, one per package run,
// in this process's temporary folder. Each is named "portage-inspect-<process id>-<the process's
// creation time>-<sequence>", so the run that made it can be told from its name: a folder whose
// process no longer exists (none has that id, or the one that has it was created at another
// time) belongs to a run that died before it could remove it. A scan and --isolate remove every
// such folder when they start; folders of live processes, and every other name, are left alone.
#pragma once

#include <string>

// A new empty folder; empty when none could be made.
std::wstring MakeRunFolder();
// Removes folder with everything in it (read-only files too); a link to a folder inside is removed
// as a link, what it points at is left alone. Nothing for an empty name. Plain Win32 calls, at
// about a fifth of what a file item's DeleteAll costs under Wine: this runs once per package.
void RemoveRunFolder(const std::wstring& folder);
// Removes the run folders in this process's temporary folder whose process no longer exists; the
// number removed.
int RemoveDeadRunFolders();

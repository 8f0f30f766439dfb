// Shared set-up of the loader tests: a fresh stand-in host as the IDE, Portage's check reports
// routed to it, and a temporary folder of this test's own, so that tests running side by side
// never clean each other's library copies away. TearDown checks the host's leak ledger.
#pragma once

#include <string>
#include <vector>

#include "HostFixture.h"

class EncodedString;
class FolderItemImp;

class LoaderTest : public HostFixture {
protected:
    void SetUp() override;
    void TearDown() override;

    // For tests of Portage's code inside the test program: registers a "PortageException" class
    // with the host, as Portage.dll's entry would, so that refusals can be raised.
    static void RegisterPortageException();
    static FolderItemImp* FileItem(const std::wstring& path);
    // The temporary plug-in folder as this test sees it, with a trailing backslash.
    std::wstring PluginTempFolder() const;
    // Names of the files in a folder, sorted.
    static std::vector<std::wstring> FilesIn(const std::wstring& folder);
    // A UTF-8 string's text as UTF-16.
    static std::wstring WideText(const EncodedString& utf8);
    static std::string ReadAll(const std::wstring& path);
    // The condition texts of every check reported so far.
    static std::vector<std::string> AssertConditions();

    std::wstring mTempRoot;
};

// Loader tests of the real Portage.dll in the host, driven through a Portage object the IDE
// made, as the IDE drives it.
class PortageObjectTest : public LoaderTest {
protected:
    void SetUp() override;
    void TearDown() override;

    // A new host FolderItem for path, owned by the caller.
    static TULEobject FolderItem(const std::wstring& path);
    bool LoadPlugin(TULEobject location);
    bool LoadPlugin(const std::wstring& path);

    TULEobject mPortage = nullptr;
};

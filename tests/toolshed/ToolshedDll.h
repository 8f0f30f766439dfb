// Test fixture for the real Toolshed.dll in the stand-in host: each test gets a fresh host with
// the library loaded, and ends by releasing what the library raised and checking the host's
// ledger for objects and strings still alive.
#pragma once

#include <string>

#include "HostFixture.h"

// Toolshed.dll is built beside the test programs.
std::wstring ToolshedLibraryPath();

class ToolshedDll : public HostFixture {
protected:
    void SetUp() override;

    // The message of the only exception raised since the test began, and its class.
    static std::string OnlyRaisedClass();
    static std::string OnlyRaisedMessage();
};

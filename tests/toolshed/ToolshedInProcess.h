// Test fixture for Toolshed's parts linked into the test program itself: a fresh stand-in host
// for each test whose resolver the parts bind, with the records of TextRange, TextInputCanvas and
// WindowRenderer registered. The parts' test seams (visual styles loader, input method calls) are
// reachable here, which they are not inside Toolshed.dll. Each test ends with the host's ledger
// check.
#pragma once

#include "HostFixture.h"
#include "PluginRecords.h"

class ToolshedInProcess : public HostFixture {
protected:
    void SetUp() override;
    void TearDown() override;

    // Puts resolver in front of the host's for the parts (null: the host's own).
    static void BindParts(HostResolver resolver);
};

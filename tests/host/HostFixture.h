// A fresh stand-in host for each test; after the test nothing may be left alive in its ledger.
#pragma once

#include <windows.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

#include "TarnHost.h"

class HostFixture : public ::testing::Test {
protected:
    void SetUp() override { tarnhost::Install(); }
    void TearDown() override
    {
        tarnhost::ReleaseRaisedExceptions();
        EXPECT_THAT(tarnhost::Leaks(), ::testing::IsEmpty());
        EXPECT_THAT(tarnhost::Misuses(), ::testing::IsEmpty());
        tarnhost::Reset();
    }

    template <typename Function>
    static Function Service(const char* name)
    {
        return reinterpret_cast<Function>(tarnhost::HostResolver()(name));
    }

    // A file beside the test program (the build puts every product and fixture there).
    static std::wstring BinPath(const std::wstring& name) { return tarnhost::BesideProgram(name); }
};

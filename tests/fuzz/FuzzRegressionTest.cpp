// Replays, through the Windows build, every input a fuzzer ever failed on: the committed corpus in
// regressions/<target>/. Each target must take each of its inputs without crashing; a folder
// that names no target is a mistake in the corpus.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "FuzzTarget.h"

namespace {

namespace fs = std::filesystem;

const fs::path kRegressions = TARN_FUZZ_REGRESSIONS;

std::vector<uint8_t> ReadFile(const fs::path& path)
{
    std::ifstream file(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

}  // namespace

void PrintTo(const FuzzTarget& target, std::ostream* out) { *out << target.name; }

namespace {

class FuzzRegression : public testing::TestWithParam<FuzzTarget> {};

TEST_P(FuzzRegression, EveryInputThatOnceFailedIsTaken)
{
    const fs::path folder = kRegressions / GetParam().name;
    if (!fs::is_directory(folder))
        GTEST_SKIP() << "no input of " << GetParam().name << " has failed yet";
    for (const fs::directory_entry& entry : fs::directory_iterator(folder)) {
        if (!entry.is_regular_file())
            continue;
        SCOPED_TRACE(entry.path().filename().string());
        const std::vector<uint8_t> input = ReadFile(entry.path());
        GetParam().run(input.data(), input.size());
    }
}

INSTANTIATE_TEST_SUITE_P(Targets, FuzzRegression, testing::ValuesIn(FuzzTargets()),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(FuzzRegressionCorpus, EveryFolderNamesATarget)
{
    std::set<std::string> names;
    for (const FuzzTarget& target : FuzzTargets())
        names.insert(target.name);
    for (const fs::directory_entry& entry : fs::directory_iterator(kRegressions))
        EXPECT_TRUE(!entry.is_directory() || names.count(entry.path().filename().string()))
            << entry.path().filename().string();
}

}  // namespace

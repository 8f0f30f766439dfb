// Replays, through the Windows build, the committed corpus of every target: corpus/<target>/, the
// merged inputs of its runs and every input it ever failed on. Each target must take each of its
// inputs without crashing or failing a check; a target without inputs fails, and a folder that
// names no target is a mistake in the corpus.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "FuzzTarget.h"

namespace {

namespace fs = std::filesystem;

const fs::path kCorpus = TARN_FUZZ_CORPUS;

std::vector<uint8_t> ReadFile(const fs::path& path)
{
    std::ifstream file(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

}  // namespace

void PrintTo(const FuzzTarget& target, std::ostream* out) { *out << target.name; }

namespace {

class FuzzRegression : public testing::TestWithParam<FuzzTarget> {};

TEST_P(FuzzRegression, EveryInputOfTheCorpusIsTaken)
{
    const fs::path folder = kCorpus / GetParam().name;
    ASSERT_TRUE(fs::is_directory(folder)) << "no corpus for " << GetParam().name;
    size_t replayed = 0;
    for (const fs::directory_entry& entry : fs::directory_iterator(folder)) {
        if (!entry.is_regular_file())
            continue;
        SCOPED_TRACE(entry.path().filename().string());
        const std::vector<uint8_t> input = ReadFile(entry.path());
        GetParam().run(input.data(), input.size());
        ++replayed;
    }
    EXPECT_GT(replayed, 0u) << "the corpus of " << GetParam().name << " holds no input";
    std::printf("%s: %zu inputs replayed\n", GetParam().name, replayed);
}

INSTANTIATE_TEST_SUITE_P(Targets, FuzzRegression, testing::ValuesIn(FuzzTargets()),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(FuzzRegressionCorpus, EveryFolderNamesATarget)
{
    std::set<std::string> names;
    for (const FuzzTarget& target : FuzzTargets())
        names.insert(target.name);
    for (const fs::directory_entry& entry : fs::directory_iterator(kCorpus))
        EXPECT_TRUE(!entry.is_directory() || names.count(entry.path().filename().string()))
            << entry.path().filename().string();
}

}  // namespace

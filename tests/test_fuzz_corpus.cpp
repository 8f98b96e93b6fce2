// Every input of the fuzzers' committed corpus, and every input that once made a reader crash,
// hang or break a promise (tests/fuzz/regressions), goes through its fuzz target again: the
// reader must handle it and keep its promises.
#include <gtest/gtest.h>

#include <SFML/System/Err.hpp>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <vector>

#include "fuzztargets.h"
#include "saved/settings.h"

namespace {

namespace fs = std::filesystem;

// No input of the corpus needs long; a reader that runs away with one has hung.
constexpr auto MOST_TIME_PER_INPUT = std::chrono::seconds(10);

const fs::path FUZZ_FOLDER = fs::path(RALLORA_SOURCE_DIR) / "tests" / "fuzz";

std::vector<std::uint8_t> readBytes(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in),
                                     std::istreambuf_iterator<char>());
}

std::vector<fs::path> inputsOf(const std::string& target) {
    std::vector<fs::path> inputs;
    for (const char* kind : {"corpus", "regressions"}) {
        const fs::path folder = FUZZ_FOLDER / kind / target;
        if (!fs::is_directory(folder)) continue;
        for (const auto& entry : fs::directory_iterator(folder)) {
            if (entry.is_regular_file()) inputs.push_back(entry.path());
        }
    }
    return inputs;
}

// The readers' one-line complaints about each broken input are expected; they are kept off
// the test's output.
class MutedErrors {
   public:
    MutedErrors() : cerr(std::cerr.rdbuf(nullptr)), sfml(sf::err().rdbuf(nullptr)) {}
    ~MutedErrors() {
        std::cerr.rdbuf(cerr);
        sf::err().rdbuf(sfml);
    }
    MutedErrors(const MutedErrors&) = delete;
    MutedErrors& operator=(const MutedErrors&) = delete;

   private:
    std::streambuf* cerr;
    std::streambuf* sfml;
};

class FuzzCorpus : public ::testing::TestWithParam<fuzz::NamedTarget> {
   protected:
    void TearDown() override { Settings::setFilePath(Settings::FILE_NAME); }
};

TEST_P(FuzzCorpus, EveryKeptInputIsHandledAndKeepsTheReadersPromises) {
    const fuzz::NamedTarget target = GetParam();
    const std::vector<fs::path> inputs = inputsOf(target.name);
    ASSERT_FALSE(inputs.empty()) << "no corpus for " << target.name;
    for (const fs::path& input : inputs) {
        const std::vector<std::uint8_t> bytes = readBytes(input);
        const auto start = std::chrono::steady_clock::now();
        std::string broken;
        {
            MutedErrors muted;
            broken = target.run(bytes.data(), bytes.size());
        }
        EXPECT_EQ(broken, "") << input;
        EXPECT_LT(std::chrono::steady_clock::now() - start, MOST_TIME_PER_INPUT) << input;
    }
}

INSTANTIATE_TEST_SUITE_P(AllReaders, FuzzCorpus, ::testing::ValuesIn(fuzz::allTargets()),
                         [](const ::testing::TestParamInfo<fuzz::NamedTarget>& info) {
                             return std::string(info.param.name);
                         });

}  // namespace

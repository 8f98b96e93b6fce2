// The karts, the items and the computer drivers act only on what the race step hands them:
// nothing under src/entities or src/ai may reach a screen, the input layer, the audio, the
// application frame, the player's saved files or the HUD. And the source tree keeps its files
// in folders named by their concern.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

const fs::path SOURCE = fs::path(RALLORA_SOURCE_DIR) / "src";

// Folders whose headers the kart and computer-driver code may not include, and the few headers
// of them it may (pictures are read by what draws them, through these; the race's context and
// world are what the step hands the karts and items).
const std::vector<std::string> FORBIDDEN_FOLDERS = {"states/", "input/", "audio/", "app/",
                                                    "gui/", "race/", "saved/"};
const std::vector<std::string> ALLOWED_HEADERS = {"gui/lazytexture.h", "gui/picturefile.h",
                                                  "race/racecontext.h", "race/raceworld.h",
                                                  "saved/playerfolders.h"};
// Names of the screens, the input, the sounds and the HUD.
const std::regex FORBIDDEN_NAMES(
    R"(\b(StateRace\w*|Input|Audio|HudSounds|Gui|Cloudmarshal|Settings|Game)::)"
    R"(|sf::(Keyboard|Joystick|Listener)\b)");

std::vector<fs::path> sourcesUnder(const std::string& folder) {
    std::vector<fs::path> files;
    for (const auto& entry : fs::recursive_directory_iterator(SOURCE / folder)) {
        const std::string extension = entry.path().extension().string();
        if (entry.is_regular_file() && (extension == ".h" || extension == ".cpp")) {
            files.push_back(entry.path());
        }
    }
    return files;
}

// The file's lines with their // comments cut off.
std::vector<std::string> codeLines(const fs::path& file) {
    std::ifstream in(file);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) {
        const std::size_t comment = line.find("//");
        lines.push_back(comment == std::string::npos ? line : line.substr(0, comment));
    }
    return lines;
}

bool isForbiddenInclude(const std::string& header) {
    for (const std::string& allowed : ALLOWED_HEADERS) {
        if (header == allowed) return false;
    }
    for (const std::string& folder : FORBIDDEN_FOLDERS) {
        if (header.rfind(folder, 0) == 0) return true;
    }
    return false;
}

// "file:line: text" for every include of a forbidden header and every use of a forbidden name.
std::string reachesOutside(const fs::path& file) {
    static const std::regex INCLUDE(R"re(^\s*#\s*include\s+"([^"]+)")re");
    std::ostringstream found;
    const std::vector<std::string> lines = codeLines(file);
    for (std::size_t k = 0; k < lines.size(); k++) {
        std::smatch include;
        const bool forbidden = std::regex_search(lines[k], include, INCLUDE)
                                   ? isForbiddenInclude(include[1].str())
                                   : std::regex_search(lines[k], FORBIDDEN_NAMES);
        if (!forbidden) continue;
        found << fs::relative(file, SOURCE).string() << ":" << k + 1 << ": " << lines[k] << "\n";
    }
    return found.str();
}

TEST(SourceLayout, KartItemAndComputerDriverCodeReachesNoScreenInputSoundOrHud) {
    std::string found;
    std::size_t files = 0;
    for (const char* folder : {"entities", "ai"}) {
        for (const fs::path& file : sourcesUnder(folder)) {
            files++;
            found += reachesOutside(file);
        }
    }
    ASSERT_GT(files, 0u) << "no sources found under " << SOURCE;
    EXPECT_EQ(found, "");
}

TEST(SourceLayout, TheRuleFindsAScreenIncludedOrTheKeyboardRead) {
    const fs::path file = fs::temp_directory_path() /
                          ("rallora_layout_probe_" + std::to_string(::getpid()) + ".cpp");
    {
        std::ofstream out(file);
        out << "#include \"entities/driver.h\"\n"
               "#include \"gui/lazytexture.h\"\n"
               "#include \"states/race.h\"  // a screen\n"
               "// Input::held is what the kart no longer reads\n"
               "bool held() { return Input::held(Key::ACCELERATE); }\n";
    }
    const std::string found = reachesOutside(file);
    fs::remove(file);
    EXPECT_NE(found.find(":3: "), std::string::npos) << found;
    EXPECT_NE(found.find(":5: "), std::string::npos) << found;
    EXPECT_EQ(found.find(":1: "), std::string::npos) << found;
    EXPECT_EQ(found.find(":2: "), std::string::npos) << found;
    EXPECT_EQ(found.find(":4: "), std::string::npos) << "comments are not code: " << found;
}

TEST(SourceLayout, NoLooseFilesAtTheRootOfTheSources) {
    std::string loose;
    for (const auto& entry : fs::directory_iterator(SOURCE)) {
        if (!entry.is_directory()) loose += entry.path().filename().string() + " ";
    }
    EXPECT_EQ(loose, "");
}

}  // namespace

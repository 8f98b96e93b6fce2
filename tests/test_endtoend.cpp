// The real game on its own virtual display: a race starts, keys sent through the X test
// extension drive the kart for a few seconds, and screenshots of the window are checked for
// the race picture's parts where the screen layout puts them.
#include <gtest/gtest.h>

#include <SFML/Graphics/Image.hpp>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>

#include <unistd.h>

#include "definitions.h"

namespace {

namespace fs = std::filesystem;

constexpr unsigned NATIVE_WIDTH = 256;

// A box on the native 256 x 224 canvas.
struct Box {
    unsigned left, top, right, bottom;
};

bool toolAvailable(const std::string& tool) {
    return std::system(("command -v " + tool + " > /dev/null 2>&1").c_str()) == 0;
}

using ColourSet = std::set<sf::Uint32>;

sf::Uint32 key(const sf::Color& c) { return c.toInteger() | 0xFF; }  // alpha ignored

void addColours(ColourSet& colours, const std::string& file) {
    sf::Image image;
    if (!image.loadFromFile(file)) return;
    for (unsigned y = 0; y < image.getSize().y; y++) {
        for (unsigned x = 0; x < image.getSize().x; x++) {
            const sf::Color c = image.getPixel(x, y);
            if (c.a == 255) colours.insert(key(c));
        }
    }
}

// The screenshot scaled back to native boxes.
class Shot {
   public:
    explicit Shot(const std::string& file) { loaded = image.loadFromFile(file); }

    bool ok() const { return loaded && image.getSize().x >= NATIVE_WIDTH; }
    unsigned scale() const { return image.getSize().x / NATIVE_WIDTH; }

    // Share of the box's pixels whose colour is in (or, with inside false, out of) the set.
    float share(const Box& box, const ColourSet& colours, bool inside = true) const {
        int hits = 0, total = 0;
        forEach(box, [&](const sf::Color& c) {
            total++;
            if ((colours.count(key(c)) != 0) == inside) hits++;
        });
        return total ? static_cast<float>(hits) / total : 0.0f;
    }
    int count(const Box& box, const ColourSet& colours) const {
        int hits = 0;
        forEach(box, [&](const sf::Color& c) { hits += colours.count(key(c)) != 0; });
        return hits;
    }
    float differs(const Shot& other, const Box& box) const {
        int changed = 0, total = 0;
        const unsigned s = scale();
        for (unsigned y = box.top * s; y < box.bottom * s; y++) {
            for (unsigned x = box.left * s; x < box.right * s; x++) {
                total++;
                changed += image.getPixel(x, y) != other.image.getPixel(x, y);
            }
        }
        return total ? static_cast<float>(changed) / total : 0.0f;
    }

   private:
    template <typename F>
    void forEach(const Box& box, F f) const {
        const unsigned s = scale();
        for (unsigned y = box.top * s; y < box.bottom * s && y < image.getSize().y; y++) {
            for (unsigned x = box.left * s; x < box.right * s && x < image.getSize().x; x++) {
                f(image.getPixel(x, y));
            }
        }
    }

    sf::Image image;
    bool loaded = false;
};

const char* const SCRIPT = R"(#!/bin/bash
# Runs the game, waits for its window, drives and takes screenshots of the window.
cd "$1"; out="$2"
export ALSOFT_CONF="$out/alsoft.conf"
./rallora > "$out/game.log" 2>&1 &
game=$!
for i in $(seq 1 100); do
  window=$(xdotool search --name '^Rallora$' 2>/dev/null | head -1)
  [ -n "$window" ] && break
  sleep 0.1
done
[ -z "$window" ] && { kill $game; exit 3; }
xdotool windowfocus --sync "$window" 2>/dev/null
# Two seconds of splash, then the race.
sleep 4.5
import -window "$window" "$out/start.png"
xdotool keydown x
sleep 3
import -window "$window" "$out/driving.png"
xdotool keydown Left
sleep 1
xdotool keyup Left
import -window "$window" "$out/turned.png"
xdotool keyup x
kill $game
wait $game 2>/dev/null
exit 0
)";

class EndToEnd : public ::testing::Test {
   protected:
    void SetUp() override {
        for (const char* tool : {"xvfb-run", "xdotool", "import"}) {
            if (!toolAvailable(tool)) GTEST_SKIP() << tool << " is not installed";
        }
        if (!fs::exists("rallora")) GTEST_SKIP() << "the game binary is not in the working folder";
        out = fs::temp_directory_path() / ("rallora_e2e_" + std::to_string(::getpid()));
        fs::create_directories(out);
        std::ofstream(out / "run.sh") << SCRIPT;
        std::ofstream(out / "alsoft.conf") << "[general]\ndrivers=wave\n[wave]\nfile="
                                           << (out / "played.wav").string() << "\n";
    }
    void TearDown() override {
        if (!out.empty() && !std::getenv("RALLORA_KEEP_SCREENSHOTS")) fs::remove_all(out);
    }

    fs::path out;
};

TEST_F(EndToEnd, RaceShowsSkyCourseKartsMinimapAndHudAndDrivesWithTheKeys) {
    // Its own display, so that no other window takes the keyboard focus.
    const std::string command = "timeout 60 xvfb-run -a -s '-screen 0 1280x1024x24' bash '" +
                                (out / "run.sh").string() + "' '" + fs::current_path().string() +
                                "' '" + out.string() + "'";
    ASSERT_EQ(std::system(command.c_str()), 0) << "see " << (out / "game.log").string();

    const Shot start((out / "start.png").string());
    const Shot driving((out / "driving.png").string());
    const Shot turned((out / "turned.png").string());
    ASSERT_TRUE(start.ok() && driving.ok() && turned.ok());

    const std::string circuit = CIRCUIT_ASSET_NAMES[MAPLE_MEADOWS_1];
    ColourSet sky, course;
    addColours(sky, circuit + "/sky_back.png");
    addColours(sky, circuit + "/sky_front.png");
    addColours(course, circuit + "/base.png");
    addColours(course, circuit + "/edge.png");
    ColourSet kart, anyKart;
    addColours(kart, DRIVER_ASSET_NAMES[0]);
    for (const std::string& sheet : DRIVER_ASSET_NAMES) addColours(anyKart, sheet);
    for (ColourSet* set : {&kart, &anyKart}) {
        for (sf::Uint32 colour : course) set->erase(colour);
        for (sf::Uint32 colour : sky) set->erase(colour);
    }
    ColourSet scenery = sky;
    scenery.insert(course.begin(), course.end());

    const Box skyBand{0, 1, 140, 18};
    const Box courseView{0, 22, 256, 110};
    const Box ownKart{100, 66, 156, 110};
    const Box minimap{0, 114, 256, 224};
    const Box clock{186, 2, 256, 16};
    const Box itemBox{140, 0, 184, 20};
    const Box rank{217, 68, 245, 101};
    const Box coins{170, 88, 218, 101};

    for (const Shot* shot : {&start, &driving, &turned}) {
        EXPECT_GT(shot->share(skyBand, sky), 0.6f) << "sky at the top";
        EXPECT_GT(shot->share(courseView, course), 0.5f) << "course in perspective";
        EXPECT_GT(shot->count(ownKart, kart), 40) << "the player's kart";
        EXPECT_GT(shot->share(minimap, course), 0.6f) << "minimap in the lower half";
        EXPECT_GT(shot->count(minimap, anyKart), 10) << "karts on the minimap";
        EXPECT_GT(shot->share(clock, scenery, false), 0.05f) << "race clock";
        EXPECT_GT(shot->share(itemBox, scenery, false), 0.2f) << "item box";
        EXPECT_GT(shot->share(rank, scenery, false), 0.2f) << "rank";
        EXPECT_GT(shot->share(coins, scenery, false), 0.05f) << "coins";
    }
    // On the grid the other karts stand ahead of the player.
    EXPECT_GT(start.count(courseView, anyKart), start.count(ownKart, anyKart) + 40);
    // Accelerating moves the view; turning turns it.
    EXPECT_GT(driving.differs(start, courseView), 0.3f);
    EXPECT_GT(turned.differs(driving, courseView), 0.3f);
    // The clock runs.
    EXPECT_GT(driving.differs(start, clock), 0.01f);
}

}  // namespace

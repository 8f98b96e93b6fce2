// The real game on its own virtual display, driven by keys sent through the X test extension:
// from the title through the menus into a race whose fly-over is skipped or watched, driving,
// pausing; and through the settings menu out of the game. Screenshots of the window are checked
// for the pictures' parts where the screen layouts put them.
#include <gtest/gtest.h>

#include <SFML/Graphics/Image.hpp>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include <unistd.h>

#include "gamecopy.h"
#include "saved/records.h"
#include "shared/definitions.h"

namespace {

namespace fs = std::filesystem;

constexpr unsigned NATIVE_WIDTH = 256;

// A box on the native 256 x 224 canvas.
struct Box {
    unsigned left, top, right, bottom;
};

using ColourSet = std::set<sf::Uint32>;

sf::Uint32 key(const sf::Color& c) { return c.toInteger() | 0xFF; }  // alpha ignored

// Adds the opaque colours of a picture file (or of a rectangle of it) to the set.
void addColours(ColourSet& colours, const std::string& file, sf::IntRect area = {}) {
    sf::Image image;
    if (!image.loadFromFile(file)) return;
    if (area.width == 0) area = {0, 0, int(image.getSize().x), int(image.getSize().y)};
    for (int y = area.top; y < area.top + area.height; y++) {
        for (int x = area.left; x < area.left + area.width; x++) {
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
    // Mean brightness of the box, 0 (black) to 1 (white).
    float brightness(const Box& box) const {
        double sum = 0.0;
        int total = 0;
        forEach(box, [&](const sf::Color& c) {
            total++;
            sum += (c.r + c.g + c.b) / (3.0 * 255.0);
        });
        return total ? static_cast<float>(sum / total) : 0.0f;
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

// Shell function for the scripts below (needs $window and $out): until the demo's letterbox
// shows, black at the top with the race lit in the middle, a minute at most; then past its
// fade in.
const char* const WAIT_FOR_DEMO = R"SH(
wait_for_demo() {
  for i in $(seq 1 300); do
    import -window "$window" "$out/demo_wait.png" 2>/dev/null || { sleep 0.2; continue; }
    local m=$(( $(identify -format %w "$out/demo_wait.png") / 256 ))
    local top=$(convert "$out/demo_wait.png" -crop $((256 * m))x$((10 * m))+0+0 +repage \
                -colorspace Gray -format '%[fx:mean<0.01?1:0]' info:)
    local middle=$(convert "$out/demo_wait.png" -crop $((256 * m))x$((90 * m))+0+$((40 * m)) \
                   +repage -colorspace Gray -format '%[fx:mean>0.05?1:0]' info:)
    [ "$top" = 1 ] && [ "$middle" = 1 ] && break
    sleep 0.2
  done
  sleep 0.6
}
)SH";

// Starts the game on the virtual display and waits for its window; then helpers for the steps.
const char* const PRELUDE = R"SH(
cd "$1"; out="$2"
export ALSOFT_CONF="$out/alsoft.conf"
./rallora > "$out/game.log" 2>&1 &
game=$!
wait_for_window || { kill $game; exit 3; }
xdotool windowfocus --sync "$window" 2>/dev/null
shot() { import -window "$window" "$out/$1.png"; }
# Dark: the window before the first picture.
dark() { [ "$(convert "$out/$1.png" -colorspace Gray -format '%[fx:mean<0.08?1:0]' info:)" = 1 ]; }
# The top left corner dark: the black band of the trophy ceremony (or its fade from black), where
# a race shows its sky.
corner_dark() {
  local m=$(( $(identify -format %w "$out/$1.png") / 256 ))
  [ "$(convert "$out/$1.png" -crop $((30 * m))x$((40 * m))+0+0 +repage -colorspace Gray \
       -format '%[fx:mean<0.08?1:0]' info:)" = 1 ]
}
now_ms() { date +%s%3N; }
# Waits until a picture is lit (up: lit) or dark again (up: dark), thirty seconds at most.
wait_until() {
  for i in $(seq 1 300); do
    shot wait
    if [ "$1" = lit ]; then dark wait || return 0; else dark wait && return 0; fi
    sleep 0.1
  done
}
# Waits past the splash for the title, then goes through
# the menus with screenshots of each: versus, 100 cc, the first circuit, the first driver. Once
# the selection has faded out, waits for the start sequence's first picture; t0 is then.
first_picture() {
  wait_for_title
  shot title
  xdotool key Return
  sleep 1; shot menu
  xdotool key Down
  xdotool key Return
  sleep 1; xdotool key Down; sleep 0.3; shot class
  xdotool key Return
  sleep 1.2; shot circuit
  xdotool key Return
  # The title fades to black in half a second (too short to catch in a screenshot for sure);
  # the player selection fades in over a second and takes keys after it. Enter on the first
  # driver, Enter again to confirm; it fades to black in a second.
  sleep 0.7
  wait_until lit
  sleep 1.5; shot selection
  xdotool key Return
  sleep 0.3; xdotool key Return
  sleep 1.3
  for i in $(seq 1 300); do
    t0=$(now_ms)
    shot first
    dark first || break
    sleep 0.1
  done
}
# Sleeps until ms milliseconds after t0.
at() { local left=$(( t0 + $1 - $(now_ms) )); [ $left -gt 0 ] && sleep "$(printf '%d.%03d' $((left / 1000)) $((left % 1000)))"; }
finish() { kill $game; wait $game 2>/dev/null; exit 0; }
# Signature of the pixels of the race clock (native box 186,2 70x14) in a screenshot.
clock_sig() {
  local m=$(( $(identify -format %w "$out/$1.png") / 256 ))
  convert "$out/$1.png" -crop $((70 * m))x$((14 * m))+$((186 * m))+$((2 * m)) +repage -format %# info:
}
# With the camera settled on the grid, waits (a minute at most) until the race clock moves.
wait_for_race() {
  shot clock0
  local before=$(clock_sig clock0)
  for i in $(seq 1 200); do
    sleep 0.3
    shot clock1
    [ "$(clock_sig clock1)" != "$before" ] && return 0
  done
  kill $game; exit 4
}
)SH";

// Skips the fly-over, takes a picture on the grid under the lights, then once the race is on
// drives and turns; then pauses, gives the race up and is back at the title.
const char* const DRIVE = R"SH(
first_picture
xdotool key Return
at 3500; shot start
wait_for_race
xdotool keydown x
sleep 3; shot driving
xdotool keydown Left
sleep 1
xdotool keyup Left
shot turned
xdotool keyup x
xdotool key Escape
sleep 1; shot paused
xdotool key Up
xdotool key Return
sleep 2
wait_for_title
shot back
finish
)SH";

// A whole versus race: the fly-over and the lights in pictures, a start on the throttle, one
// pause answered no, then the race runs on until the results are over and the trophy ceremony
// comes (the player's kart stands, so the race ends five seconds after the seventh computer
// driver); after the ceremony the title comes back.
const char* const WHOLE_RACE = R"SH(
first_picture
cp "$out/first.png" "$out/fly0.png"
at 2500; shot fly1
at 5500; shot fly2
at 8800; shot fly3
at 12500; shot lights
at 13600; xdotool keydown x
wait_for_race
sleep 2; xdotool keyup x; shot racing
sleep 6; xdotool key Escape
sleep 1; shot pause
sleep 1; shot pause_later
xdotool key Return
sleep 1.5; shot resumed
n=0
while [ $n -lt 240 ]; do
  sleep 1.5
  n=$((n + 1))
  shot "$(printf 'after_%03d' $n)"
  corner_dark "$(printf 'after_%03d' $n)" && break
done
echo $n > "$out/after_count"
wait_for_title
shot back
finish
)SH";

// Two players with their own default keys: "2 players", "2p versus", 100 cc, the first circuit;
// in the selection player 1 moves down and player 2 right, each asks and confirms with their own
// accept. Skips the fly-over; once the race runs, holds player 1's accelerate, then (once both
// views stand still again) player 2's, with pictures before and while each drives.
const char* const TWO_PLAYERS = R"SH(
# Signature of the near course rows (native 0,84 44x26) of one half (0 upper, 1 lower).
near_sig() {
  local m=$(( $(identify -format %w "$out/$1.png") / 256 ))
  convert "$out/$1.png" -crop $((44 * m))x$((26 * m))+0+$(((84 + 112 * $2) * m)) +repage \
          -format %# info:
}
# Until both halves' near course rows are the same in two pictures in a row (the karts have
# come to rest), twenty seconds at most.
wait_still() {
  shot still0
  for i in $(seq 1 60); do
    sleep 0.3
    shot still1
    [ "$(near_sig still0 0)" = "$(near_sig still1 0)" ] &&
      [ "$(near_sig still0 1)" = "$(near_sig still1 1)" ] && return 0
    cp "$out/still1.png" "$out/still0.png"
  done
  kill $game; exit 5
}
wait_for_title
xdotool key Return
sleep 1; xdotool key Down Down Down; sleep 0.3; xdotool key Return
sleep 0.5; shot two_player_lines
xdotool key Down; sleep 0.3; xdotool key Return
sleep 1; xdotool key Down; sleep 0.3; xdotool key Return
sleep 1.2; xdotool key Return
sleep 0.7
wait_until lit
sleep 1.5
xdotool key Down; xdotool key d
sleep 0.3; shot selection_moved
xdotool key Return; xdotool key k
sleep 0.3; shot selection_asked
xdotool key Return; xdotool key k
sleep 0.3; shot selection_confirmed
sleep 1.3
for i in $(seq 1 300); do
  t0=$(now_ms)
  shot first
  dark first || break
  sleep 0.1
done
xdotool key Return
at 3500
wait_for_race
wait_still; cp "$out/still1.png" "$out/before_1p.png"
xdotool keydown x
sleep 2; shot driving_1p
xdotool keyup x
wait_still; cp "$out/still1.png" "$out/before_2p.png"
xdotool keydown k
sleep 2; shot driving_2p
xdotool keyup k
finish
)SH";

class EndToEnd : public ::testing::Test {
   protected:
    void SetUp() override {
        for (const char* tool : {"xvfb-run", "xdotool", "import"}) {
            if (!gamecopy::toolAvailable(tool)) GTEST_SKIP() << tool << " is not installed";
        }
        if (!fs::exists("rallora")) GTEST_SKIP() << "the game binary is not in the working folder";
        out = fs::temp_directory_path() / ("rallora_e2e_" + std::to_string(::getpid()));
        fs::create_directories(out);
        std::ofstream(out / "alsoft.conf") << "[general]\ndrivers=wave\n[wave]\nfile="
                                           << (out / "played.wav").string() << "\n";
    }
    // Runs the steps on the game under its own virtual display (so that no other window takes
    // the keyboard focus); true when the script ran to its end.
    bool play(const char* steps, int timeoutSeconds) {
        std::ofstream(out / "run.sh") << "#!/bin/bash\n"
                                      << gamecopy::WAIT_FOR_WINDOW_AND_END << PRELUDE
                                      << gamecopy::WAIT_FOR_TITLE << steps;
        const auto once = [&] {
            const std::string command = "timeout " + std::to_string(timeoutSeconds) +
                                        " xvfb-run -a -n " +
                                        std::to_string(gamecopy::GameCopy::firstDisplay()) +
                                        " -s '-screen 0 1280x1024x24 -noreset' bash '" +
                                        (out / "run.sh").string() + "' '" +
                                        fs::current_path().string() + "' '" + out.string() + "'";
            return std::system(command.c_str());
        };
        return gamecopy::retriedWithoutDisplay(once, out / "game.log") == 0;
    }

    void TearDown() override {
        if (!out.empty() && !std::getenv("RALLORA_KEEP_SCREENSHOTS")) fs::remove_all(out);
    }

    fs::path out;
};

// The colours the checks look for, each set without the circuit's scenery colours.
struct Palette {
    ColourSet sky, course, scenery, kart, anyKart, official, rankFaces;

    Palette() {
        const std::string circuit = CIRCUIT_ASSET_NAMES[MAPLE_MEADOWS_1];
        addColours(sky, circuit + "/sky_back.png");
        addColours(sky, circuit + "/sky_front.png");
        addColours(course, circuit + "/base.png");
        addColours(course, circuit + "/edge.png");
        scenery = sky;
        scenery.insert(course.begin(), course.end());
        addColours(kart, DRIVER_ASSET_NAMES[0]);
        for (const std::string& sheet : DRIVER_ASSET_NAMES) addColours(anyKart, sheet);
        addColours(official, "assets/misc/cloudmarshal.png");
        addColours(rankFaces, "assets/gui/ranking.png");
        for (ColourSet* set : {&kart, &anyKart, &official, &rankFaces}) {
            for (sf::Uint32 colour : scenery) set->erase(colour);
        }
    }
};

// Boxes of the race picture on the native canvas.
const Box skyBand{0, 1, 140, 18};
const Box courseView{0, 22, 256, 110};
const Box ownKart{100, 66, 156, 110};
const Box minimap{0, 114, 256, 224};
const Box clock{186, 2, 256, 16};
const Box wholeWindow{0, 0, 256, 224};

TEST_F(EndToEnd, FromTheTitleThroughTheMenusIntoARaceThatShowsEverythingAndDrivesWithTheKeys) {
    ASSERT_TRUE(play(DRIVE, 120)) << "see " << (out / "game.log").string();
    const auto shot = [this](const std::string& name) { return Shot((out / (name + ".png")).string()); };
    const Shot title = shot("title"), menu = shot("menu"), engineClass = shot("class"),
               circuitMenu = shot("circuit");
    ASSERT_TRUE(title.ok() && menu.ok() && engineClass.ok() && circuitMenu.ok());

    // The title: the landscape with its road under the logo.
    ColourSet landscape, logo;
    addColours(landscape, "assets/menu/start/background.png", {246, 16, 512, 224});
    addColours(logo, "assets/menu/start/background.png", {6, 16, 234, 76});
    for (sf::Uint32 colour : landscape) logo.erase(colour);
    EXPECT_GT(title.share({0, 110, 256, 224}, landscape), 0.6f) << "landscape";
    EXPECT_GT(title.count({11, 26, 245, 102}, logo), 3000) << "logo";

    // The menus: black panels with their lines, the landscape around them.
    const ColourSet black = {key(sf::Color::Black)};
    const ColourSet focused = {key(Color::MenuPrimaryOnFocus)};
    EXPECT_GT(menu.share({52, 114, 204, 186}, black), 0.6f) << "main menu panel";
    EXPECT_GT(menu.count({70, 122, 160, 130}, focused), 100) << "grand prix highlighted";
    EXPECT_GT(menu.share({0, 104, 48, 224}, landscape), 0.7f) << "landscape beside the panel";
    EXPECT_GT(engineClass.share({52, 130, 204, 174}, black), 0.6f) << "engine class panel";
    EXPECT_GT(engineClass.count({58, 148, 200, 156}, focused), 100) << "100 cc highlighted";

    // The circuit menu over the first circuit's preview.
    const std::string circuit = CIRCUIT_ASSET_NAMES[MAPLE_MEADOWS_1];
    ColourSet preview;
    addColours(preview, circuit + "/base.png");
    addColours(preview, circuit + "/edge.png");
    EXPECT_GT(circuitMenu.share({0, 110, 40, 224}, preview), 0.8f) << "preview, left";
    EXPECT_GT(circuitMenu.share({216, 110, 256, 224}, preview), 0.8f) << "preview, right";
    EXPECT_GT(circuitMenu.count({50, 124, 200, 132}, focused), 100) << "first circuit line";


    const Shot start((out / "start.png").string());
    const Shot driving((out / "driving.png").string());
    const Shot turned((out / "turned.png").string());
    ASSERT_TRUE(start.ok() && driving.ok() && turned.ok());

    const Palette palette;
    const ColourSet& sky = palette.sky;
    const ColourSet& course = palette.course;
    const ColourSet& scenery = palette.scenery;
    const ColourSet& kart = palette.kart;
    const ColourSet& anyKart = palette.anyKart;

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
        // Whatever the place: the thinnest digits (1, 7) cover a little over a tenth of the box.
        EXPECT_GT(shot->share(rank, scenery, false), 0.1f) << "rank";
        EXPECT_GT(shot->share(coins, scenery, false), 0.05f) << "coins";
    }
    // On the grid the other karts stand ahead of the player.
    EXPECT_GT(start.count(courseView, anyKart), start.count(ownKart, anyKart) + 40);
    // Accelerating moves the view; turning turns it.
    EXPECT_GT(driving.differs(start, courseView), 0.3f);
    EXPECT_GT(turned.differs(driving, courseView), 0.3f);
    // The clock runs.
    EXPECT_GT(driving.differs(start, clock), 0.01f);

    // Paused and given up, the game is back at a fresh title.
    const Shot paused = shot("paused"), back = shot("back");
    ASSERT_TRUE(paused.ok() && back.ok());
    EXPECT_GT(back.share({0, 110, 256, 224}, landscape), 0.6f) << "the title's landscape";
    EXPECT_GT(back.count({11, 26, 245, 102}, logo), 3000) << "the title's logo";
}

TEST_F(EndToEnd, WholeRaceFromTheFlyOverThroughOnePauseToTheResults) {
    ASSERT_TRUE(play(WHOLE_RACE, 570)) << "see " << (out / "game.log").string();
    const auto shot = [this](const std::string& name) { return Shot((out / (name + ".png")).string()); };
    const Palette palette;

    // The fly-over: the circuit's name over a view that keeps moving, no official yet.
    const ColourSet nameColour{key(Color::MenuPrimaryOnFocus)};
    const Box nameRow{8, 90, 150, 101};
    const Box official{30, 10, 110, 75};
    std::vector<Shot> fly;
    for (const char* name : {"fly0", "fly1", "fly2", "fly3"}) fly.push_back(shot(name));
    for (std::size_t k = 0; k < fly.size(); k++) {
        SCOPED_TRACE(k);
        ASSERT_TRUE(fly[k].ok());
        if (k < 3) {
            EXPECT_GT(fly[k].count(nameRow, nameColour), 100) << "circuit name";
        }
        if (k > 0) {
            EXPECT_GT(fly[k].differs(fly[k - 1], courseView), 0.3f) << "camera moves";
        }
    }

    // The lights: the official hangs them over the grid; the karts wait ahead of the player.
    const Shot lights = shot("lights");
    ASSERT_TRUE(lights.ok());
    EXPECT_GT(lights.count(official, palette.official), 150);
    EXPECT_LT(fly[1].count(official, palette.official), lights.count(official, palette.official) / 4);
    EXPECT_GT(lights.count(ownKart, palette.kart), 40);
    EXPECT_GT(lights.count(courseView, palette.anyKart), lights.count(ownKart, palette.anyKart) + 40);

    // Then the race: the clock runs.
    const Shot racing = shot("racing");
    ASSERT_TRUE(racing.ok());
    EXPECT_GT(racing.differs(lights, clock), 0.01f);

    // The pause: "give up?" in black over a frozen picture, which moves again after no.
    const ColourSet black{key(sf::Color::Black)};
    const Box question{70, 24, 186, 40};
    const Shot pause = shot("pause"), pauseLater = shot("pause_later"), resumed = shot("resumed");
    ASSERT_TRUE(pause.ok() && pauseLater.ok() && resumed.ok());
    EXPECT_GT(pause.count(question, black), 300);
    EXPECT_LT(pauseLater.differs(pause, wholeWindow), 0.001f) << "frozen";
    EXPECT_LT(resumed.count(question, black), pause.count(question, black) / 4);
    EXPECT_GT(resumed.differs(pause, clock), 0.01f) << "the clock goes on";

    // The results come after the finish, and then the ceremony in its black bands.
    int shots = 0;
    std::ifstream(out / "after_count") >> shots;
    ASSERT_GE(shots, 3);
    const auto after = [&shot](int n) {
        char name[32];
        std::snprintf(name, sizeof name, "after_%03d", n);
        return shot(name);
    };
    const Shot last = after(shots);
    ASSERT_TRUE(last.ok());
    ASSERT_GT(last.share({0, 0, 30, 40}, black), 0.8f) << "the race never ended";
    const Shot results = after(shots - 2);
    ASSERT_TRUE(results.ok());
    // The finishing list: a face on each line of its first column. A kart beside the player
    // shows the same colours there during the race (the one to the left on the grid often
    // does), but never on all four lines at once.
    const auto linesWithFaces = [&palette](const Shot& picture) {
        int lines = 0;
        for (unsigned line = 0; line < 4; line++) {
            const Box face{14, 45 + 17 * line, 28, 57 + 17 * line};
            lines += picture.share(face, palette.rankFaces) > 0.3f ? 1 : 0;
        }
        return lines;
    };
    EXPECT_EQ(linesWithFaces(results), 4) << "finishers' faces";
    EXPECT_LT(linesWithFaces(racing), 4);
    EXPECT_LT(linesWithFaces(lights), 4);
    EXPECT_GT(results.count(courseView, palette.kart), 40) << "the player's kart in view";

    // After the ceremony the title comes back.
    const Shot back = shot("back");
    ASSERT_TRUE(back.ok());
    ColourSet landscape;
    addColours(landscape, "assets/menu/start/background.png", {246, 16, 512, 224});
    EXPECT_GT(back.share({0, 110, 256, 224}, landscape), 0.6f) << "the title's landscape";
}

TEST_F(EndToEnd, TwoPlayersWithTheirOwnDefaultKeysChooseTheirDriversAndEachDrivesOnlyTheirOwnView) {
    ASSERT_TRUE(play(TWO_PLAYERS, 150)) << "see " << (out / "game.log").string();
    const auto shot = [this](const std::string& name) { return Shot((out / (name + ".png")).string()); };
    const Shot before1 = shot("before_1p"), driving1 = shot("driving_1p");
    const Shot before2 = shot("before_2p"), driving2 = shot("driving_2p");
    ASSERT_TRUE(before1.ok() && driving1.ok() && before2.ok() && driving2.ok());

    // The rows of each half's course view that only the course fills: beside and below the
    // camera kart, under no part of the HUD (the lap ends on row 101 with its outline), nearer
    // than the karts ahead on the grid, left of where the official hangs the lights and casts
    // his shadow (he may still hover there, still, when the race starts).
    const Box upperCourse{0, 102, 44, 110};
    const Box lowerCourse{0, 102 + 112, 44, 110 + 112};
    const Palette palette;
    for (const Shot* picture : {&before1, &driving1, &before2, &driving2}) {
        EXPECT_GT(picture->share(upperCourse, palette.course), 0.9f) << "upper course view";
        EXPECT_GT(picture->share(lowerCourse, palette.course), 0.9f) << "lower course view";
    }
    // Player 1's accelerate moves the upper view only, then player 2's the lower only.
    EXPECT_GT(driving1.differs(before1, upperCourse), 0.3f);
    EXPECT_EQ(driving1.differs(before1, lowerCourse), 0.0f);
    EXPECT_GT(driving2.differs(before2, lowerCourse), 0.3f);
    EXPECT_EQ(driving2.differs(before2, upperCourse), 0.0f);

    // Each player's own cursor moved their choice: player 1's from the first driver down a row
    // to the fifth, player 2's from the second right to the third; each half's own kart is
    // that driver's.
    // (Colours no other driver's sheet has.)
    const auto driverColours = [&palette](std::size_t driver) {
        ColourSet colours, others;
        addColours(colours, DRIVER_ASSET_NAMES[driver]);
        for (std::size_t other = 0; other < DRIVER_ASSET_NAMES.size(); other++) {
            if (other != driver) addColours(others, DRIVER_ASSET_NAMES[other]);
        }
        for (const ColourSet* taken : {static_cast<const ColourSet*>(&others), &palette.scenery}) {
            for (sf::Uint32 colour : *taken) colours.erase(colour);
        }
        return colours;
    };
    const Box lowerOwnKart{ownKart.left, ownKart.top + 112, ownKart.right, ownKart.bottom + 112};
    EXPECT_GT(before1.count(ownKart, driverColours(4)), 40) << "player 1's driver";
    EXPECT_GT(before1.count(lowerOwnKart, driverColours(2)), 40) << "player 2's driver";
}

// After the lines that start the game (gamecopy::startAndWaitForWindow), carries out the
// commands given after the script's three arguments: key:NAME presses a key, down:NAME and
// up:NAME hold and release one, sleep:SECONDS waits, shot:NAME takes a screenshot of the window,
// refocus finds the window again (a new window scale makes a new window) and gives it the
// focus, title waits until the title screen shows, demo until the demo race runs, ended waits
// for the game to end by itself. A game still running at the end is stopped.
const char* const COMMANDS = R"SH(out="$3"; shift 3
find_window() { wait_for_window && xdotool windowfocus --sync "$window" 2>/dev/null; }
find_window
for command in "$@"; do
  case "$command" in
    key:*) xdotool key "${command#key:}" ;;
    down:*) xdotool keydown "${command#down:}" ;;
    up:*) xdotool keyup "${command#up:}" ;;
    sleep:*) sleep "${command#sleep:}" ;;
    shot:*) import -window "$window" "$out/${command#shot:}.png" ;;
    refocus) sleep 0.3; find_window ;;
    title) wait_for_title ;;
    demo) wait_for_demo ;;
    ended)
      wait_for_end "$out/status"
      [ "$(cat "$out/status")" != hung ] && touch "$out/ended" ;;
  esac
done
kill $game 2>/dev/null
wait $game 2>/dev/null
exit 0
)SH";

class SettingsEndToEnd : public ::testing::Test {
   protected:
    void SetUp() override {
        for (const char* tool : {"xvfb-run", "xdotool", "import"}) {
            if (!gamecopy::toolAvailable(tool)) GTEST_SKIP() << tool << " is not installed";
        }
        if (!fs::exists("rallora")) GTEST_SKIP() << "the game binary is not in the working folder";
        // A copy of the game with the built assets, so that it starts with no settings file and
        // the one it writes is the test's.
        game = std::make_unique<gamecopy::GameCopy>("e2e", true);
    }

    // Runs the game on a virtual display of its own and carries out the commands.
    void drive(const std::vector<std::string>& commands) {
        std::string script = std::string(gamecopy::startAndWaitForWindow()) +
                             gamecopy::WAIT_FOR_TITLE + WAIT_FOR_DEMO + COMMANDS;
        std::string arguments;
        for (const std::string& c : commands) arguments += " '" + c + "'";
        ASSERT_EQ(game->run(script, "1600x1200", arguments), 0)
            << "see " << (game->root / "game.log").string();
    }
    Shot shot(const std::string& name) const {
        return Shot((game->root / (name + ".png")).string());
    }

    std::unique_ptr<gamecopy::GameCopy> game;
};

TEST_F(SettingsEndToEnd, SettingsChangedInTheMenuActAtOnceAndAreSavedWhenTheExitQuestionEndsTheGame) {
    // Settings; the window scale up by one (a new window; three lines up from the first, past
    // pause on focus and full screen), then the music volume up by one.
    drive({"title", "key:Return", "sleep:1", "key:Up", "key:Return", "sleep:1",
           "shot:settings", "key:Up", "key:Up", "key:Up", "key:Right", "refocus", "sleep:0.5",
           "shot:bigger",
           "key:Up", "key:Up", "key:Right", "sleep:0.3", "shot:louder", "key:Escape", "sleep:1",
           "key:Escape", "sleep:1", "key:Escape", "sleep:0.4", "shot:question", "key:Left",
           "sleep:0.3", "shot:yes", "key:Return", "ended"});
    const Shot settings = shot("settings"), bigger = shot("bigger"), louder = shot("louder"),
               question = shot("question"), yes = shot("yes");
    ASSERT_TRUE(settings.ok() && bigger.ok() && louder.ok() && question.ok() && yes.ok());
    EXPECT_EQ(settings.scale(), 3u);
    EXPECT_EQ(bigger.scale(), 4u);
    EXPECT_EQ(louder.scale(), 4u);

    const ColourSet black = {key(sf::Color::Black)};
    const ColourSet focused = {key(Color::MenuPrimaryOnFocus)};
    const ColourSet heading = {key(Color::MenuSecondary)};
    // The settings panel with its headings; the music line highlighted, then the resolution.
    EXPECT_GT(settings.share({20, 114, 236, 174}, black), 0.6f);
    EXPECT_GT(settings.count({26, 120, 236, 128}, heading), 100);
    EXPECT_GT(settings.count({26, 140, 236, 148}, focused), 100) << "music volume line";
    EXPECT_GT(bigger.count({26, 160, 236, 168}, focused), 100) << "resolution line";
    EXPECT_GT(louder.count({26, 140, 236, 148}, focused), 100) << "music volume line again";
    // The music value changed from 50 to 55 where the line shows it.
    EXPECT_GT(louder.differs(bigger, {170, 140, 210, 148}), 0.02f);

    // The exit question covers the screen; "no!" is highlighted first, then "yes".
    EXPECT_GT(question.share({0, 0, 256, 224}, black), 0.85f);
    EXPECT_GT(question.count({48, 62, 208, 94}, heading), 400) << "exit game?";
    EXPECT_GT(question.count({146, 126, 188, 144}, focused), 100) << "no! highlighted";
    EXPECT_EQ(question.count({68, 126, 112, 144}, focused), 0);
    EXPECT_GT(yes.count({68, 126, 112, 144}, focused), 100) << "yes highlighted";

    EXPECT_TRUE(fs::exists(game->root / "ended")) << "yes ends the game";
    const std::string saved = game->read("game/rlr_settings.cfg");
    EXPECT_NE(saved.find("\nmusic_volume=55\n"), std::string::npos) << saved;
    EXPECT_NE(saved.find("\nsfx_volume=50\n"), std::string::npos) << saved;
    EXPECT_NE(saved.find("\nresolution=4\n"), std::string::npos) << saved;
}

// The circuit menu shows the highlighted circuit's records at the chosen class under the
// circuits, from the records file beside the game.
TEST_F(SettingsEndToEnd, TheCircuitMenuShowsTheRecordsOfTheCircuitAtTheChosenClass) {
    std::ofstream(game->gameFolder / Records::FILE_NAME)
        << Records::HEADER << "\n"
        << "maple_meadows_1 100cc race=83466640 lap=16033320\n"
        << "maple_meadows_1 150cc race=71250000 lap=13500000\n";
    // Versus at 100 cc on the first circuit, the second circuit, then back and on at 150 cc.
    drive({"title", "key:Return", "sleep:1", "key:Down", "key:Return", "sleep:1", "key:Down",
           "key:Return", "sleep:1.2", "shot:records_100", "key:Down", "sleep:0.5",
           "shot:records_none", "key:Escape", "sleep:1", "key:Down", "key:Down", "key:Return",
           "sleep:1.2", "shot:records_150"});
    const Shot at100 = shot("records_100"), none = shot("records_none"), at150 = shot("records_150");
    ASSERT_TRUE(at100.ok() && none.ok() && at150.ok());

    const ColourSet black = {key(sf::Color::Black)};
    const ColourSet focused = {key(Color::MenuPrimaryOnFocus)};
    const ColourSet heading = {key(Color::MenuSecondary)};
    const Box panel{44, 194, 212, 218}, labels{50, 197, 130, 215}, times{134, 197, 208, 215};
    for (const Shot* s : {&at100, &none, &at150}) {
        EXPECT_GT(s->share(panel, black), 0.5f) << "records panel";
        EXPECT_GT(s->count(labels, heading), 150) << "best race, best lap";
        EXPECT_GT(s->count({50, 124, 200, 132}, focused) + s->count({50, 136, 200, 144}, focused),
                  100)
            << "the circuit lines above, uncovered";
    }
    EXPECT_GT(at100.count(times, focused), 200) << "two times";
    // Another circuit has no records yet; another class has its own.
    EXPECT_GT(none.differs(at100, times), 0.05f);
    EXPECT_LT(none.count(times, focused), at100.count(times, focused));
    EXPECT_GT(at150.differs(at100, times), 0.02f);
    EXPECT_LT(at150.differs(at100, labels), 0.001f);
}

// The title left alone hands over to the demo race: letterboxed, moving, with its texts. A
// viewer key keeps it going and shows its message; any other key fades back to the title.
TEST_F(SettingsEndToEnd, TheIdleTitleShowsTheDemoRaceUntilAKeyBringsTheTitleBack) {
    drive({"title", "demo", "shot:demo1", "sleep:1", "shot:demo2", "key:Tab", "sleep:0.5",
           "shot:switched", "key:Control_L", "sleep:0.3", "shot:message", "key:x", "sleep:0.2",
           "shot:fading", "title", "shot:back"});
    const Shot demo1 = shot("demo1"), demo2 = shot("demo2"), switched = shot("switched"),
               message = shot("message"), fading = shot("fading"), back = shot("back");
    ASSERT_TRUE(demo1.ok() && demo2.ok() && switched.ok() && message.ok() && fading.ok() &&
                back.ok());

    ColourSet scenery;
    for (const std::string& circuit : CIRCUIT_ASSET_NAMES) {
        for (const char* file : {"/sky_back.png", "/sky_front.png", "/base.png", "/edge.png"}) {
            addColours(scenery, circuit + file);
        }
    }
    const ColourSet black = {key(sf::Color::Black)};
    const ColourSet credits = {key(Color::Default)};
    const Box aboveTitle{0, 0, 256, 11}, belowTitle{0, 22, 256, 30}, race{0, 31, 256, 141},
        belowRace{0, 143, 256, 155}, creditLines{40, 156, 256, 216};
    for (const Shot* demo : {&demo1, &demo2, &switched, &message}) {
        EXPECT_GT(demo->share(aboveTitle, black), 0.99f) << "black band at the top";
        EXPECT_GT(demo->share(belowTitle, black), 0.99f);
        EXPECT_GT(demo->share(belowRace, black), 0.99f) << "black band at the bottom";
        EXPECT_GT(demo->share(race, scenery), 0.5f) << "the race between the bands";
        EXPECT_GT(demo->count({58, 12, 100, 17}, credits), 20) << "the title";
        EXPECT_GT(demo->count(creditLines, credits), 400) << "the credits";
    }
    EXPECT_GT(demo2.differs(demo1, race), 0.2f) << "the race moves";
    EXPECT_EQ(demo2.differs(demo1, creditLines), 0.0f) << "the credits stay";
    EXPECT_GT(message.count({30, 50, 226, 62}, {key(Color::MenuPrimary)}), 50)
        << "fix camera > on";
    // Against the demo in full light: on a slow machine the first pictures may still catch the
    // demo's own fade-in. The fade-out lasts half a second and the picture of it is taken a
    // fifth of a second after the key: sooner, the picture is still at 80 % of full light, the
    // very mark below; much later, taking a screenshot being slow on a loaded machine, the fade
    // would be over.
    float fullLight = 0.0f;
    for (const Shot* demo : {&demo1, &demo2, &switched, &message}) {
        fullLight = std::max(fullLight, demo->brightness(race));
    }
    EXPECT_LT(fading.brightness(race), 0.8f * fullLight) << "fading out";

    ColourSet landscape;
    addColours(landscape, "assets/menu/start/background.png", {246, 16, 512, 224});
    EXPECT_GT(back.share({0, 110, 256, 224}, landscape), 0.6f) << "back at the title";
}

}  // namespace

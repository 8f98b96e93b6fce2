// The real game on its own virtual display, driven by keys sent through the X test extension:
// from the title through the menus into a race driven for a few seconds, and through the
// settings menu out of the game. Screenshots of the window are checked for each screen's parts
// where the layout puts them.
#include <gtest/gtest.h>

#include <SFML/Graphics/Image.hpp>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "definitions.h"
#include "gamecopy.h"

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

// After the lines that start the game (gamecopy::startAndWaitForWindow), carries out the
// commands given after the script's three arguments: key:NAME presses a key, down:NAME and
// up:NAME hold and release one, sleep:SECONDS waits, shot:NAME takes a screenshot of the window,
// refocus finds the window again (a new window scale makes a new window) and gives it the
// focus, title waits until the title screen shows, ended waits up to ten seconds for the game to end by itself. A game still running at
// the end is stopped.
const char* const COMMANDS = R"(out="$3"; shift 3
find_window() {
  for i in $(seq 1 100); do
    window=$(xdotool search --name '^Rallora$' 2>/dev/null | head -1)
    [ -n "$window" ] && break
    sleep 0.1
  done
  [ -n "$window" ] && xdotool windowfocus --sync "$window" 2>/dev/null
}
find_window
for command in "$@"; do
  case "$command" in
    key:*) xdotool key "${command#key:}" ;;
    down:*) xdotool keydown "${command#down:}" ;;
    up:*) xdotool keyup "${command#up:}" ;;
    sleep:*) sleep "${command#sleep:}" ;;
    shot:*) import -window "$window" "$out/${command#shot:}.png" ;;
    refocus) sleep 0.3; find_window ;;
    title)
      # Until the sky in the title's top left corner shows (the title has faded in), however
      # long the game takes to load on a busy machine.
      for i in $(seq 1 300); do
        blue=$(import -window "$window" -crop 1x1+4+4 +repage txt:- 2>/dev/null | tail -1 |
               sed -n 's/.*srgb(\([0-9]*\),\([0-9]*\),\([0-9]*\)).*/\3/p')
        [ -n "$blue" ] && [ "$blue" -gt 200 ] && break
        sleep 0.1
      done
      sleep 0.4 ;;
    ended)
      for i in $(seq 1 100); do kill -0 $game 2>/dev/null || break; sleep 0.1; done
      kill -0 $game 2>/dev/null || touch "$out/ended" ;;
  esac
done
kill $game 2>/dev/null
wait $game 2>/dev/null
exit 0
)";

class EndToEnd : public ::testing::Test {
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
        std::string script = std::string(gamecopy::startAndWaitForWindow()) + COMMANDS;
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

TEST_F(EndToEnd, FromTheTitleThroughVersusAClassAndACircuitIntoARaceDrivenWithTheKeys) {
    drive({"title", "shot:title", "key:Return", "sleep:1", "shot:menu", "key:Down",
           "key:Return", "sleep:1", "shot:class", "key:Return", "sleep:1.2", "shot:circuit",
           "key:Return", "sleep:3", "shot:start", "down:x", "sleep:3", "shot:driving",
           "down:Left", "sleep:1", "up:Left", "shot:turned", "up:x"});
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
    EXPECT_GT(menu.share({52, 122, 204, 198}, black), 0.6f) << "main menu panel";
    EXPECT_GT(menu.count({70, 132, 160, 140}, focused), 100) << "grand prix highlighted";
    EXPECT_GT(menu.share({0, 104, 48, 224}, landscape), 0.7f) << "landscape beside the panel";
    EXPECT_GT(engineClass.share({52, 130, 204, 174}, black), 0.6f) << "engine class panel";
    EXPECT_GT(engineClass.count({58, 136, 200, 144}, focused), 100) << "50 cc highlighted";

    // The circuit menu over the first circuit's preview.
    const std::string circuit = CIRCUIT_ASSET_NAMES[MAPLE_MEADOWS_1];
    ColourSet preview;
    addColours(preview, circuit + "/base.png");
    addColours(preview, circuit + "/edge.png");
    EXPECT_GT(circuitMenu.share({0, 110, 40, 224}, preview), 0.8f) << "preview, left";
    EXPECT_GT(circuitMenu.share({216, 110, 256, 224}, preview), 0.8f) << "preview, right";
    EXPECT_GT(circuitMenu.count({50, 124, 200, 132}, focused), 100) << "first circuit line";

    const Shot start = shot("start"), driving = shot("driving"), turned = shot("turned");
    ASSERT_TRUE(start.ok() && driving.ok() && turned.ok());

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

TEST_F(EndToEnd, SettingsChangedInTheMenuActAtOnceAndAreSavedWhenTheExitQuestionEndsTheGame) {
    // Settings; the window scale up by one (a new window), then the music volume up by one.
    drive({"title", "key:Return", "sleep:1", "key:Up", "key:Return", "sleep:1",
           "shot:settings", "key:Up", "key:Right", "refocus", "sleep:0.5", "shot:bigger",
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

}  // namespace

// The start-up: the splash (chime, logo, fade, then the first screen) and the one load list of
// the shared pictures, which reports a missing or broken picture once and goes on.
#include <gtest/gtest.h>

#include <SFML/Graphics/Image.hpp>
#include <SFML/Graphics/RenderTexture.hpp>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "app/game.h"
#include "audio/audio.h"
#include "audiotestsupport.h"
#include "capture_support.h"
#include "entities/driver.h"
#include "entities/pipe.h"
#include "entities/podium.h"
#include "entities/redshell.h"
#include "gui/textutils.h"
#include "saved/settings.h"
#include "series_support.h"
#include "shared/assetloadlist.h"
#include "splash_support.h"
#include "states/congratulations.h"
#include "states/initload.h"

namespace {

namespace fs = std::filesystem;

using capture::CapturedErrors;
using capture::ShotFolder;

// Draws one state by itself into an off-screen target of the canvas's size. The game only supplies
// that size, so states above this one on the stack leave no trace in the picture.
sf::Image drawnPicture(State& state, const Game& game) {
    sf::RenderTexture target;
    target.create(game.getCanvas().getSize().x, game.getCanvas().getSize().y);
    target.clear(sf::Color::Magenta);  // anything not drawn over shows
    state.draw(target);
    // The texture holds the finished picture only once display() has been called, so the copy has
    // to come after it.
    target.display();
    return target.getTexture().copyToImage();
}

// Whether every pixel of the picture is the logo's pixel under it (scaled to the window's
// width) darkened to the given opacity over black.
::testing::AssertionResult showsLogo(const sf::Image& picture, const sf::Image& logo, int alpha) {
    // Leaves room for rounding in the scaling and blending: two steps out of 255 per channel.
    constexpr int TOLERANCE = 2;
    // Logo pixels per picture pixel, taken from the widths and used for both axes. The scaled logo
    // therefore has to reach at least the picture's height, as getPixel does not check its
    // coordinates.
    const float scale = static_cast<float>(logo.getSize().x) / picture.getSize().x;
    // Looks at every seventh pixel each way, which on a 256 by 224 picture is 37 times 32, or 1184
    // samples.
    for (unsigned y = 0; y < picture.getSize().y; y += 7) {
        for (unsigned x = 0; x < picture.getSize().x; x += 7) {
            const sf::Color drawn = picture.getPixel(x, y);
            // The half pixel aims at the middle of the drawn pixel: with a scale of 2, x = 7 reads
            // logo column 15.
            const sf::Color source = logo.getPixel(static_cast<unsigned>((x + 0.5f) * scale),
                                                   static_cast<unsigned>((y + 0.5f) * scale));
            const int channels[3][2] = {
                {drawn.r, source.r}, {drawn.g, source.g}, {drawn.b, source.b}};
            for (const auto& c : channels) {
                // Over black only the logo's share remains: a channel of 200 at opacity 127 gives
                // 200 * 127 / 255 = 99.
                const int expected = c[1] * alpha / 255;
                if (std::abs(c[0] - expected) > TOLERANCE) {
                    return ::testing::AssertionFailure()
                           << "pixel (" << x << ", " << y << ") is " << c[0] << ", expected "
                           << expected;
                }
            }
        }
    }
    return ::testing::AssertionSuccess();
}

// Reads every pixel, with no tolerance. As drawnPicture clears to magenta, a pixel the state left
// untouched fails too, so the black must have been painted by the state.
bool isBlack(const sf::Image& picture) {
    for (unsigned y = 0; y < picture.getSize().y; y++) {
        for (unsigned x = 0; x < picture.getSize().x; x++) {
            if (picture.getPixel(x, y) != sf::Color::Black) return false;
        }
    }
    return true;
}

// Whether a voice of the audio manager is playing the effect.
bool voicePlays(SFX sfx) {
    // Voices are matched by the address of the buffer they point to, not by the sound's content.
    const sf::SoundBuffer* buffer = Audio::getBuffer(sfx);
    for (int v = 0; v < Audio::NUM_VOICES; v++) {
        const sf::Sound* voice = Audio::getVoice(v);
        // The status matters as well as the buffer, since a sound that has ended still points to
        // its buffer.
        if (voice && voice->getBuffer() == buffer && voice->getStatus() == sf::Sound::Playing) {
            return true;
        }
    }
    return false;
}

// The expected values are whole opacity up to 0.75 s, then a straight line to zero at 2 s. At 1 s,
// 0.25 of the 1.25 s fade has gone, so 0.8 * 255 = 204; at 1.375 s half is left, 127.5, cut to
// 127. The 3 s case checks that the value stays at zero and does not go negative.
TEST(Splash, LogoIsWholeUntilItsFadeThenFadesToNothingAtTheEnd) {
    const struct {
        float seconds;
        int alpha;
    } cases[] = {{0.0f, 255}, {0.5f, 255}, {0.75f, 255}, {1.0f, 204}, {1.375f, 127},
                 // 1 - 0.8 is a little under 0.2 in single precision: 50.99..., so 50.
                 {1.75f, 50}, {2.0f, 0}, {3.0f, 0}};
    for (const auto& c : cases) {
        EXPECT_EQ(StateInitLoad::logoAlpha(sf::seconds(c.seconds)), c.alpha) << c.seconds << " s";
    }
}

// Walks one game along a single timeline. runFrame takes clock readings, not frame lengths: after
// readings of 1 ms and 500 ms the splash's time is 500 ms, not 501, so the readings must keep
// rising.
TEST(Splash, ChimesOnTheFirstUpdateFadesTheLogoAndThenPushesTheFirstScreenOnce) {
    audiotest::recordingPath();  // a sound device that records, where the machine has none
    const ShotFolder shots("rallora_splash");
    Game game(256, 224, 60);
    ASSERT_EQ(game.getStackSize(), 1u);
    // The cast is unchecked and relies on a new game having just the splash on its stack. The
    // shared pointer lets the test go on drawing the splash after the title covers it.
    auto splashState = std::static_pointer_cast<StateInitLoad>(game.getTopState());
    sf::Image logo;
    ASSERT_TRUE(logo.loadFromFile(StateInitLoad::LOGO_FILE));

    game.runFrame(sf::milliseconds(1));
    EXPECT_TRUE(splashState->isDingPlayed());
    // Without a loaded chime there is no buffer to look for, so only the splash's own flag is
    // checked then.
    if (Audio::getBuffer(SFX::DING)) {
        EXPECT_TRUE(voicePlays(SFX::DING)) << "the chime starts with the logo, not at its fade";
    }
    const sf::Image early = drawnPicture(*splashState, game);
    // The saved shots are for looking at; the comparison uses the image in memory.
    early.saveToFile(shots.file("splash_0.001s"));
    EXPECT_TRUE(showsLogo(early, logo, 255));

    game.runFrame(sf::milliseconds(500));
    EXPECT_EQ(splashState->getTime(), sf::milliseconds(500));
    const sf::Image whole = drawnPicture(*splashState, game);
    whole.saveToFile(shots.file("splash_0.5s"));
    EXPECT_TRUE(showsLogo(whole, logo, 255));

    game.runFrame(sf::milliseconds(1375));
    const sf::Image halfway = drawnPicture(*splashState, game);
    halfway.saveToFile(shots.file("splash_1.375s"));
    EXPECT_TRUE(showsLogo(halfway, logo, 127));

    // One reading a millisecond before the end and one exactly on it pin the moment at which the
    // title is pushed.
    game.runFrame(sf::milliseconds(1999));
    EXPECT_EQ(game.getStackSize(), 1u) << "nothing comes before the splash is over";
    game.runFrame(sf::milliseconds(2000));
    EXPECT_EQ(game.getStackSize(), 2u) << "the title";
    EXPECT_EQ(game.getTopState()->string(), "Start");
    EXPECT_TRUE(isBlack(drawnPicture(*splashState, game)));

    // Whenever the bottom state is on top again, the next screen comes at once.
    game.popStatesUntil(1);
    // This frame still leaves the splash alone on the stack; the next reading, 17 ms later, brings
    // the second state.
    game.runFrame(sf::milliseconds(2017));
    EXPECT_EQ(game.getStackSize(), 1u);
    game.runFrame(sf::milliseconds(2034));
    EXPECT_EQ(game.getStackSize(), 2u);
}

// ---------------------------------------------------------------------------------------------
// The load list

// A small picture file.
void writePicture(const fs::path& file) {
    fs::create_directories(file.parent_path());
    sf::Image image;
    image.create(4, 4, sf::Color::Red);
    // An ASSERT needs a function returning void, and its failure leaves only this helper, not the
    // test that called it.
    ASSERT_TRUE(image.saveToFile(file.string()));
}

// Each entry names a group, the pictures it needs and a call that records a letter, so the letters
// show which entries ran. Entries b, c and e need the missing file and f the broken one, which
// leaves a, d and g.
TEST(AssetLoadList, AMissingPictureIsReportedOnceAndOnlyTheCallsNeedingItAreLeftOut) {
    const fs::path dir = audiotest::makeTempDir("loadlist");
    const std::string good = (dir / "good.png").string();
    const std::string gone = (dir / "gone.png").string();
    const std::string broken = (dir / "broken.png").string();
    writePicture(good);
    // The temporary stream closes at the end of this statement, so the text is on disk before the
    // list reads the file.
    std::ofstream(broken) << "not a picture";
    std::vector<std::string> calls;
    // The name is captured by value because the returned function outlives the argument; the
    // vector is captured by reference so that all calls write to the same record.
    auto call = [&calls](const std::string& name) { return [&calls, name] { calls.push_back(name); }; };
    using Group = AssetLoadList::Group;
    const AssetLoadList list({
        {Group::FLOOR_OBJECTS, {good}, call("a")},
        {Group::ITEMS, {gone}, call("b")},
        {Group::SHARED, {good, gone}, call("c")},
        {Group::SHARED, {}, call("d")},
        {Group::ITEMS, {gone}, call("e")},
        {Group::SHARED, {broken}, call("f")},
        {Group::ITEMS, {good}, call("g")},
    });

    {
        CapturedErrors errors;
        // Three entries need the missing picture, yet it is returned once. The order is that of
        // first need, so moving entries in the list can change this expectation.
        EXPECT_EQ(list.run(), (std::vector<std::string>{gone, broken}));
        EXPECT_EQ(errors.text(), "ERROR: Can't load picture '" + gone + "'\n" +
                                     "ERROR: Can't load picture '" + broken + "'\n");
    }
    // The order counts here too. Entry c is left out although one of its two pictures is good, and
    // d runs because it needs none.
    EXPECT_EQ(calls, (std::vector<std::string>{"a", "d", "g"}));

    calls.clear();
    {
        CapturedErrors errors;
        // The bad pictures belong to entries of the other groups. Entry g shares a's picture but
        // is an item, so it must not run.
        EXPECT_TRUE(list.run(Group::FLOOR_OBJECTS).empty());
        EXPECT_EQ(errors.text(), "") << "a group reads only its own pictures";
    }
    EXPECT_EQ(calls, (std::vector<std::string>{"a"}));
    fs::remove_all(dir);
}

// The game's assets seen through symbolic links, with some pictures missing or broken.
class DamagedAssets {
   public:
    // The source must be an absolute path: a link's target is stored as given, and a relative one
    // would be looked up from the link's own folder.
    DamagedAssets(const fs::path& source, const std::vector<std::string>& missing,
                  const std::vector<std::string>& broken)
        : dir(audiotest::makeTempDir("damaged-assets")), previous(fs::current_path()) {
        std::vector<fs::path> damaged;
        for (const auto& file : missing) damaged.push_back(source / file);
        for (const auto& file : broken) damaged.push_back(source / file);
        mirror(source / "assets", dir / "assets", damaged);
        // mirror() has left a gap here inside a real folder, so this creates a new file. Were a
        // link in its place, the write would go through it and overwrite the real picture.
        for (const auto& file : broken) std::ofstream(dir / file) << "not a picture";
        fs::current_path(dir);
        Settings::setFilePath(Settings::FILE_NAME);
    }
    ~DamagedAssets() {
        // The working folder is restored before the tree is deleted. Deleting removes the links
        // themselves and leaves the files they point to.
        fs::current_path(previous);
        fs::remove_all(dir);
    }
    // A second owner would delete the same folder again.
    DamagedAssets(const DamagedAssets&) = delete;
    DamagedAssets& operator=(const DamagedAssets&) = delete;

   private:
    // Links every entry of `from` into `to`; a folder holding a damaged file is made anew with
    // links to all of its entries but that file.
    static void mirror(const fs::path& from, const fs::path& to, const std::vector<fs::path>& damaged) {
        fs::create_directories(to);
        for (const auto& entry : fs::directory_iterator(from)) {
            const fs::path& path = entry.path();
            bool isDamaged = false, holdsDamaged = false;
            for (const auto& d : damaged) {
                isDamaged = isDamaged || d == path;
                // The closing slash keeps a folder from matching a longer name: "assets/misc/" is
                // no prefix of "assets/misc2/x.png".
                const std::string prefix = path.string() + "/";
                holdsDamaged = holdsDamaged || d.string().compare(0, prefix.size(), prefix) == 0;
            }
            // Left absent: final for a missing picture, while the constructor fills the gap for a
            // broken one.
            if (isDamaged) continue;
            if (holdsDamaged) {
                mirror(path, to / path.filename(), damaged);
            } else {
                // One link can stand for a whole folder, so a new file written below it would land
                // in the source tree.
                fs::create_symlink(path, to / path.filename());
            }
        }
    }

    fs::path dir, previous;
};

TEST(AssetLoadList, TheGameStartsWithAMissingAndABrokenPictureReportingEachOnce) {
    const std::string wallMisc = "assets/objects/wall/misc.png";  // pipes, blocks, bananas, shells
    const std::string coin = "assets/misc/coin.png";
    // Taken before DamagedAssets changes the working folder; being absolute, it also suits the
    // links.
    const fs::path build = fs::current_path();
    {
        DamagedAssets damaged(build, {wallMisc}, {coin});
        // As at a real start, nothing is loaded yet.
        Pipe::assetGreenTexture.reset();
        RedShell::assetShell.reset();
        // Starts before the game is built and outlives it, so messages from loading through
        // shutdown are counted.
        CapturedErrors errors;
        {
            Game game(256, 224, 60);
            sf::Time clock = splash::runThrough(game);
            ASSERT_EQ(game.getTopState()->string(), "Start")
                << "the game goes on to the title";
            // A race set up as the title launches a series.
            series::pushFirstRace(game, clock, VERSUS, CC_100, MAPLE_MEADOWS_1);
            ASSERT_EQ(game.getTopState()->string(), "RaceStart");
            // A few seconds of the fly-over, drawn, with the pipes' and items' pictures empty.
            for (int frame = 1; frame <= 120; frame++) {
                // Steps of 17 ms are about one frame at 60 a second; 120 of them cover 2.04 s.
                game.runFrame(clock + sf::milliseconds(frame * 17));
            }
            EXPECT_EQ(Pipe::assetGreenTexture.getSize(), sf::Vector2u(0, 0));
            EXPECT_EQ(RedShell::assetShell.getSize(), sf::Vector2u(0, 0));
            EXPECT_NE(Podium::assetPodium.getSize(), sf::Vector2u(0, 0)) << "the rest is loaded";
            EXPECT_NE(TextUtils::getChar('a', true).getSize(), sf::Vector2u(0, 0));
            EXPECT_NE(StateCongratulations::assetRibbon.getSize(), sf::Vector2u(0, 0));
        }
        EXPECT_EQ(errors.linesContaining(wallMisc), 1) << errors.text();
        // With the count above, this shows that the single line naming the picture is the loader's
        // own message.
        EXPECT_EQ(errors.linesContaining("ERROR: Can't load picture '" + wallMisc + "'"), 1);
        EXPECT_EQ(errors.linesContaining(coin), 1) << errors.text();
        EXPECT_EQ(errors.linesContaining("Failed to"), 0) << "no complaint of the graphics library";
    }
    // Back to whole pictures for whatever runs next in this process.
    StateInitLoad::loadList().run();
}

}  // namespace

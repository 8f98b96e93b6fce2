// The attract-mode demo race on a real circuit: the karts scattered along the course, the camera
// that follows one kart and switches to another every eight seconds, the viewer keys, the keys
// and pad presses that end it with a fade, the letterboxed picture, and the whole road from an
// idle title into the demo and back to a fresh title.
#include <gtest/gtest.h>

#include <SFML/Graphics/Image.hpp>
#include <SFML/Graphics/RenderTexture.hpp>
#include <SFML/Window/Event.hpp>

#include <array>
#include <cmath>
#include <memory>
#include <vector>

#include "ai/gradientdescent.h"
#include "app/game.h"
#include "audiotestsupport.h"
#include "entities/collisionhashmap.h"
#include "input/input.h"
#include "map/map.h"
#include "map/questionpanel.h"
#include "race/racegrid.h"
#include "saved/settings.h"
#include "shared/definitions.h"
#include "shared/gamerandom.h"
#include "splash_support.h"
#include "states/race.h"
#include "states/racedemo.h"
#include "states/start.h"

namespace {

namespace fs = std::filesystem;

// Passed to srand15 before each demo is built, so random choices drawn from that generator repeat
// from run to run and do not depend on which tests ran earlier.
constexpr unsigned int SEED = 20240611;

// sf::Event is a union, so the type must match the member filled in. The modifier flags stay false
// even when the key is itself a modifier such as LControl, so the demo has only the key code to go
// by.
sf::Event keyPress(sf::Keyboard::Key code) {
    sf::Event event{};
    event.type = sf::Event::KeyPressed;
    event.key = sf::Event::KeyEvent{code, false, false, false, false};
    return event;
}

sf::Event padPress(unsigned int pad, unsigned int button) {
    sf::Event event{};
    event.type = sf::Event::JoystickButtonPressed;
    event.joystickButton = {pad, button};
    return event;
}

// Holds the place of the title beneath the demo, which the demo takes with it when it goes.
class StandInTitle : public State {
   public:
    using State::State;
    std::string string() const override { return "StandInTitle"; }
};

class RaceDemoTest : public ::testing::Test {
   protected:
    static void SetUpTestSuite() {
        audiotest::recordingPath();  // before the game opens the sound device
        // A settings file of the suite's own: the window at the default scale.
        dir = audiotest::makeTempDir("racedemo-suite");
        // The path changes before the first setting does, so the suite works on a settings file in
        // its temporary directory and not on the default one.
        Settings::setFilePath((dir / Settings::FILE_NAME).string());
        Settings::setResolutionIndex(Settings::DEFAULT_RESOLUTION_INDEX);
        game = std::make_unique<Game>(256, 224, 60);
        // Only the bottom state: the demos run above it, and it never gets a frame on top.
        baseStack = game->getStackSize();
    }
    static void TearDownTestSuite() {
        // The game is destroyed first, while its settings path and directory still exist; only
        // then is the default path restored and the directory deleted.
        game.reset();
        Settings::setFilePath(Settings::FILE_NAME);
        fs::remove_all(dir);
    }

    void SetUp() override {
        // The course is static state of Map, so each test loads it again, together with its AI
        // data, before the demo's init places karts by it.
        Map::loadCourse(CIRCUIT_ASSET_NAMES[MAPLE_MEADOWS_1]);
        Map::loadAI();
        // Seeding comes before both the constructor and init, so draws made in either are covered.
        srand15(SEED);
        game->pushState(std::make_shared<StandInTitle>(*game));
        demo = std::make_shared<StateRaceDemo>(*game);
        demo->init();
        game->pushState(demo);
    }
    void TearDown() override {
        // A test that let the demo finish and then ran a frame is already back at baseStack, and
        // nothing is left to remove.
        if (game->getStackSize() > baseStack) {
            // The last frame goes to an idle state: a demo on top could still pop states itself.
            game->pushState(std::make_shared<StandInTitle>(*game));
            game->popStatesUntil(static_cast<unsigned int>(baseStack));
            frame(FIXED_STEP);
        }
        demo.reset();
    }

    // runFrame takes the total time, not the length of the frame. The clock is shared by the suite
    // like the game, so it keeps growing from one test to the next and is not reset in SetUp.
    static void frame(sf::Time dt) {
        clock += dt;
        game->runFrame(clock);
    }
    void steps(int count) {
        for (int i = 0; i < count; i++) demo->fixedUpdate(FIXED_STEP);
    }
    // Counts 60 steps to the second and drops any fraction of a step: 8.5 s becomes 510 steps.
    void seconds(float duration) { steps(static_cast<int>(duration * 60.0f)); }
    // Goes straight to the demo without waiting for a frame, so a test can check the effect on the
    // next line.
    void press(sf::Keyboard::Key code) { demo->handleEvent(keyPress(code)); }

    // The demo drawn at the size the game draws at.
    sf::Image picture() const {
        unsigned int width = 0, height = 0;
        game->getCurrentResolution(width, height);
        sf::RenderTexture target;
        // ADD_FAILURE records the failure and carries on; a fatal ASSERT needs a function
        // returning void and would not compile here.
        if (!target.create(width, height)) ADD_FAILURE() << "no render texture";
        demo->draw(target);
        // The texture holds the finished drawing only after display(), so this must come before
        // the copy.
        target.display();
        return target.getTexture().copyToImage();
    }

    static inline fs::path dir;
    static inline std::unique_ptr<Game> game;
    static inline sf::Time clock;
    static inline std::size_t baseStack = 0;
    // The test shares ownership with the game's stack, so the demo can still be inspected after it
    // has been popped.
    std::shared_ptr<StateRaceDemo> demo;
};

TEST_F(RaceDemoTest, TheKartsStandAlongTheCourseEachFacingAlongTheGuidanceFieldAndRaceOn) {
    const StateRaceDemo::DriverArray& drivers = demo->getDrivers();
    for (int i = 0; i < 8; i++) {
        SCOPED_TRACE(i);
        const Driver& kart = *drivers[i];
        EXPECT_EQ(kart.id, i);
        EXPECT_EQ(kart.controlType, DriverControlType::AI_GRADIENT);
        EXPECT_EQ(kart.impediment, StateRaceDemo::DEMO_IMPEDIMENT);
        // At the start the ranking simply follows the ids: kart 0 leads and kart 7 is last.
        EXPECT_EQ(demo->getRanking()[i], &kart);
        const MapLand land = demo->getWorld().getLand(kart.position);
        EXPECT_NE(land, MapLand::BLOCK);
        EXPECT_NE(land, MapLand::OUTER);
        const sf::Vector2f along = demo->getWorld().getGuidance().getNextDirection(kart.position);
        // The heading is the angle of the guidance vector, with y growing down the course: a
        // direction of (0, -1) gives -PI/2, which is straight up.
        EXPECT_FLOAT_EQ(kart.posAngle, std::atan2(along.y, along.x));
    }
    // The karts are spread out, not stacked on the start line.
    const sf::Vector2f first = drivers[0]->position, last = drivers[7]->position;
    EXPECT_GT(std::hypot(first.x - last.x, first.y - last.y), 0.02f);
    // Nobody plays: nobody paces the karts.
    ASSERT_NE(drivers[0]->race, nullptr);
    EXPECT_TRUE(drivers[0]->race->players.empty());
    // The camera opens on the start line, looking up the course.
    EXPECT_EQ(demo->getCamera()->position,
              Map::getPlayerInitialPosition(1) * Map::PIXELS_TO_NORMALISED);
    EXPECT_EQ(demo->getCamera()->posAngle, RaceGrid::START_ANGLE);

    // The positions are copied because drivers refers to the demo's live karts, which move during
    // the steps below.
    std::array<sf::Vector2f, 8> placed;
    for (int i = 0; i < 8; i++) placed[i] = drivers[i]->position;
    seconds(3.0f);
    for (int i = 0; i < 8; i++) {
        const sf::Vector2f moved = drivers[i]->position - placed[i];
        // Measures the straight line from start to end, not the distance driven, so a kart that
        // only jitters on the spot fails.
        EXPECT_GT(std::hypot(moved.x, moved.y), 0.05f) << "kart " << i << " drives off";
    }
}

// Runs 25 seconds and notes the time whenever the target changes. With the first switch in the
// first step and a little over eight seconds between switches, they fall near 0, 8, 16 and 24 s,
// which makes four; a fifth would need about 32 s. A switch that picked the same kart again would
// go unnoticed and make the count fall short.
TEST_F(RaceDemoTest, TheCameraSwitchesAtOnceThenEveryEightSecondsToAnotherKart) {
    std::vector<sf::Time> switchTimes;
    int followed = demo->getTarget();
    EXPECT_EQ(followed, 0);
    float settledDistance = -1.0f;
    for (int i = 0; i < 25 * 60; i++) {
        demo->fixedUpdate(FIXED_STEP);
        if (demo->getTarget() != followed) {
            followed = demo->getTarget();
            switchTimes.push_back(demo->now());
        }
        // Long after the last switch, just before the next one, the camera has caught up.
        if (settledDistance < 0.0f && demo->now() > sf::seconds(23.5f)) {
            const sf::Vector2f gap =
                demo->getDrivers()[followed]->position - demo->getCamera()->position;
            settledDistance = std::hypot(gap.x, gap.y);
        }
    }
    // Fatal, because the next line reads the first element.
    ASSERT_EQ(switchTimes.size(), 4u);
    EXPECT_EQ(switchTimes[0], FIXED_STEP) << "the first switch comes in the first step";
    for (std::size_t k = 1; k < switchTimes.size(); k++) {
        const sf::Time gap = switchTimes[k] - switchTimes[k - 1];
        EXPECT_GT(gap, StateRaceDemo::TIME_BETWEEN_CAMERA_SWITCHES);
        // Switches can only happen on a step, so the gap overshoots the interval by a fraction of
        // a step; two steps leave room for rounding.
        EXPECT_LE(gap, StateRaceDemo::TIME_BETWEEN_CAMERA_SWITCHES + FIXED_STEP * 2.0f);
    }
    // The camera keeps near the kart it follows, a little behind it as the kart drives on.
    EXPECT_GT(settledDistance, 0.0f);
    EXPECT_LT(settledDistance, 4.0f * StateRaceDemo::CAMERA_DISTANCE);
}

TEST_F(RaceDemoTest, AFixedCameraKeepsItsKartWhileTabStillSwitches) {
    // Lets the immediate first switch happen before the camera is fixed; otherwise the target
    // noted below would not be a switched one.
    steps(1);
    press(sf::Keyboard::LControl);
    EXPECT_TRUE(demo->isFixCamera());
    EXPECT_EQ(demo->getMessage(), "fix camera > on");
    const int followed = demo->getTarget();
    // Thirty seconds span several switching intervals, so a timer that ignored the fixed camera
    // would show up.
    for (int i = 0; i < 30 * 60; i++) {
        demo->fixedUpdate(FIXED_STEP);
        ASSERT_EQ(demo->getTarget(), followed) << "at " << demo->now().asSeconds();
    }
    press(sf::Keyboard::Tab);
    EXPECT_NE(demo->getTarget(), followed);
    const int next = demo->getTarget();
    press(sf::Keyboard::Tab);
    EXPECT_NE(demo->getTarget(), next);
    EXPECT_FALSE(demo->isExiting()) << "viewer keys never end the demo";

    press(sf::Keyboard::LControl);
    EXPECT_EQ(demo->getMessage(), "fix camera > off");
    const int beforeSwitch = demo->getTarget();
    // Longer than one switching interval, so at least one automatic switch falls due.
    seconds(8.5f);
    EXPECT_NE(demo->getTarget(), beforeSwitch) << "switching again once the camera is free";
}

TEST_F(RaceDemoTest, RidingInTheFollowedKartTheCameraTakesItsPlaceAndHeading) {
    seconds(1.0f);
    press(sf::Keyboard::Space);
    EXPECT_EQ(demo->getMessage(), "first person camera > on");
    for (int i = 0; i < 30; i++) {
        demo->fixedUpdate(FIXED_STEP);
        // The target is looked up again in each step, so the comparison would hold even across a
        // switch. Equality is exact: the camera takes over the kart's values and does not ease
        // towards them.
        const Driver& kart = *demo->getDrivers()[demo->getTarget()];
        ASSERT_EQ(demo->getCamera()->position, kart.position);
        ASSERT_EQ(demo->getCamera()->posAngle, kart.posAngle);
    }
    press(sf::Keyboard::Space);
    EXPECT_FALSE(demo->isFirstPerson());
    EXPECT_EQ(demo->getMessage(), "first person camera > off");
}

TEST_F(RaceDemoTest, NumberSevenWithAutomaticUseMakesEveryKartFireAThunderAtOnce) {
    seconds(1.0f);
    // No step runs after the press, so the checks below see the state just as the key handler left
    // it: items handed out and already used.
    press(sf::Keyboard::Num7);
    for (const auto& kart : demo->getDrivers()) EXPECT_EQ(kart->powerUp, PowerUps::NONE);
    // Every kart shrinks every kart ahead of it: all but the last one are small.
    const RaceRankingArray& ranking = demo->getRanking();
    for (int k = 0; k < 8; k++) {
        SCOPED_TRACE(k);
        // Index 0 is the leader. Kart 7 has nobody behind it to strike it, while kart 6 is still
        // hit by kart 7, hence k < 7.
        EXPECT_EQ(ranking[k]->animator.getSmallTime() > sf::Time::Zero, k < 7);
    }
}

TEST_F(RaceDemoTest, WithoutAutomaticUseTheKartsKeepTheirItemsAndOnlyTheFollowedOneUsesIt) {
    seconds(1.0f);
    press(sf::Keyboard::LControl);  // the same kart all along
    press(sf::Keyboard::LAlt);
    EXPECT_FALSE(demo->isAutoUseItems());
    EXPECT_EQ(demo->getMessage(), "auto use items > off");
    press(sf::Keyboard::Num2);  // coins for everybody, worth using at once with few coins
    const StateRaceDemo::DriverArray& karts = demo->getDrivers();
    for (const auto& kart : karts) EXPECT_EQ(kart->powerUp, PowerUps::COIN);
    const int followed = demo->getTarget();
    bool followedUsedIt = false;
    for (int i = 0; i < 4 * 60; i++) {
        demo->fixedUpdate(FIXED_STEP);
        // Once true it stays true, so the kart may pick up another item later without undoing the
        // result.
        followedUsedIt = followedUsedIt || karts[followed]->powerUp != PowerUps::COIN;
        for (int k = 0; k < 8; k++) {
            if (k != followed) {
                // Checked in every step and not just at the end, so a coin used and then replaced
                // by another would still be caught if a step ends in between.
                ASSERT_EQ(karts[k]->powerUp, PowerUps::COIN) << k;
            }
        }
    }
    EXPECT_TRUE(followedUsedIt);
}

TEST_F(RaceDemoTest, EmptiedItemPanelsRefillEveryTwoSeconds) {
    // The first step comes before the panels are emptied, and the waiting time below is counted
    // from it.
    steps(1);
    std::vector<FloorObject*> panels;
    for (const auto& object : demo->getWorld().getFloorObjects()) {
        // The pointers are borrowed from the world, which owns the objects, so they are good only
        // while the demo lives.
        if (dynamic_cast<QuestionPanel*>(object.get())) panels.push_back(object.get());
    }
    ASSERT_FALSE(panels.empty());
    for (FloorObject* panel : panels) panel->setState(FloorObjectState::INACTIVE);
    // Stops at the last step that does not pass the first step's time plus the refresh interval.
    // The panels must still be empty there, and the two steps that follow cross the limit.
    while (demo->now() + FIXED_STEP <= FIXED_STEP + StateRaceDemo::TIME_BETWEEN_QP_REFRESHES) {
        demo->fixedUpdate(FIXED_STEP);
    }
    EXPECT_EQ(panels.front()->getState(), FloorObjectState::INACTIVE) << "not yet";
    steps(2);
    for (FloorObject* panel : panels) EXPECT_EQ(panel->getState(), FloorObjectState::ACTIVE);
}

TEST_F(RaceDemoTest, AnOrdinaryKeyFadesTheDemoOutAndASecondKeyDoesNotStartTheFadeAgain) {
    // Long enough for the half-second fade in to be over, so the fade out starts from a clear
    // picture and its time from zero.
    seconds(2.0f);
    press(sf::Keyboard::X);
    EXPECT_TRUE(demo->isExiting());
    EXPECT_EQ(demo->getFadeTime(), sf::Time::Zero);
    // A third of a second, still inside the half-second fade, so a restart would show as a smaller
    // fade time.
    steps(20);
    const sf::Time fading = demo->getFadeTime();
    press(sf::Keyboard::Escape);
    EXPECT_EQ(demo->getFadeTime(), fading);
    steps(1);
    demo->handleEvent(padPress(0, 1));
    EXPECT_EQ(demo->getFadeTime(), fading + FIXED_STEP);
    EXPECT_FALSE(demo->isPopped());
    // Half a second after the first key the demo and the title beneath it go.
    while (!demo->isPopped() && demo->getFadeTime() < StateRaceDemo::FADE_TIME + FIXED_STEP) {
        demo->fixedUpdate(FIXED_STEP);
    }
    ASSERT_TRUE(demo->isPopped());
    EXPECT_GE(demo->getFadeTime(), StateRaceDemo::FADE_TIME);
    EXPECT_LT(demo->getFadeTime(), StateRaceDemo::FADE_TIME + FIXED_STEP);
    const sf::Time stopped = demo->now();
    const sf::Vector2f kart = demo->getDrivers()[0]->position;
    // Keeps stepping the popped demo on purpose; its clock and karts must stay where they were.
    steps(10);
    EXPECT_EQ(demo->now(), stopped) << "nothing moves once gone";
    EXPECT_EQ(demo->getDrivers()[0]->position, kart);
    frame(FIXED_STEP);
    EXPECT_EQ(game->getStackSize(), baseStack) << "the demo and the title beneath it are gone";
}

TEST_F(RaceDemoTest, APadPressEndsTheDemoLikeAKey) {
    steps(1);
    demo->handleEvent(padPress(0, 0));
    EXPECT_TRUE(demo->isExiting());
}

// The key must not make the screen jump. At 0.15 s the fade in leaves about 255 * (1 - 0.15 / 0.5)
// = 178 of black. A fade out has that darkness at 0.35 s, so the fade time has to move there
// rather than restart at zero. The tolerance of 1 covers truncation to whole alpha values.
TEST_F(RaceDemoTest, AKeyDuringTheFadeInFadesOutFromTheDarknessReached) {
    steps(9);  // 0.15 s into the half-second fade in
    const int before = StateRaceDemo::fadeAlpha(demo->getFadeTime(), false, false);
    press(sf::Keyboard::Return);
    const int after = StateRaceDemo::fadeAlpha(demo->getFadeTime(), true, false);
    EXPECT_NEAR(after, before, 1);
    steps(1);
    EXPECT_GT(StateRaceDemo::fadeAlpha(demo->getFadeTime(), true, false), after);
}

TEST(RaceDemoFade, TheBlackFadesInOutAndStaysOnceGone) {
    // Halfway gives 255 * 0.5 = 127.5, cut to 127. Times past the fade stay at the end value, and
    // popped outranks the rest: the picture is black whatever the time or the exiting flag.
    const struct {
        float seconds;
        bool exiting, popped;
        int alpha;
    } cases[] = {{0.0f, false, false, 255},  {0.25f, false, false, 127}, {0.5f, false, false, 0},
                 {3.0f, false, false, 0},    {0.0f, true, false, 0},     {0.25f, true, false, 127},
                 {0.5f, true, false, 255},   {0.1f, true, true, 255},    {5.0f, false, true, 255}};
    for (const auto& c : cases) {
        EXPECT_EQ(StateRaceDemo::fadeAlpha(sf::seconds(c.seconds), c.exiting, c.popped), c.alpha)
            << c.seconds << " s, exiting " << c.exiting << ", popped " << c.popped;
    }
}

TEST(RaceDemoFade, TheViewerMessageStaysTwoSecondsThenFadesOverTwoMore) {
    // The moment at which the message starts to fade. At 11 s half of the two-second fade is over,
    // which leaves 127, and from 12 s on the alpha is held at 0 and does not go negative.
    const sf::Time end = sf::seconds(10.0f);
    const struct {
        float now;
        int alpha;
    } cases[] = {{8.5f, 255}, {10.0f, 255}, {11.0f, 127}, {12.0f, 0}, {20.0f, 0}};
    for (const auto& c : cases) {
        EXPECT_EQ(StateRaceDemo::messageAlpha(sf::seconds(c.now), end), c.alpha) << c.now;
    }
}

TEST(RaceDemoCamera, TheCameraTurnsTheShorterWayRound) {
    // From 3 to -3 the plain difference is -6, but going on past PI is only 2 * PI - 6 = 0.283, so
    // a tenth of it gives about 3.028. The result is not wrapped: 10 towards 0 goes up to about
    // 10.257, because 4 * PI is the nearest equivalent of 0.
    const struct {
        float angle, goal, turned;
    } cases[] = {{0.0f, 1.0f, 0.1f},
                 {3.0f, -3.0f, 3.0f + 0.1f * (2.0f * PI - 6.0f)},
                 {-3.0f, 3.0f, -3.0f - 0.1f * (2.0f * PI - 6.0f)},
                 {10.0f, 0.0f, 10.0f + 0.1f * (4.0f * PI - 10.0f)},
                 {1.0f, 1.0f, 1.0f}};
    for (const auto& c : cases) {
        EXPECT_NEAR(StateRaceDemo::turnTowards(c.angle, c.goal, 0.1f), c.turned, 1e-5f)
            << c.angle << " towards " << c.goal;
    }
}

TEST(RaceDemoCamera, TheCameraClosesInOnItsPlaceBesideTheKartAndTurnsToLookAtIt) {
    // Handed to the drivers by address, so it is declared before them and outlives them.
    RaceRankingArray ranking{};
    const auto make = [&ranking](const sf::Vector2f& position) {
        std::shared_ptr<Driver> driver =
            RaceGrid::makeCamera({0.0f, 0.0f}, VehicleProperties::GODMODE, &ranking);
        driver->setPositionAndReset(position, RaceGrid::START_ANGLE);
        return driver;
    };
    const std::shared_ptr<Driver> kart = make({0.5f, 0.5f});
    const std::shared_ptr<Driver> camera = make({0.2f, 0.3f});
    // The place is the kart's position plus CAMERA_DISTANCE in the direction of this angle. With y
    // growing downwards, PI / 2 adds the whole distance to y and nothing to x.
    const float offset = PI / 2.0f;  // the camera's place is below the kart on the course
    const sf::Vector2f place(0.5f, 0.5f + StateRaceDemo::CAMERA_DISTANCE);
    StateRaceDemo::followKart(*camera, *kart, offset);
    // One call covers 3% of the remaining way: x goes from 0.2 to 0.2 + 0.03 * 0.3 = 0.209.
    EXPECT_NEAR(camera->position.x, 0.2f + 0.03f * (place.x - 0.2f), 1e-6f);
    EXPECT_NEAR(camera->position.y, 0.3f + 0.03f * (place.y - 0.3f), 1e-6f);
    // The viewing angle is taken from the camera's position after the move, so followKart has to
    // move first and turn second.
    const float firstLook = std::atan2(0.5f - camera->position.y, 0.5f - camera->position.x);
    EXPECT_NEAR(camera->posAngle, StateRaceDemo::turnTowards(-PI / 2.0f, firstLook, 0.1f), 1e-6f);

    // After 600 calls 0.97^600, roughly a hundred-millionth, of the first gap is left, far below
    // the tolerances.
    for (int i = 0; i < 600; i++) StateRaceDemo::followKart(*camera, *kart, offset);
    EXPECT_NEAR(camera->position.x, place.x, 1e-4f);
    EXPECT_NEAR(camera->position.y, place.y, 1e-4f);
    // Looking up the course at the kart, whatever whole turns the angle took on the way.
    EXPECT_NEAR(std::remainder(camera->posAngle + PI / 2.0f, 2.0f * PI), 0.0f, 1e-3f);
}

TEST(RaceDemoKeys, OnlyTheViewerKeysAreKeptForTheViewer) {
    // Takes both ends and the middle of the range Num1 to Num7, along with the other viewer keys.
    for (sf::Keyboard::Key code : {sf::Keyboard::Num1, sf::Keyboard::Num4, sf::Keyboard::Num7,
                                   sf::Keyboard::Tab, sf::Keyboard::LAlt, sf::Keyboard::LControl,
                                   sf::Keyboard::Space}) {
        EXPECT_TRUE(StateRaceDemo::isViewerKey(code)) << code;
    }
    // Covers the neighbours that are easy to let in by mistake: the digits just outside the range,
    // the keypad's 1 and the right-hand twins of Alt and Control. As they are not viewer keys,
    // they do not belong to the viewer's controls.
    for (sf::Keyboard::Key code :
         {sf::Keyboard::Num0, sf::Keyboard::Num8, sf::Keyboard::Numpad1, sf::Keyboard::RAlt,
          sf::Keyboard::RControl, sf::Keyboard::Return, sf::Keyboard::Escape, sf::Keyboard::X,
          sf::Keyboard::Unknown}) {
        EXPECT_FALSE(StateRaceDemo::isViewerKey(code)) << code;
    }
}

// ---------------------------------------------------------------------------------------------
// The picture

// Share of the pixels of a native box (scaled to the canvas) that are not black.
float litShare(const sf::Image& image, unsigned left, unsigned top, unsigned right,
               unsigned bottom) {
    // Canvas pixels per native pixel, from a native width of 256. The right and bottom edges of
    // the box are exclusive.
    const unsigned s = image.getSize().x / 256;
    int lit = 0, total = 0;
    for (unsigned y = top * s; y < bottom * s; y++) {
        for (unsigned x = left * s; x < right * s; x++) {
            const sf::Color c = image.getPixel(x, y);
            total++;
            // Adds 1 when the three channels together exceed 24, so nearly black pixels still
            // count as black.
            lit += c.r + c.g + c.b > 24;
        }
    }
    // An empty box gives 0 instead of a division by zero.
    return total ? static_cast<float>(lit) / total : 0.0f;
}

// Counts exact matches, alpha included, in canvas pixels, so the same text yields more at a larger
// scale.
int countColour(const sf::Image& image, unsigned left, unsigned top, unsigned right,
                unsigned bottom, const sf::Color& colour) {
    const unsigned s = image.getSize().x / 256;
    int count = 0;
    for (unsigned y = top * s; y < bottom * s; y++) {
        for (unsigned x = left * s; x < right * s; x++) count += image.getPixel(x, y) == colour;
    }
    return count;
}

// Compares whole rows, with the scale taken from the first picture; both must have the same size.
float changedShare(const sf::Image& a, const sf::Image& b, unsigned top, unsigned bottom) {
    const unsigned s = a.getSize().x / 256;
    int changed = 0, total = 0;
    for (unsigned y = top * s; y < bottom * s; y++) {
        for (unsigned x = 0; x < a.getSize().x; x++) {
            total++;
            changed += a.getPixel(x, y) != b.getPixel(x, y);
        }
    }
    return total ? static_cast<float>(changed) / total : 0.0f;
}

TEST_F(RaceDemoTest, TheRaceShowsBetweenBlackBandsUnderTheTitleAndAboveTheCredits) {
    EXPECT_EQ(litShare(picture(), 0, 0, 256, 224), 0.0f) << "black as the fade in begins";
    // Past the half-second fade in. The colour counts below need exact matches, which leftover
    // black over the picture would spoil.
    seconds(0.6f);
    const sf::Image first = picture();
    seconds(0.8f);
    const sf::Image later = picture();
    for (const sf::Image* shot : {&first, &later}) {
        // Rows 30 to 142 show the sky and the course; above and below, black with the texts.
        EXPECT_GT(litShare(*shot, 0, 31, 256, 141), 0.9f);
        EXPECT_EQ(litShare(*shot, 0, 0, 256, 11), 0.0f);
        EXPECT_EQ(litShare(*shot, 0, 22, 256, 30), 0.0f);
        EXPECT_EQ(litShare(*shot, 0, 143, 256, 155), 0.0f);
        EXPECT_EQ(litShare(*shot, 0, 214, 256, 224), 0.0f);
        EXPECT_GT(countColour(*shot, 58, 12, 100, 17, Color::Default), 20) << "the title";
        for (const unsigned row : {156u, 168u, 180u, 204u}) {
            EXPECT_GT(countColour(*shot, 40, row, 256, row + 5, Color::Default), 40)
                << "credits line at " << row;
        }
    }
    EXPECT_GT(changedShare(first, later, 31, 141), 0.2f) << "the race moves";
    EXPECT_EQ(changedShare(first, later, 143, 224), 0.0f) << "the credits stay";
}

// The real game: the title left alone hands over to the demo, and a key brings a fresh title.
class RaceDemoFlowTest : public ::testing::Test {
   protected:
    // Each test here has its own game and clock, since the flow has to start from the splash
    // screens.
    void SetUp() override {
        audiotest::recordingPath();
        dir = audiotest::makeTempDir("racedemo");
        Settings::setFilePath((dir / Settings::FILE_NAME).string());
        Settings::setResolutionIndex(Settings::DEFAULT_RESOLUTION_INDEX);
        game = std::make_unique<Game>(256, 224, 60);
    }
    void TearDown() override {
        game.reset();
        Settings::setFilePath(Settings::FILE_NAME);
        fs::remove_all(dir);
    }
    // The addition yields the new total, which is the time runFrame expects.
    void frame(sf::Time dt) { game->runFrame(clock += dt); }

    fs::path dir;
    std::unique_ptr<Game> game;
    sf::Time clock;
};

TEST_F(RaceDemoFlowTest, AnIdleTitleHandsOverToTheDemoAndAKeyBringsAFreshTitle) {
    // The splash run returns the time it reached, and later frames must go on from there.
    clock = splash::runThrough(*game);
    const auto title = std::dynamic_pointer_cast<StateStart>(game->getTopState());
    ASSERT_TRUE(title);
    // The title loads its circuit in the background, so the course name is read only once that has
    // finished.
    title->waitForBackgroundLoad();
    const std::string circuit = Map::getCourse();

    // Ten idle seconds on the title, its half-second fade in and the fade to the demo.
    sf::Time idle;
    // The 15 seconds are a bound, so a title that never hands over fails the cast below instead of
    // looping forever.
    while (game->getTopState() == title && idle < sf::seconds(15.0f)) {
        frame(sf::milliseconds(250));
        idle += sf::milliseconds(250);
    }
    const auto demo = std::dynamic_pointer_cast<StateRaceDemo>(game->getTopState());
    ASSERT_TRUE(demo) << game->getTopState()->string();
    // Ten seconds of waiting plus two half-second fades: the handover must take more than 11 s.
    EXPECT_GT(idle, sf::seconds(StartMenu::TIME_DEMO_WAIT + 2 * StartMenu::TIME_FADE_TOTAL));
    EXPECT_EQ(Map::getCourse(), circuit) << "the demo races the circuit the title loaded";
    frame(sf::seconds(0.9f));
    frame(sf::seconds(0.9f));
    EXPECT_GT(demo->now(), sf::seconds(1.5f));

    game->deliverEvent(keyPress(sf::Keyboard::Return));
    // The two frames together make 0.6 s, more than the half-second fade. Had Escape restarted it,
    // only 0.3 s would have passed and the demo would not be popped yet.
    frame(sf::milliseconds(300));
    game->deliverEvent(keyPress(sf::Keyboard::Escape));  // no new fade, no exit question
    frame(sf::milliseconds(300));
    EXPECT_TRUE(demo->isPopped());
    frame(FIXED_STEP);
    // The bottom state and the fresh title: both the demo and the old title have gone.
    ASSERT_EQ(game->getStackSize(), 2u);
    const auto fresh = std::dynamic_pointer_cast<StateStart>(game->getTopState());
    ASSERT_TRUE(fresh);
    // The old title is still held by the test, so its address cannot have been reused and
    // differing pointers prove a new object.
    EXPECT_NE(fresh, title);
    EXPECT_EQ(fresh->getMenu().getState(), StartMenuState::FADE_IN);
    EXPECT_FALSE(game->isExitRequested());
    // Lets the fresh title finish loading before TearDown destroys the game.
    fresh->waitForBackgroundLoad();
}

}  // namespace

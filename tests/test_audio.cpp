/*
 * Checks the Audio functions at three levels: the volume curve and engine pitch as plain
 * calculations, the voices, tracks and engines by the state they report, and the sound itself by
 * measuring a recording of the output. The fixture stops all sound and sets both volumes to one
 * half around generated tones in a folder of its own. Audio keeps its state for the whole process,
 * so the voice tests first find out which voice a play took and count on from there. The case of a
 * missing sound device runs in a child process, which reports back through its exit code and error
 * output.
 */
#include <SFML/System/Err.hpp>
#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "audio/audio.h"
#include "audiotestsupport.h"

namespace {

namespace fs = std::filesystem;
using audiotest::framesOf;

// 80 x logFunc(x) for the volumes the tests use.
const float LOUDNESS_HALF = 20.77098f;
// Just under 80, because logFunc(1.0) comes out as 0.99999988 and not 1; only settings somewhat
// above 1, such as 1.05, reach the cap.
const float LOUDNESS_FULL = 79.99999f;

// The curve is far from linear: a setting of one half gives only about a quarter of the loudness.
// Settings below 0 or above 1 must give exactly the ends of the range, since the result is
// multiplied into a loudness.
TEST(AudioVolume, LogCurveRisesFromZeroToOneAndIsCappedOutsideIt) {
    const struct {
        float x;
        float expected;
    } cases[] = {{0.0f, 0.0f},  {0.5f, 0.2596373f}, {1.0f, 0.99999988f}, {1.05f, 1.0f},
                 {1.2f, 1.0f},  {3.0f, 1.0f},       {-0.5f, 0.0f}};
    for (const auto& c : cases) {
        EXPECT_FLOAT_EQ(Audio::logFunc(c.x), c.expected) << "x = " << c.x;
    }
}

// The same setting of 0.5 gives two loudnesses: 100 x 0.2596373 = 25.96373 at the start, but 80 x
// 0.2596373 = 20.77098 once setVolume has run.
TEST(AudioVolume, StartLoudnessUsesTheFullScaleAndSetVolumeTheEightyScale) {
    // Before any setVolume the loudness is 100 x logFunc(0.5).
    Audio::restoreStartVolumes();
    EXPECT_FLOAT_EQ(Audio::getMusicLoudness(), 25.96373f);
    EXPECT_FLOAT_EQ(Audio::getSfxLoudness(), 25.96373f);
    EXPECT_FLOAT_EQ(Audio::getMusicVolume(), 0.5f);

    Audio::setVolume(1.0f, 0.5f);
    EXPECT_FLOAT_EQ(Audio::getMusicLoudness(), LOUDNESS_FULL);
    // EXPECT_FLOAT_EQ accepts a difference of a few float steps, and 80 is only one step above
    // LOUDNESS_FULL, so this strict comparison is what tells full volume from the capped value.
    EXPECT_LT(Audio::getMusicLoudness(), 80.0f);
    EXPECT_FLOAT_EQ(Audio::getSfxLoudness(), LOUDNESS_HALF);
    EXPECT_FLOAT_EQ(Audio::getMusicVolume(), 1.0f);
    EXPECT_FLOAT_EQ(Audio::getSfxVolume(), 0.5f);

    // A setting above 1 hits the cap of the curve, so the loudness is the whole 80, and a setting
    // of 0 is complete silence.
    Audio::setVolume(4.0f, 0.0f);
    EXPECT_FLOAT_EQ(Audio::getMusicLoudness(), 80.0f);
    EXPECT_FLOAT_EQ(Audio::getSfxLoudness(), 0.0f);
    Audio::restoreStartVolumes();
}

// The rows add up from separate parts: the idle pitch of 1, a rise with forward speed that reaches
// 1 at 0.2496, a drop of 0.325 for a turning of 1.8 and a rise of 0.35 for a height of 3. With
// half the reference speed and a turn that is 1 + 0.5 - 0.325 = 1.175. The sum is capped at 2.
TEST(AudioEngine, PitchFollowsSpeedTurningAndHeight) {
    const struct {
        float forward, turning, height, expected;
    } cases[] = {
        {0.0f, 0.0f, 0.0f, 1.0f},        // idle
        {0.1248f, 0.0f, 0.0f, 1.5f},     // half of the reference speed
        {0.2496f, 0.0f, 0.0f, 2.0f},     // reference speed
        {0.4f, 0.0f, 0.0f, 2.0f},        // capped
        {0.0f, 1.8f, 0.0f, 0.675f},      // turning lowers it
        {0.0f, -1.8f, 0.0f, 0.675f},     // in either direction
        {0.1248f, 1.8f, 0.0f, 1.175f},   //
        {0.1248f, 0.0f, 3.0f, 1.85f},    // a jump revs up
        {0.5f, 0.0f, 3.0f, 2.0f},        // still capped in the air
        {0.0f, 0.0f, -1.0f, 1.0f},       // only a height above the ground counts
    };
    for (const auto& c : cases) {
        EXPECT_NEAR(Audio::enginePitch(c.forward, c.turning, c.height), c.expected, 1e-6f)
            << c.forward << " " << c.turning << " " << c.height;
    }
    // If the drop went on at the rate of the rows above, a turning of 10 would take about 1.8 off
    // the idle pitch and leave it below zero; the result has to stay positive.
    EXPECT_GT(Audio::enginePitch(0.0f, 10.0f, 0.0f), 0.0f);
}

// Runs in a fresh process whose audio device cannot open (OpenAL's wave back end is told to write
// into a folder that does not exist), calls every kind of audio function, and exits with 0 only
// when each was silent, the game said so in exactly one line, and the audio library reported
// nothing (each OpenAL call made without a device would have been reported).
[[noreturn]] void useEveryAudioFunctionWithoutDevice() {
    const fs::path dir = audiotest::makeTempDir("nodevice");
    const fs::path conf = dir / "alsoft.conf";
    // OpenAL Soft reads this file when it starts up, so it must be written, and ALSOFT_CONF set,
    // before the first Audio call. Naming wave as the only driver keeps it from falling back on a
    // real device. The temporary stream closes the file at the end of the statement.
    std::ofstream(conf) << "[general]\ndrivers=wave\n[wave]\nfile="
                        << (dir / "no-such-folder" / "out.wav").string() << "\n";
    ::setenv("ALSOFT_CONF", conf.c_str(), 1);
    // The sound files do exist, so a load that fails below fails for want of a device and not of a
    // file.
    audiotest::writeTone(dir / "tone.wav", 0.5f, 440.0f);
    audiotest::writeTone(dir / Audio::ENGINE_FILE, 0.5f, 440.0f);
    // The names given to Audio below are relative and are looked up from here.
    fs::current_path(dir);

    // Both error streams are caught in strings, the game's own and SFML's, so that each can be
    // compared as a whole at the end.
    std::ostringstream ours, library;
    std::streambuf* const cerrBuffer = std::cerr.rdbuf(ours.rdbuf());
    std::streambuf* const libraryBuffer = sf::err().rdbuf(library.rdbuf());
    std::vector<std::string> faults;
    // Faults are collected rather than asserted: the parent process sees only the exit code and
    // the error output, and one run can then name every fault.
    const auto check = [&faults](bool ok, const char* what) {
        if (!ok) faults.emplace_back(what);
    };

    check(!Audio::load(SFX::COIN, "tone.wav"), "an effect loaded");
    check(!Audio::load(Music::MENU_TITLE_SCREEN, "tone.wav"), "a track loaded");
    Audio::loadDing();
    Audio::loadAll();
    Audio::loadCircuit("assets/circuit/nowhere");
    Audio::setVolume(1.0f, 1.0f);
    // Looped plays come before the queries on purpose: a loop is what isPlaying would answer for,
    // so a false below means that nothing was started.
    Audio::play(SFX::COIN, true);
    Audio::play(SFX::MENU_MOVE, false);
    Audio::setPitch(SFX::COIN, 1.5f);
    Audio::play(Music::MENU_TITLE_SCREEN, true);
    Audio::fadeOut(Music::MENU_TITLE_SCREEN, sf::seconds(0.1f), sf::seconds(1.0f));
    Audio::playEngines(0, true);
    Audio::setEnginesVolume(50.0f);
    Audio::updateEngine({0.5f, 0.5f}, 1.0f, 0.1f, 0.2f);
    Audio::updateListener({0.5f, 0.5f}, 1.0f, 0.0f);
    check(Audio::isSilent(), "not reported silent");
    check(Audio::countPlayingVoices() == 0, "a voice plays");
    check(!Audio::isPlaying(SFX::COIN), "a looped effect plays");
    check(!Audio::isMusicPlaying(Music::MENU_TITLE_SCREEN), "music plays");
    // Without a device there are no voice or buffer objects at all, so callers get null here,
    // unlike a missing file, which leaves an empty buffer.
    check(Audio::getVoice(0) == nullptr, "a voice exists");
    check(Audio::getBuffer(SFX::COIN) == nullptr, "a buffer exists");
    check(Audio::getTrackVolume(Music::MENU_TITLE_SCREEN) == 0.0f, "a track has a volume");
    check(Audio::getEnginePitch(0) == 0.0f, "an engine has a pitch");
    check(!Audio::isEngineRelative(0), "an engine is placed");
    // The setting is kept apart from the sound: the 1.0 given to setVolume above can still be read
    // back although nothing can play.
    check(Audio::getMusicVolume() == 1.0f, "the music setting was lost");
    Audio::pauseMusic();
    Audio::resumeMusic();
    Audio::pauseSFX();
    Audio::resumeSFX();
    Audio::pauseEngines();
    Audio::resumeEngines();
    Audio::stop(SFX::COIN);
    Audio::stopMusic();
    Audio::stopSFX();
    Audio::stopEngines();

    // The real buffers must be back before the report is printed, or it would end up in the
    // strings and the parent would find nothing to match.
    std::cerr.rdbuf(cerrBuffer);
    sf::err().rdbuf(libraryBuffer);
    // Comparing the whole text, not searching in it, makes a second line or a repeated message
    // count as a fault too.
    check(ours.str() == "Audio: no sound device, the game runs silently\n",
          "not exactly one line about the missing device");
    check(library.str().empty(), "the audio library reported errors");
    std::cerr << ours.str() << library.str();
    for (const std::string& fault : faults) {
        std::cerr << "fault: " << fault << "\n";
    }
    // Exiting runs the destructors of the audio manager, which must not fail either.
    std::exit(faults.empty() ? EXIT_SUCCESS : EXIT_FAILURE);
}

TEST(AudioWithoutDevice, EveryFunctionIsSilentAfterOneLineSaysSo) {
    // The child is a new process: the audio device of this one may be open already.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The pattern only has to occur somewhere in the child's error output; that it is the only
    // line is checked in the child, which then exits with failure.
    EXPECT_EXIT(useEveryAudioFunctionWithoutDevice(), ::testing::ExitedWithCode(EXIT_SUCCESS),
                "Audio: no sound device, the game runs silently");
}

// Gives each test a temporary folder named after it, with three effects loaded from generated
// tones, all sound stopped and both volumes at one half, so LOUDNESS_HALF is the expected loudness
// unless a test sets another.
class AudioTest : public ::testing::Test {
   protected:
    void SetUp() override {
        audiotest::recordingPath();  // before the first sound object opens the device
        dir = audiotest::makeTempDir(
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // Three seconds is long enough for voices to be still playing when a test counts them; the
        // short tone is for the recording, which has to wait for its end.
        audiotest::writeTone(dir / "long.wav", 3.0f, 440.0f);
        audiotest::writeTone(dir / "short.wav", 0.3f, 1000.0f);
        ASSERT_TRUE(Audio::load(SFX::COIN, (dir / "long.wav").string()));
        ASSERT_TRUE(Audio::load(SFX::SKID, (dir / "long.wav").string()));
        ASSERT_TRUE(Audio::load(SFX::HIT, (dir / "short.wav").string()));
        Audio::stopSFX();
        Audio::stopMusic();
        Audio::stopEngines();
        Audio::setVolume(0.5f, 0.5f);
        startDir = fs::current_path();
    }

    void TearDown() override {
        Audio::stopSFX();
        Audio::stopMusic();
        Audio::stopEngines();
        // Some tests move into the temporary folder, so the process must leave it before it is
        // removed; otherwise later relative paths would start from a folder that is gone.
        fs::current_path(startDir);
        fs::remove_all(dir);
    }

    // Plays an effect on a free voice and tells which voice it took (-1 if none started).
    static int playAndFindVoice(SFX sfx, bool loop) {
        // The new voice is found by comparing the states before and after the play. A voice that
        // was already playing is not recognised, so when all are busy and one is cut, the answer
        // is -1.
        std::array<bool, Audio::NUM_VOICES> wasPlaying{};
        for (int v = 0; v < Audio::NUM_VOICES; v++) {
            wasPlaying[v] = Audio::getVoice(v)->getStatus() == sf::SoundSource::Playing;
        }
        Audio::play(sfx, loop);
        for (int v = 0; v < Audio::NUM_VOICES; v++) {
            if (!wasPlaying[v] && Audio::getVoice(v)->getStatus() == sf::SoundSource::Playing) {
                return v;
            }
        }
        return -1;
    }

    // Voices are taken in turn and wrap round: one step after voice NUM_VOICES - 1 is voice 0.
    static int after(int voice, int steps) { return (voice + steps) % Audio::NUM_VOICES; }

    // Looks at the status as well as the buffer, because a voice that has stopped can still hold
    // the buffer it played last.
    static int countVoicesWith(SFX sfx) {
        int count = 0;
        for (int v = 0; v < Audio::NUM_VOICES; v++) {
            if (Audio::getVoice(v)->getBuffer() == Audio::getBuffer(sfx) &&
                Audio::getVoice(v)->getStatus() == sf::SoundSource::Playing) {
                count++;
            }
        }
        return count;
    }

    fs::path dir;
    fs::path startDir;
};

// Fills every voice, starting wherever earlier tests left the turn, and expects each play to take
// the next voice round the ring. One more play must then take over the first.
TEST_F(AudioTest, ThirtyThirdEffectCutsTheVoiceChosenLongestAgo) {
    const int first = playAndFindVoice(SFX::COIN, false);
    ASSERT_GE(first, 0);
    for (int i = 1; i < Audio::NUM_VOICES; i++) {
        EXPECT_EQ(playAndFindVoice(SFX::COIN, false), after(first, i));
    }
    EXPECT_EQ(Audio::countPlayingVoices(), Audio::NUM_VOICES);
    EXPECT_EQ(countVoicesWith(SFX::COIN), Audio::NUM_VOICES);

    // Calls play directly, since playAndFindVoice cannot see a voice that goes from one sound
    // straight to another; the buffer of the voice shows the change instead.
    Audio::play(SFX::HIT, false);
    EXPECT_EQ(Audio::countPlayingVoices(), Audio::NUM_VOICES);
    EXPECT_EQ(countVoicesWith(SFX::HIT), 1);
    EXPECT_EQ(Audio::getVoice(first)->getBuffer(), Audio::getBuffer(SFX::HIT));

    // The next overflow cuts the next oldest.
    Audio::play(SFX::HIT, false);
    EXPECT_EQ(Audio::getVoice(after(first, 1))->getBuffer(), Audio::getBuffer(SFX::HIT));
    EXPECT_EQ(countVoicesWith(SFX::COIN), Audio::NUM_VOICES - 2);
}

// Repeating a looped play must not take a second voice: one stop has to end the effect, however
// often it was started.
TEST_F(AudioTest, LoopedEffectKeepsOneVoiceAndStopsOnStop) {
    Audio::play(SFX::SKID, true);
    Audio::play(SFX::SKID, true);
    EXPECT_EQ(Audio::countPlayingVoices(), 1);
    EXPECT_TRUE(Audio::isPlaying(SFX::SKID));

    Audio::stop(SFX::SKID);
    EXPECT_FALSE(Audio::isPlaying(SFX::SKID));
    EXPECT_EQ(Audio::countPlayingVoices(), 0);
}

TEST_F(AudioTest, OnlyLoopedPlaysAnswerForTheirEffect) {
    // Nothing looped yet: no effect answers, and stopping one cuts nothing.
    Audio::play(SFX::COIN, false);
    EXPECT_FALSE(Audio::isPlaying(SFX::COIN));
    EXPECT_FALSE(Audio::isPlaying(SFX::SKID));
    // The first stop is for an effect that was not started, the second for one that was played
    // without a loop; neither may touch the coin that is sounding.
    Audio::stop(SFX::SKID);
    Audio::stop(SFX::COIN);
    EXPECT_EQ(Audio::countPlayingVoices(), 1);
}

// A plain play takes a voice of its own and must not replace the record of which voice holds the
// loop, or the stop could no longer reach the loop.
TEST_F(AudioTest, LoopStaysStoppableAfterAPlainPlayOfTheSameEffect) {
    Audio::play(SFX::SKID, true);
    Audio::play(SFX::SKID, false);
    EXPECT_EQ(Audio::countPlayingVoices(), 2);
    Audio::stop(SFX::SKID);
    EXPECT_EQ(Audio::countPlayingVoices(), 1);
    // The count alone does not show which of the two was stopped; the voice left over has to be
    // the one that does not loop.
    for (int v = 0; v < Audio::NUM_VOICES; v++) {
        if (Audio::getVoice(v)->getStatus() == sf::SoundSource::Playing) {
            EXPECT_FALSE(Audio::getVoice(v)->getLoop());
        }
    }
}

TEST_F(AudioTest, VoiceReusedByAnotherEffectNoLongerBelongsToTheLoop) {
    const int skid = playAndFindVoice(SFX::SKID, true);
    ASSERT_GE(skid, 0);
    Audio::setPitch(SFX::SKID, 1.5f);
    EXPECT_FLOAT_EQ(Audio::getVoice(skid)->getPitch(), 1.5f);
    Audio::stop(SFX::SKID);

    // As many plays as there are voices go once round the ring, so the voice that the skid had is
    // certain to be among those reused.
    for (int i = 0; i < Audio::NUM_VOICES; i++) {
        Audio::play(SFX::COIN, false);
    }
    ASSERT_EQ(countVoicesWith(SFX::COIN), Audio::NUM_VOICES);
    // The skid's old voice plays a coin now, at its normal pitch, and the skid cannot touch it.
    EXPECT_FLOAT_EQ(Audio::getVoice(skid)->getPitch(), 1.0f);
    EXPECT_FALSE(Audio::isPlaying(SFX::SKID));
    Audio::setPitch(SFX::SKID, 1.7f);
    Audio::stop(SFX::SKID);
    EXPECT_EQ(Audio::countPlayingVoices(), Audio::NUM_VOICES);
    EXPECT_FLOAT_EQ(Audio::getVoice(skid)->getPitch(), 1.0f);
}

TEST_F(AudioTest, PausedVoicesAreSkippedAndResumed) {
    const int coin = playAndFindVoice(SFX::COIN, false);
    ASSERT_GE(coin, 0);
    Audio::pauseSFX();
    EXPECT_EQ(Audio::getVoice(coin)->getStatus(), sf::SoundSource::Paused);
    // The paused voice counts as not playing, yet it is still taken: the new effect goes to the
    // next voice and the coin keeps its buffer, so that it can be resumed.
    EXPECT_EQ(playAndFindVoice(SFX::HIT, false), after(coin, 1));
    EXPECT_EQ(Audio::getVoice(coin)->getBuffer(), Audio::getBuffer(SFX::COIN));
    EXPECT_EQ(Audio::countPlayingVoices(), 1);

    Audio::resumeSFX();
    EXPECT_EQ(Audio::countPlayingVoices(), 2);
    Audio::stopSFX();
    EXPECT_EQ(Audio::countPlayingVoices(), 0);
}

// The loudness is set on a voice when it starts. A later setVolume leaves sounding voices as they
// are and applies from the next play on.
TEST_F(AudioTest, EffectsStartAtTheCurrentVolume) {
    Audio::setVolume(0.5f, 0.2f);
    const int first = playAndFindVoice(SFX::COIN, false);
    ASSERT_GE(first, 0);
    const float quiet = 80.0f * Audio::logFunc(0.2f);
    EXPECT_FLOAT_EQ(Audio::getVoice(first)->getVolume(), quiet);
    EXPECT_TRUE(Audio::getVoice(first)->isRelativeToListener());

    Audio::setVolume(0.5f, 1.0f);
    EXPECT_FLOAT_EQ(Audio::getVoice(first)->getVolume(), quiet);  // already sounding
    const int second = playAndFindVoice(SFX::COIN, false);
    ASSERT_GE(second, 0);
    EXPECT_FLOAT_EQ(Audio::getVoice(second)->getVolume(), LOUDNESS_FULL);
}

TEST_F(AudioTest, OneTrackPlaysAtATime) {
    audiotest::writeTone(dir / "circuit" / "music.ogg", 2.0f, 330.0f);
    audiotest::writeTone(dir / "circuit" / "final_lap.ogg", 2.0f, 392.0f);
    audiotest::writeTone(dir / "win.ogg", 2.0f, 523.0f);
    Audio::loadCircuit((dir / "circuit").string());
    ASSERT_TRUE(Audio::load(Music::TOURNAMENT_WIN, (dir / "win.ogg").string()));

    Audio::play(Music::CIRCUIT_NORMAL, true);
    EXPECT_TRUE(Audio::isMusicPlaying(Music::CIRCUIT_NORMAL));
    Audio::play(Music::TOURNAMENT_WIN, true);
    // Starting a track stops the one before it, with no call to stopMusic in between.
    EXPECT_FALSE(Audio::isMusicPlaying(Music::CIRCUIT_NORMAL));
    EXPECT_TRUE(Audio::isMusicPlaying(Music::TOURNAMENT_WIN));
    EXPECT_FLOAT_EQ(Audio::getTrackVolume(Music::TOURNAMENT_WIN), LOUDNESS_HALF);

    Audio::pauseMusic();
    EXPECT_FALSE(Audio::isMusicPlaying(Music::TOURNAMENT_WIN));
    Audio::resumeMusic();
    EXPECT_TRUE(Audio::isMusicPlaying(Music::TOURNAMENT_WIN));
    EXPECT_FALSE(Audio::isMusicPlaying(Music::CIRCUIT_NORMAL));  // paused tracks only

    Audio::play(Music::CIRCUIT_LAST_LAP, true);
    EXPECT_TRUE(Audio::isMusicPlaying(Music::CIRCUIT_LAST_LAP));
    Audio::stopMusic();
    EXPECT_FALSE(Audio::isMusicPlaying(Music::CIRCUIT_LAST_LAP));
}

// The fade has no clock of its own: each call takes off step / duration of the starting loudness,
// here 0.5 / 2 = a quarter. One call leaves three quarters, and the four after it add up to more
// than the whole, so the last must stop at 0.
TEST_F(AudioTest, FadeOutReachesSilenceInTheGivenTimeAndNoFurther) {
    audiotest::writeTone(dir / "opening.ogg", 2.0f, 330.0f);
    ASSERT_TRUE(Audio::load(Music::CIRCUIT_OPENING, (dir / "opening.ogg").string()));
    Audio::play(Music::CIRCUIT_OPENING, false);
    const sf::Time step = sf::seconds(0.5f), duration = sf::seconds(2.0f);

    Audio::fadeOut(Music::CIRCUIT_OPENING, step, duration);
    EXPECT_NEAR(Audio::getTrackVolume(Music::CIRCUIT_OPENING), 0.75f * LOUDNESS_HALF, 1e-4f);
    for (int i = 0; i < 4; i++) {
        Audio::fadeOut(Music::CIRCUIT_OPENING, step, duration);
    }
    EXPECT_FLOAT_EQ(Audio::getTrackVolume(Music::CIRCUIT_OPENING), 0.0f);

    // A zero-length fade silences at once instead of dividing by zero.
    Audio::play(Music::CIRCUIT_OPENING, false);
    Audio::fadeOut(Music::CIRCUIT_OPENING, sf::Time::Zero, sf::Time::Zero);
    EXPECT_FLOAT_EQ(Audio::getTrackVolume(Music::CIRCUIT_OPENING), 0.0f);
    // The next start is at full loudness again.
    Audio::play(Music::CIRCUIT_OPENING, false);
    EXPECT_FLOAT_EQ(Audio::getTrackVolume(Music::CIRCUIT_OPENING), LOUDNESS_HALF);
}

TEST_F(AudioTest, MissingFilesLeaveEverythingSilent) {
    fs::current_path(dir);  // no assets here
    EXPECT_EQ(Audio::loadDing(), SFX::DING);
    Audio::loadAll();
    Audio::loadCircuit("assets/circuit/nowhere");
    // A missing file leaves a buffer with no samples instead of null. Playing it takes no voice,
    // and a looped play of it is not remembered as playing.
    ASSERT_NE(Audio::getBuffer(SFX::BOOST), nullptr);
    EXPECT_EQ(Audio::getBuffer(SFX::BOOST)->getSampleCount(), 0u);

    Audio::play(SFX::DING, false);
    Audio::play(SFX::BOOST, true);
    EXPECT_EQ(Audio::countPlayingVoices(), 0);
    EXPECT_FALSE(Audio::isPlaying(SFX::BOOST));
    Audio::play(Music::MENU_TITLE_SCREEN, true);
    Audio::play(Music::CIRCUIT_NORMAL, true);
    Audio::play(static_cast<Music>(5), true);
    EXPECT_FALSE(Audio::isMusicPlaying(Music::MENU_TITLE_SCREEN));
    EXPECT_FALSE(Audio::isMusicPlaying(Music::CIRCUIT_NORMAL));

    Audio::playEngines(0, false);
    Audio::updateEngine(0, {0.5f, 0.5f}, 0.0f, 0.1f, 0.0f);
    Audio::updateListener({0.5f, 0.5f}, 0.0f, 0.0f);
    Audio::pauseEngines();
    Audio::resumeEngines();
    Audio::stopEngines();
    EXPECT_FALSE(Audio::areEnginesStarted());
}

TEST_F(AudioTest, EnginesStartForTheRaceAndThePlayersIsPinnedToTheListener) {
    // The engine sound is looked up by its relative name, so the test writes it into its own
    // folder and moves there before starting the engines.
    audiotest::writeTone(dir / Audio::ENGINE_FILE, 1.0f, 441.0f);
    fs::current_path(dir);
    const float sfx = LOUDNESS_HALF;
    // An earlier race whose player drove another character, its engine pinned to the listener.
    Audio::playEngines(0, true);
    Audio::stopEngines();

    Audio::playEngines(2, false);
    EXPECT_TRUE(Audio::areEnginesStarted());
    for (unsigned int i = 0; i < Audio::NUM_ENGINES; i++) {
        // The player's engine is louder than the rest: 0.75 of the effects loudness, about 15.58,
        // against 1 / 1.75 of it, about 11.87. Engine 0 also shows that the pinning of the earlier
        // race is gone.
        EXPECT_FLOAT_EQ(Audio::getEngineVolume(i), i == 2 ? sfx * 0.75f : sfx / 1.75f) << i;
        EXPECT_FALSE(Audio::isEngineRelative(i)) << i;
    }

    // This form takes no character: it keeps engine 2 as the player's from the call before and
    // only changes whether that engine is pinned.
    Audio::playEngines(true);
    EXPECT_TRUE(Audio::isEngineRelative(2));
    EXPECT_FALSE(Audio::isEngineRelative(3));

    Audio::setEnginesVolume(75.0f);
    // The percentage scales each engine's own base volume, so the player's engine stays louder
    // than the others by the same ratio.
    EXPECT_FLOAT_EQ(Audio::getEngineVolume(2), 75.0f / 100.0f * (sfx * 0.75f));
    EXPECT_FLOAT_EQ(Audio::getEngineVolume(5), 75.0f / 100.0f * (sfx / 1.75f));

    Audio::updateEngine(5, {0.2f, 0.3f}, 0.0f, 0.1248f, 1.8f);
    EXPECT_NEAR(Audio::getEnginePitch(5), 1.175f, 1e-6f);
    // Without an index the update goes to the player's engine, here 2; its speed is already past
    // the reference, so the pitch is at the cap.
    Audio::updateEngine({0.2f, 0.3f}, 3.0f, 0.5f, 0.0f);  // the player's engine, in the air
    EXPECT_FLOAT_EQ(Audio::getEnginePitch(2), 2.0f);

    Audio::stopEngines();
    EXPECT_FALSE(Audio::areEnginesStarted());
}

TEST_F(AudioTest, RecordingHearsEffectsSilenceAtVolumeZeroAndTheEndOfALoop) {
    // Allows for the delay between a play and its arrival in the recording: a 0.3 second tone is
    // looked for in a window of 0.7 seconds.
    const std::size_t margin = framesOf(0.4f);
    // Let whatever this process played before die away.
    ASSERT_TRUE(audiotest::waitForFrames(audiotest::recordedFrames() + framesOf(0.2f)));

    Audio::setVolume(0.5f, 0.0f);
    std::size_t start = audiotest::recordedFrames();
    Audio::play(SFX::HIT, false);
    ASSERT_TRUE(audiotest::waitForFrames(start + framesOf(0.3f) + margin));
    // The peak has to be exactly zero, which is why the test waits for older sounds to fade out
    // before it starts.
    EXPECT_EQ(audiotest::peak(audiotest::readRecording(), start, start + framesOf(0.3f) + margin),
              0.0f);

    Audio::setVolume(0.5f, 1.0f);
    start = audiotest::recordedFrames();
    Audio::play(SFX::HIT, false);
    ASSERT_TRUE(audiotest::waitForFrames(start + framesOf(0.3f) + margin));
    EXPECT_GT(audiotest::peak(audiotest::readRecording(), start, start + framesOf(0.3f) + margin),
              0.05f);

    // A looped effect sounds until it is stopped, then the recording goes quiet.
    Audio::play(SFX::SKID, true);
    start = audiotest::recordedFrames();
    ASSERT_TRUE(audiotest::waitForFrames(start + framesOf(0.3f)));
    Audio::stop(SFX::SKID);
    const std::size_t stopped = audiotest::recordedFrames();
    ASSERT_TRUE(audiotest::waitForFrames(stopped + framesOf(0.6f)));
    const std::vector<float> recording = audiotest::readRecording();
    EXPECT_GT(audiotest::peak(recording, start, start + framesOf(0.2f)), 0.05f);
    // Sound already on its way when the loop stops may still arrive, so the first 0.25 seconds are
    // left out; the rest, up to 0.6, must be completely silent.
    EXPECT_EQ(audiotest::peak(recording, stopped + framesOf(0.25f), stopped + framesOf(0.6f)),
              0.0f);
}

TEST_F(AudioTest, RecordedEnginePitchFollowsTheSpeed) {
    constexpr float TONE = 441.0f;
    audiotest::writeTone(dir / Audio::ENGINE_FILE, 1.0f, TONE);
    fs::current_path(dir);
    Audio::playEngines(0, true);
    for (unsigned int i = 1; i < Audio::NUM_ENGINES; i++) {
        Audio::setEngineVolume(i, 0.0f);  // only the player's engine is heard
    }
    Audio::updateEngine(0, {0.5f, 0.5f}, 0.0f, 0.0f, 0.0f);
    const std::size_t idleStart = audiotest::recordedFrames();
    ASSERT_TRUE(audiotest::waitForFrames(idleStart + framesOf(0.6f)));

    Audio::updateEngine(0, {0.5f, 0.5f}, 0.0f, 0.1248f, 0.0f);  // pitch 1.5
    const std::size_t fastStart = audiotest::recordedFrames();
    ASSERT_TRUE(audiotest::waitForFrames(fastStart + framesOf(0.6f)));
    const std::vector<float> recording = audiotest::readRecording();

    // The idle window ends where the faster one begins. The faster one skips its first 0.15
    // seconds, where sound mixed at the old pitch could still arrive and blur the measurement.
    const double idle = audiotest::toneFrequency(recording, idleStart, fastStart);
    const double fast =
        audiotest::toneFrequency(recording, fastStart + framesOf(0.15f), fastStart + framesOf(0.6f));
    // Three percent is about 13 Hz around 441 and about 20 Hz around 661.5, so the two ranges are
    // far apart and an unchanged pitch cannot pass for the faster one.
    EXPECT_NEAR(idle, TONE, TONE * 0.03);
    EXPECT_NEAR(fast, TONE * 1.5, TONE * 1.5 * 0.03);
}

}  // namespace

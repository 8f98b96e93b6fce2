#pragma once

#include <SFML/System/Time.hpp>
#include <SFML/Window/Keyboard.hpp>

#include <array>
#include <cstddef>
#include <functional>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "app/state.h"
#include "entities/driver.h"
#include "replay/replayplayer.h"
#include "replay/replaytimeline.h"
#include "shared/definitions.h"
#include "states/raceviewer.h"

// A replay watched on the race's own picture. The race runs again through the same race step
// with the recorded commands (a ReplayPlayer), so what is seen is the race as it was, checked at
// every checkpoint: the first one that differs stops the playback with one line saying where,
// and it never plays on wrongly. The players' keys do not drive; they work the playback:
//   accept        pause and go on
//   up / down     faster / slower: a quarter, half, normal, twice and four times
//   left          the start of the lap (of the lap before, just after a lap's start)
//   right         the start of the lap after          backspace   five seconds back
//   tab           follow the next kart          space   ride in it or watch it from behind
//   cancel        back to the list
// Jumps are made at once from the replay's timeline, which a scout runs ahead a slice each
// frame; a jump beyond the scout waits for it, the race held, the game drawing and answering
// as ever. Only the jump asked for last waits: jumps asked for meanwhile build on it (right
// twice: two laps on) and never queue.
// The keys' panel at the foot fades out a few seconds after the last key (while the replay runs:
// it stays while it is paused, over or waiting for a jump) and comes back with any key; the
// followed driver and the view are named for a moment at the start and after tab and space.
// The race is seen through a RaceViewer: its HUD shows the race clock and the followed kart's
// place, coins and item as they stand; its effects and sounds come from the race's events,
// which the replayed race does not hand on.
class StateReplayPlayback : public State {
   public:
    // In quarters of the normal speed, so that a quarter of a step is never lost to rounding.
    static constexpr std::array<int, 5> QUARTERS = {1, 2, 4, 8, 16};
    static constexpr int QUARTERS_PER_STEP = 4;
    static constexpr std::size_t NORMAL_SPEED = 2;
    static constexpr const char* PAUSED_TEXT = "paused";
    static constexpr const char* END_TEXT = "end of the replay";
    // While a jump to a lap waits for the scout: "lap 1 to 5 of 8".
    static constexpr const char* GOING_TEXT = "to";
    // Native pixels: the key lines at the foot of the screen, over the minimap.
    static constexpr float KEYS_TOP = 172.0f;
    static constexpr float KEYS_LINE_GAP = 10.0f;
    static constexpr float KEYS_LEFT = 6.0f;
    // The scout's slice of each frame: at the race step's cost, a few milliseconds.
    static constexpr std::uint64_t SCOUT_STEPS_PER_FRAME = 1000;
    // Backspace goes this far back; left within this far of a lap's start, to the lap before.
    static constexpr std::uint64_t STEPS_BACK = 5 * UPDATES_PER_SECOND;
    static constexpr std::uint64_t LAP_START_GRACE = 2 * UPDATES_PER_SECOND;
    static constexpr sf::Keyboard::Key BACK_KEY = sf::Keyboard::BackSpace;
    // The keys' panel after the last key: shown, then fading out as the viewer's caption does.
    static inline const sf::Time KEYS_SHOWN = sf::seconds(4.0f);

    // Why the playback stopped, in a few words for the list to show under it (the whole line
    // goes to the error stream).
    using StopReport = std::function<void(const std::string&)>;

    StateReplayPlayback(Game& game, Replay replay, std::string name, StopReport report);

    // Loads the circuit and puts the karts on the grid; false (reported) when it cannot.
    bool init();

    void handleEvent(const sf::Event& event) override;
    // The scout's slice, and the jump asked for if the scout has got there.
    bool update(const sf::Time& deltaTime) override;
    bool fixedUpdate(const sf::Time& deltaTime) override;
    void draw(sf::RenderTarget& target) override;
    std::string string() const override { return "ReplayPlayback"; }

    // Asks for the start of that lap of the followed kart (from 1; the last lap past the
    // race's laps, the end of the replay if the kart never got there), or for that step: made
    // in the frame's update if the scout has been there, else as soon as it gets there. Either
    // replaces any jump still waiting.
    void jumpToLap(int lap);
    void jumpToStep(std::uint64_t step);
    bool isJumpWaiting() const { return wanted.has_value(); }
    // The lap the followed kart is on, from 1 to the race's laps.
    int currentLap() const;
    const ReplayTimeline& getTimeline() const { return *timeline; }

    bool isPaused() const { return paused; }
    bool isStopped() const { return stopped; }
    float getSpeed() const {
        return static_cast<float>(QUARTERS[speed]) / static_cast<float>(QUARTERS_PER_STEP);
    }
    std::size_t getFollowed() const { return viewer->getFollowed(); }
    bool isRiding() const { return viewer->isRiding(); }
    const ReplayPlayer& getPlayer() const { return *player; }

    // The lines of the keys at the foot of the screen, with the keys bound now: how the
    // playback stands, then the keys.
    using KeyLines = std::array<std::string, 5>;
    KeyLines keyLines() const;
    // How opaque the keys' panel is now (0: gone).
    sf::Uint8 keysAlpha() const;
    // The caption naming the followed driver and the view ("grumak, riding along"), and how
    // opaque it is now (0: gone).
    std::string caption() const { return viewer->caption(); }
    sf::Uint8 captionAlpha() const { return viewer->captionAlpha(); }

   private:
    bool restart();
    // Makes the jump asked for if the scout has got there; whether it did.
    bool jumpIfScouted();
    // The lap a jump asked for now builds on: the one waiting, else the one the kart is on.
    int lapToBuildOn() const;
    int lapBefore() const;
    // The HUD, the picture and the floor drawn anew for the race as it stands after a jump.
    void showRaceAnew();
    // One recorded step; false when the playback cannot go on (the end, or a difference).
    bool stepOnce();
    void stop(const std::string& why, const std::string& shortly);
    void leave();
    void drawKeys(sf::RenderTarget& target, float scale) const;

    Replay replay;
    std::string name;
    StopReport report;
    std::unique_ptr<ReplayPlayer> player;
    std::unique_ptr<ReplayTimeline> timeline;
    // The jump asked for last, until it is made.
    struct Jump {
        bool toLap = false;
        int lap = 1;
        std::uint64_t step = 0;
    };
    std::optional<Jump> wanted;
    // The race shown, from the kart followed (player 1's at first).
    std::unique_ptr<RaceViewer> viewer;
    bool paused = false;
    bool stopped = false;
    std::size_t speed = NORMAL_SPEED;
    // Time watched since the last key (fixed steps, whatever the replay's speed).
    sf::Time sinceKey;
    // Race time owed to the playback, in quarters: at speeds that are not whole steps per
    // frame the rest waits for the next frame.
    sf::Time owed;
};

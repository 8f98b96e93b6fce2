#pragma once

#include <SFML/Graphics/Rect.hpp>
#include <SFML/Graphics/Texture.hpp>
#include <SFML/System/Vector2.hpp>

#include <array>
#include <string>
#include <vector>

#include "app/state.h"
#include "entities/driveranimator.h"
#include "input/earlypress.h"
#include "input/keysahead.h"
#include "shared/definitions.h"

// The player picks one of the eight drivers before a series: a grid of 4 x 2 framed cells, each
// with its driver, a blinking 1P marker on the highlighted cell, and a second accept to confirm.
// The series manager pushes it with the place to write the chosen index to; the state writes
// the highlighted cell there after every key and removes itself when the choice is confirmed
// (or, on cancel, itself, the manager and the title beneath them, so a fresh title appears).
// An accept pressed while the confirmed choice fades out is handed on, through `earlyAccept`,
// to the fly-over that follows, which it skips.
//
// With two players there are two cursors, 1P and 2P, each moved, accepted and confirmed by its
// own player's keys and pad; each player may cancel their own choice, a character the other has
// chosen cannot be chosen too, and the screen goes once both have confirmed. Player 1's cancel
// while choosing leaves, as with one player.
class StatePlayerSelection : public State {
   public:
    enum SelectionState : int {
        FADE_IN = 0,
        CHOOSING = 1,
        BACK_FADE_OUT = 2,
        CONFIRMING = 3,
        CONFIRMED_FADE_OUT = 4,
    };

    static constexpr int GRID_COLUMNS = 4;
    static constexpr float FADE_TOTAL_TIME = 1.0f;  // seconds
    // Radians per second the chosen driver turns towards the viewer, and the others back.
    static constexpr float TURN_TO_VIEWER_SPEED = 2.5f;
    static constexpr float TURN_BACK_SPEED = 4.5f;
    static constexpr float FACING_VIEWER = 1.5707964f;
    // The other drivers hop in three groups, one group every HOP_PERIOD updates.
    static constexpr int HOP_PERIOD = 10;
    static constexpr int HOP_GROUPS = 3;
    static constexpr int HOP_GROUP_STEP = 5;
    // The 1P marker disappears for one update in this many.
    static constexpr int BLINK_PERIOD = 7;
    // Where the scrolling banner starts, in banner pixels right of its place.
    static constexpr int MARQUEE_START = 80;

    static inline const std::array<sf::Vector2f, NUM_DRIVERS> PLAYER_CELL_ORIGINS = {
        sf::Vector2f(37.0f / 256.0f, 64.0f / 224.0f),  sf::Vector2f(85.0f / 256.0f, 64.0f / 224.0f),
        sf::Vector2f(133.0f / 256.0f, 64.0f / 224.0f), sf::Vector2f(181.0f / 256.0f, 64.0f / 224.0f),
        sf::Vector2f(37.0f / 256.0f, 128.0f / 224.0f), sf::Vector2f(85.0f / 256.0f, 128.0f / 224.0f),
        sf::Vector2f(133.0f / 256.0f, 128.0f / 224.0f), sf::Vector2f(181.0f / 256.0f, 128.0f / 224.0f)};
    static inline const sf::Vector2f REL_BACKGROUND{0.0f, 14.0f / 224.0f};
    static inline const sf::Vector2f REL_PLAYER{19.0f / 256.0f, 49.0f / 224.0f};
    static inline const sf::Vector2f REL_TICK{11.0f / 256.0f, 0.0f};
    static inline const sf::Vector2f ABS_MARQUEE{80.0f / 256.0f, 24.0f / 224.0f};
    static inline const sf::Vector2f ABS_CONFIRM{191.0f / 256.0f, 191.0f / 224.0f};
    // The highlighted driver's name, in the bottom strip left of the confirmation sign, and
    // under it the driver's handling: two rows of two (speed and acceleration, weight and
    // turning), each a name and a row of pips, filled up to the driver's step.
    static inline const sf::Vector2f ABS_NAME{12.0f / 256.0f, 192.0f / 224.0f};
    static inline const sf::Vector2f ABS_HANDLING{12.0f / 256.0f, 203.0f / 224.0f};
    static inline const sf::Vector2f REL_HANDLING_DX{92.0f / 256.0f, 0.0f};
    static inline const sf::Vector2f REL_HANDLING_DY{0.0f, 10.0f / 224.0f};
    static inline const sf::Vector2f REL_PIPS{58.0f / 256.0f, 1.0f / 224.0f};
    static constexpr float PIP_WIDTH = 4.0f;
    static constexpr float PIP_HEIGHT = 6.0f;
    static constexpr float PIP_PITCH = 5.0f;
    static constexpr const char* HANDLING_NAMES[4] = {"speed", "accel", "weight", "turn"};
    // With two players, a driver one of them holds is greyed out for the other, and a band
    // across the foot of its cell says so (a little wider than the cell, over its frame).
    static inline const sf::Color TAKEN_TINT{96, 96, 96};
    static constexpr const char* TAKEN_TEXT = "taken";
    static inline const sf::Vector2f REL_TAKEN{19.0f / 256.0f, 39.0f / 224.0f};
    static inline const sf::Vector2f TAKEN_BAND_SIZE{48.0f / 256.0f, 10.0f / 224.0f};

    // Class-wide pictures, loaded once at start-up.
    static sf::Texture assetBackground, assetPlayerBackground, assetMarquee, asset1P, asset1POkQ,
        asset1POk, asset2P;
    // Where the two markers sit over a cell with two players (one marker: REL_TICK), and their
    // signs and the players' names in the bottom strip.
    static inline const std::array<sf::Vector2f, 2> REL_TWO_TICKS = {
        sf::Vector2f(2.0f / 256.0f, 0.0f), sf::Vector2f(20.0f / 256.0f, 0.0f)};
    static inline const std::array<sf::Vector2f, 2> ABS_TWO_NAMES = {
        sf::Vector2f(12.0f / 256.0f, 191.0f / 224.0f), sf::Vector2f(12.0f / 256.0f, 202.0f / 224.0f)};
    // Each player's sign on their own line, past the longest name ("2p tortel guard").
    static inline const std::array<sf::Vector2f, 2> ABS_TWO_CONFIRMS = {
        sf::Vector2f(168.0f / 256.0f, 191.0f / 224.0f), sf::Vector2f(168.0f / 256.0f, 202.0f / 224.0f)};
    static inline const std::array<sf::Vector2f, 2> ABS_TWO_CONFIRM_MARKERS = {
        sf::Vector2f(150.0f / 256.0f, 192.0f / 224.0f), sf::Vector2f(150.0f / 256.0f, 203.0f / 224.0f)};

    // earlyAccept, when given, watches the keys from the confirmation on (not owned).
    StatePlayerSelection(Game& game, int* selectedPlayer, EarlyPress* earlyAccept = nullptr);
    // Two players: player 2's choice is written to secondSelected (it starts on the second
    // character).
    StatePlayerSelection(Game& game, int* selectedPlayer, int* secondSelected,
                         EarlyPress* earlyAccept);

    // The seven pictures, in the order above, from seven rectangles of one file.
    static void loadAssets(const std::string& file, const sf::IntRect& background,
                           const sf::IntRect& playerBackground, const sf::IntRect& marquee,
                           const sf::IntRect& onePlayer, const sf::IntRect& onePlayerOkQuestion,
                           const sf::IntRect& onePlayerOk, const sf::IntRect& twoPlayer);

    // Starts the fade-in; keys pressed during it count once the drivers can be chosen.
    void init();
    // Keys pressed before this screen was up, ahead of those pressed during its fade-in.
    void keepKeysAhead(const std::vector<sf::Event>& presses) { keysAhead.keep(presses); }

    void handleEvent(const sf::Event& event) override;
    bool fixedUpdate(const sf::Time& deltaTime) override;
    void draw(sf::RenderTarget& target) override;
    std::string string() const override { return "PlayerSelection"; }

    int getSelectionState() const { return selectionState; }
    // With two players: where player n stands (CHOOSING, CONFIRMING or, once confirmed,
    // CONFIRMED_FADE_OUT) and the cell of their cursor.
    int getPlayerState(std::size_t n) const { return n < playerStates.size() ? playerStates[n] : CHOOSING; }
    int getCursor(std::size_t n) const { return *cursors[n]; }
    bool isTwoPlayers() const { return secondSelected != nullptr; }
    // With two players: whether the cell shows its driver taken, held (asked or confirmed) by
    // one player while the other still chooses.
    bool isShownTaken(int cell) const;
    float getAngle(int player) const { return angles[player]; }
    int getFrameCounter() const { return frameCounter; }

    // The cell reached from `cell` by moving `step` cells along the grid, wrapping past either
    // end (a row up or down is four cells).
    static int moveOnGrid(int cell, int step);
    // Alpha of the black layer while fading (0 when not fading).
    static int fadeAlpha(int selectionState, float seconds);
    // The highlighted driver's handling, each of HANDLING_NAMES in its order.
    static std::array<int, 4> handlingSteps(int character);
    // Whether a driver hops up this update.
    static bool hops(int player, int frameCounter, int chosen);

   private:
    void handleTwoPlayers(const sf::Event& event);
    void handlePlayer(const sf::Event& event, std::size_t n);
    // Whether the other player holds the cell, asked or confirmed.
    bool takenByOther(std::size_t n, int cell) const;
    bool isChosen(int cell) const;
    void drawTwoPlayerMarkers(sf::RenderTarget& target, float scale) const;
    void drawTakenLabels(sf::RenderTarget& target, float scale) const;
    void drawTwoNames(sf::RenderTarget& target, float scale) const;
    void choose(const sf::Event& event);
    void confirm(const sf::Event& event);
    void turnDrivers(float seconds);
    void drawCells(sf::RenderTarget& target, float scale) const;
    void drawMarquee(sf::RenderTarget& target, float scale) const;
    void drawMarkers(sf::RenderTarget& target, float scale) const;
    void drawName(sf::RenderTarget& target, float scale) const;
    void drawHandling(sf::RenderTarget& target, float scale) const;

    bool popped = false;
    sf::Time stateTime;
    int selectionState = FADE_IN;
    int frameCounter = 0;
    int* selectedPlayer;
    int* secondSelected = nullptr;
    std::array<int*, 2> cursors{};
    std::array<int, 2> playerStates{CHOOSING, CHOOSING};
    EarlyPress* earlyAccept;
    KeysAhead keysAhead;
    std::array<float, NUM_DRIVERS> angles{};
    std::vector<DriverAnimator> karts;
};

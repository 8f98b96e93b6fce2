#pragma once

#include <SFML/Graphics/Rect.hpp>
#include <SFML/Graphics/Texture.hpp>
#include <SFML/System/Time.hpp>
#include <SFML/System/Vector2.hpp>

#include <array>
#include <string>
#include <utility>

#include "app/state.h"
#include "entities/driver.h"
#include "shared/definitions.h"

// The standings after each grand-prix race, over a scrolling band, under the cup's name and the
// round and circuit just raced. The table first shows every driver's total so far and, in
// brackets, the points of this race; a key hides the rows one by one, adds the points,
// re-sorts the table and brings the rows back one by one in the new order; a second key fades
// out and the series goes on. The player's row blinks (both players' rows, with two). The
// standings belong to the series manager and are sorted here in place.
class StateGPStandings : public State {
   public:
    // Entries of the series' standings: a driver and its points, the leader first.
    using Standings = std::array<std::pair<Driver*, int>, NUM_DRIVERS>;
    using RacePoints = std::array<int, NUM_DRIVERS>;

    enum Phase : int {
        FADE_IN = 0,
        OLD_TOTALS = 1,
        HIDING_ROWS = 2,
        SHOWING_ROWS = 3,
        WAITING = 4,
        FADE_OUT = 5,
    };

    // Points by finishing place, first to eighth.
    static const RacePoints POINTS_PER_POSITION;
    static const sf::Time TIME_FADE;
    static const sf::Time TIME_PER_PLAYER;
    // The band scrolls left at this many of its pixels per second.
    static constexpr float BACKGROUND_SPEED = 30.0f;
    // The player's row is yellow for this many updates, then plain for as many.
    static constexpr unsigned int BLINK_UPDATES = 30;
    // The driver's name is padded with dots to this length.
    static constexpr std::size_t NAME_COLUMN_LENGTH = 15;

    // Layout, as fractions of the window's width and height.
    static const sf::Vector2f ABS_ROUND_ID;
    static const sf::Vector2f REL_CIRCUIT_NAME;
    // The cup's name, centred under the panel's heading.
    static const sf::Vector2f ABS_CUP_NAME;
    static const sf::Vector2f ABS_SCOREBOARD_0;
    static const sf::Vector2f REL_SCOREBOARD_DX_DRIVER;
    static const sf::Vector2f REL_SCOREBOARD_DX_POINTS;
    static const sf::Vector2f REL_SCOREBOARD_DY;

    static sf::Texture assetBackground;  // repeated: it scrolls endlessly
    static sf::Texture assetStandings;

    static void loadAssets(const std::string& file, const sf::IntRect& backgroundRect,
                           const sf::IntRect& standingsRect);

    // positions: the finishing order of the race just run; gpPoints: the series' standings;
    // circuitIndex: the circuit just raced; playerIndex: the player's character.
    StateGPStandings(Game& game, const RaceRankingArray& positions, Standings& gpPoints,
                     int circuitIndex, int playerIndex);

    // A second player drives `character`: their row blinks with the first player's.
    void setSecondPlayer(int character) { secondPlayerIndex = character; }
    // Whether the row of the character blinks (it is a player's).
    bool isPlayerRow(int character) const {
        return character == playerIndex || (secondPlayerIndex >= 0 && character == secondPlayerIndex);
    }

    void init();
    void handleEvent(const sf::Event& event) override;
    bool update(const sf::Time& deltaTime) override;
    void draw(sf::RenderTarget& target) override;
    std::string string() const override { return "GPStandings"; }

    // The points of this race for each entry of the standings, in the standings' order: those of
    // the driver's place in the ranking (0, with a message, for a driver not in it).
    static RacePoints racePointsOf(const RaceRankingArray& positions, const Standings& standings);
    // Adds the points entry by entry, then sorts by points, highest first; entries with equal
    // points keep their order.
    static void addPoints(Standings& standings, const RacePoints& points);
    // While every total is still nought (before the first race's points), the entries and
    // their points to come are put in the order of those points, highest first.
    static void orderFirstTable(Standings& standings, RacePoints& points);

    // What a row shows: the name padded with dots, and the total, with the points to come in
    // brackets until they are added.
    static std::string nameColumn(int character);
    static std::string pointsColumn(int total, int toCome, bool showToCome);
    // The round of the grand prix a circuit is raced in: its place in its cup, from 1.
    static int roundOf(RaceCircuit circuit);
    // Opacity of the black layer over the screen in a phase after that time in it.
    static int fadeAlpha(Phase phase, const sf::Time& phaseTime);

    Phase getPhase() const { return phase; }
    int getCircuitIndex() const { return circuitIndex; }
    int getVisibleRows() const { return visibleRows; }
    unsigned int getFrameCount() const { return frameCount; }
    bool isRowVisible(int row) const { return row >= NUM_DRIVERS - visibleRows; }
    // Whether the player's row is drawn in the highlight colour now.
    bool isPlayerHighlighted() const { return (frameCount / BLINK_UPDATES) % 2 == 0; }

   private:
    static bool isAdvanceKey(const sf::Event& event);
    void enterPhase(Phase next);
    void stepRows();
    void drawBackground(sf::RenderTarget& target, float scale) const;
    void drawPanel(sf::RenderTarget& target) const;
    void drawTitle(sf::RenderTarget& target, const sf::Vector2f& size, float scale) const;
    void drawRow(sf::RenderTarget& target, const sf::Vector2f& size, float scale, int row) const;
    void drawFade(sf::RenderTarget& target, const sf::Vector2f& size) const;

    Phase phase = FADE_IN;
    float backgroundOffset = 0.0f;
    sf::Time phaseTime;
    unsigned int frameCount = 0;
    int visibleRows = NUM_DRIVERS;
    const RaceRankingArray* positions;
    Standings* gpPoints;
    int circuitIndex;
    int playerIndex;
    int secondPlayerIndex = -1;  // none
    // This race's points for each entry, in the standings' order before they are added.
    RacePoints racePoints{};
};

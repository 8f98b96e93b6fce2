#pragma once

#include <SFML/Graphics/Color.hpp>
#include <SFML/Graphics/RenderTarget.hpp>
#include <SFML/System/Time.hpp>

#include <string>

// A time trial's word at each lap line, under the clock for a few seconds: the lap's time and
// its gap to the best lap known before it (the record, or a faster lap earlier in this race),
// "+0"53" in red when slower, "-0"21" in green when faster. With a ghost, a line under them
// gives the gap to the ghost at the same lap line ("ghost -0"21"), coloured the same way. Plain
// state; drawn in the game's bitmap font.
class LapNotice {
   public:
    static const sf::Time SHOWN_FOR;
    static inline const sf::Color SLOWER{224, 40, 40};
    static inline const sf::Color FASTER{40, 200, 64};

    // Lap `lap` took `lapTime`; bestBefore is the best lap before it (zero: none yet).
    void show(int lap, const sf::Time& lapTime, const sf::Time& bestBefore);
    // After show(): the player crossed this lap line at race time `raceTime`, the ghost at
    // `ghostTime`.
    void showGhostGap(const sf::Time& raceTime, const sf::Time& ghostTime);
    void update(const sf::Time& deltaTime);
    // Under the clock's area, right-aligned with it.
    void draw(sf::RenderTarget& target, const sf::FloatRect& clock, float scale) const;
    // The area its lines take at their widest under that clock: what the official keeps clear
    // of.
    static sf::FloatRect area(const sf::FloatRect& clock, float scale);

    bool isShown() const { return shownFor > sf::Time::Zero; }
    const std::string& getLapText() const { return lapText; }
    const std::string& getGapText() const { return gapText; }
    bool isFaster() const { return faster; }
    const std::string& getGhostGapText() const { return ghostGapText; }
    bool isAheadOfGhost() const { return aheadOfGhost; }
    static constexpr const char* GHOST_LABEL = "ghost ";

    // "+0"53" or "-0"21" (seconds and hundredths; minutes as well past a minute: "+1'02"00").
    static std::string gap(const sf::Time& lapTime, const sf::Time& best);

   private:
    // One gap line, right-aligned at `right`: the label in white, the gap in its colour.
    static void drawGap(sf::RenderTarget& target, const std::string& label, const std::string& gap,
                        bool faster, sf::Vector2f rightTop, float scale);

    std::string lapText;
    std::string gapText;
    bool faster = false;
    std::string ghostGapText;
    bool aheadOfGhost = false;
    sf::Time shownFor;
};

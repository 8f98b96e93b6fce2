#pragma once

#include <SFML/Graphics/RenderTarget.hpp>
#include <SFML/System/Time.hpp>

#include <string>
#include <vector>

// A message the title screen shows the player for a few seconds: why the race they chose did
// not start. The race manager posts it as it gives up and the next title screen takes it; the
// title screen also shows its own (a circuit whose preview cannot be loaded). A new message
// replaces the one before.
class TitleNotice {
   public:
    static const sf::Time SHOW_TIME;
    // Lines longer than this do not fit the 256-pixel canvas in the game's font.
    static constexpr std::size_t LONGEST_LINE = 28;

    TitleNotice() = default;
    explicit TitleNotice(std::vector<std::string> lines) : lines(std::move(lines)) {}

    // The message for a circuit that cannot be raced: its name and what is wrong with it
    // ("base.txt is missing").
    static TitleNotice circuitRefused(int circuit, const std::string& problem);

    // A text cut into lines of at most `width` characters at its spaces (a word longer than a
    // line is cut where the line ends).
    static std::vector<std::string> wrap(const std::string& text, std::size_t width = LONGEST_LINE);

    // Leaves the message for the next title screen.
    static void post(const TitleNotice& notice);
    // The message left for this title screen (an empty one when there is none), taken away.
    static TitleNotice take();

    bool isEmpty() const { return lines.empty(); }
    const std::vector<std::string>& getLines() const { return lines; }

    // Counts the time it has been shown; after SHOW_TIME it is no longer drawn.
    void update(const sf::Time& deltaTime) { shownFor += deltaTime; }
    bool isShowing() const { return !lines.empty() && shownFor < SHOW_TIME; }
    // A black panel across the top of the canvas with the lines centred on it, while showing.
    void draw(sf::RenderTarget& target) const;

   private:
    std::vector<std::string> lines;
    sf::Time shownFor;
};

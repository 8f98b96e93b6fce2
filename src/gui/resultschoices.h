#pragma once

#include <SFML/Graphics/RenderTarget.hpp>
#include <SFML/System/Vector2.hpp>

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include "gui/screenlayout.h"
#include "shared/definitions.h"

// The small panel the results end on: lines the player picks from with the menu keys
// ("continue", "save replay", and whatever the screen that started the race adds to them), and
// under them one line saying what the last choice did ("replay saved"). The panel only keeps the
// lines and the cursor; what a line does is the screen's, handed in with the line.
//
// It sits at the foot of the screen over the minimap, centred, and grows upwards with its lines:
// the course view above is full of the results, and once the race is over the minimap is the
// least needed part of the picture.
class ResultsChoices {
   public:
    static constexpr const char* CONTINUE_TEXT = "continue";
    static constexpr const char* SAVE_REPLAY_TEXT = "save replay";
    static constexpr const char* REPLAY_SAVED_TEXT = "replay saved";
    static constexpr const char* REPLAY_NOT_SAVED_TEXT = "replay not saved";
    // A time trial's: the same circuit and class again at once, from the start lights, against
    // the best run: this one when it became the ghost, the same ghost otherwise (or none).
    static constexpr const char* RACE_NEW_GHOST_TEXT = "race the new ghost";
    static constexpr const char* RACE_GHOST_AGAIN_TEXT = "race the ghost again";
    static constexpr const char* RETRY_TEXT = "retry";

    // Native pixels: the panel is wide enough for "race the ghost again" after the cursor.
    static constexpr float PANEL_WIDTH = 204.0f;
    static constexpr float PANEL_BOTTOM = 220.0f;
    static constexpr float LINE_GAP = 10.0f;
    static constexpr float PADDING = 4.0f;
    // The lines leave room for the menus' cursor before them.
    static constexpr float TEXT_LEFT = 16.0f;

    // What choosing a line does; it answers the notice to show under the lines (empty: none).
    using Action = std::function<std::string()>;

    // Appends a line.
    void add(const std::string& text, Action action);
    std::size_t size() const { return lines.size(); }
    const std::string& text(std::size_t line) const { return lines[line].text; }
    // A line says something else from now on (what it offers became known after it was added).
    void setText(std::size_t line, const std::string& text);

    // Moves the cursor a line down (or up, with a negative step), round the ends.
    void move(int step);
    std::size_t getCursor() const { return cursor; }
    // Runs the line under the cursor and shows its notice (if it has one).
    void choose();
    const std::string& getNotice() const { return notice; }

    // Sets the panel's left and right edges in native pixels (it keeps its bottom), for a
    // picture that has no room for the whole width.
    void setSpan(float left, float right);

    // In a target of that size: the panel, the lines on it and the notice under them.
    void draw(sf::RenderTarget& target) const;
    void layout(ScreenLayout& shown, const sf::Vector2f& size) const;
    // The panel's area in target pixels.
    sf::FloatRect area(const sf::Vector2f& size) const;

   private:
    struct Line {
        std::string text;
        Action action;
    };
    // The panel keeps a row for the notice from the start, so that it never grows under the
    // player's eyes.
    std::size_t rows() const { return lines.size() + 1; }

    std::vector<Line> lines;
    std::size_t cursor = 0;
    std::string notice;
    float left = (static_cast<float>(NATIVE_WIDTH) - PANEL_WIDTH) / 2.0f;
    float width = PANEL_WIDTH;
};

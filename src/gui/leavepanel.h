#pragma once

#include <SFML/Graphics/RenderTarget.hpp>

#include <string>

// The question whether to leave (the lobby, an online race), on a panel in the middle of the
// screen: the question, then "yes" and "no", the one under the cursor brighter.
class LeavePanel {
   public:
    // Native pixels.
    static constexpr float TOP = 90.0f;
    static constexpr float LEFT = 48.0f;
    static constexpr float WIDTH = 160.0f;
    static constexpr float HEIGHT = 40.0f;

    static void draw(sf::RenderTarget& target, const std::string& question, bool yesFocused);
};

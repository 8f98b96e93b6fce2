#pragma once

#include <SFML/Graphics/RectangleShape.hpp>

#include "state.h"

// A temporary first screen: a stylised road rushing towards the viewer under a sky, shown until
// the race screens exist. Escape or closing the window leaves it.
class StatePreview : public State {
   public:
    explicit StatePreview(Game& game) : State(game) {}

    void handleEvent(const sf::Event& event) override;
    bool fixedUpdate(const sf::Time& deltaTime) override;
    void draw(sf::RenderTarget& window) override;
    std::string string() const override { return "Preview"; }

   private:
    float roadPhase = 0.0f;
};

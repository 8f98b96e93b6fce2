#pragma once

#include <SFML/Graphics/Texture.hpp>

#include "state.h"

// A temporary first screen until the race screens exist: a camera drives laps round a circuit,
// drawn through the course as the race will draw it (sky band, course in perspective, minimap
// in the lower half, with a marker for the kart in both views). It loads the first circuit of
// the assets when it is there, otherwise it puts a small oval course made on the spot into the
// map. Escape or closing the window leaves it.
class StatePreview : public State {
   public:
    explicit StatePreview(Game& game);

    void handleEvent(const sf::Event& event) override;
    bool fixedUpdate(const sf::Time& deltaTime) override;
    void draw(sf::RenderTarget& window) override;
    std::string string() const override { return "Preview"; }

    // Where the kart stands and where it heads, a fraction `lap` (0..1) round its lap.
    static sf::Vector2f kartPosition(float lap);
    static float kartHeading(float lap);

   private:
    static void loadCircuit();

    sf::Texture viewTexture, skyBackTexture, skyFrontTexture, minimapTexture;
    float lap = 0.0f;
};

#pragma once

#include <SFML/Graphics/Image.hpp>
#include <SFML/Graphics/Texture.hpp>

#include "map/courseview.h"
#include "state.h"

// A temporary first screen until the race screens exist: a camera drives laps round a circuit,
// drawn as the race will draw it (sky band, course in perspective, minimap in the lower half,
// with a marker for the kart in both views). It shows the first circuit from the assets when
// its pictures are there, otherwise a small oval course made on the spot. Escape or closing the
// window leaves it.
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
    void loadCircuit();
    void refreshMinimap(const sf::Vector2u& window);

    sf::Image course, edges, skyBack, skyFront, minimap;
    sf::Vector2u minimapWindow;
    CourseView view;
    sf::Texture viewTexture, skyBackTexture, skyFrontTexture, minimapTexture;
    float lap = 0.0f;
};

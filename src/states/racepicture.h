#pragma once

#include <SFML/Graphics/Color.hpp>
#include <SFML/Graphics/RenderStates.hpp>
#include <SFML/Graphics/RenderTarget.hpp>
#include <SFML/Graphics/Sprite.hpp>
#include <SFML/Graphics/Texture.hpp>
#include <SFML/Graphics/View.hpp>

#include <array>
#include <cstddef>
#include <memory>
#include <utility>
#include <vector>

#include "entities/driver.h"
#include "race/raceworld.h"
#include "states/ghostkart.h"

// The picture of a race seen from a camera kart: the two sky layers, the course in perspective,
// every sprite standing on it in depth order, the minimap with the karts' icons, the official,
// the HUD and the finishers' column. The race, its start sequence and its end all draw it; what
// differs between them is the camera and the few choices of Style.
class RacePicture {
   public:
    using DriverArray = std::array<std::shared_ptr<Driver>, 8>;

    // A kart sitting the race out (the others in a time trial) never has an icon.
    enum class MinimapIcons {
        SHOWN_KARTS,          // karts that are visible, and the player's kart always
        ALL_KARTS,            // every kart in the race
        ALL_KARTS_FACING_UP,  // every kart in the race, each icon facing up the course
    };

    struct Style {
        // The view follows the player's kart, whose own sprite is then drawn apart from the
        // other karts (the course objects skip the camera kart).
        bool cameraIsPlayer = true;
        bool itemSprites = true;
        // Dust behind the player's kart when it goes fast on the ground.
        bool particles = true;
        MinimapIcons icons = MinimapIcons::SHOWN_KARTS;
        bool endRanks = true;
        bool lapCounter = true;
    };

    // Whether the finishers are drawn (a screen may give their place to something else).
    void showEndRanks(bool shown) { style.endRanks = shown; }
    // Whether the HUD's lap counter is drawn (a screen may give its place to something else).
    void showLapCounter(bool shown) { style.lapCounter = shown; }

    // The race drawn (its karts, in character order, its wall objects and items), and the same
    // karts for the minimap icons (that copy is re-sorted every frame). The race outlives the
    // picture.
    RacePicture(const Style& style, const RaceWorld& world, const std::shared_ptr<Driver>& player,
                const DriverArray& minimapDrivers);

    // Draws the whole picture as seen from the camera kart; hudTint colours the HUD's clock.
    void draw(sf::RenderTarget& target, const std::shared_ptr<Driver>& camera,
              const sf::Color& hudTint);

    // The part of the picture above the minimap alone, for screens that show only that: the sky
    // and the course seen from the camera kart and every sprite standing on it, all placed
    // through `states` (the demo moves it down between its black bands). ownKart, when given, is
    // the kart the camera rides in, drawn as the race draws the player's own kart.
    void drawView(sf::RenderTarget& target, const std::shared_ptr<Driver>& camera,
                  const std::shared_ptr<Driver>& ownKart, const sf::RenderStates& states);

    // With two players the screen is split: player 1's picture above, player 2's below, each the
    // native width with its own sky, course view, sprites, official and HUD (the player's own,
    // picked here), the second view where the minimap would be. Draws one half as seen from the
    // camera kart; the picture's player is that half's player.
    void drawHalf(sf::RenderTarget& target, const std::shared_ptr<Driver>& camera,
                  const sf::Color& hudTint, std::size_t half);
    // Both halves, upper (player 1's) and lower (player 2's), each as drawHalf() draws it; the
    // two course views are rendered together (one job for the renderer's threads).
    static void drawSplit(sf::RenderTarget& target, RacePicture& upper,
                          const std::shared_ptr<Driver>& upperCamera, RacePicture& lower,
                          const std::shared_ptr<Driver>& lowerCamera, const sf::Color& hudTint);
    // The view that puts what is drawn for the upper part of the window (the sky and the course
    // view) into that half of the target.
    static sf::View halfView(const sf::RenderTarget& target, std::size_t half);

    // A time trial's ghost drives along, see-through among the sprites and on the minimap, at
    // the race clock of the picture's player.
    void setGhost(std::shared_ptr<GhostKart> ghost) { this->ghost = std::move(ghost); }

    const std::shared_ptr<GhostKart>& getGhost() const { return ghost; }
    // The karts whose icons the last draw put on the minimap (the ghost's kart among them).
    const std::vector<const Driver*>& getIconKarts() const { return iconKarts; }

    // A floor object changed its look: the minimap is fetched again at the next draw.
    void minimapChanged() { minimapStale = true; }

    // One layer of the sky, scaled to the target's width; its cut rows then fill the sky band
    // exactly. The ceremony draws the same band lower down through `states`.
    static void drawSkyLayer(sf::RenderTarget& target, sf::Sprite& layer,
                             const sf::Texture& texture,
                             const sf::RenderStates& states = sf::RenderStates::Default);

   private:
    void drawCourse(sf::RenderTarget& target, const Driver& camera, const sf::RenderStates& states);
    // The sky and the course view seen from the camera, into this picture's textures.
    void renderCourse(const Driver& camera);
    void renderSky(const Driver& camera);
    // The sky layers and the course view as last rendered.
    void placeCourse(sf::RenderTarget& target, const sf::RenderStates& states);
    // One half with its course already rendered.
    void drawRenderedHalf(sf::RenderTarget& target, const std::shared_ptr<Driver>& camera,
                          const sf::Color& hudTint, std::size_t half);
    void drawSprites(sf::RenderTarget& target, const std::shared_ptr<Driver>& camera,
                     const std::shared_ptr<Driver>& ownKart, float scale,
                     const sf::RenderStates& states);
    void drawParticles(sf::RenderTarget& target);
    void drawMinimap(sf::RenderTarget& target, float scale);
    float iconAngle(const Driver& driver) const;
    void addGhostDrawables(const sf::RenderTarget& target, const std::shared_ptr<Driver>& camera,
                           float scale);
    void drawIcon(sf::RenderTarget& target, const Driver& driver, float scale,
                  const sf::Color& colour);

    Style style;
    const RaceWorld* world;
    std::shared_ptr<Driver> player;
    DriverArray drivers;
    DriverArray minimapDrivers;

    // Kept from frame to frame so that drawing allocates nothing once running.
    sf::Texture skyBackTexture, skyFrontTexture, viewTexture, minimapTexture;
    sf::Sprite skyBackSprite, skyFrontSprite, viewSprite, minimapSprite;
    bool minimapStale = true;
    std::shared_ptr<GhostKart> ghost;
    std::vector<std::pair<float, sf::Sprite*>> drawables;
    std::vector<const Driver*> iconKarts;
};

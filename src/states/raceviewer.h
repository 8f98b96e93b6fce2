#pragma once

#include <SFML/Graphics/RenderTarget.hpp>
#include <SFML/System/Time.hpp>

#include <cstddef>
#include <memory>
#include <string>

#include "entities/driver.h"
#include "race/raceworld.h"
#include "states/racepicture.h"

// A race watched rather than driven: a replay played back, an online race watched. The camera
// is on one kart at a time, riding in it or following it from behind (tab takes the next kart,
// space changes the view). The course's floor and the HUD (the race clock, the kart's place,
// coins, item and lap) are shown from the race's state as it stands, whatever steps it ran: a
// watched race hands on no events to show them by. The followed driver and the view are named
// for a moment at the start and after each change.
class RaceViewer {
   public:
    // The caption after tab or space: shown, then fading out.
    static inline const sf::Time CAPTION_SHOWN = sf::seconds(2.0f);
    static inline const sf::Time FADE = sf::seconds(0.5f);
    // Native pixels: the caption's middle, in the race view under the HUD's top line.
    static constexpr float CAPTION_TOP = 30.0f;
    static constexpr const char* RIDING_TEXT = "riding along";
    static constexpr const char* BEHIND_TEXT = "from behind";

    // The race stays the caller's; `followed` a kart that takes part.
    RaceViewer(const RaceWorld& world, std::size_t followed);

    // The HUD, the picture and the floor drawn anew for the race as it stands (after the race
    // was put back or forward at once).
    void showAnew();
    // The next kart that takes part.
    void followNextKart();
    void toggleRiding();
    // After the race has run (any number of steps): the floor, the HUD and the camera catch up;
    // `deltaTime` counts for the caption's fading.
    void catchUp(const sf::Time& deltaTime);
    void draw(sf::RenderTarget& target) const;

    std::size_t getFollowed() const { return followed; }
    bool isRiding() const { return riding; }
    const std::shared_ptr<Driver>& followedKart() const;
    // "grumak, riding along", and how opaque it is now (0: gone).
    std::string caption() const;
    sf::Uint8 captionAlpha() const;
    // Full while shown, then down to nothing over FADE.
    static sf::Uint8 fadingAlpha(const sf::Time& since, const sf::Time& shown);

    // What the HUD (of the Gui's scope now) shows of a kart.
    struct HudShown {
        sf::Time clock;
        int coins = 0;
        PowerUps item = PowerUps::NONE;
    };
    // Brings the HUD to the race clock and the kart's place, coins, item and lap as they stand.
    static void catchUpHud(const RaceWorld& world, const Driver& kart, HudShown& shown);

   private:
    void buildPicture();
    void catchUpHud();
    void redrawFloor();
    void moveCamera();
    void drawCaption(sf::RenderTarget& target, float scale) const;

    const RaceWorld& world;
    std::size_t followed = 0;
    bool riding = true;
    std::unique_ptr<RacePicture> picture;
    std::shared_ptr<Driver> camera;
    RaceRankingArray cameraRanking{};
    sf::Time sinceCaption;
    HudShown shown;
};

#pragma once

#include <SFML/Config.hpp>
#include <SFML/Graphics/Color.hpp>
#include <SFML/System/Time.hpp>

#include <memory>

#include "entities/driver.h"
#include "replay/ghosttrack.h"

// The ghost of a time trial as the race screens show it: a kart of the run's character, put
// where its track says at the race clock of every drawn frame, and drawn see-through. It is no
// kart of the race: the race step never sees it, so it never collides, ranks, takes items or
// shows among the others; it stands on the grid until the green light and is gone once its
// run has ended.
class GhostKart {
   public:
    // How opaque the ghost's pictures are, of 255.
    static constexpr sf::Uint8 ALPHA = 120;

    // The ghost slides from its place beside the player into its own line over this long
    // after the green light.
    static const sf::Time GRID_MERGE_TIME;

    explicit GhostKart(GhostTrack track);

    // Until the green light the ghost stands this far (course units) from the place its run
    // started from: its run started where the player's kart stands, and a ghost hidden in the
    // player's kart is no ghost to race. It slides into its own line over GRID_MERGE_TIME after
    // the green light.
    void standBesideOnTheGrid(const sf::Vector2f& offset);

    // Puts the kart where the run had it at this race time.
    void follow(const sf::Time& raceTime);
    // False once the run has ended (after the last follow()).
    bool isShown() const { return shown; }
    const std::shared_ptr<Driver>& getKart() const { return kart; }
    const GhostTrack& getTrack() const { return track; }
    // The kart's colour now, see-through.
    sf::Color getTint() const { return tint; }

    // The colour at the ghost's opacity.
    static sf::Color faded(const sf::Color& colour);

   private:
    GhostTrack track;
    std::shared_ptr<Driver> kart;
    bool shown = true;
    sf::Color tint;
    sf::Vector2f gridOffset;
};

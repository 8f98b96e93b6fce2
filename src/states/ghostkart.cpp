/*
 * Builds a kart from a recorded track and moves it to the track's pose for the race time it is
 * given, starting at zero.
 */
#include "states/ghostkart.h"

#include "race/racegrid.h"

namespace {
// The computer steering's parameters of a kart that is never steered.
constexpr int NO_FAR_VISION = 0;
constexpr float NO_ITEM_MODIFIER = 1.0f;
constexpr int NO_IMPEDIMENT = 1;
}  // namespace

// Members are initialised in declaration order, track before kart. The character is read through
// this->track because the parameter has already been moved from.
GhostKart::GhostKart(GhostTrack track)
    : track(std::move(track)),
      kart(RaceGrid::makeKart(this->track.getCharacter(), NO_FAR_VISION, NO_ITEM_MODIFIER,
                              NO_IMPEDIMENT, nullptr)) {
    kart->animator.loadTextures();
    follow(sf::Time::Zero);
}

void GhostKart::follow(const sf::Time& raceTime) {
    shown = raceTime <= FIXED_STEP * static_cast<sf::Int64>(track.getSteps());
    const GhostTrack::Pose& pose = track.poseAt(raceTime);
    kart->position = pose.position;
    kart->posAngle = pose.heading;
    kart->height = pose.height;
    kart->animator.showLook(pose.look);
    tint = faded(pose.look.tint);
}

sf::Color GhostKart::faded(const sf::Color& colour) {
    constexpr int FULL = 255;
    return sf::Color(colour.r, colour.g, colour.b,
                     static_cast<sf::Uint8>(colour.a * ALPHA / FULL));
}

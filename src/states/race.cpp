#include "states/race.h"

#include <SFML/Graphics/RenderTexture.hpp>

#include <algorithm>
#include <cmath>

#include "audio/audio.h"
#include "entities/cloudmarshal.h"
#include "entities/collisionhashmap.h"
#include "game.h"
#include "gui/gui.h"
#include "input/input.h"
#include "map/map.h"

sf::Time StateRace::currentTime;
CCOption StateRace::ccOption = CCOption::CC_50;
const sf::Time StateRace::TIME_BETWEEN_ITEM_CHECKS = sf::microseconds(1000000 / 15);
const sf::Time StateRace::WAIT_FOR_PC_LAST_PLACE = sf::seconds(5.0f);
EndRanks::Ranking StateRace::endRanking;

namespace {
constexpr int SEVENTH_PLACE = 6;
constexpr int LAST_WINNING_RANK = 3;  // places 1 to 4 win
constexpr float END_ENGINE_VOLUME = 75.0f;

// Window layout, as fractions of the native 256 x 224 canvas.
constexpr float COURSE_VIEW_TOP = 20.0f / 224.0f;
constexpr float MINIMAP_TOP = 112.0f / 224.0f;
constexpr float SPRITE_SCALE_WIDTH = 512.0f;
// Particles are thrown only above this share of the kart's top speed.
constexpr float PARTICLE_SPEED_SHARE = 0.25f;
// Minimap icons: turned a little into the turn, hung from 0.9 of their height, half size.
constexpr float ICON_TURN_LEAD = 0.2f;
constexpr float ICON_ORIGIN_HEIGHT = 0.9f;
constexpr float ICON_SCALE = 0.5f;
constexpr float TINT_FULL = 255.0f;
constexpr int LOW_BYTE = 0xFF;
}  // namespace

StateRace::StateRace(Game& game, const std::shared_ptr<Driver>& player, const DriverArray& drivers,
                     const DriverArray& minimapDrivers, RaceRankingArray& positions)
    : State(game),
      player(player),
      drivers(drivers),
      minimapDrivers(minimapDrivers),
      positions(positions),
      raceStep(this->drivers, positions, player, true) {
    // Every kart's pictures are made now, not in the middle of the first drawn frame.
    for (const auto& driver : drivers) driver->animator.loadTextures();
    // A sprite and a shadow for every wall object and kart; items may add a few more.
    drawables.reserve(2 * (Map::instance.wallObjects.size() + drivers.size()));
}

void StateRace::init() {
    pausePushedThisStep = false;
    currentTime = sf::Time::Zero;
    raceStep.restartItems();
    lastPlaceDeadline = sf::Time::Zero;
    refreshEndRanking();
    EndRanks::reset(&endRanking);
}

// ---------------------------------------------------------------------------------------------
// The fixed step

bool StateRace::fixedUpdate(const sf::Time& deltaTime) {
    if (!raceFinished) step(deltaTime);
    return true;
}

void StateRace::step(const sf::Time& deltaTime) {
    pausePushedThisStep = false;
    // The shared step also tells the HUD the player's place.
    const bool floorChanged = raceStep.run(deltaTime);
    updateRaceOfficials(deltaTime, floorChanged);
    armLastPlaceDeadline();
    if (raceIsOver()) endRace();
}

void StateRace::updateRaceOfficials(const sf::Time& deltaTime, bool floorChanged) {
    Cloudmarshal::update(deltaTime);
    if (floorChanged) {
        Map::updateMinimap();
        minimapStale = true;
    }
    refreshEndRanking();
    EndRanks::update(deltaTime);
    Gui::update(deltaTime);
}

void StateRace::refreshEndRanking() {
    for (std::size_t k = 0; k < positions.size(); k++) {
        if (!positions[k]) continue;
        endRanking[k].character = positions[k]->id;
        endRanking[k].laps = positions[k]->laps;
    }
}

void StateRace::armLastPlaceDeadline() {
    if (lastPlaceDeadline == sf::Time::Zero &&
        positions[SEVENTH_PLACE]->laps > RaceStep::RACE_LAPS) {
        lastPlaceDeadline = currentTime + WAIT_FOR_PC_LAST_PLACE;
    }
}

bool StateRace::raceIsOver() const {
    if (player->laps > RaceStep::RACE_LAPS) return true;
    // A falling or rescued player is only stopped once back on the ground.
    return lastPlaceDeadline != sf::Time::Zero && currentTime > lastPlaceDeadline &&
           player->canDrive() && player->height == 0.0f;
}

void StateRace::endRace() {
    raceFinished = true;
    CollisionHashMap::reset();
    Audio::stopSFX();
    Audio::play(SFX::GOAL, false);
    Audio::setEnginesVolume(END_ENGINE_VOLUME);
    Gui::stopEffects();
    const bool won = player->rank <= LAST_WINNING_RANK;
    Audio::play(won ? SFX::WIN : SFX::LOSE, false);
    Audio::play(won ? Music::TOURNAMENT_WIN : Music::TOURNAMENT_LOSE, true);
    for (const auto& driver : drivers) driver->endRaceAndReset();
    Cloudmarshal::showFinish();
    Gui::endRace();
    // The player's kart drives on by itself behind the results.
    player->controlType = DriverControlType::AI_GRADIENT;
    game.popState();
}

// ---------------------------------------------------------------------------------------------
// Keys

void StateRace::handleEvent(const sf::Event& event) {
    if (Input::released(event, Key::DRIFT)) {
        driftKeyDown = false;
        return;
    }
    if (!Input::anyPressed(event)) return;
    if (Input::pressed(event, Key::ITEM_FRONT)) raceStep.usePlayerItem(true);
    if (Input::pressed(event, Key::ITEM_BACK)) raceStep.usePlayerItem(false);
    if (Input::pressed(event, Key::DRIFT) && player->canDrive() && !driftKeyDown) {
        driftKeyDown = true;
        player->shortJump();
    }
    if (Input::pressed(event, Key::PAUSE) && !pausePushedThisStep) openPause();
}

void StateRace::openPause() {
    if (!pauseOpener) {
        pausePushedThisStep = true;
        return;
    }
    sf::RenderTexture picture;
    picture.create(game.getCanvas().getSize().x, game.getCanvas().getSize().y);
    if (!raceFinished) step(sf::Time::Zero);
    // Raised after the zero-time step, which clears it like every step does.
    pausePushedThisStep = true;
    draw(picture);
    // Copied before the render texture's display(): the rows stay bottom-up.
    pauseOpener(picture.getTexture().copyToImage());
}

// ---------------------------------------------------------------------------------------------
// Drawing

sf::Color StateRace::hudTint(const sf::Time& deadline, const sf::Time& now) {
    if (deadline == sf::Time::Zero) return sf::Color::White;
    const float v = (deadline - now).asSeconds() * TINT_FULL / WAIT_FOR_PC_LAST_PLACE.asSeconds();
    const auto g = static_cast<sf::Uint8>(static_cast<int>(std::max(0.0f, v)) & LOW_BYTE);
    return sf::Color(255, g, g, 255);
}

void StateRace::draw(sf::RenderTarget& target) {
    const float scale = static_cast<float>(target.getSize().x) / SPRITE_SCALE_WIDTH;
    drawCourse(target);
    Cloudmarshal::drawShadow(target);
    drawSprites(target, scale);
    drawMinimap(target, scale);
    Cloudmarshal::draw(target);
    Gui::draw(target, hudTint(lastPlaceDeadline, currentTime));
    EndRanks::draw(target);
}

void StateRace::drawCourse(sf::RenderTarget& target) {
    const sf::Vector2f size(target.getSize());
    Map::skyTextures(player->posAngle, skyBackTexture, skyFrontTexture);
    Map::circuitTexture(player->position, player->posAngle, viewTexture, sf::Vector2u(0, 0));
    // A new window size renders a new minimap.
    if (minimapStale || minimapTexture.getSize() != Map::instance.assetMinimap.getSize()) {
        Map::mapTexture(minimapTexture);
        minimapStale = false;
    }
    drawSkyLayer(target, skyBackSprite, skyBackTexture);
    drawSkyLayer(target, skyFrontSprite, skyFrontTexture);
    viewSprite.setTexture(viewTexture, true);
    viewSprite.setPosition(0.0f, size.y * COURSE_VIEW_TOP);
    target.draw(viewSprite);
}

void StateRace::drawSkyLayer(sf::RenderTarget& target, sf::Sprite& layer,
                             const sf::Texture& texture, const sf::RenderStates& states) {
    layer.setTexture(texture, true);
    const float scale = static_cast<float>(target.getSize().x) /
                        static_cast<float>(std::max(1u, texture.getSize().x));
    layer.setScale(scale, scale);
    target.draw(layer, states);
}

void StateRace::drawSprites(sf::RenderTarget& target, float scale) {
    drawables.clear();
    Map::getWallDrawables(target, player, scale, drawables);
    Map::getItemDrawables(target, player, scale, drawables);
    Map::getDriverDrawables(target, player, drivers, scale, drawables);
    player->getDrawables(target, scale, drawables, true);
    // Farthest first; shadows carry keys beyond every sprite and go down before them all.
    std::sort(drawables.begin(), drawables.end(),
              [](const std::pair<float, sf::Sprite*>& a, const std::pair<float, sf::Sprite*>& b) {
                  return a.first > b.first;
              });
    for (const auto& drawable : drawables) target.draw(*drawable.second);

    if (player->height == 0.0f &&
        player->speedForward > player->vehicle->maxNormalLinearSpeed * PARTICLE_SPEED_SHARE) {
        const bool small = player->animator.getSmallTime() > sf::Time::Zero ||
                           player->animator.getSmashTime() > sf::Time::Zero;
        player->animator.drawParticles(target, player->animator.sprite, small, player->position);
    }
}

void StateRace::drawMinimap(sf::RenderTarget& target, float scale) {
    const sf::Vector2f size(target.getSize());
    minimapSprite.setTexture(minimapTexture, true);
    minimapSprite.setPosition(0.0f, size.y * MINIMAP_TOP);
    target.draw(minimapSprite);

    std::sort(minimapDrivers.begin(), minimapDrivers.end(),
              [](const std::shared_ptr<Driver>& a, const std::shared_ptr<Driver>& b) {
                  return a->position.y < b->position.y;
              });
    for (const auto& driver : minimapDrivers) {
        if (!driver->isVisible() && driver != player) continue;
        sf::Sprite icon = driver->animator.getMinimapSprite(
            driver->posAngle + ICON_TURN_LEAD * driver->speedTurn, scale);
        const sf::FloatRect local = icon.getLocalBounds();
        icon.setOrigin(local.width / 2.0f, local.height * ICON_ORIGIN_HEIGHT);
        sf::Vector2f position = driver->position;
        const sf::Vector2f place = Map::mapCoordinates(position);
        icon.setPosition(place.x * size.x, place.y * size.y);
        icon.scale(ICON_SCALE, ICON_SCALE);
        target.draw(icon);
    }
}

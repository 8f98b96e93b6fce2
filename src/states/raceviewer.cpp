/*
 * Shows a race that is stepped elsewhere, either riding in one kart or from a camera behind it.
 * Each catchUp brings the floor and minimap, then the HUD, then the camera up to the world's
 * present state, and draw paints the result with a fading caption. The HUD lives in the global
 * Gui, so a record of what it last showed turns the kart's state into changes. Switching kart or
 * view builds a new picture, because its style and kart are given on construction.
 */
#include "states/raceviewer.h"

#include "gui/gui.h"
#include "gui/menupanel.h"
#include "gui/textutils.h"
#include "map/map.h"
#include "race/racegrid.h"
#include "shared/definitions.h"
#include "states/racedemo.h"

namespace {

// Watched from behind, the camera keeps to the kart's back.
constexpr float BEHIND = PI;
constexpr float CAPTION_MARGIN = 3.0f;

RacePicture::Style viewerStyle(bool riding) {
    RacePicture::Style style;
    style.cameraIsPlayer = riding;
    style.particles = riding;
    style.icons = RacePicture::MinimapIcons::SHOWN_KARTS;
    // The finishers' column belongs to the end of a race the game runs, not to one watched.
    style.endRanks = false;
    return style;
}

sf::Color withAlpha(sf::Color colour, sf::Uint8 alpha) {
    colour.a = alpha;
    return colour;
}

}  // namespace

RaceViewer::RaceViewer(const RaceWorld& world, std::size_t followed)
    : world(world), followed(followed) {
    camera = RaceGrid::makeCamera(sf::Vector2f(0.0f, 0.0f), VehicleProperties::GODMODE,
                                  &cameraRanking);
    showAnew();
}

void RaceViewer::showAnew() {
    // The record is cleared together with the Gui: clearing only one would make the next coin
    // difference wrong.
    shown = HudShown();
    Gui::reset(true);
    // Must precede redrawFloor, which may call into the picture; on construction there is none
    // yet.
    buildPicture();
    redrawFloor();
    catchUpHud();
    moveCamera();
}

const std::shared_ptr<Driver>& RaceViewer::followedKart() const {
    return world.getDrivers()[followed];
}

void RaceViewer::buildPicture() {
    picture = std::make_unique<RacePicture>(viewerStyle(riding), world, followedKart(),
                                            world.getDrivers());
}

void RaceViewer::followNextKart() {
    const RaceWorld::DriverArray& drivers = world.getDrivers();
    // Tries the karts after the followed one, wrapping round, and ends on itself: with eight karts
    // and 6 followed, the order is 7, 0, 1 up to 6. If none takes part, the choice stays.
    for (std::size_t k = 1; k <= drivers.size(); k++) {
        const std::size_t next = (followed + k) % drivers.size();
        if (drivers[next]->takesPart) {
            followed = next;
            break;
        }
    }
    buildPicture();
    // The record is kept here, so going from a kart with 7 coins to one with 3 adds -4.
    catchUpHud();
    sinceCaption = sf::Time::Zero;
}

void RaceViewer::toggleRiding() {
    riding = !riding;
    // While riding the camera stands still, so it is first brought back to the kart it is to
    // follow.
    if (!riding) camera->position = followedKart()->position;
    buildPicture();
    moveCamera();
    sinceCaption = sf::Time::Zero;
}

void RaceViewer::catchUp(const sf::Time& deltaTime) {
    sinceCaption += deltaTime;
    redrawFloor();
    catchUpHud();
    moveCamera();
}

// Karts take coins and use panels as they race: the minimap shows it, as in the race.
void RaceViewer::redrawFloor() {
    if (!Map::showFloorOf(world)) return;
    Map::updateMinimap();
    picture->minimapChanged();
}

void RaceViewer::catchUpHud() { catchUpHud(world, *followedKart(), shown); }

void RaceViewer::catchUpHud(const RaceWorld& world, const Driver& kart, HudShown& shown) {
    const RaceContext& race = world.getContext();
    const sf::Time now = race.now;
    // A clock that has gone back, say from 5 s to 3 s, gives the Gui no negative time, yet is
    // still recorded below.
    if (now > shown.clock) Gui::update(now - shown.clock);
    shown.clock = now;
    Gui::setRanking(kart.rank + 1);
    if (kart.coins != shown.coins) Gui::addCoin(kart.coins - shown.coins);
    shown.coins = kart.coins;
    // As the race showed them: without the roulette where the panels give nothing, faded until
    // the kart may use the item.
    if (kart.powerUp != shown.item) {
        Gui::setPowerUp(static_cast<int>(kart.powerUp), race.questionPanels);
    }
    shown.item = kart.powerUp;
    // An empty slot counts as ready.
    Gui::setItemReady(kart.powerUp == PowerUps::NONE || kart.canUsePowerUp());
    // The lap under way, until the kart is through.
    if (kart.laps > race.laps) {
        Gui::showLap(0, 0);
    } else {
        Gui::showLap(kart.maxLapSoFar, race.laps);
    }
}

void RaceViewer::moveCamera() {
    if (riding) return;
    StateRaceDemo::followKart(*camera, *followedKart(), BEHIND);
}

std::string RaceViewer::caption() const {
    return DRIVER_DISPLAY_NAMES[static_cast<std::size_t>(followedKart()->id)] + ", " +
           (riding ? RIDING_TEXT : BEHIND_TEXT);
}

sf::Uint8 RaceViewer::fadingAlpha(const sf::Time& since, const sf::Time& shown) {
    if (since <= shown) return 255;
    if (since >= shown + FADE) return 0;
    // The returns above keep the ratio between 0 and 1, so the cast stays in range: halfway
    // through FADE gives 127.
    return static_cast<sf::Uint8>(255.0f * (1.0f - (since - shown) / FADE));
}

sf::Uint8 RaceViewer::captionAlpha() const { return fadingAlpha(sinceCaption, CAPTION_SHOWN); }

void RaceViewer::draw(sf::RenderTarget& target) const {
    picture->draw(target, riding ? followedKart() : camera, sf::Color::White);
    drawCaption(target, static_cast<float>(target.getSize().x) / NATIVE_WIDTH);
}

// On a panel of its own, whatever the course under it.
void RaceViewer::drawCaption(sf::RenderTarget& target, float scale) const {
    const sf::Uint8 alpha = captionAlpha();
    if (alpha == 0) return;
    const std::string text = caption();
    const sf::Vector2f middle(static_cast<float>(target.getSize().x) / 2.0f, CAPTION_TOP * scale);
    // Measured with the same anchor, scale and alignment as the write below, or the panel would
    // not surround the text.
    const sf::FloatRect glyphs = TextUtils::bounds(text.size(), middle, scale,
                                                   TextUtils::TextAlign::CENTER,
                                                   TextUtils::TextVerticalAlign::CENTER);
    const float margin = CAPTION_MARGIN * scale;
    MenuPanel::draw(target,
                    {glyphs.left - margin, glyphs.top - margin, glyphs.width + 2.0f * margin,
                     glyphs.height + 2.0f * margin},
                    scale, alpha);
    TextUtils::write(target, text, middle, scale, withAlpha(sf::Color::White, alpha), true,
                     TextUtils::TextAlign::CENTER, TextUtils::TextVerticalAlign::CENTER);
}

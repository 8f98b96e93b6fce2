/*
 * Draws a race frame in layers, back to front: sky, course, the official's shadow, depth-sorted
 * sprites, particles, minimap, the official, HUD and finishers. The work is split into rendering
 * the sky and course into the picture's own textures and then placing those textures on the
 * target, so two pictures can have their courses rendered together before either half is drawn.
 * Walls, items, karts and the ghost add sprite pointers to one shared list, which is sorted once
 * and then drawn. The ghost is moved to the player's clock while that list is filled, and the
 * minimap later reads the state this leaves, so sprites must come before the minimap.
 */
#include "states/racepicture.h"

#include <algorithm>

#include "gui/cloudmarshal.h"
#include "gui/endranks.h"
#include "gui/gui.h"
#include "map/map.h"

namespace {
// Window layout, as fractions of the native 256 x 224 canvas.
constexpr float COURSE_VIEW_TOP = 20.0f / 224.0f;
// Also the split line for two players: 112 / 224 is exactly one half, so both halves get the same
// height.
constexpr float MINIMAP_TOP = 112.0f / 224.0f;
// The target width at which the sprite scale is 1; a target 1024 pixels wide gives 1024 / 512 = 2.
constexpr float SPRITE_SCALE_WIDTH = 512.0f;
// Particles are thrown only above this share of the kart's top speed.
constexpr float PARTICLE_SPEED_SHARE = 0.25f;
// Minimap icons: turned a little into the turn, hung from 0.9 of their height, half size.
constexpr float ICON_TURN_LEAD = 0.2f;
constexpr float ICON_ORIGIN_HEIGHT = 0.9f;
constexpr float ICON_SCALE = 0.5f;
// A quarter turn anticlockwise in radians, minus pi / 2, since screen y grows downwards.
constexpr float FACING_UP = -1.5707964f;
}  // namespace

RacePicture::RacePicture(const Style& style, const RaceWorld& world,
                         const std::shared_ptr<Driver>& player, const DriverArray& minimapDrivers)
    : style(style),
      world(&world),
      player(player),
      drivers(world.getDrivers()),
      minimapDrivers(minimapDrivers) {
    // Every kart's pictures are made now, not in the middle of the first drawn frame.
    for (const auto& driver : drivers) driver->animator.loadTextures();
    // A sprite and a shadow for every wall object and kart; items may add a few more.
    drawables.reserve(2 * (world.getWallObjects().size() + drivers.size()));
    // One place more than the karts, for the ghost's icon: 8 + 1 = 9 entries, so adding icons
    // never reallocates.
    iconKarts.reserve(drivers.size() + 1);
}

void RacePicture::draw(sf::RenderTarget& target, const std::shared_ptr<Driver>& camera,
                       const sf::Color& hudTint) {
    const float scale = static_cast<float>(target.getSize().x) / SPRITE_SCALE_WIDTH;
    const sf::RenderStates& states = sf::RenderStates::Default;
    drawCourse(target, *camera, states);
    Cloudmarshal::drawShadow(target);
    // Without cameraIsPlayer a null own kart is passed, and drawSprites() then adds no separate
    // sprite for it.
    drawSprites(target, camera, style.cameraIsPlayer ? player : nullptr, scale, states);
    if (style.particles) drawParticles(target);
    drawMinimap(target, scale);
    Cloudmarshal::draw(target);
    Gui::draw(target, hudTint, style.lapCounter);
    if (style.endRanks) EndRanks::draw(target);
}

// View and viewport take the same share of the target, so nothing is stretched: on a 1024 x 896
// target the view is 1024 x 448 and fills 448 pixel rows, starting at row 0 for half 0 and at row
// 448 for any other.
sf::View RacePicture::halfView(const sf::RenderTarget& target, std::size_t half) {
    const sf::Vector2f size(target.getSize());
    sf::View view(sf::FloatRect(0.0f, 0.0f, size.x, size.y * MINIMAP_TOP));
    view.setViewport(
        sf::FloatRect(0.0f, half == 0 ? 0.0f : MINIMAP_TOP, 1.0f, MINIMAP_TOP));
    return view;
}

void RacePicture::drawHalf(sf::RenderTarget& target, const std::shared_ptr<Driver>& camera,
                           const sf::Color& hudTint, std::size_t half) {
    renderCourse(*camera);
    drawRenderedHalf(target, camera, hudTint, half);
}

void RacePicture::drawSplit(sf::RenderTarget& target, RacePicture& upper,
                            const std::shared_ptr<Driver>& upperCamera, RacePicture& lower,
                            const std::shared_ptr<Driver>& lowerCamera, const sf::Color& hudTint) {
    // This fills both course textures, so only the skies are left to render; calling
    // renderCourse() here would render each course a second time. All of it must precede
    // drawRenderedHalf(), which merely places what the textures hold.
    Map::circuitTextures({upperCamera.get(), lowerCamera.get()},
                         {&upper.viewTexture, &lower.viewTexture});
    upper.renderSky(*upperCamera);
    lower.renderSky(*lowerCamera);
    upper.drawRenderedHalf(target, upperCamera, hudTint, 0);
    lower.drawRenderedHalf(target, lowerCamera, hudTint, 1);
}

void RacePicture::drawRenderedHalf(sf::RenderTarget& target, const std::shared_ptr<Driver>& camera,
                                   const sf::Color& hudTint, std::size_t half) {
    const float scale = static_cast<float>(target.getSize().x) / SPRITE_SCALE_WIDTH;
    const sf::RenderStates& states = sf::RenderStates::Default;
    // A copy, not a reference: setView() on the next line replaces the view the target holds, and
    // the caller's view has to be put back at the end.
    const sf::View previous = target.getView();
    target.setView(halfView(target, half));
    // Both scopes are named objects so that they last until the function returns; an unnamed
    // temporary would end before anything was drawn.
    const Cloudmarshal::Scope official(half);
    const Gui::Scope hud(half);
    placeCourse(target, states);
    Cloudmarshal::drawShadow(target);
    drawSprites(target, camera, style.cameraIsPlayer ? player : nullptr, scale, states);
    if (style.particles) drawParticles(target);
    Cloudmarshal::draw(target);
    Gui::draw(target, hudTint, style.lapCounter);
    if (style.endRanks) EndRanks::draw(target);
    target.setView(previous);
}

// The style's cameraIsPlayer is not consulted here: the caller decides through ownKart, and null
// adds no own kart.
void RacePicture::drawView(sf::RenderTarget& target, const std::shared_ptr<Driver>& camera,
                           const std::shared_ptr<Driver>& ownKart,
                           const sf::RenderStates& states) {
    const float scale = static_cast<float>(target.getSize().x) / SPRITE_SCALE_WIDTH;
    drawCourse(target, *camera, states);
    drawSprites(target, camera, ownKart, scale, states);
}

void RacePicture::drawCourse(sf::RenderTarget& target, const Driver& camera,
                             const sf::RenderStates& states) {
    renderCourse(camera);
    placeCourse(target, states);
}

void RacePicture::renderCourse(const Driver& camera) {
    renderSky(camera);
    Map::circuitTexture(camera.position, camera.posAngle, viewTexture, sf::Vector2u(0, 0));
}

void RacePicture::renderSky(const Driver& camera) {
    Map::skyTextures(camera.posAngle, skyBackTexture, skyFrontTexture);
}

void RacePicture::placeCourse(sf::RenderTarget& target, const sf::RenderStates& states) {
    const sf::Vector2f size(target.getSize());
    drawSkyLayer(target, skyBackSprite, skyBackTexture, states);
    drawSkyLayer(target, skyFrontSprite, skyFrontTexture, states);
    // Passing true resets the texture rectangle to the whole texture, so a course view rendered at
    // another size is not shown cropped.
    viewSprite.setTexture(viewTexture, true);
    // Measured from the whole target's height, also in a split half: 896 rows give 80, which
    // halfView() then shifts into the right half.
    viewSprite.setPosition(0.0f, size.y * COURSE_VIEW_TOP);
    target.draw(viewSprite, states);
}

void RacePicture::drawSkyLayer(sf::RenderTarget& target, sf::Sprite& layer,
                               const sf::Texture& texture, const sf::RenderStates& states) {
    layer.setTexture(texture, true);
    // The maximum with 1 keeps an empty texture from causing a division by zero.
    const float scale = static_cast<float>(target.getSize().x) /
                        static_cast<float>(std::max(1u, texture.getSize().x));
    layer.setScale(scale, scale);
    target.draw(layer, states);
}

void RacePicture::drawSprites(sf::RenderTarget& target, const std::shared_ptr<Driver>& camera,
                              const std::shared_ptr<Driver>& ownKart, float scale,
                              const sf::RenderStates& states) {
    // The list holds plain pointers to sprites owned elsewhere, so it is rebuilt for each drawing
    // and must not be used beyond it.
    drawables.clear();
    Map::getWallDrawables(target, camera, scale, world->getWallObjects(), drawables);
    if (style.itemSprites) {
        Map::getItemDrawables(target, camera, scale, world->getItems(), drawables);
    }
    Map::getDriverDrawables(target, camera, drivers, scale, drawables);
    if (ghost) addGhostDrawables(target, camera, scale);
    // Added before the sort, so the own kart takes its place in depth like the rest.
    if (ownKart) ownKart->getDrawables(target, scale, drawables, true);
    // Farthest first; shadows carry keys beyond every sprite and go down before them all.
    std::sort(drawables.begin(), drawables.end(),
              [](const std::pair<float, sf::Sprite*>& a, const std::pair<float, sf::Sprite*>& b) {
                  // The comparison must stay strict, as std::sort requires; sprites with equal
                  // keys come out in no guaranteed order.
                  return a.first > b.first;
              });
    for (const auto& drawable : drawables) target.draw(*drawable.second, states);
}

void RacePicture::addGhostDrawables(const sf::RenderTarget& target,
                                    const std::shared_ptr<Driver>& camera, float scale) {
    // The ghost moves first and is asked about its visibility afterwards, so the answer belongs to
    // this frame's clock.
    ghost->follow(player->now());
    if (!ghost->isShown()) return;
    // The other karts' own drawing, then every picture it gave the ghost (the kart and its
    // shadow) faded.
    const DriverArray alone = {ghost->getKart()};
    // Marks where the ghost's entries begin: with 12 sprites already listed, those from index 12
    // on are its own. This holds only while the list is still unsorted.
    const std::size_t first = drawables.size();
    Map::getDriverDrawables(target, camera, alone, scale, drawables);
    for (std::size_t k = first; k < drawables.size(); k++) {
        sf::Sprite& sprite = *drawables[k].second;
        sprite.setColor(GhostKart::faded(sprite.getColor()));
    }
}

void RacePicture::drawParticles(sf::RenderTarget& target) {
    // No dust off the ground, nor at or below the threshold: with a top speed of 100, a speed of
    // 25 gives none.
    if (player->height != 0.0f ||
        player->speedForward <= player->vehicle->maxNormalLinearSpeed * PARTICLE_SPEED_SHARE) {
        return;
    }
    const bool small = player->animator.getSmallTime() > sf::Time::Zero ||
                       player->animator.getSmashTime() > sf::Time::Zero;
    player->animator.drawParticles(target, player->animator.sprite, small, player->position,
                                   world->getCircuit());
}

float RacePicture::iconAngle(const Driver& driver) const {
    if (style.icons == MinimapIcons::ALL_KARTS_FACING_UP) return FACING_UP;
    // With a speedTurn of 0.5 the icon leads the heading by 0.1.
    return driver.posAngle + ICON_TURN_LEAD * driver.speedTurn;
}

void RacePicture::drawMinimap(sf::RenderTarget& target, float scale) {
    const sf::Vector2f size(target.getSize());
    // A new window size renders a new minimap.
    if (minimapStale || minimapTexture.getSize() != Map::instance.assetMinimap.getSize()) {
        Map::mapTexture(minimapTexture);
        // The flag starts out true, so the first draw fetches the minimap whatever its size.
        minimapStale = false;
    }
    minimapSprite.setTexture(minimapTexture, true);
    minimapSprite.setPosition(0.0f, size.y * MINIMAP_TOP);
    target.draw(minimapSprite);

    // Emptied on each draw, so getIconKarts() describes this frame alone.
    iconKarts.clear();
    // Karts lower on the minimap are drawn later, over the ones above them.
    std::sort(minimapDrivers.begin(), minimapDrivers.end(),
              [](const std::shared_ptr<Driver>& a, const std::shared_ptr<Driver>& b) {
                  // Sorting the minimap's copy leaves the order of drivers alone, which
                  // drawSprites() passes on. A kart at y 0.2 is drawn before one at 0.7.
                  return a->position.y < b->position.y;
              });
    for (const auto& driver : minimapDrivers) {
        // Checked before the style, so a kart sitting out gets no icon even under ALL_KARTS.
        if (!driver->takesPart) continue;
        if (style.icons == MinimapIcons::SHOWN_KARTS && !driver->isVisible() && driver != player) {
            continue;
        }
        // The icon takes the kart sprite's current colour, transparency included.
        drawIcon(target, *driver, scale, driver->animator.sprite.getColor());
    }
    // Over the others: a see-through icon hides nothing.
    if (ghost && ghost->isShown()) {
        drawIcon(target, *ghost->getKart(), scale, ghost->getTint());
    }
}

void RacePicture::drawIcon(sf::RenderTarget& target, const Driver& driver, float scale,
                           const sf::Color& colour) {
    iconKarts.push_back(&driver);
    const sf::Vector2f size(target.getSize());
    // A copy of the sprite, so the colour, origin and scale set below stay with this one icon.
    sf::Sprite icon = driver.animator.getMinimapSprite(iconAngle(driver), scale);
    icon.setColor(colour);
    const sf::FloatRect local = icon.getLocalBounds();
    // The origin is in unscaled local units: a 32 x 32 icon gets (16, 28.8), near its bottom edge,
    // and that point lands on the kart's place.
    icon.setOrigin(local.width / 2.0f, local.height * ICON_ORIGIN_HEIGHT);
    sf::Vector2f position = driver.position;
    const sf::Vector2f place = Map::mapCoordinates(position);
    // The map coordinates are fractions of the whole target, not of the minimap: (0.5, 0.75) on
    // 1024 x 896 is pixel (512, 672).
    icon.setPosition(place.x * size.x, place.y * size.y);
    // scale() multiplies the scale the sprite came with, where setScale() would discard it.
    icon.scale(ICON_SCALE, ICON_SCALE);
    target.draw(icon);
}

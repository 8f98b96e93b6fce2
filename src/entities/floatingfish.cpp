#include "entities/floatingfish.h"

#include <cmath>

#include "gui/picturefile.h"
#include "map/map.h"
#include "shared/racemath.h"

sf::Image FloatingFish::assetFishImage;
sf::IntRect FloatingFish::roi1L;
sf::IntRect FloatingFish::roi2L;
sf::IntRect FloatingFish::roi1R;
sf::IntRect FloatingFish::roi2R;
const sf::Time FloatingFish::TIME_BETWEEN_FRAMES = sf::seconds(0.4f);

void FloatingFish::loadAssets(const std::string& file, const sf::IntRect& left1,
                              const sf::IntRect& left2, const sf::IntRect& right1,
                              const sf::IntRect& right2) {
    loadPicture(assetFishImage, file);
    roi1L = left1;
    roi2L = left2;
    roi1R = right1;
    roi2R = right2;
}

FloatingFish::FloatingFish(const sf::Vector2f& pixelPosition, const sf::Vector2f& velocity,
                           bool mirrored)
    : Item(pixelPosition, 0.0f, 0.0f, 0.0f, Map::COURSE_SIZE, Map::COURSE_SIZE),
      velocity(velocity),
      mirrored(mirrored) {
    if (mirrored) {
        // The right-facing frames are cut from the mirrored picture.
        sf::Image flipped = assetFishImage;
        flipped.flipHorizontally();
        PictureFile::cutTexture(frameTextures[0], flipped, roi1R);
        PictureFile::cutTexture(frameTextures[1], flipped, roi2R);
    } else {
        // Without a picture (or before loading) the frames stay empty and nothing is drawn.
        PictureFile::cutTexture(frameTextures[0], assetFishImage, roi1L);
        PictureFile::cutTexture(frameTextures[1], assetFishImage, roi2L);
    }
    showFrame(0);
}

void FloatingFish::showFrame(int frame) { showTexture(frameTextures[frame]); }

void FloatingFish::update(const sf::Time& deltaTime) {
    elapsed += deltaTime;
    position += deltaTime.asSeconds() * velocity;
    height = BOB_HEIGHT * RaceMath::sin(elapsed.asSeconds());
    // A flap of the fins every so often: the frame shown is the one selected before the toggle.
    sinceFlap += deltaTime;
    if (frameTimeUp(sinceFlap, TIME_BETWEEN_FRAMES)) {
        showFrame(frameFlag ? 1 : 0);
        frameFlag = !frameFlag;
    }
}

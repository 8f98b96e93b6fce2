#pragma once

#include <SFML/Graphics/Color.hpp>

#include <array>
#include <string>

#include "pictures/model.h"

namespace assetgen {

// Model groups: parts of one group are not separated by contour lines.
enum ModelGroup { GROUP_KART = 1, GROUP_WHEEL, GROUP_BODY, GROUP_HEAD, GROUP_FEATURE };

// Where the face sits on a head built at the origin: used to draw expressions on portraits.
struct FaceAnchors {
    Vec3 leftEye, rightEye, mouth;
};

struct Character {
    std::string displayName;
    std::string sheetFile;   // under outDir, e.g. "assets/drivers/fennick.png"
    sf::Color kart, trim, suit, skin;
    float torsoScale = 1.0f;
    // Adds the head, centred at the origin (radius about 4 units), to the model.
    FaceAnchors (*buildHead)(Model& model, const Character& self);
};

// The eight drivers in the game's character order.
const std::array<Character, 8>& characters();

// The whole kart with its driver, standing on the origin (about 24 units long, 22 high).
Model kartModel(const Character& character);
// Only the head, centred at the origin (for portraits and rank faces).
Model headModel(const Character& character, FaceAnchors& anchors);

}  // namespace assetgen

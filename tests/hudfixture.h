#pragma once

#include <SFML/Graphics/Image.hpp>
#include <SFML/Graphics/Rect.hpp>
#include <SFML/Graphics/RenderTexture.hpp>
#include <SFML/System/Time.hpp>

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "gui/hudsounds.h"
#include "shared/definitions.h"

// Small HUD pictures made by the tests: every picture cell is a solid block of its own colour,
// so a rendered pixel tells which cell was drawn. The pictures are written to a fresh temporary
// folder, which becomes the working directory while the fixture lives (the HUD reads its
// pictures by relative path, as the game does).
namespace hudfixture {

// Picture tags: the red channel of every cell colour names the picture it comes from.
enum Tag : sf::Uint8 {
    DIGITS = 10,
    ITEMS = 20,
    RANKS = 30,
    COIN = 40,
    SPEED = 50,
    FONT_A = 60,
    FONT_B = 70,
    MASK_A = 80,
    MASK_B = 90,
    OFFICIAL = 100,
    SHADOW = 110,
    FACES = 120,
    NUMBERS = 130,
};

inline sf::Color cellColor(Tag tag, int cell) {
    return sf::Color(tag, static_cast<sf::Uint8>(20 + 5 * cell), 100, 255);
}

inline void fill(sf::Image& image, const sf::IntRect& area, const sf::Color& color) {
    for (int y = area.top; y < area.top + area.height; y++) {
        for (int x = area.left; x < area.left + area.width; x++) {
            image.setPixel(static_cast<unsigned int>(x), static_cast<unsigned int>(y), color);
        }
    }
}

class HudPictures {
   public:
    // Writes every HUD picture unless only some are wanted (names relative to the temporary
    // folder, e.g. "assets/gui/digits.png").
    explicit HudPictures(bool writeAll = true);
    ~HudPictures();
    HudPictures(const HudPictures&) = delete;
    HudPictures& operator=(const HudPictures&) = delete;

    void writeDigits();
    void writeItems();
    void writeRanks();
    void writeLetters();
    void writeSpeed();
    void writeOfficial();
    void writeRanking();

    // Font cells: the left half of a base glyph has the cell's colour (transparent right half);
    // the right half of a mask glyph is a grey that names the cell (transparent left half).
    static sf::Color maskGrey(int cell, bool setA) {
        const auto v = static_cast<sf::Uint8>((setA ? 60 : 160) + 2 * cell);
        return sf::Color(v, v, v, 255);
    }

    // Official poses and signs: the rectangles the game reads, each block its own colour.
    static sf::Color officialColor(int block) { return cellColor(OFFICIAL, block); }

    const std::filesystem::path& folder() const { return root; }

   private:
    void save(const sf::Image& image, const std::string& name) const;

    std::filesystem::path root;
    std::filesystem::path previous;
};

// Records the sounds asked for while it lives, instead of playing them.
class RecordedSounds : public HudSounds {
   public:
    RecordedSounds() { HudSounds::use(this); }
    ~RecordedSounds() override { HudSounds::use(nullptr); }
    RecordedSounds(const RecordedSounds&) = delete;
    RecordedSounds& operator=(const RecordedSounds&) = delete;

    void play(SFX sound, bool loop) override { plays.emplace_back(sound, loop); }
    void stop(SFX sound) override { stops.push_back(sound); }

    int playCount(SFX sound) const {
        int n = 0;
        for (const auto& p : plays) n += p.first == sound ? 1 : 0;
        return n;
    }
    int stopCount(SFX sound) const {
        int n = 0;
        for (const auto s : stops) n += s == sound ? 1 : 0;
        return n;
    }

    std::vector<std::pair<SFX, bool>> plays;
    std::vector<SFX> stops;
};

// One fixed update of the game (1/60 s, truncated to whole microseconds).
inline sf::Time fixedStep() { return FIXED_STEP; }

// Renders whatever draw() puts on a transparent target of that size and returns the picture.
template <class DrawFunction>
sf::Image render(sf::Vector2u size, DrawFunction draw) {
    sf::RenderTexture target;
    target.create(size.x, size.y);
    target.clear(sf::Color::Transparent);
    draw(static_cast<sf::RenderTarget&>(target));
    target.display();
    return target.getTexture().copyToImage();
}

}  // namespace hudfixture

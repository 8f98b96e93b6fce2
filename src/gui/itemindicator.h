#pragma once

#include <SFML/Graphics/RenderTarget.hpp>
#include <SFML/Graphics/Sprite.hpp>
#include <SFML/Graphics/Texture.hpp>
#include <SFML/System/Time.hpp>

#include <array>

// The item box beside the clock. Picking up an item spins a roulette through the item
// pictures for two seconds before the item shows; an item that comes without luck (a time
// trial's mushrooms) shows at once. An item the kart cannot use yet shows faded.
class ItemIndicator {
   public:
    static constexpr int NUM_CELLS = 8;
    static constexpr int EMPTY_CELL = 0;
    static constexpr float SPIN_SECONDS = 2.0f;
    static constexpr float BASE_SCALE = 2.0f;
    // How opaque an item the kart cannot use yet is drawn, of 255.
    static constexpr sf::Uint8 NOT_READY_ALPHA = 110;

    ItemIndicator();

    // Reads "assets/gui/items.png"; a missing picture leaves the box invisible.
    void loadAssets();

    void setPosition(sf::Vector2u windowSize, sf::Vector2f anchor);
    // item is a PowerUps value; NONE (0) empties the box. Without the roulette the item shows
    // at once.
    void setItem(int item, bool roulette = true);
    // Whether the kart can use its item now.
    void setReady(bool ready);
    void update(const sf::Time& deltaTime);
    void draw(sf::RenderTarget& target) const;
    void reset();

    bool isSpinning() const { return spinning; }
    bool isReady() const { return ready; }
    // The picture cell the box shows now.
    int getShownCell() const { return shownCell; }
    const sf::Sprite& getSprite() const { return sprite; }

   private:
    void show(int cell);

    std::array<sf::Texture, NUM_CELLS> itemTextures;
    sf::Sprite sprite;
    int rouletteFrame = 0;
    int selectedItem = 0;
    float rouletteTime = 0.0f;
    bool spinning = false;
    sf::Vector2f scale{BASE_SCALE, BASE_SCALE};
    int shownCell = EMPTY_CELL;
    bool ready = true;
};

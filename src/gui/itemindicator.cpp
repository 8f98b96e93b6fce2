#include "gui/itemindicator.h"

#include "gui/hudsounds.h"
#include "gui/picturefile.h"

namespace {
const char* const ITEMS_FILE = "assets/gui/items.png";
constexpr int CELL_PITCH = 27;
constexpr int CELL_WIDTH = 26;
constexpr int CELL_HEIGHT = 18;
constexpr int ITEM_CELLS = 7;
// The box keeps this many native pixels of space from the clock.
constexpr float GAP_TO_CLOCK = 5.0f;
constexpr float HUD_REFERENCE_WIDTH = 512.0f;
}  // namespace

ItemIndicator::ItemIndicator() {
    sprite.setOrigin(CELL_WIDTH / 2.0f, CELL_HEIGHT / 2.0f);
}

void ItemIndicator::loadAssets() {
    sf::Image items;
    PictureFile::loadImage(items, ITEMS_FILE);
    for (int k = 0; k < NUM_CELLS; k++) {
        PictureFile::cutTexture(itemTextures[k], items, {k * CELL_PITCH, 0, CELL_WIDTH, CELL_HEIGHT});
    }
    show(shownCell);
}

void ItemIndicator::show(int cell) {
    shownCell = cell;
    sprite.setTexture(itemTextures[cell], true);
}

void ItemIndicator::setPosition(sf::Vector2u windowSize, sf::Vector2f anchor) {
    const float f = static_cast<float>(windowSize.x) / HUD_REFERENCE_WIDTH;
    sprite.setScale(f * scale.x, f * scale.y);
    // The nominal cell size keeps the layout fixed even when the picture is missing.
    const float halfWidth = CELL_WIDTH * f * scale.x / 2.0f;
    sprite.setPosition(anchor.x - halfWidth - GAP_TO_CLOCK * 2.0f * f, anchor.y);
}

void ItemIndicator::setItem(int item, bool roulette) {
    if (item != EMPTY_CELL && !roulette) {
        spinning = false;
        rouletteTime = 0.0f;
        rouletteFrame = 0;
        selectedItem = 0;
        show(((item % NUM_CELLS) + NUM_CELLS) % NUM_CELLS);
    } else if (item != EMPTY_CELL) {
        spinning = true;
        rouletteFrame = 0;
        selectedItem = ((item % NUM_CELLS) + NUM_CELLS) % NUM_CELLS;
    } else {
        // A spin in progress runs to its end and then shows the empty box.
        rouletteFrame = 0;
        selectedItem = EMPTY_CELL;
        show(EMPTY_CELL);
    }
}

void ItemIndicator::update(const sf::Time& deltaTime) {
    if (!spinning) {
        return;
    }
    rouletteTime += deltaTime.asSeconds();
    // Two cells on per update through the seven item cells: 2, 4, 6, 1, 3, 5, 7, 2, ...
    rouletteFrame = ((rouletteFrame + 1) % ITEM_CELLS) + 1;
    show(rouletteFrame);
    if (rouletteTime > SPIN_SECONDS) {
        spinning = false;
        HudSounds::current().play(SFX::ITEM, false);
        show(selectedItem);
        selectedItem = 0;
        rouletteFrame = 0;
        rouletteTime = 0.0f;
    }
}

void ItemIndicator::setReady(bool isReady) { ready = isReady; }

// The roulette spins at full colour: it is the wait itself.
void ItemIndicator::draw(sf::RenderTarget& target) const {
    if (ready || spinning) {
        target.draw(sprite);
        return;
    }
    sf::Sprite faded = sprite;
    faded.setColor(sf::Color(255, 255, 255, NOT_READY_ALPHA));
    target.draw(faded);
}

void ItemIndicator::reset() {
    // A spin left over from the previous race must not finish (with its sound) in the next.
    spinning = false;
    rouletteTime = 0.0f;
    selectedItem = 0;
    rouletteFrame = 0;
    ready = true;
    show(EMPTY_CELL);
}

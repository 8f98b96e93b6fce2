/*
 * Keeps the coin count and the rank number and draws them as sprites and outlined text.
 * setWindowSize derives the scales and positions the other methods rely on, and loadAssets gives
 * the sprites their textures. Race events change the count and the rank at once, but the drawn
 * count follows only at the next update, which also shrinks a popped rank and steps its flashing.
 * The rank on show and the rank compared for a pop are kept apart, so a picture can change without
 * counting as a gained place.
 */
#include "gui/others.h"

#include <algorithm>
#include <iomanip>
#include <sstream>

#include "gui/picturefile.h"
#include "gui/screenlayout.h"
#include "gui/textutils.h"

namespace {
const char* const LETTERS_FILE = "assets/gui/letters.png";
const char* const RANKS_FILE = "assets/gui/ranks.png";
// Plain numbers: the HUD is built during static initialisation, before objects of this file are.
constexpr int COIN_LEFT = 90;
constexpr int COIN_TOP = 62;
constexpr int COIN_WIDTH = 10;
constexpr int COIN_HEIGHT = 14;
constexpr int RANK_PITCH = 17;
constexpr int RANK_WIDTH = 16;
constexpr int RANK_HEIGHT = 20;
constexpr unsigned int RANK_RIGHT_PERCENT = 95;
constexpr unsigned int RANK_BOTTOM_PERCENT = 45;
constexpr unsigned int PERCENT = 100;
// Native pixels between the rank number and the coin text, and room for the "x00" text
// between the coin text's right edge and the coin icon.
constexpr float RANK_TO_COINS_GAP = 6.0f;
constexpr float COIN_TEXT_ROOM = 51.0f;
constexpr float TEXT_SCALE = 2.0f;
constexpr float HUD_REFERENCE_WIDTH = 512.0f;
}  // namespace

Others::Others()
    : flashColors{sf::Color(255, 255, 255), sf::Color(0, 0, 255), sf::Color(0, 255, 255)} {
    rankSprite.setColor(sf::Color(255, 255, 255, RANK_ALPHA));
    // The origin is the bottom right corner, so positions name that corner and a popped number
    // grows up and to the left.
    rankSprite.setOrigin(RANK_WIDTH, RANK_HEIGHT);
    coinSprite.setOrigin(static_cast<float>(COIN_WIDTH), static_cast<float>(COIN_HEIGHT));
}

void Others::loadAssets() {
    sf::Image letters, ranks;
    PictureFile::loadImage(letters, LETTERS_FILE);
    PictureFile::loadImage(ranks, RANKS_FILE);
    PictureFile::cutTexture(coinTexture, letters, {COIN_LEFT, COIN_TOP, COIN_WIDTH, COIN_HEIGHT});
    coinSprite.setTexture(coinTexture, true);
    for (int r = 0; r < NUM_RANKS; r++) {
        // Rank pictures stand 17 pixels apart and are 16 wide: rank 3 (r = 2) starts at x 34.
        PictureFile::cutTexture(rankTextures[r], ranks, {r * RANK_PITCH, 0, RANK_WIDTH, RANK_HEIGHT});
    }
    // Hands the sprite the texture just cut, with a rectangle of its size.
    showRank(shownRank);
}

// Needs a rank from 1 to NUM_RANKS, as rank 1 is texture 0; the public setters clamp before they
// call it.
void Others::showRank(int rank) {
    shownRank = rank;
    rankSprite.setTexture(rankTextures[rank - 1], true);
}

void Others::setWindowSize(sf::Vector2u size) {
    windowSize = size;
    // Everything scales with the width alone: a window 1024 wide gives factor 2 and sprite scales
    // of 4.
    scaleFactor = static_cast<float>(size.x) / HUD_REFERENCE_WIDTH;
    // This sets the normal scale, so a pop under way ends here.
    rankSprite.setScale(rankScale * scaleFactor, rankScale * scaleFactor);
    coinSprite.setScale(coinScale * scaleFactor, coinScale * scaleFactor);
    textScale = TEXT_SCALE * scaleFactor;

    // Whole-number division drops the fraction, keeping the number on a whole pixel: 95 * 512 /
    // 100 gives 486.
    rankPosition = sf::Vector2f(static_cast<float>((RANK_RIGHT_PERCENT * size.x) / PERCENT),
                                static_cast<float>((RANK_BOTTOM_PERCENT * size.y) / PERCENT));
    rankSprite.setPosition(rankPosition);
    // Nominal picture sizes keep the layout fixed even when a picture is missing.
    const float rankWidth = RANK_WIDTH * rankScale * scaleFactor;
    // Works leftwards from the rank number. At width 512 the number takes 32 pixels and the gap 6,
    // so the coin text ends at 486 - 38 = 448.
    coinTextPosition = sf::Vector2f(
        static_cast<float>(static_cast<int>(rankPosition.x - (RANK_TO_COINS_GAP * scaleFactor + rankWidth))),
        rankPosition.y);
    const float coinWidth = COIN_WIDTH * coinScale * scaleFactor;
    // The coin's right edge is half a coin left of the room kept for the text: at width 512, 448 -
    // 51 - 10 = 387.
    coinSprite.setPosition(
        static_cast<float>(static_cast<int>(coinTextPosition.x - COIN_TEXT_ROOM * scaleFactor)) -
            coinWidth / 2.0f,
        rankPosition.y);
}

// A negative amount takes coins away; the count stops at both ends, so 9 + 3 gives 10 and 2 - 5
// gives 0.
void Others::addCoin(int amount) { coins = std::clamp(coins + amount, 0, MAX_COINS); }

void Others::setRanking(int rank, bool pop) {
    rank = std::clamp(rank, 1, NUM_RANKS);
    showRank(rank);
    // A smaller number is a better place. currentRank starts at 0, below every rank, so the first
    // ranking does not pop unless asked to.
    if (rank < currentRank || pop) {
        const float popped = RANK_POP * RANK_SCALE * scaleFactor;
        rankSprite.setScale(popped, popped);
    }
    currentRank = rank;
}

void Others::showGridPlace(int rank) {
    rank = std::clamp(rank, 1, NUM_RANKS);
    showRank(rank);
    // Remembered for the next setRanking to compare with: from grid place 5, a ranking of 4 pops.
    currentRank = rank;
}

void Others::update(const sf::Time& deltaTime) {
    flashTimer -= deltaTime.asSeconds();

    std::ostringstream text;
    text << std::setw(2) << std::setfill('0') << coins;
    coinText = text.str();

    const float normalScale = RANK_SCALE * scaleFactor;
    if (rankSprite.getScale().x > normalScale) {
        // Shrinks by 5% a call, whatever time has passed: from 2.5 times the normal size it takes
        // 18 calls, the last one stopped at exactly the normal scale.
        rankSprite.scale(RANK_SHRINK, RANK_SHRINK);
        if (rankSprite.getScale().x < normalScale) {
            rankSprite.setScale(normalScale, normalScale);
        }
    }

    if (flashTimer <= 0.0f) {
        sf::Color color = flashColors[0];
        // Ranks 1 to 4 step through white, blue and cyan; others, and the 0 of no rank yet, stay
        // white.
        if (currentRank >= 1 && currentRank <= LAST_FLASHING_RANK) {
            flashIndex = (flashIndex + 1) % static_cast<int>(flashColors.size());
            color = flashColors[flashIndex];
        }
        // The flash colours are opaque, so the number's transparency has to be put back at each
        // change.
        color.a = RANK_ALPHA;
        rankSprite.setColor(color);
        flashTimer = FLASH_SECONDS;
    }
}

sf::FloatRect Others::getCoinBounds() const {
    // One more than the count's length, for the "x" that draw puts before it.
    const sf::FloatRect text =
        TextUtils::bounds(coinText.size() + 1, coinTextPosition, textScale,
                          TextUtils::TextAlign::RIGHT, TextUtils::TextVerticalAlign::BOTTOM);
    return ScreenLayout::together(coinSprite.getGlobalBounds(), text);
}

void Others::draw(sf::RenderTarget& target) const {
    target.draw(rankSprite);
    target.draw(coinSprite);
    // Outlined: it stands on the course, which may be any colour.
    TextUtils::writeOutlined(target, "x" + coinText, coinTextPosition, textScale, sf::Color::White,
                             sf::Color::Black, true, TextUtils::TextAlign::RIGHT,
                             TextUtils::TextVerticalAlign::BOTTOM);
}

void Others::reset(bool newSeries) {
    coins = 0;
    // Set here as well, so that the old count is not drawn before the next update.
    coinText = "00";
    sf::Color color = flashColors[0];
    color.a = RANK_ALPHA;
    rankSprite.setColor(color);
    rankSprite.setScale(RANK_SCALE * scaleFactor, RANK_SCALE * scaleFactor);
    // A new series starts by showing the last place; otherwise the number on show stays.
    if (newSeries) {
        showRank(NUM_RANKS);
    }
}

#pragma once

#include <SFML/Graphics/RenderTarget.hpp>
#include <SFML/Graphics/Sprite.hpp>
#include <SFML/Graphics/Texture.hpp>
#include <SFML/System/Time.hpp>

#include <array>
#include <string>

// The coin counter and the large rank number at the lower right of the race view. The rank
// number pops when the player gains a place and flashes while in the top four.
class Others {
   public:
    static constexpr int MAX_COINS = 10;
    static constexpr int NUM_RANKS = 8;
    // In units of the HUD factor (window width / 512): both pictures at the game's own pixel
    // size, one picture pixel to a canvas pixel, as sharp as everything around them.
    static constexpr float COIN_SCALE = 2.0f;
    static constexpr float RANK_SCALE = 2.0f;
    static constexpr float RANK_POP = 2.5f;
    static constexpr float RANK_SHRINK = 0.95f;
    static constexpr float FLASH_SECONDS = 0.1f;
    static constexpr sf::Uint8 RANK_ALPHA = 180;
    static constexpr int LAST_FLASHING_RANK = 4;

    Others();

    // Reads the coin icon from "assets/gui/letters.png" and the rank numbers from
    // "assets/gui/ranks.png"; missing pictures are simply not drawn.
    void loadAssets();

    void setWindowSize(sf::Vector2u size);
    void addCoin(int amount);
    void setRanking(int rank, bool pop);
    // The place before the race: shown as it is, the pop of a gained place left for the race.
    void showGridPlace(int rank);
    void update(const sf::Time& deltaTime);
    void draw(sf::RenderTarget& target) const;
    void reset(bool newSeries);

    int getCoins() const { return coins; }
    const std::string& getCoinText() const { return coinText; }
    int getCurrentRank() const { return currentRank; }
    int getShownRank() const { return shownRank; }
    const sf::Sprite& getRankSprite() const { return rankSprite; }
    // The areas the rank number, and the coin with its count, cover now.
    sf::FloatRect getRankBounds() const { return rankSprite.getGlobalBounds(); }
    sf::FloatRect getCoinBounds() const;
    const sf::Sprite& getCoinSprite() const { return coinSprite; }
    sf::Vector2f getRankPosition() const { return rankPosition; }
    sf::Vector2f getCoinTextPosition() const { return coinTextPosition; }
    float getTextScale() const { return textScale; }
    float getNormalRankScale() const { return RANK_SCALE * scaleFactor; }

   private:
    void showRank(int rank);
    void placeAtBottomRight(sf::Sprite& sprite, sf::Vector2f size);

    sf::Texture coinTexture;
    sf::Sprite coinSprite;
    std::array<sf::Texture, NUM_RANKS> rankTextures;
    sf::Sprite rankSprite;
    sf::Vector2f rankPosition;
    sf::Vector2u windowSize;
    std::array<sf::Color, 3> flashColors;
    int flashIndex = 0;
    int coins = 0;
    std::string coinText = "00";
    int currentRank = 0;
    float flashTimer = FLASH_SECONDS;
    sf::Vector2f coinTextPosition;
    float coinScale = COIN_SCALE;
    float rankScale = RANK_SCALE;
    float textScale = 2.0f;
    float scaleFactor = 1.0f;
    int shownRank = NUM_RANKS;
};

#pragma once

#include <SFML/Graphics/Rect.hpp>
#include <SFML/Graphics/RenderTarget.hpp>
#include <SFML/Graphics/Texture.hpp>
#include <SFML/System/Time.hpp>

#include <array>
#include <string>

#include "gui/screenlayout.h"
#include "shared/definitions.h"

// The finishers on the left of the race view: a rank number and a face per driver who has
// crossed the line for the last time, in two columns of four so that all eight stay above the
// minimap. The top four flash their numbers and smile.
class EndRanks {
   public:
    static constexpr int NUM_LINES = 8;
    static constexpr int NUM_FLASHING_LINES = 4;
    static constexpr unsigned int UPDATES_PER_COLOUR = 4;
    static constexpr unsigned int UPDATES_PER_EXPRESSION = 15;

    static std::array<sf::Texture, NUM_LINES> assetsHappy, assetsNormal, assetsSad;
    static std::array<sf::Texture, NUM_LINES> numbersRed, numbersYellow, numbersBlack;
    static unsigned int framesSinceOrigin;
    // The first line's number; each column holds LINES_PER_COLUMN lines, the next column
    // COLUMN_DX further right.
    static const sf::Vector2f ABS_POSITION;
    static constexpr int LINES_PER_COLUMN = 4;
    static const float COLUMN_DX;
    static float NUMBER_DX;
    static float FACE_DY;

    static void loadAssets(const std::string& file, const sf::IntRect& happy,
                           const sf::IntRect& sad, const sf::IntRect& normal, unsigned int faceDY,
                           const sf::IntRect& black, const sf::IntRect& yellow,
                           const sf::IntRect& red, unsigned int numberDX);

    // The finishing order as the column reads it: the character index and completed-lap count
    // of each place, leader first, and the race time at which it was taken (zero while its
    // driver is still racing).
    struct Place {
        Place() = default;
        Place(int character, int laps, sf::Time finish = sf::Time::Zero)
            : character(character), laps(laps), finish(finish) {}
        int character = 0;
        int laps = 0;
        sf::Time finish;
    };
    using Ranking = std::array<Place, NUM_LINES>;

    // Starts a race: the flashing phase restarts. ranks is not owned and must outlive every
    // update and draw; nullptr shows nothing.
    static void reset(const Ranking* ranks);
    static void update(const sf::Time& deltaTime);
    static void draw(sf::RenderTarget& target);
    // What the column shows in a target of that size: one area per line, number and face.
    static void layout(ScreenLayout& shown, const sf::Vector2f& size);

    // Lines shown for this ranking: the finishers from the top down to the first place whose
    // driver is still racing.
    static int shownLines(const Ranking& ranking);
    static const sf::Texture& numberTexture(int line);
    static const sf::Texture& faceTexture(int line, int character);
    // The top-left corner of a line's number, in a target of that size.
    static sf::Vector2f linePlace(int line, const sf::Vector2f& size);

   private:
    static const Ranking* ranks;
};

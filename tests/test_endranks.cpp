/*
 * Checks the list of finishers: how many lines it shows, which number and face pictures it picks
 * as updates go by, and where they land on the screen. EndRanks is used through static calls, so
 * its ranking, update count and pictures carry over from one test to the next, and a test calls
 * reset before it relies on the count. The picture choices are checked by comparing texture
 * addresses, the layout by reading single pixels of a rendered image.
 */
#include <gtest/gtest.h>

#include <iostream>
#include <sstream>

#include "gui/endranks.h"
#include "hudfixture.h"

using hudfixture::cellColor;
using hudfixture::fixedStep;
using hudfixture::HudPictures;

namespace {

// Lap counts on either side of the finish: 6 or more counts as finished, 5 as still racing.
constexpr int FINISHED = 6;
constexpr int RACING = 5;

void loadFixtureRanking() {
    EndRanks::loadAssets("assets/gui/ranking.png", {1, 1, 14, 16}, {18, 1, 14, 16}, {35, 1, 14, 16}, 17,
                         {52, 1, 8, 16}, {52, 18, 8, 16}, {52, 35, 8, 16}, 9);
}

// Places not given are filled with drivers on lap 0, who count as still racing and so end the
// list. Their numbers may repeat a driver already given, which does no harm as those lines stay
// hidden. Give it no more than NUM_LINES places.
EndRanks::Ranking ranking(std::initializer_list<EndRanks::Place> places) {
    EndRanks::Ranking result;
    int i = 0;
    for (const auto& place : places) result[i++] = place;
    for (; i < EndRanks::NUM_LINES; i++) result[i] = {i, 0};
    return result;
}

void advance(int updates) {
    for (int i = 0; i < updates; i++) EndRanks::update(fixedStep());
}

}  // namespace

TEST(EndRanks, ShowsFinishersDownToTheFirstDriverStillRacing) {
    EXPECT_EQ(EndRanks::shownLines(ranking({})), 0);
    // The third place has finished too, but the list stops at the driver still racing in second.
    EXPECT_EQ(EndRanks::shownLines(ranking({{3, FINISHED}, {1, RACING}, {5, FINISHED}})), 1);
    EXPECT_EQ(EndRanks::shownLines(ranking({{3, RACING}, {1, FINISHED}})), 0);
    EXPECT_EQ(EndRanks::shownLines(ranking({{3, 7}, {1, FINISHED}, {0, FINISHED}})), 3);
    EndRanks::Ranking everyone;
    for (int i = 0; i < 8; i++) everyone[i] = {7 - i, FINISHED};
    EXPECT_EQ(EndRanks::shownLines(everyone), 8);
}

TEST(EndRanks, TopNumbersCycleColoursEveryFourUpdates) {
    HudPictures pictures;
    loadFixtureRanking();
    const EndRanks::Ranking places = ranking({});
    // EndRanks holds on to this pointer, so the ranking has to outlive the updates and drawing
    // that follow.
    EndRanks::reset(&places);
    const struct {
        int update;
        const std::array<sf::Texture, 8>* colour;
    } steps[] = {{0, &EndRanks::numbersBlack},  {3, &EndRanks::numbersBlack}, {4, &EndRanks::numbersYellow},
                 {7, &EndRanks::numbersYellow}, {8, &EndRanks::numbersRed},   {12, &EndRanks::numbersBlack}};
    int done = 0;
    for (const auto& step : steps) {
        // The table counts updates from the reset, so only the difference to the previous step is
        // run. With three colours of four updates, update 12 is back at black.
        advance(step.update - done);
        done = step.update;
        for (int line = 0; line < 4; line++) {
            EXPECT_EQ(&EndRanks::numberTexture(line), &(*step.colour)[line]) << step.update << " " << line;
        }
        for (int line = 4; line < 8; line++) {
            EXPECT_EQ(&EndRanks::numberTexture(line), &EndRanks::numbersBlack[line]) << line;
        }
    }
}

// The top four faces change every 15 updates: 14 is still normal, 15 to 29 happy, 30 normal again.
// Only addresses are compared, so no pictures need to be loaded.
TEST(EndRanks, TopFacesAlternateNormalAndHappyTheOthersAreSad) {
    const EndRanks::Ranking places = ranking({});
    EndRanks::reset(&places);
    const struct {
        int update;
        const std::array<sf::Texture, 8>* top;
    } steps[] = {{0, &EndRanks::assetsNormal},  {14, &EndRanks::assetsNormal}, {15, &EndRanks::assetsHappy},
                 {29, &EndRanks::assetsHappy},  {30, &EndRanks::assetsNormal}};
    int done = 0;
    for (const auto& step : steps) {
        advance(step.update - done);
        done = step.update;
        EXPECT_EQ(&EndRanks::faceTexture(0, 6), &(*step.top)[6]) << step.update;
        EXPECT_EQ(&EndRanks::faceTexture(3, 2), &(*step.top)[2]) << step.update;
        EXPECT_EQ(&EndRanks::faceTexture(4, 2), &EndRanks::assetsSad[2]) << step.update;
    }
}

TEST(EndRanks, CountsUpdatesOnlyWithARanking) {
    EndRanks::reset(nullptr);
    advance(20);
    EXPECT_EQ(EndRanks::framesSinceOrigin, 0u);
    const EndRanks::Ranking places = ranking({});
    EndRanks::reset(&places);
    advance(20);
    EXPECT_EQ(EndRanks::framesSinceOrigin, 20u);
    // Setting the same ranking again also starts the count from zero.
    EndRanks::reset(&places);
    EXPECT_EQ(EndRanks::framesSinceOrigin, 0u);
}

TEST(EndRanks, DrawsNumbersAndFacesInTwoColumnsOfFourAtScaleTwo) {
    HudPictures pictures;
    loadFixtureRanking();
    EXPECT_FLOAT_EQ(EndRanks::FACE_DY, 17.0f / 224);
    EXPECT_FLOAT_EQ(EndRanks::NUMBER_DX, 9.0f / 256);
    // Twice the native 256 x 224, so native positions double: the list starts at y 44.5 * 2 = 89,
    // and pixel 90 lies just inside it.
    const sf::Vector2u window(512, 448);
    EndRanks::Ranking places = ranking({{2, FINISHED}, {6, FINISHED}, {4, RACING}, {0, FINISHED}});
    // Places 5 to 8 have finished but stay hidden while third place is racing.
    for (int i = 4; i < 8; i++) places[i] = {i - 4, FINISHED};
    EndRanks::reset(&places);
    const auto draw = [](sf::RenderTarget& target) { EndRanks::draw(target); };

    const sf::Image column = hudfixture::render(window, draw);
    // Line 0 at native (4, 44.5), its face 9 native pixels right; line 1 17 pixels lower.
    EXPECT_EQ(column.getPixel(9, 90), cellColor(hudfixture::NUMBERS, 0)) << "black 1";
    EXPECT_EQ(column.getPixel(27, 90), cellColor(hudfixture::FACES, 16 + 2)) << "normal face of 2";
    EXPECT_EQ(column.getPixel(9, 124), cellColor(hudfixture::NUMBERS, 1)) << "black 2";
    EXPECT_EQ(column.getPixel(27, 124), cellColor(hudfixture::FACES, 16 + 6)) << "normal face of 6";
    EXPECT_EQ(column.getPixel(9, 158).a, 0) << "third place still racing";
    EXPECT_EQ(column.getPixel(9, 88).a, 0) << "column starts at 44.5 native";
    EXPECT_EQ(column.getPixel(8, 100), cellColor(hudfixture::NUMBERS, 0)) << "number 8 x 16 at scale 2";
    EXPECT_EQ(column.getPixel(7, 100).a, 0);

    // 16 updates suit both cycles: 16 / 4 is the fifth colour step, yellow again, and 16 / 15 the
    // second face step, happy.
    advance(16);
    const sf::Image later = hudfixture::render(window, draw);
    EXPECT_EQ(later.getPixel(9, 90), cellColor(hudfixture::NUMBERS, 8 + 0)) << "yellow 1";
    EXPECT_EQ(later.getPixel(27, 90), cellColor(hudfixture::FACES, 2)) << "happy face of 2";

    // Changed in place without a reset; the next drawing reads it through the kept pointer and
    // shows all eight lines.
    places[2].laps = FINISHED;
    const sf::Image all = hudfixture::render(window, draw);
    // Places 5 to 8 in a second column 26 native pixels further right, from the same height:
    // all eight stay above the minimap (from 112 native).
    EXPECT_EQ(all.getPixel(61, 124), cellColor(hudfixture::NUMBERS, 5)) << "black 6";
    EXPECT_EQ(all.getPixel(79, 124), cellColor(hudfixture::FACES, 8 + 1)) << "sad face of 1";
    EXPECT_EQ(all.getPixel(61, 158 + 34), cellColor(hudfixture::NUMBERS, 7)) << "black 8, last";
    // The last line ends at native 44.5 + 3 * 17 + 16 = 111.5, window row 223, so row 224 must be
    // empty.
    EXPECT_EQ(all.getPixel(61, 224).a, 0) << "nothing over the minimap";
}

TEST(EndRanks, MissingPictureGivesOneLineAndNoRankingDrawsNothing) {
    HudPictures pictures(false);
    std::ostringstream errors;
    std::streambuf* saved = std::cerr.rdbuf(errors.rdbuf());
    loadFixtureRanking();
    // Restored before the checks, so that their output reaches the real stream and std::cerr does
    // not keep a buffer that ends with this test.
    std::cerr.rdbuf(saved);
    const std::string text = errors.str();
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 1) << text;
    // Two finishers give the list something to draw, so an empty image is due to the missing
    // picture.
    const EndRanks::Ranking places = ranking({{1, FINISHED}, {2, FINISHED}});
    EndRanks::reset(&places);
    const auto draw = [](sf::RenderTarget& target) { EndRanks::draw(target); };
    const sf::Image missing = hudfixture::render({256, 224}, draw);
    EndRanks::reset(nullptr);
    const sf::Image none = hudfixture::render({256, 224}, draw);
    for (unsigned int y = 0; y < 224; y += 2) {
        for (unsigned int x = 0; x < 256; x += 2) {
            ASSERT_EQ(missing.getPixel(x, y).a, 0);
            ASSERT_EQ(none.getPixel(x, y).a, 0);
        }
    }
}

// The split screen's picture: the race screen draws both halves in one pass, the two course
// views rendered together; that must be the very picture of each half drawn on its own, pixel for
// pixel (each half's course view rendered by itself, as a one-player picture's is).
#include <gtest/gtest.h>

#include <SFML/Graphics/Image.hpp>
#include <SFML/Graphics/RenderTexture.hpp>

#include <memory>
#include <vector>

#include "gui/gui.h"
#include "series_support.h"
#include "states/race.h"
#include "states/racepicture.h"

namespace {

constexpr int WARM_UP_STEPS = 240;  // four seconds: the karts spread out along the course

class SplitScreen : public series::SeriesTest {};

TEST_F(SplitScreen, TheRaceScreensFrameIsEachHalfDrawnOnItsOwn) {
    auto manager = series::pushFirstRace(*game, clock, VERSUS, CC_100, MAPLE_MEADOWS_1, 2);
    // Past the fly-over and the lights.
    ASSERT_TRUE(framesUntil(sf::milliseconds(100), [&] { return top() == "Race"; }));
    const std::shared_ptr<State> race = game->getTopState();
    const RaceWorld& world = dynamic_cast<StateRace&>(*race).getWorld();
    for (int k = 0; k < WARM_UP_STEPS; k++) race->fixedUpdate(FIXED_STEP);

    // Drawing a player's kart scales its sprite on from what the kart's step left: both
    // pictures start from there.
    const RacePicture::DriverArray& drivers = manager->getDrivers();
    std::vector<sf::Vector2f> steppedScales;
    for (const auto& kart : drivers) steppedScales.push_back(kart->animator.sprite.getScale());

    const sf::Vector2u size = game->getWindow().getSize();
    sf::RenderTexture together, apart;
    ASSERT_TRUE(together.create(size.x, size.y) && apart.create(size.x, size.y));
    together.clear();
    race->draw(together);
    together.display();

    for (std::size_t k = 0; k < drivers.size(); k++) {
        drivers[k]->animator.sprite.setScale(steppedScales[k]);
    }
    const std::vector<int> players = manager->getPlayerIndices();
    ASSERT_EQ(players.size(), 2u);
    apart.clear();
    for (std::size_t half = 0; half < players.size(); half++) {
        const std::shared_ptr<Driver>& kart = drivers[players[half]];
        RacePicture picture(RacePicture::Style{}, world, kart, drivers);
        picture.drawHalf(apart, kart, sf::Color::White, half);
    }
    apart.display();

    const sf::Image a = together.getTexture().copyToImage(), b = apart.getTexture().copyToImage();
    ASSERT_EQ(a.getSize(), b.getSize());
    long differing = 0, halvesDiffer = 0;
    const unsigned halfHeight = size.y / 2;
    for (unsigned y = 0; y < size.y; y++) {
        for (unsigned x = 0; x < size.x; x++) {
            differing += a.getPixel(x, y) != b.getPixel(x, y);
            if (y < halfHeight) halvesDiffer += a.getPixel(x, y) != a.getPixel(x, y + halfHeight);
        }
    }
    EXPECT_EQ(differing, 0);
    // Two views of the race, not one view twice: the karts stand in different places.
    EXPECT_GT(halvesDiffer, static_cast<long>(size.x) * halfHeight / 10);
}

// The lap each player is on shows in their own half, from the grid on.
TEST_F(SplitScreen, EachHalfShowsItsOwnPlayersLap) {
    auto manager = series::pushFirstRace(*game, clock, VERSUS, CC_100, MAPLE_MEADOWS_1, 2);
    const auto lapIn = [](std::size_t half) {
        const Gui::Scope hud(half);
        return Gui::getLapCounter().text();
    };
    EXPECT_EQ(lapIn(0), "lap 1/5");
    EXPECT_EQ(lapIn(1), "lap 1/5");
    game->deliverEvent(series::keyEvent(Key::ACCEPT));  // no fly-over
    ASSERT_TRUE(framesUntil(sf::milliseconds(100), [&] { return top() == "Race"; }));
    const std::vector<int> players = manager->getPlayerIndices();
    manager->getDrivers()[players[1]]->maxLapSoFar = 3;
    game->getTopState()->fixedUpdate(FIXED_STEP);
    EXPECT_EQ(lapIn(0), "lap 1/5");
    EXPECT_EQ(lapIn(1), "lap 3/5");
}

}  // namespace

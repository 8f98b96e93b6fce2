// The records part of the results drawn on the native canvas: where it draws (clear of the
// finishers' faces, the place and coins and the minimap), the "new record!" mark, and which
// times flash.
#include <gtest/gtest.h>

#include <functional>

#include "gui/recordpanel.h"
#include "gui/textutils.h"
#include "hudfixture.h"
#include "shared/definitions.h"

namespace {

const sf::Vector2u NATIVE(256, 224);

sf::Image drawPanel(const Records::Outcome& outcome, const sf::Time& shownFor) {
    TextUtils::loadAssets("assets/gui/letters.png", "assets/gui/letters_alpha.png", {1, 1}, {1, 32});
    const Records::Best standing{sf::seconds(83.5f), sf::seconds(15.25f)};
    const RecordPanel panel(sf::seconds(85.97f), sf::seconds(15.25f), outcome, standing);
    return hudfixture::render(NATIVE, [&](sf::RenderTarget& target) { panel.draw(target, shownFor); });
}

// The pixels drawn in an area for which `matches` holds.
int countDrawn(const sf::Image& image, const sf::IntRect& area,
               const std::function<bool(const sf::Color&)>& matches = [](const sf::Color&) { return true; }) {
    int count = 0;
    for (int y = area.top; y < area.top + area.height; y++) {
        for (int x = area.left; x < area.left + area.width; x++) {
            const sf::Color pixel = image.getPixel(x, y);
            count += pixel.a != 0 && matches(pixel);
        }
    }
    return count;
}

bool isGreen(const sf::Color& c) { return c.r == 0 && c.b == 0 && c.g > 0; }

// Native areas the results show something else in: the finishers' two columns, the coins and
// the place, the minimap, the clock and the item box, and the player's kart.
const sf::IntRect FACES{0, 40, 56, 144};
const sf::IntRect PLACE_AND_COINS{182, 20, 74, 92};
const sf::IntRect MINIMAP{0, 112, 256, 112};
const sf::IntRect CLOCK_AND_ITEM{138, 0, 118, 21};
const sf::IntRect KART{116, 40, 24, 30};
const sf::IntRect PANEL{58, 71, 122, 40};
const sf::IntRect BANNER_BAND{0, 20, 256, 20};
// The times' column of the race line and of the lap line.
const sf::IntRect RACE_TIME{104, 73, 72, 8};
const sf::IntRect LAP_TIME{104, 92, 72, 8};

TEST(RecordPanel, KeepsClearOfTheFacesThePlaceAndTheMinimap) {
    Records::Outcome broken;
    broken.newRace = broken.newLap = true;
    const sf::Image image = drawPanel(broken, sf::Time::Zero);
    for (const sf::IntRect& busy : {FACES, PLACE_AND_COINS, MINIMAP, CLOCK_AND_ITEM, KART}) {
        EXPECT_EQ(countDrawn(image, busy), 0) << busy.left << "," << busy.top;
    }
    const int everything = countDrawn(image, {0, 0, 256, 224});
    EXPECT_EQ(countDrawn(image, PANEL) + countDrawn(image, BANNER_BAND), everything)
        << "only the panel and the mark above";
}

TEST(RecordPanel, TheMarkShowsOnlyForABrokenRecordAndOnlyBrokenTimesFlash) {
    const struct {
        const char* name;
        bool newRace, newLap;
    } cases[] = {{"no record", false, false}, {"race record", true, false},
                 {"lap record", false, true}, {"both", true, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Records::Outcome outcome;
        outcome.newRace = c.newRace;
        outcome.newLap = c.newLap;
        const sf::Image lit = drawPanel(outcome, sf::Time::Zero);
        const bool marked = c.newRace || c.newLap;
        EXPECT_EQ(countDrawn(lit, BANNER_BAND) > 200, marked);
        EXPECT_EQ(countDrawn(lit, RACE_TIME, isGreen) > 50, c.newRace);
        EXPECT_EQ(countDrawn(lit, LAP_TIME, isGreen) > 50, c.newLap);
        // A flash later the broken times are white like the others.
        const sf::Image unlit = drawPanel(outcome, RecordPanel::FLASH_TIME);
        EXPECT_EQ(countDrawn(unlit, RACE_TIME, isGreen) + countDrawn(unlit, LAP_TIME, isGreen), 0);
        EXPECT_GT(countDrawn(unlit, RACE_TIME), 50);
    }
}

TEST(RecordPanel, TimesReadAsTheRaceClockShowsThem) {
    const struct {
        sf::Time time;
        const char* text;
    } cases[] = {{sf::microseconds(85970000), "01'25\"97"},
                 {sf::microseconds(15250000), "00'15\"25"},
                 {sf::microseconds(600000000 + 9990000), "10'09\"99"},
                 {sf::Time::Zero, RecordPanel::NO_TIME_TEXT}};
    for (const auto& c : cases) EXPECT_EQ(RecordPanel::timeText(c.time), c.text);
    EXPECT_EQ(RecordPanel::fastest({sf::seconds(20.0f), sf::seconds(18.5f), sf::seconds(19.0f)}),
              sf::seconds(18.5f));
    EXPECT_EQ(RecordPanel::fastest({}), sf::Time::Zero);
}

}  // namespace

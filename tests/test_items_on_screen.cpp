// Items and effects as the player sees them: the first race of a versus series on the first circuit,
// its race picture rendered as the window shows it. The player's kart picks up an item from a
// question panel, throws it forward, bumps into a wall and drives into the lake; each time the
// picture must show the thrown item ahead of the kart, the sparks, the splash.
//
// With RALLORA_KEEP_SCREENSHOTS set the pictures are kept (the folder is printed).
#include <gtest/gtest.h>

#include <SFML/Graphics/Image.hpp>
#include <SFML/Graphics/RenderTexture.hpp>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <iostream>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include <unistd.h>

#include "ai/gradientdescent.h"
#include "app/game.h"
#include "entities/banana.h"
#include "entities/effectdrown.h"
#include "entities/effectsparkles.h"
#include "entities/greenshell.h"
#include "entities/redshell.h"
#include "gui/gui.h"
#include "input/input.h"
#include "map/circuit.h"
#include "map/floorobject.h"
#include "map/map.h"
#include "series_support.h"
#include "shared/definitions.h"
#include "shared/gamerandom.h"
#include "states/race.h"

namespace {

namespace fs = std::filesystem;

constexpr int MAX_PICK_UPS = 20;

using ColourSet = std::set<sf::Uint32>;
sf::Uint32 key(const sf::Color& c) { return c.toInteger() | 0xFF; }  // alpha ignored

void addColours(ColourSet& colours, const sf::Image& image) {
    for (unsigned y = 0; y < image.getSize().y; y++) {
        for (unsigned x = 0; x < image.getSize().x; x++) {
            const sf::Color c = image.getPixel(x, y);
            if (c.a == 255) colours.insert(key(c));
        }
    }
}

void addColours(ColourSet& colours, const std::string& file) {
    sf::Image image;
    if (image.loadFromFile(file)) addColours(colours, image);
}

sf::Event keyEvent(Key action) {
    sf::Event event;
    event.type = sf::Event::KeyPressed;
    event.key = sf::Event::KeyEvent{Input::get(action), false, false, false, false};
    return event;
}

bool isThrown(PowerUps item) {
    return item == PowerUps::BANANA || item == PowerUps::GREEN_SHELL ||
           item == PowerUps::RED_SHELL;
}

class ItemsOnScreen : public ::testing::Test {
   protected:
    void SetUp() override {
        game = std::make_unique<Game>(256, 224, 60);
        // A versus series on the first circuit, its race set up at once.
        sf::Time clock;
        manager = series::pushFirstRace(*game, clock, VERSUS, CC_100, MAPLE_MEADOWS_1);
        // Straight past the start sequence: it goes once its guidance data is loaded.
        ASSERT_EQ(game->getTopState()->string(), "RaceStart");
        game->popState();
        clock += sf::milliseconds(1);
        game->runFrame(clock);
        ASSERT_EQ(game->getTopState()->string(), "Race");
        race = std::static_pointer_cast<StateRace>(game->getTopState());
        player = manager->getDrivers()[manager->getPlayerIndex()];
        ASSERT_TRUE(player);
        Input::useTestKeyboard(Input::TestKeyboard());
        race->getWorld().getRandom().seed(7);

        // What is on screen anyway: the course, the sky, every kart.
        const std::string circuit = CIRCUIT_ASSET_NAMES[MAPLE_MEADOWS_1];
        for (const char* file : {"/base.png", "/edge.png", "/sky_back.png", "/sky_front.png"}) {
            addColours(scenery, circuit + file);
        }
        for (const std::string& sheet : DRIVER_ASSET_NAMES) addColours(scenery, sheet);

        shots = fs::temp_directory_path() / ("rallora_items_" + std::to_string(::getpid()));
        fs::create_directories(shots);
    }

    void TearDown() override {
        Input::useRealKeyboard();
        race.reset();
        game.reset();
        if (std::getenv("RALLORA_KEEP_SCREENSHOTS")) {
            std::cout << "screenshots kept in " << shots.string() << std::endl;
        } else {
            fs::remove_all(shots);
        }
    }

    void steps(int count) {
        for (int k = 0; k < count; k++) race->fixedUpdate(FIXED_STEP);
    }

    // The race picture as the window shows it, saved under `name`.
    sf::Image picture(const std::string& name) {
        sf::RenderTexture target;
        target.create(game->getWindow().getSize().x, game->getWindow().getSize().y);
        target.clear();
        // Drawing scales the player's own kart picture from what the last update set: kept so
        // that the same moment can be drawn again.
        const sf::Vector2f kartScale = player->animator.sprite.getScale();
        race->draw(target);
        target.display();
        kartBounds = player->animator.sprite.getGlobalBounds();
        player->animator.sprite.setScale(kartScale);
        const sf::Image image = target.getTexture().copyToImage();
        image.saveToFile((shots / (name + ".png")).string());
        return image;
    }

    // Pixels of the colours (and of no scenery colour) inside the box.
    int count(const sf::Image& image, const ColourSet& colours, const sf::FloatRect& box) const {
        int hits = 0;
        const sf::Vector2u size = image.getSize();
        for (unsigned y = static_cast<unsigned>(std::max(0.0f, box.top));
             y < std::min<float>(size.y, box.top + box.height); y++) {
            for (unsigned x = static_cast<unsigned>(std::max(0.0f, box.left));
                 x < std::min<float>(size.x, box.left + box.width); x++) {
                const sf::Uint32 c = key(image.getPixel(x, y));
                hits += colours.count(c) != 0 && scenery.count(c) == 0;
            }
        }
        return hits;
    }

    // How many pixels of the picture inside the box the items of that class make: the picture
    // is drawn again with them see-through and compared.
    int pixelsOf(const std::string& itemName, const sf::Image& image, const sf::FloatRect& box) {
        std::vector<std::pair<Item*, sf::Color>> hidden;
        for (const auto& item : race->getWorld().getItems()) {
            if (item->name() != itemName) continue;
            hidden.emplace_back(item.get(), item->sprite.getColor());
            item->sprite.setColor(sf::Color::Transparent);
        }
        const sf::Image without = picture(itemName + "_hidden");
        for (const auto& [item, colour] : hidden) item->sprite.setColor(colour);
        int changed = 0;
        const sf::Vector2u size = image.getSize();
        for (unsigned y = static_cast<unsigned>(std::max(0.0f, box.top));
             y < std::min<float>(size.y, box.top + box.height); y++) {
            for (unsigned x = static_cast<unsigned>(std::max(0.0f, box.left));
                 x < std::min<float>(size.x, box.left + box.width); x++) {
                changed += image.getPixel(x, y) != without.getPixel(x, y);
            }
        }
        return changed;
    }

    // A box around the player's kart picture, `above` kart heights up and one down.
    sf::FloatRect aroundKart(float above) const {
        return sf::FloatRect(kartBounds.left - kartBounds.width,
                             kartBounds.top - above * kartBounds.height, 3.0f * kartBounds.width,
                             (above + 2.0f) * kartBounds.height);
    }

    // Puts the player's kart at a position facing along the course there.
    void placePlayer(const sf::Vector2f& position, float angle) {
        player->setPositionAndReset(position, angle);
    }

    // The course's direction at a position.
    static float courseHeading(const sf::Vector2f& position) {
        const sf::Vector2f d = Map::getCircuit().getGuidance().getNextDirection(position);
        return std::atan2(d.y, d.x);
    }

    std::unique_ptr<Game> game;
    // Owns the karts of the race.
    std::shared_ptr<StateRaceManager> manager;
    std::shared_ptr<StateRace> race;
    std::shared_ptr<Driver> player;
    ColourSet scenery;
    fs::path shots;
    sf::FloatRect kartBounds;
};

TEST_F(ItemsOnScreen, PickedUpItemThrownForwardShowsAheadOfTheKart) {
    // Stand on the first question panel (its top-left corner is at (576, 480)) until a thrown
    // item comes out of it; other items are used up, and the panel refills as at a new lap.
    const sf::Vector2f panel = sf::Vector2f(584.0f, 488.0f) * Map::PIXELS_TO_NORMALISED;
    placePlayer(panel, courseHeading(panel));
    int pickUps = 0;
    while (!isThrown(player->powerUp) && pickUps < MAX_PICK_UPS) {
        steps(1);
        if (player->powerUp == PowerUps::NONE) continue;
        pickUps++;
        if (isThrown(player->powerUp)) break;
        steps(130);  // the roulette and the wait after a pick-up
        race->handleEvent(keyEvent(Key::ITEM_FRONT));
        race->getWorld().reactivateQuestionPanels();
        placePlayer(panel, courseHeading(panel));
    }
    ASSERT_TRUE(isThrown(player->powerUp)) << "after " << pickUps << " pick-ups";
    const PowerUps held = player->powerUp;
    EXPECT_TRUE(Gui::getItemIndicator().isSpinning());
    steps(130);
    EXPECT_FALSE(Gui::getItemIndicator().isSpinning());
    const sf::Image before = picture("item_held");

    race->handleEvent(keyEvent(Key::ITEM_FRONT));
    steps(1);  // the key acts with the next step
    EXPECT_EQ(player->powerUp, PowerUps::NONE);
    steps(11);
    const sf::Image after = picture("item_thrown");

    ColourSet itemColours;
    const LazyTexture& texture = held == PowerUps::BANANA        ? Banana::assetBanana
                                 : held == PowerUps::GREEN_SHELL ? GreenShell::assetShell
                                                                 : RedShell::assetShell;
    addColours(itemColours, texture.get()->copyToImage());
    ASSERT_FALSE(itemColours.empty());
    // Ahead: above the kart's picture, in the course view, within the middle of the screen.
    const sf::Vector2f size(after.getSize());
    const sf::FloatRect ahead(size.x * 0.25f, size.y * 20.0f / 224.0f, size.x * 0.5f,
                              kartBounds.top - size.y * 20.0f / 224.0f);
    EXPECT_GT(count(after, itemColours, ahead), 10) << "thrown item " << static_cast<int>(held);
    EXPECT_EQ(count(before, itemColours, ahead), 0);
}

TEST_F(ItemsOnScreen, BumpIntoAWallShowsSparksAtTheKart) {
    // Somewhere on the road, facing the nearest wall across it.
    const sf::Vector2f start = sf::Vector2f(880.0f, 400.0f) * Map::PIXELS_TO_NORMALISED;
    const float heading = courseHeading(start) + PI / 2.0f;
    placePlayer(start, heading);
    Input::useTestKeyboard(Input::TestKeyboard{{Input::get(Key::ACCELERATE)}, true});
    int updates = 0;
    const auto hasSparks = [this] {
        for (const auto& item : race->getWorld().getItems()) {
            if (item->name() == "EffectSparkles") return true;
        }
        return false;
    };
    while (!hasSparks() && updates < 300) {
        steps(1);
        updates++;
    }
    ASSERT_TRUE(hasSparks());
    steps(3);  // the spark has opened up
    player->speedForward = 0.0f;  // no dust thrown in this picture: it only shows the sparks
    const sf::Image image = picture("sparks");
    const int sparks = pixelsOf("EffectSparkles", image, aroundKart(1.0f));
    EXPECT_GT(sparks, 20);
    EXPECT_EQ(pixelsOf("EffectSparkles", image, sf::FloatRect(0, 0, 10000, 10000)), sparks);
}

TEST_F(ItemsOnScreen, DrivingIntoTheLakeShowsASplash) {
    // East of the lake, facing west into it.
    const sf::Vector2f start = sf::Vector2f(790.0f, 430.0f) * Map::PIXELS_TO_NORMALISED;
    ASSERT_EQ(Map::getCircuit().getLandMaterials()[2], 4) << "the first circuit's water";
    placePlayer(start, PI);
    Input::useTestKeyboard(Input::TestKeyboard{{Input::get(Key::ACCELERATE)}, true});
    int updates = 0;
    const auto hasSplash = [this] {
        for (const auto& item : race->getWorld().getItems()) {
            if (item->name() == "EffectDrown") return true;
        }
        return false;
    };
    while (!hasSplash() && updates < 600) {
        steps(1);
        updates++;
    }
    ASSERT_TRUE(hasSplash());
    steps(6);
    player->speedForward = 0.0f;
    const sf::Image image = picture("splash");
    const int splash = pixelsOf("EffectDrown", image, aroundKart(2.0f));
    EXPECT_GT(splash, 20);
    EXPECT_EQ(pixelsOf("EffectDrown", image, sf::FloatRect(0, 0, 10000, 10000)), splash);
}

}  // namespace

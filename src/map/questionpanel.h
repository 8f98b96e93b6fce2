#pragma once

#include <SFML/Graphics/Rect.hpp>
#include <array>
#include <string>

#include "map/floorobject.h"
#include "shared/gamerandom.h"

// A panel on the road that gives a kart holding nothing a random item, chosen by the kart's
// place in the race. It comes back at the player's next lap.
class QuestionPanel : public FloorObject {
   public:
    static constexpr int NUM_TABLE_ENTRIES = 16;
    using ItemTable = std::array<int, NUM_TABLE_ENTRIES>;
    // Item values by race place: the leader draws weak items, the last ones strong ones.
    static const ItemTable ITEMS_1;
    static const ItemTable ITEMS_23;
    static const ItemTable ITEMS_45;
    static const ItemTable ITEMS_67;
    static const ItemTable ITEMS_8;

    static Frames assetsActive;
    static Frames assetsInactive;
    static void loadAssets(const std::string& file, const sf::IntRect& firstActiveFrame,
                           const sf::IntRect& firstInactiveFrame);

    QuestionPanel(const sf::Vector2f& position, FloorObjectOrientation orientation);

    FloorObjectState getInitialState() const override { return FloorObjectState::ACTIVE; }
    void interactWith(const std::shared_ptr<Driver>& driver) override;
    const sf::Image& getCurrentImage() const override;
    MapLand getCurrentLand() const override;

    // The table for a race place (0 = leader); any place outside 0..6 uses the last one.
    static const ItemTable& itemsForRank(int rank);
    // A kart at the given place crosses the panel: when the panel is active and the kart holds
    // nothing, the panel is used and the item value drawn from the race's generator is
    // returned; otherwise 0 (nothing).
    int takeFor(bool kartHoldsItem, int rank, GameRandom::Generator& random);
};

#pragma once

#include <memory>

#include "entities/item.h"

class Driver;

// A computer driver's answer to "use your item now?": how likely it is to use it in this check,
// and whether forwards (true) or backwards (false).
struct ItemChance {
    float probability;
    bool front;
    bool operator==(const ItemChance& other) const {
        return probability == other.probability && front == other.front;
    }
};

// How the computer drivers decide to use their items: each held power-up has a strategy that
// weighs the moment (a straight road for a mushroom, a kart close behind for a banana, a far
// leader for a red shell, ...), and the race asks every computer driver holding an item a few
// times a second. What a use then does is the item's own business (Item::useItem).
class ItemStrategy {
   public:
    // How likely a computer driver is to use the power-up it holds now.
    static ItemChance getUseProbability(const Driver& driver, const Item::Ranking& positions);
    // A computer driver's item decision: a random draw against the use probability divided by
    // the modifier (a larger modifier, a more hesitant driver), then the use. Returns the
    // power-up used, or NONE when it kept it.
    static PowerUps decideAndUse(const std::shared_ptr<Driver>& driver,
                                 const Item::Ranking& positions, float probabilityModifier);
};

// The strategies: each answers for driver D and the ranking.
// Straight road ahead or a slow kart: a good moment for a mushroom or a star.
ItemChance strategySlowOrStraightLine(const Driver& driver, const Item::Ranking& positions);
// Coins are worth collecting up to the cap.
ItemChance strategyLessThanTenCoins(const Driver& driver, const Item::Ranking& positions);
// The further back, the better a thunder.
ItemChance strategyBetterWhenLast(const Driver& driver, const Item::Ranking& positions);
// A banana dropped into the path of a driver close behind, or lobbed where one ahead will pass.
ItemChance strategyBanana(const Driver& driver, const Item::Ranking& positions);
// A green shell at a driver right behind or straight ahead.
ItemChance strategyUserInFront(const Driver& driver, const Item::Ranking& positions);
// A red shell when the driver ahead is far (it homes in), and always in the final lap.
ItemChance strategyUseWhenFarFromNextInRanking(const Driver& driver,
                                               const Item::Ranking& positions);
// The floor probability every strategy falls back to.
float strategyLowest();
// The grading of the strategies: rises in ten steps towards 0.6 as x reaches the thresholds
// 1 - base^i (i = 1..10).
float itemGrade(float base, float x);

#include "states/race.h"

sf::Time StateRace::currentTime;
CCOption StateRace::ccOption = CCOption::CC_50;
const sf::Time StateRace::TIME_BETWEEN_ITEM_CHECKS = sf::microseconds(1000000 / 15);
const sf::Time StateRace::WAIT_FOR_PC_LAST_PLACE = sf::seconds(5.0f);

// Leaving the road costs time, it never traps: on every circuit a kart that overshoots the road
// at top speed, or is put down anywhere beside it facing any way, gets back onto the road within
// a few seconds when it is steered toward the nearest road with accelerate held; and so does a
// player who sees only the screen, put down with the road behind the kart. Every handling set is
// tried, as the player drives it.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "entities/kartcommand.h"
#include "entities/vehicleproperties.h"
#include "map/floorobjectpictures.h"
#include "map/map.h"
#include "map/mode7.h"
#include "race/racecontext.h"
#include "race/racegrid.h"
#include "race/racestep.h"
#include "race/raceworld.h"
#include "shared/definitions.h"

namespace {

constexpr int N = Map::LAND_GRID_SIZE;
// Every way back took under three seconds; twice that is a kart held by the walls.
constexpr int MAX_STEPS_BACK = 6 * 60;
// A kart driven straight on from near the road's edge that is still on the road after this long
// runs along the road, not off it.
constexpr int MAX_STEPS_TO_LEAVE = 60 / 2;
// Samples: cells in a staggered pattern and headings all round. Overshoots meet the walls at
// every angle, which decides whether a kart slides off a wall or ends in a corner of it; a kart
// put down anywhere turns round before it meets anything.
struct Sampling {
    int stride;  // cells
    int headings;
};
constexpr Sampling OVERSHOOTS = {3, 16};
constexpr Sampling PUT_DOWN = {3, 8};
// Road cells this many cells from grass or wall are where a kart can overshoot.
constexpr int EDGE_REACH = 2;
// How far around the kart it looks for the road, in cells.
constexpr int ROAD_SEARCH = 20;
// The steering turns when the road lies more than this off the kart's heading.
constexpr float STEER_DEAD_ZONE = 0.15f;
// How far ahead of the kart the player reads the race view, and along how many lines of sight.
constexpr float SIGHT_DISTANCE = 30.0f / N;
constexpr int SIGHT_RAYS = 9;
// A line of sight running along a row or column never crosses the other way.
constexpr float FAR_AWAY = 1e9f;
// Characters with the four handling sets.
constexpr int HANDLING_SETS = 4;
constexpr int SHOWN_FAILURES = 5;

bool isRoad(MapLand land) { return land == MapLand::TRACK || land >= MapLand::OIL_SLICK; }
bool isGround(MapLand land) { return land != MapLand::BLOCK && land != MapLand::OUTER; }

sf::Vector2i cellOf(const sf::Vector2f& p) {
    return {std::clamp(static_cast<int>(p.x * N), 0, N - 1),
            std::clamp(static_cast<int>(p.y * N), 0, N - 1)};
}
sf::Vector2f centreOf(int row, int column) {
    return {(static_cast<float>(column) + 0.5f) / N, (static_cast<float>(row) + 0.5f) / N};
}
const Map::LandGrid& courseLands() { return Map::getCircuit().getLands(); }

MapLand landAt(const sf::Vector2f& p) {
    const sf::Vector2i cell = cellOf(p);
    return courseLands()[cell.y][cell.x];
}

// The centre of the road cell nearest to each cell's centre, as the crow flies, looked up once
// per circuit: the steering asks for it every step of every trial.
class NearestRoad {
   public:
    void build(const Map::LandGrid& lands) {
        for (int row = 0; row < N; row++) {
            for (int column = 0; column < N; column++) {
                nearest[row][column] = search(lands, row, column);
            }
        }
    }
    // Where to steer from p; p itself when no road lies within reach.
    sf::Vector2f from(const sf::Vector2f& p) const {
        const sf::Vector2i cell = cellOf(p);
        const std::optional<sf::Vector2f>& road = nearest[cell.y][cell.x];
        return road ? *road : p;
    }

   private:
    static std::optional<sf::Vector2f> search(const Map::LandGrid& lands, int row, int column) {
        const sf::Vector2f here = centreOf(row, column);
        std::optional<sf::Vector2f> best;
        float bestDistance2 = 1e9f;
        for (int r = std::max(0, row - ROAD_SEARCH); r <= std::min(N - 1, row + ROAD_SEARCH); r++) {
            for (int c = std::max(0, column - ROAD_SEARCH);
                 c <= std::min(N - 1, column + ROAD_SEARCH); c++) {
                if (!isRoad(lands[r][c])) continue;
                const sf::Vector2f d = centreOf(r, c) - here;
                const float distance2 = d.x * d.x + d.y * d.y;
                if (distance2 < bestDistance2) {
                    bestDistance2 = distance2;
                    best = centreOf(r, c);
                }
            }
        }
        return best;
    }

    std::array<std::array<std::optional<sf::Vector2f>, N>, N> nearest;
};

NearestRoad nearestRoad;

// The player's hands: accelerate held, and a turn key toward the road. With the road behind,
// the kart keeps turning the way it began rather than dither between the two keys.
class Steering {
   public:
    KartCommand toward(const Driver& kart, const sf::Vector2f& target) {
        float off = offHeading(kart, target);
        if (std::fabs(off) > HALF_PI && turning != 0) off = static_cast<float>(turning);
        turning = turnFor(off);
        return press(turning);
    }
    static KartCommand straight() { return press(0); }

    // How far the target lies off the kart's heading (positive: to the right), and the turn key
    // that brings it ahead (1 right, -1 left, 0 none).
    static float offHeading(const Driver& kart, const sf::Vector2f& target) {
        const sf::Vector2f aim = target - kart.position;
        return std::remainder(std::atan2(aim.y, aim.x) - kart.posAngle, TWO_PI);
    }
    static int turnFor(float off) {
        return off > STEER_DEAD_ZONE ? 1 : off < -STEER_DEAD_ZONE ? -1 : 0;
    }
    static KartCommand press(int turn) {
        KartCommand command;
        command.hold(KartCommand::ACCELERATE);
        if (turn > 0) command.hold(KartCommand::TURN_RIGHT);
        if (turn < 0) command.hold(KartCommand::TURN_LEFT);
        return command;
    }
    int turning = 0;
};

// Calls visit(land, enter) for every cell the ray from `from` crosses, in order, with the distance
// (course units) at which it enters it, until visit returns false or the ray has gone `length` or
// left the course. Every cell is visited, so that no ray slips between two wall cells that meet at
// a corner.
template <typename Visit>
void alongRay(const sf::Vector2f& from, const sf::Vector2f& ray, float length, Visit visit) {
    sf::Vector2i cell = cellOf(from);
    const sf::Vector2i towards(ray.x > 0.0f ? 1 : -1, ray.y > 0.0f ? 1 : -1);
    const auto firstBorder = [](float start, float direction, int index, int sign) {
        if (direction == 0.0f) return FAR_AWAY;
        return (static_cast<float>(index + (sign > 0 ? 1 : 0)) / N - start) / direction;
    };
    const auto perCell = [](float direction) {
        return direction == 0.0f ? FAR_AWAY : 1.0f / (N * std::fabs(direction));
    };
    float nextX = firstBorder(from.x, ray.x, cell.x, towards.x);
    float nextY = firstBorder(from.y, ray.y, cell.y, towards.y);
    float entered = 0.0f;
    while (entered < length && cell.x >= 0 && cell.y >= 0 && cell.x < N && cell.y < N) {
        if (!visit(courseLands()[cell.y][cell.x], entered)) return;
        entered = std::min(nextX, nextY);
        if (nextX < nextY) {
            nextX += perCell(ray.x);
            cell.x += towards.x;
        } else {
            nextY += perCell(ray.y);
            cell.y += towards.y;
        }
    }
}

// A player who knows only what the race view shows ahead of the kart: the course within the
// view's angle either side of the heading (the kart itself and the HUD cover what lies beside
// it). The walls are painted on the course, so the road beyond a wall shows too; but nobody
// drives for a road with a wall before it. Where no road shows, the player turns round one way,
// accelerate held, until one does, and then steers for the nearest.
class ScreenReader {
   public:
    explicit ScreenReader(int turn) : turn(turn) {}

    // The nearest road ahead with no wall before it.
    static bool seesRoad(const Driver& kart, sf::Vector2f& nearest) {
        float nearestDistance = SIGHT_DISTANCE;
        for (int k = 0; k < SIGHT_RAYS; k++) {
            const float share = static_cast<float>(2 * k - (SIGHT_RAYS - 1)) / (SIGHT_RAYS - 1);
            const float angle = kart.posAngle + Mode7::RACE_FOV_HALF * share;
            const sf::Vector2f ray(std::cos(angle), std::sin(angle));
            alongRay(kart.position, ray, nearestDistance, [&](MapLand land, float enter) {
                if (!isRoad(land)) return land != MapLand::BLOCK;
                nearestDistance = enter;
                nearest = kart.position + enter * ray;
                return false;
            });
        }
        return nearestDistance < SIGHT_DISTANCE;
    }

    KartCommand look(const Driver& kart) const {
        sf::Vector2f road;
        if (!seesRoad(kart, road)) return Steering::press(turn);
        return Steering::press(Steering::turnFor(Steering::offHeading(kart, road)));
    }

   private:
    int turn;
};

// The race the kart drives in, one for every trial: the fastest class (the longest
// overshoots), its own clock.
std::unique_ptr<RaceWorld> race;
RaceRankingArray noRanking{};

void enterNewRace(Driver& kart) {
    race.reset();
    race = std::make_unique<RaceWorld>(Map::sharedCircuit(), RaceWorld::DriverArray{}, noRanking,
                                       std::vector<std::shared_ptr<Driver>>{}, CC_150);
    kart.world = race.get();
    kart.race = &race->getContext();
}

void step(Driver& kart, const KartCommand& command) {
    race->getContext().now += FIXED_STEP;
    RaceStep::stepKart(kart, race->getContext(), command, command, FIXED_STEP);
}

enum class Outcome { BACK, HELD, FELL, STAYED_ON_ROAD, ROAD_IN_SIGHT };

// Steers the kart toward the road until it stands on it again.
Outcome steerBack(Driver& kart) {
    Steering steering;
    for (int steps = 0; steps < MAX_STEPS_BACK; steps++) {
        if (kart.falling) return Outcome::FELL;
        if (isRoad(landAt(kart.position))) return Outcome::BACK;
        step(kart, steering.toward(kart, nearestRoad.from(kart.position)));
    }
    return Outcome::HELD;
}

// Drives straight on from the road at top speed until the kart is off it, then steers back.
Outcome overshoot(Driver& kart) {
    kart.speedForward = kart.vehicle->maxNormalLinearSpeed;
    for (int steps = 0; isRoad(landAt(kart.position)); steps++) {
        if (steps >= MAX_STEPS_TO_LEAVE) return Outcome::STAYED_ON_ROAD;
        step(kart, Steering::straight());
    }
    return steerBack(kart);
}

// Turns round the given way until the road shows, and drives onto it.
Outcome lookForTheRoad(Driver& kart, int turn) {
    ScreenReader player(turn);
    for (int steps = 0; steps < MAX_STEPS_BACK; steps++) {
        if (kart.falling) return Outcome::FELL;
        if (isRoad(landAt(kart.position))) return Outcome::BACK;
        step(kart, player.look(kart));
    }
    return Outcome::HELD;
}

// Put down where no road shows ahead (the road lies behind or beside the kart, or past a wall):
// turning round either way finds it.
Outcome lookForTheRoadBothWays(Driver& kart) {
    sf::Vector2f road;
    if (ScreenReader::seesRoad(kart, road)) return Outcome::ROAD_IN_SIGHT;
    const sf::Vector2f start = kart.position;
    const float heading = kart.posAngle;
    for (const int turn : {1, -1}) {
        kart.setPositionAndReset(start, heading);
        const Outcome outcome = lookForTheRoad(kart, turn);
        if (outcome != Outcome::BACK) return outcome;
    }
    return Outcome::BACK;
}

bool nearTheEdge(int row, int column) {
    for (int r = std::max(0, row - EDGE_REACH); r <= std::min(N - 1, row + EDGE_REACH); r++) {
        for (int c = std::max(0, column - EDGE_REACH); c <= std::min(N - 1, column + EDGE_REACH);
             c++) {
            if (!isRoad(courseLands()[r][c])) return true;
        }
    }
    return false;
}

// Cells reached from the road without crossing a wall or the void.
std::vector<std::vector<bool>> reachableFromTheRoad() {
    const Map::LandGrid& lands = courseLands();
    std::vector<std::vector<bool>> reached(N, std::vector<bool>(N, false));
    std::vector<sf::Vector2i> open;
    for (int r = 0; r < N; r++) {
        for (int c = 0; c < N; c++) {
            if (isRoad(lands[r][c])) {
                reached[r][c] = true;
                open.push_back({c, r});
            }
        }
    }
    while (!open.empty()) {
        const sf::Vector2i cell = open.back();
        open.pop_back();
        for (const sf::Vector2i d : {sf::Vector2i(1, 0), sf::Vector2i(-1, 0), sf::Vector2i(0, 1),
                                     sf::Vector2i(0, -1)}) {
            const int r = cell.y + d.y, c = cell.x + d.x;
            if (r < 0 || c < 0 || r >= N || c >= N || reached[r][c] || !isGround(lands[r][c])) {
                continue;
            }
            reached[r][c] = true;
            open.push_back({c, r});
        }
    }
    return reached;
}

// What the samples of one circuit came to.
struct Tally {
    int samples = 0;
    std::vector<std::string> held;

    void add(Outcome outcome, int row, int column, float degrees, int character) {
        if (outcome == Outcome::STAYED_ON_ROAD || outcome == Outcome::FELL ||
            outcome == Outcome::ROAD_IN_SIGHT) {
            return;
        }
        samples++;
        if (outcome != Outcome::HELD) return;
        std::ostringstream where;
        where << DRIVER_DISPLAY_NAMES[character] << " from course pixel (" << column * 8 + 4
              << ", " << row * 8 + 4 << ") heading " << degrees << " degrees";
        held.push_back(where.str());
    }
    std::string firstHeld() const {
        std::string text;
        for (std::size_t k = 0; k < held.size() && k < SHOWN_FAILURES; k++) text += "\n  " + held[k];
        return text;
    }
};

class OffRoadRecovery : public ::testing::TestWithParam<int> {
   protected:
    void SetUp() override {
        FloorObjectPictures::load();
        ASSERT_TRUE(Map::loadCourse(CIRCUIT_ASSET_NAMES[GetParam()]));
        nearestRoad.build(courseLands());
        VehicleProperties::setScaleFactor(CC_SPEED_SCALE_FACTORS[CC_150],
                                          CC_PLAYER_CHARACTER_MULTIPLIERS[CC_150]);
    }
    void TearDown() override { race.reset(); }

    // Runs `trial` for every handling set, sampled cell accepted by `sampled` and heading.
    template <typename Sampled, typename Trial>
    Tally tryEverywhere(const Sampling& sampling, Sampled sampled, Trial trial) {
        Tally tally;
        for (int character = 0; character < HANDLING_SETS; character++) {
            auto kart = RaceGrid::makeDriver(character, 0, CC_150, &positions);
            kart->controlType = DriverControlType::PLAYER;
            kart->takePlayersHandling();
            const int stride = sampling.stride;
            for (int r = 0; r < N; r += stride) {
                for (int c = (r / stride) % stride; c < N; c += stride) {
                    if (!sampled(r, c)) continue;
                    for (int h = 0; h < sampling.headings; h++) {
                        const float share =
                            static_cast<float>(h) / static_cast<float>(sampling.headings);
                        enterNewRace(*kart);
                        kart->setPositionAndReset(centreOf(r, c), TWO_PI * share);
                        tally.add(trial(*kart), r, c, 360.0f * share, character);
                    }
                }
            }
        }
        return tally;
    }

    RaceRankingArray positions{};
};

TEST_P(OffRoadRecovery, AKartOvershootingTheRoadAtTopSpeedGetsBack) {
    const Map::LandGrid& lands = courseLands();
    const Tally tally = tryEverywhere(
        OVERSHOOTS, [&](int r, int c) { return isRoad(lands[r][c]) && nearTheEdge(r, c); },
        overshoot);
    RecordProperty("overshoots", tally.samples);
    EXPECT_TRUE(tally.held.empty()) << tally.held.size() << " of " << tally.samples
                                    << " overshoots held off the road, among them:"
                                    << tally.firstHeld();
}

TEST_P(OffRoadRecovery, AKartPutDownBesideTheRoadFacingAnyWayGetsBack) {
    const Map::LandGrid& lands = courseLands();
    const std::vector<std::vector<bool>> reached = reachableFromTheRoad();
    const Tally tally = tryEverywhere(
        PUT_DOWN, [&](int r, int c) { return reached[r][c] && !isRoad(lands[r][c]); },
        steerBack);
    RecordProperty("karts", tally.samples);
    EXPECT_TRUE(tally.held.empty()) << tally.held.size() << " of " << tally.samples
                                    << " karts held off the road, among them:"
                                    << tally.firstHeld();
}

TEST_P(OffRoadRecovery, APlayerWhoSeesOnlyTheScreenFindsTheRoadBehindTheKart) {
    const Map::LandGrid& lands = courseLands();
    const std::vector<std::vector<bool>> reached = reachableFromTheRoad();
    const Tally tally = tryEverywhere(
        PUT_DOWN, [&](int r, int c) { return reached[r][c] && !isRoad(lands[r][c]); },
        lookForTheRoadBothWays);
    RecordProperty("karts", tally.samples);
    EXPECT_TRUE(tally.held.empty()) << tally.held.size() << " of " << tally.samples
                                    << " karts held off the road, among them:"
                                    << tally.firstHeld();
}

std::string circuitName(const ::testing::TestParamInfo<int>& info) {
    const std::string folder = CIRCUIT_ASSET_NAMES[info.param];
    return folder.substr(folder.rfind('/') + 1);
}

INSTANTIATE_TEST_SUITE_P(AllCircuits, OffRoadRecovery, ::testing::Range(0, NUM_CIRCUITS),
                         circuitName);

}  // namespace

// rallora-sim CIRCUIT CC LAPS: races eight computer drivers on one circuit without a window and
// prints what each did, items included. Run it from the folder that holds assets/. Exits non-zero when a kart
// does not finish.
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <string>

#include "race/headlessrace.h"

namespace {
constexpr unsigned int SEED = 1;
// Names of the power-ups as the per-kart lines list them, by PowerUps value.
const char* const POWER_UP_NAMES[NUM_POWER_UPS] = {"none",       "mushroom",  "coin",
                                                   "star",       "banana",    "green shell",
                                                   "red shell",  "thunder"};

int itemsUsed(const HeadlessDriverResult& result) {
    int used = 0;
    for (const int count : result.itemsUsed) used += count;
    return used;
}
// No race of a few laps lasts anywhere near this long unless something is broken.
const sf::Time SECONDS_PER_LAP_LIMIT = sf::seconds(120.0f);

int usage() {
    std::cerr << "usage: rallora-sim CIRCUIT CC LAPS   (CIRCUIT e.g. maple_meadows_1, CC 0, 1 or 2, "
                 "LAPS at least 1)"
              << std::endl;
    return 2;
}

bool parseInt(const char* text, int& value) {
    char* end = nullptr;
    const long parsed = std::strtol(text, &end, 10);
    if (end == text || *end != '\0' || parsed < -1000000 || parsed > 1000000) return false;
    value = static_cast<int>(parsed);
    return true;
}

void printResult(const HeadlessDriverResult& result) {
    std::printf("%-13s grid %d  ", DRIVER_DISPLAY_NAMES[result.id].c_str(), result.gridPlace);
    if (result.finished) {
        std::printf("finished %7.2f s", result.finishTime.asSeconds());
    } else {
        std::printf("did not finish  ");
    }
    std::printf("  laps");
    for (const sf::Time& lap : result.lapTimes) std::printf(" %6.2f", lap.asSeconds());
    std::printf("  relocations %d  falls %d", result.stuckRelocations, result.falls);
    std::printf("  items used %d", itemsUsed(result));
    const char* separator = " (";
    for (int kind = 1; kind < NUM_POWER_UPS; kind++) {
        if (result.itemsUsed[kind] == 0) continue;
        std::printf("%s%s %d", separator, POWER_UP_NAMES[kind], result.itemsUsed[kind]);
        separator = ", ";
    }
    std::printf("%s  hits taken %d%s\n", itemsUsed(result) > 0 ? ")" : "", result.hitsTaken,
                result.leftCourse ? "  LEFT THE COURSE" : "");
}
}  // namespace

int main(int argc, char** argv) {
    int cc = 0, laps = 0;
    if (argc != 4 || !parseInt(argv[2], cc) || !parseInt(argv[3], laps) || cc < 0 || cc > 2 ||
        laps < 1 || laps > 100) {
        return usage();
    }
    const std::string circuit = argv[1];
    HeadlessRace race(static_cast<CCOption>(cc), laps, SEED);
    if (!race.load("assets/circuit/" + circuit)) return 1;
    const bool allFinished = race.runUntilFinished(SECONDS_PER_LAP_LIMIT * static_cast<float>(laps));

    std::printf("%s, %s, %d laps\n", circuit.c_str(), CC_OPTION_TEXTS[cc].c_str(), laps);
    int place = 1;
    for (const int id : race.getFinishingOrder()) {
        std::printf("%d. ", place++);
        printResult(race.getResults()[id]);
    }
    int finished = 0, relocations = 0, falls = 0, used = 0, hits = 0;
    float slowest = 0.0f;
    for (const HeadlessDriverResult& result : race.getResults()) {
        if (!result.finished) {
            std::printf("-. ");
            printResult(result);
        } else {
            finished++;
            slowest = std::max(slowest, result.finishTime.asSeconds());
        }
        relocations += result.stuckRelocations;
        falls += result.falls;
        used += itemsUsed(result);
        hits += result.hitsTaken;
    }
    std::printf(
        "summary: %s %s %d laps: %d of 8 finished, last at %.2f s, %d relocations, %d falls, %d "
        "items used, %d karts hit\n",
        circuit.c_str(), CC_OPTION_TEXTS[cc].c_str(), laps, finished, slowest, relocations, falls,
        used, hits);
    return allFinished ? 0 : 1;
}

/*
 * Turns the results of a race into text by adding short formatted pieces to one string. The public
 * method writes the heading, then the karts of the finishing order with their places, then the
 * unfinished ones, and sums the totals for the last line during that second pass. Each kart's line
 * comes from the same helper, so both groups read alike.
 */
#include "race/resultlines.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>

namespace {

// Names of the power-ups as the per-kart lines list them, by PowerUps value.
const char* const POWER_UP_NAMES[NUM_POWER_UPS] = {"none",   "mushroom",    "coin",      "star",
                                                   "banana", "green shell", "red shell", "thunder"};
constexpr std::size_t LONGEST_PIECE = 256;

int itemsUsed(const HeadlessDriverResult& result) {
    int used = 0;
    for (const int count : result.itemsUsed) used += count;
    return used;
}

// printf into a string.
void append(std::string& out, const char* format, ...) {
    // A piece holds at most 255 characters and vsnprintf cuts off the rest, so long lines are
    // built from several calls.
    char piece[LONGEST_PIECE];
    va_list arguments;
    va_start(arguments, format);
    std::vsnprintf(piece, sizeof piece, format, arguments);
    va_end(arguments);
    out += piece;
}

void describeKart(std::string& out, const HeadlessDriverResult& result) {
    append(out, "%-13s grid %d  ", DRIVER_DISPLAY_NAMES[result.id].c_str(), result.gridPlace);
    if (result.finished) {
        append(out, "finished %7.2f s", result.finishTime.asSeconds());
    } else {
        append(out, "did not finish  ");
    }
    append(out, "  laps");
    for (const sf::Time& lap : result.lapTimes) append(out, " %6.2f", lap.asSeconds());
    append(out, "  relocations %d  falls %d", result.stuckRelocations, result.falls);
    append(out, "  items used %d", itemsUsed(result));
    // The first kind used opens the bracket and later ones follow a comma: two mushrooms and a
    // star give " (mushroom 2, star 1)". When nothing was used no bracket is opened, and the
    // closing one below is left out too.
    const char* separator = " (";
    for (int kind = 1; kind < NUM_POWER_UPS; kind++) {
        if (result.itemsUsed[kind] == 0) continue;
        append(out, "%s%s %d", separator, POWER_UP_NAMES[kind], result.itemsUsed[kind]);
        separator = ", ";
    }
    append(out, "%s  hits taken %d%s\n", itemsUsed(result) > 0 ? ")" : "", result.hitsTaken,
           result.leftCourse ? "  LEFT THE COURSE" : "");
}

}  // namespace

std::string ResultLines::describe(const std::vector<HeadlessDriverResult>& results,
                                  const std::vector<int>& finishingOrder,
                                  const std::string& circuit, int cc, int laps) {
    std::string out;
    append(out, "%s, %s, %d laps\n", circuit.c_str(), CC_OPTION_TEXTS[cc].c_str(), laps);
    int place = 1;
    // Each id is an index into results. The order should hold finished karts only, since the loop
    // below adds every unfinished one itself.
    for (const int id : finishingOrder) {
        append(out, "%d. ", place++);
        describeKart(out, results[id]);
    }
    int finished = 0, relocations = 0, falls = 0, used = 0, hits = 0;
    // Stays at 0.00 in the summary when no kart finished.
    float slowest = 0.0f;
    for (const HeadlessDriverResult& result : results) {
        if (!result.finished) {
            append(out, "-. ");
            describeKart(out, result);
        } else {
            finished++;
            slowest = std::max(slowest, result.finishTime.asSeconds());
        }
        relocations += result.stuckRelocations;
        falls += result.falls;
        used += itemsUsed(result);
        hits += result.hitsTaken;
    }
    append(out,
           "summary: %s %s %d laps: %d of 8 finished, last at %.2f s, %d relocations, %d falls, %d "
           "items used, %d karts hit\n",
           circuit.c_str(), CC_OPTION_TEXTS[cc].c_str(), laps, finished, slowest, relocations,
           falls, used, hits);
    return out;
}

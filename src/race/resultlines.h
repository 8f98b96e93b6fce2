#pragma once

#include <string>
#include <vector>

#include "race/headlessrace.h"

// A finished headless race as lines of text, the same from every tool that runs one
// (rallora-sim, rallora-server, a client joining a server): a heading, one line per kart in
// finishing order (those that did not finish last, marked "-."), and a summary.
class ResultLines {
   public:
    static std::string describe(const std::vector<HeadlessDriverResult>& results,
                                const std::vector<int>& finishingOrder, const std::string& circuit,
                                int cc, int laps);
    static std::string describe(const HeadlessRace& race, const std::string& circuit, int cc,
                                int laps) {
        return describe(race.getResults(), race.getFinishingOrder(), circuit, cc, laps);
    }
};

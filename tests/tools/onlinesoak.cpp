// rallora-onlinesoak [RACES] [THREADS]: whole online races of the game's race, a server and its
// bots in one process on the network simulator at 150 ms +/- 30 ms round trip and 5 % loss:
// race k on circuit k mod 20, with 2 + k mod 7 players (computer drivers fill the field), in
// class k mod 3, of the game's five laps. One line per race and a summary; exit status 1 when
// any race was not sound (a client's results or lines not the server's, a repair, a command
// late and replaced). Run from the folder that holds assets/ (make online-soak does).
#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "online_world_rig.h"
#include "shared/circuitnames.h"
#include "shared/definitions.h"

namespace {

// Runs a batch of simulated online races on several threads and turns their soundness into an exit
// status. The threads draw race numbers from one shared counter; each number is turned into a
// fixed set-up, played by OnlineRig::run and printed as a line. Each race's figures go into their
// own slot of a vector sized beforehand, so only the printing needs the lock. Once all threads are
// joined, main adds the slots up and prints the summary.
constexpr int DEFAULT_RACES = 200;
constexpr int DEFAULT_THREADS = 4;
constexpr int MOST_THREADS = 15;
constexpr int LEAST_PLAYERS = 2;
constexpr int PLAYER_COUNTS = 7;  // 2 to 8
constexpr int CLASSES = 3;
constexpr std::uint64_t FIRST_SEED = 1000;
constexpr double BYTES_PER_KB = 1000.0;

// Everything about a race follows from k, so a faulty one can be set up again from its number,
// whatever the thread count was. For k = 23 the player count is 2 + 23 % 7 = 4, the class 23 % 3 =
// 2 and the seed 1023.
OnlineRig::Race raceNumber(int k) {
    OnlineRig::Race race;
    race.circuit = k % NUM_CIRCUITS;
    race.players = LEAST_PLAYERS + k % PLAYER_COUNTS;
    race.cc = k % CLASSES;
    race.laps = RACE_LAPS;
    race.seed = FIRST_SEED + static_cast<std::uint64_t>(k);
    return race;
}

std::string lineOf(int k, const OnlineRig::Race& race, const OnlineRig::Figures& f) {
    // The floors of one second and one client keep the divisions below defined for a race that
    // ended at once. With 4 clients, 150 s and 600 rollbacks the line shows 1.0 rollbacks a second
    // for each client.
    const double seconds = std::max(f.raceSeconds(), 1.0);
    const double perClient = static_cast<double>(std::max(f.clients, 1));
    char line[512];
    std::snprintf(line, sizeof line,
                  "race %3d %-18s %d players %3dcc: %s  %5.1f s  rollbacks %4.1f/s a client, "
                  "depth median %2u p99 %2u worst %2u  own kart moved %3llu  up %4.2f down %5.2f "
                  "KB/s a client  (%.1f s)",
                  k, CircuitNames::folderName(race.circuit).c_str(), race.players,
                  50 * (race.cc + 1), f.faults.empty() && f.finished ? "sound" : "FAULT", seconds,
                  static_cast<double>(f.rollbacks) / perClient / seconds,
                  OnlineRig::depthAt(f.depths, 0.5), OnlineRig::depthAt(f.depths, 0.99),
                  OnlineRig::depthAt(f.depths, 1.0),
                  static_cast<unsigned long long>(f.ownCorrections),
                  static_cast<double>(f.bytesUp) / perClient / seconds / BYTES_PER_KB,
                  static_cast<double>(f.bytesDown) / perClient / seconds / BYTES_PER_KB,
                  f.wallSeconds);
    return line;
}

// A missing argument gives the fallback; -1 marks a bad one. The whole text must be a number from
// 1 to most: "12x" stops at the x and is refused, and an empty text reads as 0 and is refused too.
int readCount(const char* text, int fallback, int most) {
    if (!text) return fallback;
    char* end = nullptr;
    const long value = std::strtol(text, &end, 10);
    if (*end != '\0' || value < 1 || value > most) return -1;
    return static_cast<int>(value);
}

}  // namespace

int main(int argc, char** argv) {
    const int races = readCount(argc > 1 ? argv[1] : nullptr, DEFAULT_RACES, 100000);
    const int threads = readCount(argc > 2 ? argv[2] : nullptr, DEFAULT_THREADS, MOST_THREADS);
    if (argc > 3 || races < 0 || threads < 0) {
        std::cerr << "usage: rallora-onlinesoak [RACES] [THREADS]" << std::endl;
        return 2;
    }
    auto factory = std::make_shared<Net::WorldFactory>();
    // Sized before the threads start and not resized after, so the references the workers hold
    // into it stay valid.
    std::vector<OnlineRig::Figures> figures(static_cast<std::size_t>(races));
    std::atomic<int> next{0};
    std::mutex printing;
    const auto work = [&] {
        // The atomic increment gives each number to one thread only, and a thread with short races
        // simply takes more of them. The loop ends when the number drawn reaches the race count.
        for (int k = next++; k < races; k = next++) {
            const OnlineRig::Race race = raceNumber(k);
            OnlineRig::Figures& f = figures[static_cast<std::size_t>(k)];
            f = OnlineRig::run(race, factory);
            // Taken only after the race has been run, so the races themselves overlap. It keeps a
            // race's line and its faults together; the lines appear in the order the races finish.
            std::lock_guard<std::mutex> lock(printing);
            std::cout << lineOf(k, race, f) << std::endl;
            if (!f.faults.empty() || !f.finished) std::cout << race.describe() << "\n" << f.faults;
        }
    };
    std::vector<std::thread> pool;
    for (int t = 0; t < threads; t++) pool.emplace_back(work);
    // The figures may be read without a lock only after every worker has ended.
    for (std::thread& thread : pool) thread.join();

    int unsound = 0;
    OnlineRig::Figures all;
    double raceSeconds = 0.0, clientSeconds = 0.0;
    std::uint64_t clients = 0, moved = 0, up = 0, down = 0;
    double worstDown = 0.0, worstUp = 0.0;
    for (const OnlineRig::Figures& f : figures) {
        if (!f.faults.empty() || !f.finished) unsound++;
        raceSeconds += f.raceSeconds();
        // Weights each race by its clients: 100 s with 4 clients counts as 400 client seconds, the
        // base of the summary's rates.
        clientSeconds += f.raceSeconds() * f.clients;
        clients += static_cast<std::uint64_t>(f.clients);
        all.rollbacks += f.rollbacks;
        all.stepsRun += f.stepsRun;
        // The depths are pooled, so the summary's median and p99 are taken over all races together
        // and are not averages of each race's own.
        all.depths.insert(all.depths.end(), f.depths.begin(), f.depths.end());
        all.longestRollbackNs = std::max(all.longestRollbackNs, f.longestRollbackNs);
        moved += f.ownCorrections;
        all.ownReplaced += f.ownReplaced;
        all.resyncs += f.resyncs;
        up += f.bytesUp;
        down += f.bytesDown;
        const double perClientSecond = std::max(f.raceSeconds(), 1.0) * std::max(f.clients, 1);
        worstUp = std::max(worstUp, static_cast<double>(f.bytesUp) / perClientSecond);
        worstDown = std::max(worstDown, static_cast<double>(f.bytesDown) / perClientSecond);
        // Summed over the races, so with several threads it can exceed the time the program took.
        all.wallSeconds += f.wallSeconds;
    }
    // The steps are measured against 60 for each client second: 9000 steps run in 100 client
    // seconds are 9000 / 6000 = 1.5 runs of each step. The floors on the divisors keep a batch
    // without racing time from dividing by zero.
    std::printf(
        "summary: %d races, %d sound, %llu clients, %.0f s of racing; rollbacks %.1f/s a client, "
        "depth median %u p99 %u worst %u, each step run %.1f times, longest rollback %.2f ms; "
        "own kart moved by a rollback %llu times (%.2f a client a minute); own commands "
        "replaced %llu, repairs %llu; up %.2f KB/s a client (worst race %.2f), down %.2f "
        "(worst race %.2f); %.0f s of work\n",
        races, races - unsound, static_cast<unsigned long long>(clients), raceSeconds,
        static_cast<double>(all.rollbacks) / std::max(clientSeconds, 1.0),
        OnlineRig::depthAt(all.depths, 0.5), OnlineRig::depthAt(all.depths, 0.99),
        OnlineRig::depthAt(all.depths, 1.0),
        static_cast<double>(all.stepsRun) / std::max(clientSeconds * 60.0, 1.0),
        static_cast<double>(all.longestRollbackNs) / 1e6, static_cast<unsigned long long>(moved),
        static_cast<double>(moved) / std::max(clientSeconds / 60.0, 1e-9),
        static_cast<unsigned long long>(all.ownReplaced),
        static_cast<unsigned long long>(all.resyncs),
        static_cast<double>(up) / std::max(clientSeconds, 1.0) / BYTES_PER_KB,
        worstUp / BYTES_PER_KB, static_cast<double>(down) / std::max(clientSeconds, 1.0) / BYTES_PER_KB,
        worstDown / BYTES_PER_KB, all.wallSeconds);
    return unsound == 0 ? 0 : 1;
}

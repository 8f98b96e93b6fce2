// rallora-sim CIRCUIT CC LAPS: races eight computer drivers on one circuit without a window and
// prints what each did, items included. Run it from the folder that holds assets/. Exits non-zero when a kart
// does not finish.
//
// rallora-sim --record FILE CIRCUIT CC LAPS: the same race, also written to FILE as a replay.
// rallora-sim --check FILE: plays a replay headless and prints the finish times; exits 0 when
// every checkpoint matches, 1 with one line naming the first that differs, 2 with one line when
// the file cannot be read as a replay (or its circuit cannot be raced).
// rallora-sim --record-ghost FILE CIRCUIT CC: the computer's fastest run alone on the circuit in
// a time trial, written to FILE as the ghost a circuit ships with.
// rallora-sim --record-ghosts FOLDER: those of every circuit and class, under the names the
// game looks for.
// rallora-sim --synctest CIRCUIT CC LAPS: the race of the eight computer drivers run under the
// determinism check (every step saved, run ahead, restored and run again); exits 0 when every
// step runs the same, 1 with one line naming the first step and part of the race that differ.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <string>
#include <thread>

#include "app/shutdownsignal.h"
#include "net/assetfingerprint.h"
#include "net/enettransport.h"
#include "net/raceclient.h"
#include "net/serveraddress.h"
#include "net/worldmodel.h"
#include "race/headlessrace.h"
#include "race/resultlines.h"
#include "race/synccheck.h"
#include "replay/ghostfiles.h"
#include "replay/ghostmaker.h"
#include "replay/replayfile.h"
#include "replay/replayplayer.h"
#include "replay/replayrecorder.h"
#include "shared/circuitnames.h"
#include "shared/messagetext.h"

namespace {
constexpr unsigned int SEED = 1;

// No race of a few laps lasts anywhere near this long unless something is broken.
const sf::Time SECONDS_PER_LAP_LIMIT = sf::seconds(120.0f);

constexpr int EXIT_DIFFERS = 1;
constexpr int EXIT_UNREADABLE = 2;
const std::string CIRCUITS_FOLDER = "assets/circuit/";

int usage() {
    std::cerr << "usage: rallora-sim [--record FILE | --synctest] CIRCUIT CC LAPS | --check FILE | "
                 "--record-ghost FILE CIRCUIT CC | --record-ghosts FOLDER | --join HOST:PORT "
                 "[--bot]   (CIRCUIT e.g. "
                 "maple_meadows_1, CC 0, 1 or 2, LAPS 1 to 100)"
              << std::endl;
    return 2;
}

// A circuit is named as the game's list names it, never by a path: a name that leads out of
// the assets would race whatever lies there and write its guidance caches beside it.
bool isCircuitName(const std::string& name) {
    if (CircuitNames::find(name)) return true;
    std::string names;
    for (int circuit = 0; circuit < static_cast<int>(CIRCUIT_ASSET_NAMES.size()); circuit++) {
        names += (circuit == 0 ? "" : ", ") + CircuitNames::folderName(circuit);
    }
    std::cerr << "rallora-sim: " << MessageText::quoted(name) << " is no circuit of the game ("
              << names << ")" << std::endl;
    return false;
}

bool parseInt(const char* text, int& value) {
    char* end = nullptr;
    const long parsed = std::strtol(text, &end, 10);
    if (end == text || *end != '\0' || parsed < -1000000 || parsed > 1000000) return false;
    value = static_cast<int>(parsed);
    return true;
}

int printRace(const HeadlessRace& race, const std::string& circuit, int cc, int laps,
              bool allFinished) {
    std::fputs(ResultLines::describe(race, circuit, cc, laps).c_str(), stdout);
    return allFinished ? 0 : 1;
}

// The race of the eight computer drivers; with a file, also recorded into it.
int race(const std::string& circuit, int cc, int laps, const char* replayPath) {
    if (!isCircuitName(circuit)) return EXIT_UNREADABLE;
    HeadlessRace race(static_cast<CCOption>(cc), laps, SEED);
    if (!race.load(CIRCUITS_FOLDER + circuit)) return 1;
    const sf::Time limit = SECONDS_PER_LAP_LIMIT * static_cast<float>(laps);
    if (!replayPath) return printRace(race, circuit, cc, laps, race.runUntilFinished(limit));

    ReplayRecorder recorder(race.getOpening());
    const RaceStep::Input noPlayers;
    while (!race.allFinished() && race.now() < limit) {
        race.step(noPlayers);
        recorder.recordStep(noPlayers, false, race.getDrivers());
    }
    const int status = printRace(race, circuit, cc, laps, race.allFinished());
    const SaveResult saved = ReplayFile::save(replayPath, recorder.getReplay());
    if (!saved) {
        std::cerr << "rallora-sim: the replay cannot be written to " << MessageText::path(replayPath)
                  << " (" << saved.reason << ")" << std::endl;
        return 1;
    }
    return status;
}

int synctest(const std::string& circuit, int cc, int laps) {
    if (!isCircuitName(circuit)) return EXIT_UNREADABLE;
    HeadlessRace race(static_cast<CCOption>(cc), laps, SEED);
    if (!race.load(CIRCUITS_FOLDER + circuit)) return EXIT_UNREADABLE;
    SyncCheck check(race, nullptr);
    const std::optional<SyncCheck::Difference> difference =
        check.run(SECONDS_PER_LAP_LIMIT * static_cast<float>(laps));
    if (difference) {
        std::cerr << "rallora-sim: " << circuit << " " << CC_OPTION_TEXTS[cc]
                  << " does not run the same after a restore: " << SyncCheck::describe(*difference)
                  << std::endl;
        return EXIT_DIFFERS;
    }
    std::printf("%s, %s, %d laps: every step runs the same after a restore (%llu steps checked)\n",
                circuit.c_str(), CC_OPTION_TEXTS[cc].c_str(), laps,
                static_cast<unsigned long long>(check.getStepsChecked()));
    return race.allFinished() ? 0 : 1;
}

int check(const char* path) {
    ReplayFile::Decoded decoded = ReplayFile::load(path);
    if (!decoded.ok) {
        std::cerr << "rallora-sim: " << MessageText::path(path) << " " << decoded.problem
                  << std::endl;
        return EXIT_UNREADABLE;
    }
    const RaceOpening opening = decoded.replay.opening;
    const std::string recordedBy = decoded.replay.gameVersion;
    if (!CircuitNames::find(opening.circuit)) {
        std::cerr << "rallora-sim: " << MessageText::path(path) << " is a race on "
                  << opening.circuit << ", which is no circuit of the game" << std::endl;
        return EXIT_UNREADABLE;
    }
    ReplayPlayer player(std::move(decoded.replay));
    if (!player.load()) return EXIT_UNREADABLE;  // the course loader has said why
    if (player.playToEnd() == ReplayPlayer::Status::DIVERGED) {
        std::cerr << "rallora-sim: " << MessageText::path(path) << " differs from its recording at "
                  << ReplayPlayer::describe(player.getDivergence()) << std::endl;
        return EXIT_DIFFERS;
    }
    const HeadlessRace& race = player.getRace();
    std::printf("%s, %s, %d laps, recorded by version %s\n", opening.circuit.c_str(),
                CC_OPTION_TEXTS[opening.ccOption].c_str(), opening.laps, recordedBy.c_str());
    int place = 1;
    for (const int id : race.getFinishingOrder()) {
        std::printf("%d. %-13s finished %s\n", place++, DRIVER_DISPLAY_NAMES[id].c_str(),
                    ReplayPlayer::exactTime(race.getResults()[id].finishTime).c_str());
    }
    std::printf("every checkpoint matches (%llu steps, %zu checkpoints)\n",
                static_cast<unsigned long long>(player.getStepsRun()),
                player.getReplay().checkpoints.size() + 1);
    return 0;
}
int recordGhost(const std::string& path, const std::string& circuit, CCOption cc) {
    if (!isCircuitName(circuit)) return EXIT_UNREADABLE;
    const std::optional<Replay> run = GhostMaker::record("assets/circuit", circuit, cc);
    if (!run) return 1;
    const SaveResult saved = ReplayFile::save(path, *run);
    if (!saved) {
        std::cerr << "rallora-sim: the ghost cannot be written to " << MessageText::path(path)
                  << " (" << saved.reason << ")" << std::endl;
        return 1;
    }
    std::printf("ghost %s %s: %s\n", circuit.c_str(), CC_OPTION_TEXTS[cc].c_str(),
                ReplayPlayer::exactTime(GhostFiles::runTime(*run)).c_str());
    return 0;
}

int recordGhosts(const std::string& folder) {
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    for (int index = 0; index < static_cast<int>(CIRCUIT_ASSET_NAMES.size()); index++) {
        const std::string circuit = CircuitNames::folderName(index);
        for (int cc = 0; cc < static_cast<int>(CC_OPTION_TEXTS.size()); cc++) {
            const CCOption ccOption = static_cast<CCOption>(cc);
            const std::string file = folder + "/" + GhostFiles::fileName(circuit, ccOption);
            if (recordGhost(file, circuit, ccOption) != 0) return 1;
        }
    }
    return 0;
}
}  // namespace

// rallora-sim --join HOST:PORT [--bot]: one client of an online race at real time. With --bot
// it races one player, its kart on the computer steering; without, it watches. It prints the
// race's results lines once it holds the whole race, and exits 0; 1 when its race could not be
// repaired to the server's; 2 with one line when it is refused or loses the server.
int join(const std::string& where, bool bot) {
    Net::ServerAddress at;
    std::string problem;
    if (!Net::ServerAddress::parse(where, at, problem)) {
        std::cerr << "rallora-sim: " << problem << std::endl;
        return EXIT_UNREADABLE;
    }
    if (at.ipv6) {
        std::cerr << "rallora-sim: servers are reached by IPv4 only" << std::endl;
        return EXIT_UNREADABLE;
    }
    const std::uint64_t fingerprint = Net::AssetFingerprint::compute("", problem);
    if (fingerprint == 0) {
        std::cerr << "rallora-sim: " << problem << std::endl;
        return EXIT_UNREADABLE;
    }
    std::unique_ptr<Net::EnetTransport> transport =
        Net::EnetTransport::connectByName(at.host, at.port, problem);
    if (!transport) {
        std::cerr << "rallora-sim: " << problem << std::endl;
        return EXIT_UNREADABLE;
    }
    Net::RaceClient::Options options;
    if (bot) options.names = {"bot"};
    options.bot = bot;
    options.assetFingerprint = fingerprint;
    Net::RaceClient client(options, std::move(transport), std::make_shared<Net::WorldFactory>());
    ShutdownSignal::install();
    using State = Net::RaceClient::State;
    while (client.state() != State::FINISHED && client.state() != State::REFUSED &&
           client.state() != State::LOST) {
        if (ShutdownSignal::requested()) client.leave();
        client.update(static_cast<std::uint64_t>(std::chrono::duration_cast<std::chrono::microseconds>(
                                                     std::chrono::steady_clock::now().time_since_epoch())
                                                     .count()));
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    if (client.state() != State::FINISHED) {
        std::cerr << "rallora-sim: " << client.problem() << std::endl;
        return EXIT_UNREADABLE;
    }
    std::fputs(client.resultLines().c_str(), stdout);
    return client.ownResults() == client.serverResults() ? 0 : EXIT_DIFFERS;
}

int main(int argc, char** argv) {
    if (argc == 3 && std::strcmp(argv[1], "--check") == 0) return check(argv[2]);
    if ((argc == 3 || argc == 4) && std::strcmp(argv[1], "--join") == 0) {
        if (argc == 4 && std::strcmp(argv[3], "--bot") != 0) return usage();
        return join(argv[2], argc == 4);
    }
    if (argc == 3 && std::strcmp(argv[1], "--record-ghosts") == 0) return recordGhosts(argv[2]);
    if (argc == 5 && std::strcmp(argv[1], "--record-ghost") == 0) {
        int cc = 0;
        if (!parseInt(argv[4], cc) || cc < 0 || cc > 2) return usage();
        return recordGhost(argv[2], argv[3], static_cast<CCOption>(cc));
    }
    const bool record = argc == 6 && std::strcmp(argv[1], "--record") == 0;
    const bool sync = argc == 5 && std::strcmp(argv[1], "--synctest") == 0;
    const int first = record ? 3 : sync ? 2 : 1;
    int cc = 0, laps = 0;
    if ((argc != 4 && !record && !sync) || !parseInt(argv[first + 1], cc) ||
        !parseInt(argv[first + 2], laps) || cc < 0 || cc > 2 || laps < 1 || laps > 100) {
        return usage();
    }
    if (sync) return synctest(argv[first], cc, laps);
    return race(argv[first], cc, laps, record ? argv[2] : nullptr);
}

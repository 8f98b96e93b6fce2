// rallora-server [--port P] [--circuit C] [--cc 0|1|2] [--laps N] [--players N] [--rounds N]
// [--races N] [--countdown S] [--address A]: a race server with no window and no sound. It waits
// for its players, runs each race at the real fixed rate as the authority, prints each race's
// results in rallora-sim's lines as soon as it is over and exits 0 once its races are over. One
// line per event on the error stream; SIGTERM (or Ctrl+C) ends it cleanly, the clients told. It
// reads the assets where the game does (beside it, or the installed data folder). Exit status 1
// when the assets cannot be read, 2 for a bad command line or a port that cannot be had.
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "app/gamefolder.h"
#include "app/shutdownsignal.h"
#include "net/assetfingerprint.h"
#include "net/serverthread.h"
#include "net/worldmodel.h"

namespace {
constexpr int EXIT_ASSETS = 1;
constexpr int EXIT_USAGE = 2;
constexpr auto POLL = std::chrono::milliseconds(20);
}  // namespace

int main(int argc, char** argv) {
    const Net::ServerOptions::Parsed parsed =
        Net::ServerOptions::parse(std::vector<std::string>(argv + 1, argv + argc));
    if (parsed.action == Net::ServerOptions::Action::HELP) {
        std::puts(Net::ServerOptions::usage());
        return 0;
    }
    if (parsed.action == Net::ServerOptions::Action::REFUSE) {
        std::cerr << parsed.problem << "\n" << Net::ServerOptions::usage() << std::endl;
        return EXIT_USAGE;
    }
    std::string problem;
    const std::optional<GameFolder::Place> place = GameFolder::find(argv[0]);
    std::error_code moved;
    if (place) std::filesystem::current_path(place->folder, moved);
    if (!place || moved) {
        std::cerr << "rallora-server: no assets folder found beside the program, in its "
                     "installed data folder or here"
                  << std::endl;
        return EXIT_ASSETS;
    }
    const std::uint64_t fingerprint = Net::AssetFingerprint::compute("", problem);
    if (fingerprint == 0) {
        std::cerr << "rallora-server: " << problem << std::endl;
        return EXIT_ASSETS;
    }
    auto factory = std::make_shared<Net::WorldFactory>();
    std::vector<std::unique_ptr<Net::ServerThread>> servers;
    for (int k = 0; k < parsed.options.races; k++) {
        Net::ServerOptions options = parsed.options;
        if (options.port != 0) options.port = static_cast<std::uint16_t>(options.port + k);
        servers.push_back(
            std::make_unique<Net::ServerThread>(options, factory, fingerprint, std::cerr));
        if (!servers.back()->start(problem)) {
            std::cerr << "rallora-server: " << problem << std::endl;
            return EXIT_USAGE;
        }
    }
    ShutdownSignal::install();
    // Each race's lines as soon as it is over (a server racing for ever prints as it goes).
    std::vector<std::size_t> printed(servers.size(), 0);
    const auto printNewResults = [&] {
        for (std::size_t k = 0; k < servers.size(); k++) {
            const std::vector<std::string> results = servers[k]->results();
            for (; printed[k] < results.size(); printed[k]++) {
                std::fputs(results[printed[k]].c_str(), stdout);
            }
        }
        std::fflush(stdout);
    };
    for (;;) {
        bool running = false;
        for (const auto& server : servers) running = running || server->running();
        if (!running) break;
        if (ShutdownSignal::requested()) {
            for (const auto& server : servers) server->stop();
            break;
        }
        printNewResults();
        std::this_thread::sleep_for(POLL);
    }
    for (const auto& server : servers) server->wait();
    printNewResults();
    return 0;
}

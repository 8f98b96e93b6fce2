/*
 * Runs a RaceServer on a thread of its own. start binds the port in the caller's thread, so a
 * failure is reported at once, and only then launches run, which updates the server and sleeps
 * TURN_MS between turns. Once the thread is going, the server is used by run alone; other threads
 * reach it through the atomic flags and read the results under their mutex.
 */
#include "net/serverthread.h"

#include <chrono>

#include "net/enettransport.h"
#include "net/raceserver.h"

namespace Net {

namespace {
// The steady clock does not jump when the system time is set, so the server's time never runs
// backwards.
std::uint64_t nowMicroseconds() {
    using namespace std::chrono;
    return static_cast<std::uint64_t>(
        duration_cast<microseconds>(steady_clock::now().time_since_epoch()).count());
}
// Seats, watchers and a few connections that are refused or going.
constexpr std::size_t MOST_PEERS = 4 * MAX_HUMAN_KARTS;
}  // namespace

ServerThread::ServerThread(ServerOptions options, std::shared_ptr<RaceFactory> factory,
                           std::uint64_t assetFingerprint, std::ostream& log)
    : options(std::move(options)),
      factory(std::move(factory)),
      assetFingerprint(assetFingerprint),
      log(log) {}

ServerThread::~ServerThread() { stop(); }

bool ServerThread::start(std::string& problem) {
    std::unique_ptr<EnetTransport> transport =
        EnetTransport::listen(options.address, options.port, MOST_PEERS, problem);
    if (!transport) return false;
    boundPort = transport->boundPort();
    server =
        std::make_unique<RaceServer>(options, std::move(transport), factory, assetFingerprint, log);
    log << "server: listening on UDP port " << boundPort << std::endl;
    // Set before the thread exists: otherwise a run that ended at once could have its true
    // overwritten.
    finished = false;
    thread = std::thread([this] { run(); });
    return true;
}

void ServerThread::run() {
    while (server->update(nowMicroseconds())) {
        if (stopRequested) server->stop();
        std::this_thread::sleep_for(std::chrono::milliseconds(TURN_MS));
    }
    // What is queued for the clients (the end, the goodbyes) goes out before the port closes.
    const std::uint64_t until = nowMicroseconds() + LINGER_MS * 1000ull;
    while (nowMicroseconds() < until && server->connectedPeers() > 0) {
        server->update(nowMicroseconds());
        std::this_thread::sleep_for(std::chrono::milliseconds(TURN_MS));
    }
    {
        std::lock_guard<std::mutex> lock(resultsMutex);
        raceResults = server->results();
    }
    // Comes last, so that whoever sees running() turn false finds the results stored.
    finished = true;
}

void ServerThread::stop() {
    stopRequested = true;
    wait();
}

void ServerThread::wait() {
    // Not joinable if start failed or was never called, or after an earlier join, so stop and the
    // destructor may follow wait.
    if (thread.joinable()) thread.join();
}

std::vector<std::string> ServerThread::results() const {
    std::lock_guard<std::mutex> lock(resultsMutex);
    return raceResults;
}

}  // namespace Net

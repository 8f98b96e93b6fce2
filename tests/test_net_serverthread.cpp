// The race server at real time in a thread of its own, over UDP on the loopback interface (a
// port the system picks), with clients of this process: a short race of the tests' own to its
// end, and a server stopped from another thread, its clients told.
#include <gtest/gtest.h>

#include <chrono>
#include <sstream>
#include <thread>

#include "net/enettransport.h"
#include "net/raceclient.h"
#include "net/serverthread.h"
#include "net_toyrace.h"

namespace {

using namespace Net;
constexpr std::uint64_t FINGERPRINT = 5;
// A lap of about two seconds.
constexpr std::int32_t SHORT_LAP = 20000;
constexpr auto LIMIT = std::chrono::seconds(20);

std::uint64_t nowUs() {
    using namespace std::chrono;
    return static_cast<std::uint64_t>(
        duration_cast<microseconds>(steady_clock::now().time_since_epoch()).count());
}

struct RealRig {
    RealRig() {
        factory->lapLength = SHORT_LAP;
        options.port = 0;
        options.address = "127.0.0.1";
        options.race.laps = 1;
    }
    std::unique_ptr<RaceClient> join(const std::string& name) {
        std::string problem;
        auto transport = EnetTransport::connect("127.0.0.1", thread->port(), problem);
        EXPECT_TRUE(transport) << problem;
        RaceClient::Options client;
        client.names = {name};
        client.bot = true;
        client.assetFingerprint = FINGERPRINT;
        return std::make_unique<RaceClient>(client, std::move(transport), factory);
    }
    bool runUntil(const std::vector<RaceClient*>& clients, const std::function<bool()>& done) {
        const auto start = std::chrono::steady_clock::now();
        while (std::chrono::steady_clock::now() - start < LIMIT) {
            for (RaceClient* client : clients) client->update(nowUs());
            if (done()) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return false;
    }
    std::shared_ptr<toyrace::ToyFactory> factory = std::make_shared<toyrace::ToyFactory>();
    // Two seconds of countdown: no start lights to show here.
    ServerOptions options = [] {
        ServerOptions o;
        o.countdownSteps = 120;
        return o;
    }();
    std::ostringstream log;
    std::unique_ptr<ServerThread> thread;
};

TEST(ServerThread, RunsARaceAtRealTimeToItsEndAndStopsWhenTold) {
    RealRig rig;
    rig.options.players = 2;
    rig.thread = std::make_unique<ServerThread>(rig.options, rig.factory, FINGERPRINT, rig.log);
    std::string problem;
    ASSERT_TRUE(rig.thread->start(problem)) << problem;
    auto a = rig.join("ada"), b = rig.join("bo");
    ASSERT_TRUE(rig.runUntil({a.get(), b.get()}, [&] {
        return a->state() == RaceClient::State::FINISHED &&
               b->state() == RaceClient::State::FINISHED;
    })) << rig.log.str();
    // The server closes the connections once its race is over, and its thread ends.
    ASSERT_TRUE(rig.runUntil({a.get(), b.get()}, [&] { return !rig.thread->running(); }));
    rig.thread->wait();
    ASSERT_EQ(rig.thread->results().size(), 1u);
    EXPECT_EQ(a->resultLines(), rig.thread->results().front());
    EXPECT_EQ(b->resultLines(), rig.thread->results().front());
    EXPECT_EQ(a->ownResults(), a->serverResults());

    // A second server, stopped while its race runs: its clients are sent back.
    RealRig second;
    second.options.players = 1;
    second.factory->lapLength = 50 * SHORT_LAP;
    second.thread =
        std::make_unique<ServerThread>(second.options, second.factory, FINGERPRINT, second.log);
    ASSERT_TRUE(second.thread->start(problem)) << problem;
    auto c = second.join("cy");
    ASSERT_TRUE(second.runUntil({c.get()}, [&] { return c->step() > 10; })) << second.log.str();
    std::thread stopper([&] { second.thread->stop(); });
    ASSERT_TRUE(second.runUntil({c.get()}, [&] { return c->state() == RaceClient::State::LOST; }));
    stopper.join();
    EXPECT_EQ(c->problem(), "the server has stopped");
    EXPECT_NE(second.log.str().find("server: stopped"), std::string::npos) << second.log.str();
}

}  // namespace

// rallora-server and three `rallora-sim --join --bot` as real processes, through our UDP relay on
// the loopback interface at 150 ms +/- 30 ms and 5 % loss each way: all four end with the same
// results lines. The server's port is the one the system gives it; every wait is bounded.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "net/udprelay.h"

namespace {

constexpr auto PORT_WAIT = std::chrono::seconds(10);
// Each program ends by itself well before this (a lap and the countdown take about half a minute).
constexpr int PROGRAM_LIMIT_S = 240;

std::string readFile(const std::string& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// The whole output of a command, and its exit status.
std::string outputOf(FILE* pipe, int& status) {
    std::string out;
    char buffer[4096];
    std::size_t read;
    while ((read = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) out.append(buffer, read);
    status = ::pclose(pipe);
    return out;
}

TEST(OnlineTools, AServerAndThreeBotsThroughTheRelayEndWithTheSameResults) {
    const std::string log =
        testing::TempDir() + "rallora_server_" + std::to_string(::getpid()) + ".log";
    const std::string limit = "timeout " + std::to_string(PROGRAM_LIMIT_S) + " ";
    FILE* server = ::popen((limit +
                            "./rallora-server --port 0 --address 127.0.0.1 --players 3 "
                            "--laps 1 --cc 2 --countdown 2 2> " +
                            log)
                               .c_str(),
                           "r");
    ASSERT_NE(server, nullptr);
    int port = 0;
    const auto start = std::chrono::steady_clock::now();
    while (port == 0 && std::chrono::steady_clock::now() - start < PORT_WAIT) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        const std::string said = readFile(log);
        const std::size_t at = said.find("listening on UDP port ");
        if (at != std::string::npos) port = std::atoi(said.c_str() + at + 22);
    }
    ASSERT_NE(port, 0) << readFile(log);
    const Net::UdpRelay::Conditions link{75, 15, 0.05};
    Net::UdpRelay relay(static_cast<std::uint16_t>(port), link, link, 9);
    std::string problem;
    ASSERT_TRUE(relay.start(problem)) << problem;
    std::vector<FILE*> bots;
    for (int k = 0; k < 3; k++) {
        bots.push_back(::popen((limit + "./rallora-sim --join 127.0.0.1:" +
                                std::to_string(relay.port()) + " --bot 2>&1")
                                   .c_str(),
                               "r"));
        ASSERT_NE(bots.back(), nullptr);
    }
    std::vector<std::string> outputs;
    for (FILE* bot : bots) {
        int status = 0;
        outputs.push_back(outputOf(bot, status));
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << outputs.back();
    }
    int status = 0;
    const std::string results = outputOf(server, status);
    relay.stop();
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << readFile(log);
    EXPECT_NE(results.find("summary: "), std::string::npos) << results << readFile(log);
    for (const std::string& output : outputs) EXPECT_EQ(output, results);
    EXPECT_GT(relay.counts().dropped, 0u);
    const std::string said = readFile(log);
    EXPECT_NE(said.find("server: race 1 starts with 3 players"), std::string::npos) << said;
    std::remove(log.c_str());
}

}  // namespace

// Looking a server's machine up never holds the game up: an answer (or a line saying there is
// none) always comes by the deadline. No test here asks a name server: numeric addresses,
// "localhost" from /etc/hosts, the reserved domain "invalid" (answered without asking) and
// stand-in resolvers.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <memory>
#include <thread>

#include "net/hostlookup.h"

namespace {

// A refusal is one line of a menu panel: 25 characters of the game's font.
constexpr std::size_t LONGEST_SCREEN_LINE = 25;

using Net::HostLookup;
using Status = HostLookup::Status;
using namespace std::chrono_literals;

// Polls as a screen does, once a frame, for at most `limit`.
Status pollUntilAnswered(HostLookup& lookup, std::chrono::milliseconds limit = 3000ms) {
    const auto end = std::chrono::steady_clock::now() + limit;
    Status status = lookup.poll();
    while (status == Status::PENDING && std::chrono::steady_clock::now() < end) {
        std::this_thread::sleep_for(16ms);
        status = lookup.poll();
    }
    return status;
}

HostLookup::Resolver unexpected() {
    return [](const std::string& host) {
        ADD_FAILURE() << "asked the resolver for " << host;
        return HostLookup::Answer{};
    };
}

TEST(HostLookup, ANumericAddressAndTheReservedDomainAreAnsweredWithoutAskingAnyone) {
    HostLookup numeric("127.0.0.1", unexpected());
    EXPECT_EQ(numeric.poll(), Status::FOUND);
    EXPECT_EQ(numeric.address(), "127.0.0.1");

    for (const char* name : {"nowhere.invalid", "A.B.INVALID.", "invalid"}) {
        HostLookup reserved(name, unexpected());
        EXPECT_EQ(reserved.poll(), Status::NOT_FOUND) << name;
        EXPECT_EQ(reserved.problem(), "no machine has that name") << name;
    }
    EXPECT_FALSE(HostLookup::isReservedInvalid("invalid.example"));
    EXPECT_FALSE(HostLookup::isReservedInvalid("notinvalid"));
}

TEST(HostLookup, LocalhostIsFoundInTheHostsFile) {
    HostLookup lookup("localhost");
    ASSERT_EQ(pollUntilAnswered(lookup), Status::FOUND) << lookup.problem();
    EXPECT_EQ(lookup.address().rfind("127.", 0), 0u) << lookup.address();
}

TEST(HostLookup, AResolverThatNeverAnswersGivesNoAnswerByTheDeadline) {
    // The stand-in waits until the test lets it go, long after the lookup gave up on it.
    auto gate = std::make_shared<std::promise<void>>();
    std::shared_future<void> opened = gate->get_future().share();
    auto finished = std::make_shared<std::atomic<bool>>(false);
    const auto started = std::chrono::steady_clock::now();
    auto lookup = std::make_unique<HostLookup>(
        "host.example",
        [opened, finished](const std::string&) {
            opened.wait();
            finished->store(true);
            return HostLookup::Answer{true, "10.0.0.1", ""};
        },
        200ms);
    EXPECT_EQ(lookup->poll(), Status::PENDING);
    EXPECT_EQ(pollUntilAnswered(*lookup), Status::NO_ANSWER);
    EXPECT_EQ(lookup->problem(), HostLookup::NO_ANSWER_TEXT);
    EXPECT_LE(lookup->problem().size(), LONGEST_SCREEN_LINE);
    const auto waited = std::chrono::steady_clock::now() - started;
    EXPECT_GE(waited, 200ms);
    EXPECT_LT(waited, 2000ms);
    EXPECT_EQ(lookup->poll(), Status::NO_ANSWER);
    // The screen goes away while the resolver still works; its answer comes to nobody.
    lookup.reset();
    gate->set_value();
    const auto end = std::chrono::steady_clock::now() + 2000ms;
    while (!finished->load() && std::chrono::steady_clock::now() < end) {
        std::this_thread::sleep_for(5ms);
    }
    EXPECT_TRUE(finished->load());
}

TEST(HostLookup, TheResolversAnswerIsTakenAsItComes) {
    HostLookup found("host.example", [](const std::string& host) {
        return HostLookup::Answer{host == "host.example", "192.0.2.7", ""};
    });
    EXPECT_EQ(pollUntilAnswered(found), Status::FOUND);
    EXPECT_EQ(found.address(), "192.0.2.7");

    HostLookup missing("host.example", [](const std::string&) {
        return HostLookup::Answer{false, "", "no machine has that name"};
    });
    EXPECT_EQ(pollUntilAnswered(missing), Status::NOT_FOUND);
    EXPECT_EQ(missing.problem(), "no machine has that name");
}

}  // namespace

#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <string>

namespace Net {

// Finds the IPv4 address of a server's machine without holding up the caller: the screen that
// starts a lookup polls it every frame and always has an answer by the deadline, even when the
// system's resolver takes far longer (a name server that never answers makes getaddrinfo wait
// up to half a minute). The lookup runs on a thread of its own, which keeps only the shared
// answer: a lookup given up on (the deadline passed, or the screen went away) finishes on its
// own and nobody waits for it.
//
// A numeric IPv4 address is its own answer. A name under the reserved top-level domain
// "invalid" (RFC 6761) is refused at once without asking any name server.
class HostLookup {
   public:
    enum class Status { PENDING, FOUND, NOT_FOUND, NO_ANSWER };

    struct Answer {
        bool found = false;
        std::string address;  // FOUND: the numeric IPv4 address
        std::string problem;  // otherwise: one short line for the screen
    };
    // Looks a name up, blocking (run on the lookup's thread).
    using Resolver = std::function<Answer(const std::string& host)>;

    // An answer comes well inside the five seconds a player is promised one in.
    static constexpr std::chrono::milliseconds DEADLINE{4000};
    static constexpr const char* NO_ANSWER_TEXT = "the name lookup timed out";

    explicit HostLookup(const std::string& host, Resolver resolver = systemResolver,
                        std::chrono::milliseconds deadline = DEADLINE);
    ~HostLookup();
    HostLookup(const HostLookup&) = delete;
    HostLookup& operator=(const HostLookup&) = delete;

    // Never blocks. PENDING until the answer is there or the deadline has passed.
    Status poll();
    const std::string& address() const { return answer.address; }
    const std::string& problem() const { return answer.problem; }

    // The system's resolver (getaddrinfo), IPv4 addresses only.
    static Answer systemResolver(const std::string& host);
    // Whether a name lies under the reserved domain "invalid" ("x.invalid", "X.INVALID.").
    static bool isReservedInvalid(const std::string& host);

   private:
    struct Shared;

    std::shared_ptr<Shared> shared;
    std::chrono::steady_clock::time_point deadline;
    Status status = Status::PENDING;
    Answer answer;
};

}  // namespace Net

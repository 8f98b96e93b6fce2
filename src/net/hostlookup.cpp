/*
 * Turns a host name into a numeric IPv4 address on a detached thread while the caller polls for
 * it. The constructor either settles the answer itself or starts the thread, which writes its
 * result into a block guarded by a mutex. poll() copies the result out, or settles on a timeout
 * once the deadline has passed. The thread and the lookup object meet only in that block, so
 * either may end first.
 */
#include "net/hostlookup.h"

#include <arpa/inet.h>
#include <netdb.h>
#include <sys/socket.h>

#include <algorithm>
#include <cctype>
#include <mutex>
#include <thread>

namespace Net {

namespace {

const char* const NOT_KNOWN = "no machine has that name";
const char* const NO_IPV4 = "it has no ipv4 address";
const char* const LOOKUP_FAILED = "the name lookup failed";
const char* const RESERVED_DOMAIN = "invalid";

HostLookup::Answer found(const std::string& address) { return {true, address, ""}; }
HostLookup::Answer notFound(const char* problem) { return {false, "", problem}; }

bool numericIpv4(const std::string& host) {
    in_addr parsed{};
    return inet_pton(AF_INET, host.c_str(), &parsed) == 1;
}

}  // namespace

// Owned jointly by the lookup and its thread; once the thread runs, the fields are touched only
// under the mutex.
struct HostLookup::Shared {
    std::mutex mutex;
    bool done = false;
    Answer answer;
};

HostLookup::HostLookup(const std::string& host, Resolver resolver,
                       std::chrono::milliseconds patience)
    : shared(std::make_shared<Shared>()), deadline(std::chrono::steady_clock::now() + patience) {
    // No thread exists yet, so the answer is filled in without the lock. The caller still sees
    // PENDING until its first poll().
    if (numericIpv4(host) || isReservedInvalid(host)) {
        shared->done = true;
        shared->answer = numericIpv4(host) ? found(host) : notFound(NOT_KNOWN);
        return;
    }
    // The thread holds the shared answer alone: whoever gives up on it leaves it to finish.
    std::thread([keep = shared, host, resolver = std::move(resolver)] {
        // The resolver runs before the lock is taken; otherwise a slow lookup would block poll()
        // on the mutex.
        Answer result = resolver(host);
        const std::lock_guard<std::mutex> lock(keep->mutex);
        keep->answer = std::move(result);
        keep->done = true;
    }).detach();
}

HostLookup::~HostLookup() = default;

HostLookup::Status HostLookup::poll() {
    // A settled status is final: an answer that arrives after NO_ANSWER is ignored.
    if (status != Status::PENDING) return status;
    {
        const std::lock_guard<std::mutex> lock(shared->mutex);
        if (shared->done) {
            answer = shared->answer;
            status = answer.found ? Status::FOUND : Status::NOT_FOUND;
            return status;
        }
    }
    // Tested after the shared answer, so a result already there wins even when the first poll
    // comes past the deadline.
    if (std::chrono::steady_clock::now() >= deadline) {
        answer = notFound(NO_ANSWER_TEXT);
        status = Status::NO_ANSWER;
    }
    return status;
}

HostLookup::Answer HostLookup::systemResolver(const std::string& host) {
    addrinfo hints{};
    hints.ai_family = AF_INET;
    // One socket type keeps getaddrinfo from listing the same address once per type; only the
    // first entry is read.
    hints.ai_socktype = SOCK_DGRAM;
    addrinfo* results = nullptr;
    const int error = getaddrinfo(host.c_str(), nullptr, &hints, &results);
    if (error != 0 || results == nullptr) {
        if (results) freeaddrinfo(results);
        if (error == EAI_NONAME) return notFound(NOT_KNOWN);
#ifdef EAI_NODATA
        if (error == EAI_NODATA) return notFound(NO_IPV4);
#endif
        if (error == EAI_ADDRFAMILY) return notFound(NO_IPV4);
        return notFound(LOOKUP_FAILED);
    }
    // The address lies inside the result list, so its text must be made before the list is freed.
    char text[INET_ADDRSTRLEN] = {};
    const auto* ipv4 = reinterpret_cast<const sockaddr_in*>(results->ai_addr);
    const bool written = inet_ntop(AF_INET, &ipv4->sin_addr, text, sizeof text) != nullptr;
    freeaddrinfo(results);
    return written ? found(text) : notFound(LOOKUP_FAILED);
}

bool HostLookup::isReservedInvalid(const std::string& host) {
    std::string name = host;
    if (!name.empty() && name.back() == '.') name.pop_back();
    std::transform(name.begin(), name.end(), name.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    const std::string domain = RESERVED_DOMAIN;
    if (name == domain) return true;
    // For "x.invalid" the last 7 of 9 characters match and the one before them, at index 1, is the
    // dot. "notinvalid" fails on the dot. The size test keeps that index from running below zero.
    return name.size() > domain.size() &&
           name.compare(name.size() - domain.size(), domain.size(), domain) == 0 &&
           name[name.size() - domain.size() - 1] == '.';
}

}  // namespace Net

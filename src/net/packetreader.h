#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "net/message.h"
#include "net/messagecodec.h"

namespace Net {

// The strict reader of one peer's messages, on the server: every message is checked for its
// type, its exact length and the ranges of its values (Net::MessageCodec), then against what
// the server knows of the sender: a HELLO first and only once, seats that are the sender's own,
// the lobby's settings and start from the host alone, commands and fingerprints only for steps
// near the server's. Whatever fails is dropped and counted by reason; a peer that sends more
// than MAX_MESSAGES_PER_SECOND in a second is flooding, and the server cuts it off.
//
// On a client the same reader checks the server's messages (type, length, ranges).
class PacketReader {
   public:
    enum class Verdict : std::uint8_t { TAKEN, MALFORMED, OUT_OF_WINDOW, NOT_OWNED, FLOODING };

    struct Counts {
        std::uint64_t taken = 0;
        std::uint64_t malformed = 0;
        std::uint64_t outOfWindow = 0;
        std::uint64_t notOwned = 0;
        std::uint64_t flooding = 0;
        std::uint64_t dropped() const { return malformed + outOfWindow + notOwned + flooding; }
        Counts& operator+=(const Counts& other);
    };

    // What the server knows of the sender as the message arrives.
    struct Sender {
        bool greeted = false;  // its HELLO was taken
        int seats = 0;         // its players
        bool host = false;
        bool raceRunning = false;
        std::uint32_t serverStep = 0;  // the last step the server has run
    };

    struct Result {
        Verdict verdict = Verdict::MALFORMED;
        std::optional<Message> message;
        std::string problem;  // for a drop: why, in a few words
    };

    // Fingerprints are taken for steps up to this many behind the server's.
    static constexpr std::uint32_t FINGERPRINT_STEPS_BEHIND = 10 * 60;

    Result readFromClient(const std::string& bytes, const Sender& sender, std::uint64_t nowUs);
    Result readFromServer(const std::string& bytes);

    const Counts& counts() const { return counted; }
    // It sent more than the server takes in a second, at least once.
    bool flooded() const { return flooding; }

   private:
    Result judge(const Message& message, const Sender& sender) const;
    Result count(Result result);
    bool overRate(std::uint64_t nowUs);

    Counts counted;
    std::uint64_t secondStartUs = 0;
    int inThisSecond = 0;
    bool started = false;
    bool flooding = false;
};

}  // namespace Net

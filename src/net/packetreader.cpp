/*
 * Decides for each incoming packet whether it is taken or dropped, and counts the outcome. From a
 * client it passes the rate limit, then the decoder, then judge(), which compares the message with
 * what the caller says of the sender; the first failure settles the verdict. From a server only
 * the decoder is asked. Every path ends in count(), so the counters match the results given out.
 * The reader keeps the rate and the counts of one peer, while the Sender must be brought up to
 * date by the caller for each message.
 */
#include "net/packetreader.h"

namespace Net {

namespace {
constexpr std::uint64_t MICROSECONDS_PER_SECOND = 1000000;

PacketReader::Result dropped(PacketReader::Verdict verdict, const char* why) {
    PacketReader::Result result;
    result.verdict = verdict;
    result.problem = why;
    return result;
}

// Seats count from 0: a sender with 2 players owns 0 and 1, and one with none owns nothing.
bool ownsSeat(std::uint8_t seat, const PacketReader::Sender& sender) {
    return static_cast<int>(seat) < sender.seats;
}

// Whether some step of [first, first + count) lies in the server's window around `now`.
bool inWindow(std::uint32_t first, std::size_t count, std::uint32_t now) {
    // The sums are made in 64 bits so that steps near the top of 32 bits don't wrap. The count
    // must be at least 1, which the decoder ensures for Commands. A batch that begins before the
    // window but reaches into it is accepted.
    const std::uint64_t last = static_cast<std::uint64_t>(first) + count - 1;
    const std::uint64_t earliest = now > STEPS_BEHIND_ACCEPTED ? now - STEPS_BEHIND_ACCEPTED : 0;
    return last >= earliest && first <= static_cast<std::uint64_t>(now) + STEPS_AHEAD_ACCEPTED;
}
}  // namespace

PacketReader::Counts& PacketReader::Counts::operator+=(const Counts& other) {
    taken += other.taken;
    malformed += other.malformed;
    outOfWindow += other.outOfWindow;
    notOwned += other.notOwned;
    flooding += other.flooding;
    return *this;
}

bool PacketReader::overRate(std::uint64_t nowUs) {
    // A second runs from the first message in it, not by the clock's whole seconds: opened at
    // 5,000,000 it takes in 5,999,999, and 6,000,000 opens the next. A time before the start also
    // opens a new one, so a clock set back cannot stretch the old.
    if (!started || nowUs >= secondStartUs + MICROSECONDS_PER_SECOND || nowUs < secondStartUs) {
        started = true;
        secondStartUs = nowUs;
        inThisSecond = 0;
    }
    // Counts first, then compares: message number MAX_MESSAGES_PER_SECOND still passes and the
    // next does not. Dropped messages count too.
    return ++inThisSecond > MAX_MESSAGES_PER_SECOND;
}

PacketReader::Result PacketReader::count(Result result) {
    switch (result.verdict) {
        case Verdict::TAKEN:
            counted.taken++;
            break;
        case Verdict::MALFORMED:
            counted.malformed++;
            break;
        case Verdict::OUT_OF_WINDOW:
            counted.outOfWindow++;
            break;
        case Verdict::NOT_OWNED:
            counted.notOwned++;
            break;
        case Verdict::FLOODING:
            counted.flooding++;
            break;
    }
    // Makes sure that no dropped message reaches the caller, whatever the path that led here.
    if (result.verdict != Verdict::TAKEN) result.message.reset();
    return result;
}

PacketReader::Result PacketReader::readFromClient(const std::string& bytes, const Sender& sender,
                                                  std::uint64_t nowUs) {
    // Comes before decoding, so a flood costs no parsing. The flag stays set afterwards, even when
    // the rate falls again.
    if (overRate(nowUs)) {
        flooding = true;
        return count(dropped(Verdict::FLOODING, "too many messages"));
    }
    MessageCodec::Decoded decoded = MessageCodec::decode(bytes, MessageCodec::From::CLIENT);
    if (!decoded.message) {
        Result result = dropped(Verdict::MALFORMED, "");
        result.problem = decoded.problem;
        return count(std::move(result));
    }
    Result result = judge(*decoded.message, sender);
    // Moved only now, since judge() works on the message in place.
    if (result.verdict == Verdict::TAKEN) result.message = std::move(decoded.message);
    return count(std::move(result));
}

PacketReader::Result PacketReader::judge(const Message& message, const Sender& sender) const {
    const bool hello = std::holds_alternative<Hello>(message);
    // The two are equal in just the wrong cases: a HELLO from a sender already greeted, or
    // anything else from one not yet greeted.
    if (hello == sender.greeted) {
        return dropped(Verdict::MALFORMED, hello ? "a second greeting" : "no greeting first");
    }
    if (const auto* choice = std::get_if<LobbyChoice>(&message)) {
        if (!ownsSeat(choice->seat, sender)) return dropped(Verdict::NOT_OWNED, "another's seat");
    } else if (std::holds_alternative<LobbySettings>(message) ||
               std::holds_alternative<StartRequest>(message)) {
        if (!sender.host) return dropped(Verdict::NOT_OWNED, "only the host sets the race");
    } else if (const auto* commands = std::get_if<Commands>(&message)) {
        if (!ownsSeat(commands->seat, sender)) return dropped(Verdict::NOT_OWNED, "another's kart");
        if (!sender.raceRunning ||
            !inWindow(commands->firstStep, commands->commands.size(), sender.serverStep)) {
            return dropped(Verdict::OUT_OF_WINDOW, "steps far from the server's");
        }
    } else if (const auto* fingerprint = std::get_if<Fingerprint>(&message)) {
        // With the server at step 1000, fingerprints for steps 400 to 1000 are taken; 399 is too
        // old and 1001 has not been run yet.
        if (!sender.raceRunning || fingerprint->step > sender.serverStep ||
            fingerprint->step + FINGERPRINT_STEPS_BEHIND < sender.serverStep) {
            return dropped(Verdict::OUT_OF_WINDOW, "a step far from the server's");
        }
    }
    // Reached by whatever passed its check, and by HELLO and ACK, which have none beyond the
    // greeting.
    Result taken;
    taken.verdict = Verdict::TAKEN;
    return taken;
}

PacketReader::Result PacketReader::readFromServer(const std::string& bytes) {
    MessageCodec::Decoded decoded = MessageCodec::decode(bytes, MessageCodec::From::SERVER);
    if (!decoded.message) {
        Result result = dropped(Verdict::MALFORMED, "");
        result.problem = decoded.problem;
        return count(std::move(result));
    }
    Result result;
    result.verdict = Verdict::TAKEN;
    result.message = std::move(decoded.message);
    return count(std::move(result));
}

}  // namespace Net

#pragma once

#include <cstdint>
#include <map>
#include <vector>

#include "net/message.h"

namespace Net {

// The server's book of the human karts' commands: what each player sent for each step, and what
// the server decided counts when it ran the step. Deciding step s for a kart takes the command
// its player sent for s; when none has come, the kart's previous command is repeated (the late
// one is then only counted, and its client told); a kart whose player is away drives under the
// computer steering. Every decision is kept for the whole race, so that a client that comes late,
// watches or falls behind can be sent any span of it.
class CommandLedger {
   public:
    // The human karts by their index in the drivers array, increasing.
    explicit CommandLedger(std::vector<std::uint8_t> karts);

    const std::vector<std::uint8_t>& karts() const { return humanKarts; }
    // The slot of a kart index among the human karts, or -1.
    int slotOf(std::uint8_t kart) const;

    // A player's commands for its kart's slot. Steps already decided are ignored (those the
    // decision replaced are counted late). Returns how many steps ahead of the last decided one
    // the newest command arrived (negative: after it was needed).
    int receive(std::size_t slot, std::uint32_t firstStep,
                const std::vector<KartCommand>& commands);

    // Decides the next step (1, 2, ...) for every kart; `away` by slot.
    void decideNext(const std::vector<bool>& away);
    // The last step decided (0: none yet).
    std::uint32_t lastDecided() const { return decidedThrough; }
    const ConfirmedCommand& decided(std::size_t slot, std::uint32_t step) const;

    // The decisions from `first` to the last decided step, at most MAX_CONFIRMED_STEPS of them
    // (none when `first` is past the last). The caller fills in the client's own fields.
    Confirmed confirmation(std::uint32_t first) const;

    // By slot: the steps whose own command came after the previous one stood in for it, and the
    // last step the previous command stood in for (NO_STEP: none).
    std::uint64_t lateCount(std::size_t slot) const { return late[slot]; }
    std::uint32_t lastReplaced(std::size_t slot) const { return replaced[slot]; }

   private:
    std::vector<std::uint8_t> humanKarts;
    // By slot: what was sent for steps not decided yet.
    std::vector<std::map<std::uint32_t, KartCommand>> pending;
    // By slot, then step - 1.
    std::vector<std::vector<ConfirmedCommand>> decisions;
    // Whether the previous command stood in for the step's, and if its own came after.
    enum class Repeat : std::uint8_t { NONE, WAITING, CAME_LATE };
    std::vector<std::vector<Repeat>> repeats;
    std::vector<std::uint64_t> late;
    std::vector<std::uint32_t> replaced;
    std::uint32_t decidedThrough = 0;
};

}  // namespace Net

/*
 * Keeps commands per human kart and turns them into one decision per step. receive() files what
 * players send, decideNext() consumes it and moves decidedThrough on by one, and confirmation()
 * copies out spans of the result. Steps count from 1 while the vectors start at 0, so step s sits
 * at index s - 1.
 */
#include "net/commandledger.h"

#include <algorithm>

namespace Net {

// The sizes come from humanKarts because karts has been moved from; this relies on humanKarts
// being declared first.
CommandLedger::CommandLedger(std::vector<std::uint8_t> karts)
    : humanKarts(std::move(karts)),
      pending(humanKarts.size()),
      decisions(humanKarts.size()),
      repeats(humanKarts.size()),
      late(humanKarts.size(), 0),
      replaced(humanKarts.size(), NO_STEP) {}

int CommandLedger::slotOf(std::uint8_t kart) const {
    const auto found = std::find(humanKarts.begin(), humanKarts.end(), kart);
    return found == humanKarts.end() ? -1 : static_cast<int>(found - humanKarts.begin());
}

int CommandLedger::receive(std::size_t slot, std::uint32_t firstStep,
                           const std::vector<KartCommand>& commands) {
    for (std::size_t k = 0; k < commands.size(); k++) {
        const std::uint32_t step = firstStep + static_cast<std::uint32_t>(k);
        // Step 0 does not exist, and step - 1 below would wrap around.
        if (step == 0) continue;
        if (step > decidedThrough) {
            // A command sent again before its step is decided overwrites the earlier one.
            pending[slot][step] = commands[k];
        } else if (repeats[slot][step - 1] == Repeat::WAITING) {
            // The command of a step the previous one stood in for, come after the step was run.
            repeats[slot][step - 1] = Repeat::CAME_LATE;
            // Marking the step CAME_LATE first means that a second copy of the command is not
            // counted again.
            late[slot]++;
        }
    }
    // Signed 64-bit, since the result may be negative: with step 10 decided, commands for 8 to 12
    // return 2, and commands for 8 and 9 return -1.
    const std::int64_t newest =
        static_cast<std::int64_t>(firstStep) + static_cast<std::int64_t>(commands.size()) - 1;
    return static_cast<int>(newest - static_cast<std::int64_t>(decidedThrough));
}

void CommandLedger::decideNext(const std::vector<bool>& away) {
    const std::uint32_t step = decidedThrough + 1;
    for (std::size_t slot = 0; slot < humanKarts.size(); slot++) {
        ConfirmedCommand decision;
        Repeat repeat = Repeat::NONE;
        const auto sent = pending[slot].find(step);
        if (slot < away.size() && away[slot]) {
            // Being away wins over a command that did arrive; that command is dropped by the erase
            // below.
            decision.computer = true;
        } else if (sent != pending[slot].end()) {
            decision.command = sent->second;
        } else {
            // Nothing in time: the previous command again (none before the first step).
            if (!decisions[slot].empty() && !decisions[slot].back().computer) {
                // After a step under computer steering there is no player command to repeat, so
                // the default one stands.
                decision.command = decisions[slot].back().command;
            }
            replaced[slot] = step;
            repeat = Repeat::WAITING;
        }
        // upper_bound takes the decided step out as well, leaving only later steps pending.
        pending[slot].erase(pending[slot].begin(), pending[slot].upper_bound(step));
        decisions[slot].push_back(decision);
        // Both lists grow by one entry per step for every slot, which keeps step - 1 valid as an
        // index in receive().
        repeats[slot].push_back(repeat);
    }
    decidedThrough = step;
}

const ConfirmedCommand& CommandLedger::decided(std::size_t slot, std::uint32_t step) const {
    // No range check: step must lie between 1 and lastDecided().
    return decisions[slot][step - 1];
}

Confirmed CommandLedger::confirmation(std::uint32_t first) const {
    Confirmed confirmed;
    confirmed.firstStep = std::max<std::uint32_t>(first, 1);
    // The karts and commands stay empty here; only firstStep is filled in.
    if (confirmed.firstStep > decidedThrough) return confirmed;
    const std::uint32_t last =
        std::min<std::uint32_t>(decidedThrough, confirmed.firstStep + MAX_CONFIRMED_STEPS - 1);
    confirmed.karts = humanKarts;
    for (std::size_t slot = 0; slot < humanKarts.size(); slot++) {
        const auto begin = decisions[slot].begin() + (confirmed.firstStep - 1);
        // last is a step number, so as an index it already points one past the final decision:
        // steps 41 to 50 are the entries from 40 up to, not including, 50.
        confirmed.commands.emplace_back(begin, decisions[slot].begin() + last);
    }
    if (humanKarts.empty()) confirmed.karts.clear();
    return confirmed;
}

}  // namespace Net

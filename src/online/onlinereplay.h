#pragma once

#include <cstdint>
#include <string>

class RaceRecording;

namespace Net {
class WorldModel;
}

// An online race kept as a race alone is: its opening and the input of each step, run again
// headless from the opening so that the recording holds the checkpoints a playback checks.
// Not for a race this machine came into under way (watched, rejoined or repaired from a
// snapshot: the steps before were never run here), nor for one in which the computer drove a
// player who was away (a replay keeps the players' commands only).
namespace OnlineReplay {

// Records the model's race through `lastStep` (the server's last) into `into`, with player 1's
// finish for the lists (the first seat's, as a replay knows it). False, with the reason in
// `why`, when it cannot.
bool record(const Net::WorldModel& model, std::uint32_t lastStep, RaceRecording& into,
            std::string& why);

}  // namespace OnlineReplay

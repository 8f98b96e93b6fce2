#pragma once

#include <memory>
#include <string>

#include "online/onlinesession.h"

class Game;

// The screens of an online race, set up once the race's client holds the race: the circuit's
// pictures and tune, then the race end, the race and the start sequence pushed as a race alone
// has them, each shown from the world the client runs and moved by an OnlineRunner. The start
// sequence keeps to the server's time, the race cannot be paused (its pause key asks whether to
// leave), and the results name every kart's player.
class OnlineRace {
   public:
    // false, with one line in `problem`, when the race cannot be shown (its circuit's pictures
    // do not load): nothing is pushed then.
    static bool push(Game& game, const std::shared_ptr<OnlineSession>& session,
                     std::string& problem);
};

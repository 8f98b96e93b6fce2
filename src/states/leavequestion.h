#pragma once

#include "audio/audio.h"

// "Leave?" with yes and no, asked where leaving cannot be taken back at once: the lobby, and an
// online race, which goes on while it is asked (an online race has no pause). No is the answer
// at first; Left and Right choose, accept answers, cancel is no.
class LeaveQuestion {
   public:
    enum class Move { NONE, ACCEPT, BACK, LEFT, RIGHT };
    enum class Answer { NONE, STAY, LEAVE };
    static constexpr int YES = 0;
    static constexpr int NO = 1;

    bool isAsking() const { return asking; }
    int getCursor() const { return cursor; }
    void ask();
    // The answer a move gives (NONE while it is still asked); the sound it makes in `sound`.
    Answer answer(Move move, SFX& sound);

   private:
    bool asking = false;
    int cursor = NO;
};

/*
 * Holds a yes-or-no question that ask() opens and answer() closes once a move settles it.
 */
#include "states/leavequestion.h"

void LeaveQuestion::ask() {
    asking = true;
    // Starts on NO, so accepting at once means staying.
    cursor = NO;
}

LeaveQuestion::Answer LeaveQuestion::answer(Move move, SFX& sound) {
    // While closed, moves change nothing and sound is left untouched.
    if (!asking) return Answer::NONE;
    switch (move) {
        case Move::LEFT:
        case Move::RIGHT:
            cursor = move == Move::LEFT ? YES : NO;
            sound = SFX::MENU_MOVE;
            return Answer::NONE;
        case Move::BACK:
            asking = false;
            sound = SFX::MENU_BACK;
            return Answer::STAY;
        case Move::ACCEPT:
            asking = false;
            sound = cursor == YES ? SFX::MENU_SELECTION : SFX::MENU_BACK;
            return cursor == YES ? Answer::LEAVE : Answer::STAY;
        default:
            return Answer::NONE;
    }
}

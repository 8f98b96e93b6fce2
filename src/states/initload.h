#pragma once

#include "state.h"

// The bottom state of the stack for the whole run. Whenever it becomes the top state again it
// pushes the next screen. (The splash comes with the menus; for now the next screen starts a
// race at once.)
class StateInitLoad : public State {
   public:
    explicit StateInitLoad(Game& game) : State(game) {}

    void init();
    bool update(const sf::Time& deltaTime) override;
    std::string string() const override { return "InitLoad"; }

    // The pictures and sounds a race needs, read once before the first frame.
    static void loadRaceAssets();
};

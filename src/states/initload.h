#pragma once

#include "state.h"

// The bottom state of the stack for the whole run. Whenever it becomes the top state again it
// pushes the next screen. (The splash and the start-up loading come with the menus; for now the
// next screen is the preview.)
class StateInitLoad : public State {
   public:
    explicit StateInitLoad(Game& game) : State(game) {}

    void init();
    // Every picture shared by several screens, read once at start-up.
    void loadAllGameTextures();
    bool update(const sf::Time& deltaTime) override;
    std::string string() const override { return "InitLoad"; }
};

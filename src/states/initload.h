#pragma once

#include "state.h"

// The bottom state of the stack for the whole run. Whenever it becomes the top state again it
// pushes the next screen. (The splash comes with the menus; for now the next screen starts a
// race at once.)
class StateInitLoad : public State {
   public:
    explicit StateInitLoad(Game& game) : State(game) {}

    void init();
    // Every picture and sound shared by several screens, read once at start-up.
    void loadAllGameTextures();
    // The floor objects' pictures, cut to the size each object takes on the land grid.
    static void loadFloorObjectAssets();
    // The thrown items' and the effects' pictures (the ceremony's podium and fishes too).
    static void loadItemAssets();
    bool update(const sf::Time& deltaTime) override;
    std::string string() const override { return "InitLoad"; }
};

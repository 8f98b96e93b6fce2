#pragma once

#include <SFML/Graphics/RenderTarget.hpp>
#include <SFML/System/Time.hpp>
#include <SFML/Window/Event.hpp>

#include <string>

class Game;

// One screen of the game. Only the top state of the game's stack receives events, updates and
// draws in a frame. update/fixedUpdate return true when the picture changed and must be drawn.
class State {
   protected:
    Game& game;

   public:
    explicit State(Game& game) : game(game) {}

    virtual void handleEvent(const sf::Event&) {}
    virtual bool update(const sf::Time&) { return false; }
    virtual bool fixedUpdate(const sf::Time&) { return false; }
    virtual void draw(sf::RenderTarget&) {}
    virtual std::string string() const = 0;

    // States are always owned by a shared_ptr built from the concrete type, which deletes them
    // through that type; a virtual destructor keeps deletion through State* correct as well.
    virtual ~State() = default;
};

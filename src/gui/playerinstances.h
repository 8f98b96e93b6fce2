#pragma once

#include <cstddef>

// One instance of a HUD part per player behind the part's static functions (the HUD, the
// official): the calls go to the current instance, player 1's unless a Scope picks player 2's
// for a while. Player 2's is made ready only when a Scope first picks it, so that a game with
// one player reads the pictures once and says once what is missing: loading reaches player 1's
// alone, and player 2's lays itself out again like player 1's the next time it is picked.
//
// The part T keeps its two instances (T::playerOne, T::playerTwo, defined beside its other
// statics so that they are built in a known order), `bool inUse`, `bool assetsLoaded` and
// `sf::Vector2u windowSize`, and lays the current instance out with T::setOwnWindowSize; it
// makes PlayerInstances<T> a friend.
template <typename T>
class PlayerInstances {
   public:
    // Picks player n's instance for the calls made while it lives, and puts back the one picked
    // before.
    class Scope {
       public:
        explicit Scope(std::size_t player) : previous(current) {
            current = player == 0 ? &T::playerOne : &second();
        }
        ~Scope() { current = previous; }
        Scope(const Scope&) = delete;
        Scope& operator=(const Scope&) = delete;

       private:
        T* previous;
    };

    static T& self() { return *current; }

    // Runs f with each instance in use picked in turn (player 2's once it is ready).
    template <typename F>
    static void forEach(F f) {
        for (T* instance : {&T::playerOne, &T::playerTwo}) {
            if (instance == &T::playerTwo && !(instance->inUse && instance->assetsLoaded)) continue;
            run(*instance, f);
        }
    }
    // Runs f with player 1's picked (loading): player 2's is made ready again when next picked.
    template <typename F>
    static void forFirst(F f) {
        run(T::playerOne, f);
        T::playerTwo.assetsLoaded = false;
    }

   private:
    template <typename F>
    static void run(T& instance, F f) {
        T* const before = current;
        current = &instance;
        f();
        current = before;
    }
    static T& second() {
        T& two = T::playerTwo;
        two.inUse = true;
        if (!two.assetsLoaded && T::playerOne.assetsLoaded) {
            run(two, [] { T::setOwnWindowSize(T::playerOne.windowSize); });
        }
        return two;
    }

    static inline T* current = &T::playerOne;
};

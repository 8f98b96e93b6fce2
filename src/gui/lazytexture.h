#pragma once

#include <SFML/Graphics/Texture.hpp>

#include <memory>

// A class-wide picture that exists only once something loads it. A texture needs a graphics
// context from the moment it is made, and the course's objects live in programs that never
// draw (the headless race): their pictures are made by whoever draws them, when it loads them,
// and an object built before that (or without it) simply shows nothing.
class LazyTexture {
   public:
    // The texture, made empty on first use: loaders fill it.
    sf::Texture& make();
    // The texture if it was made, else null.
    const sf::Texture* get() const { return texture.get(); }
    // The size of the picture; zero when there is none.
    sf::Vector2u getSize() const;
    // Forgets the picture (tests put the class back as a program that never drew).
    void reset() { texture.reset(); }

   private:
    std::unique_ptr<sf::Texture> texture;
};

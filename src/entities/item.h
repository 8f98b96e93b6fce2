#pragma once

#include <SFML/Graphics/Image.hpp>
#include <SFML/Graphics/Rect.hpp>
#include <SFML/Graphics/Texture.hpp>
#include <SFML/System/Time.hpp>

#include <array>
#include <cstddef>
#include <memory>
#include <string>

#include "entities/itemstate.h"
#include "entities/wallobject.h"
#include "gui/lazytexture.h"

class Driver;
class RaceWorld;

// The power-up a driver holds.
enum class PowerUps : int {
    NONE = 0,
    MUSHROOM = 1,
    COIN = 2,
    STAR = 3,
    BANANA = 4,
    GREEN_SHELL = 5,
    RED_SHELL = 6,
    THUNDER = 7
};
constexpr int NUM_POWER_UPS = 8;

// Something living in the course's item list: thrown items and short-lived effects. It has
// its own picture (the wall object's sprite is its shadow) and raises `used` when finished,
// after which the map drops it from the list.
//
// The class also holds what using a power-up does: one piece of code for the player, the
// computer drivers (whose decisions live with the computer steering), the headless race and
// the demo.
class Item : public WallObject {
   public:
    // The race ranking: index 0 is the leader.
    using Ranking = std::array<Driver*, 8>;

    // A thunder shrinks the driver just ahead for this long, each further one a little longer.
    static const sf::Time THUNDER_INITIAL_DURATION;
    static const sf::Time THUNDER_INCREMENT_DURATION;

    sf::Sprite sprite;
    bool used = false;

    using WallObject::WallObject;

    void update(const sf::Time& deltaTime) override = 0;
    sf::Sprite& getSprite() override { return sprite; }
    // Whether computer drivers steer around this item.
    virtual bool registersCollisions() const { return false; }
    // The class name, for diagnostics.
    virtual std::string name() const = 0;
    // How much nearer the camera than its place the item is drawn (in normalised course
    // units): an effect that belongs in front of a kart at its spot shows over it.
    virtual float depthLead() const { return 0.0f; }

    // Uses the driver's power-up: forwards or backwards (bananas and shells), unless the driver
    // is not ready for it (within two seconds of the pick-up, which is always longer than the
    // HUD's roulette turns; spinning; carried by the official) and the use is not forced. The
    // driver then holds nothing.
    static void useItem(const std::shared_ptr<Driver>& driver, const Ranking& positions,
                        bool front, bool forced);

    // A saved race: the item's kind (NONE: one a saved race does not know), then its place,
    // whether it is finished and its kind's state, and back; its pictures are then shown as that
    // state has them. The race is where the karts it refers to are found.
    virtual ItemKind kind() const { return ItemKind::NONE; }
    // The wall object's own save and restore stay callable beside these (a different state).
    using WallObject::save;
    using WallObject::restore;
    void save(ItemSnapshot& snapshot, const RaceWorld& race) const;
    void restore(const ItemSnapshot& snapshot, const RaceWorld& race);
    // An item of the kind, blank, to take a saved one's state (null for NONE).
    static std::shared_ptr<Item> blank(ItemKind kind);
    // What blank() makes the items with.
    struct Blank {};

   protected:
    // The kind's own part of saving and restoring.
    virtual void saveState(ItemSnapshot& snapshot, const RaceWorld& race) const;
    virtual void restoreState(const ItemSnapshot& snapshot, const RaceWorld& race);

    // What a thrown item does to a kart that touches it: a starred kart breaks it and drives
    // on, any other kart spins out; either way the item breaks. False (nothing happens) when
    // the heights differ too much or the item is already finished.
    bool hitKart(CollisionData& data, float kartHeight, bool kartIsImmune);
    // Frame timing of the animated effects: true (and the count restarts) once more than a
    // frame's time has gone by.
    static bool frameTimeUp(sf::Time& elapsed, const sf::Time& frameTime);
    // An effect that plays its frames once: counts the time; true when the next frame is due
    // and exists (frame is advanced); after the last frame the item is finished.
    bool playFramesOnce(sf::Time& elapsed, const sf::Time& deltaTime, const sf::Time& frameTime,
                        int& frame, int numFrames);
    // Cuts the frames of an animated effect from one picture.
    template <std::size_t N>
    static void loadFrames(const std::string& file, const std::array<sf::IntRect, N>& rects,
                           std::array<LazyTexture, N>& textures) {
        sf::Image image;
        if (!loadPicture(image, file)) return;
        bool ok = true;
        for (std::size_t k = 0; ok && k < N; k++) {
            ok = textures[k].make().loadFromImage(image, rects[k]);
        }
        if (!ok) reportLoadError(file);
    }
    // Reads a picture (see PictureFile for what is refused); false, with one line on the error
    // stream, when it does not load.
    static bool loadPicture(sf::Image& image, const std::string& file);
    // The area of a picture as a class picture; an empty one, with one line, when it cannot be
    // had.
    static void loadTexture(LazyTexture& texture, const std::string& file, const sf::IntRect& area);
    static void reportLoadError(const std::string& file);
    // Whether the item has left the course square.
    bool isOffCourse() const;
    // Puts the item's own picture on its class picture (if it was loaded), standing on its
    // bottom centre.
    void showTexture(const LazyTexture& picture);
    void showTexture(const sf::Texture& texture);
    // A fresh sprite of one frame of an effect (nothing to show when it was not loaded).
    static sf::Sprite frameSprite(const LazyTexture& picture);
};

// An item of a kind with a state of its own (the fields of State): the kind, and the saving and
// restoring of that state, for each kind alike. showState() puts the pictures as the state has
// them after a restore.
template <typename State, ItemKind KIND>
class ItemWithState : public Item, public State {
   public:
    using Item::Item;
    ItemKind kind() const override { return KIND; }

   protected:
    void saveState(ItemSnapshot& snapshot, const RaceWorld&) const override {
        snapshot.state = static_cast<const State&>(*this);
    }
    void restoreState(const ItemSnapshot& snapshot, const RaceWorld&) override {
        static_cast<State&>(*this) = std::get<State>(snapshot.state);
        showState();
    }
    virtual void showState() {}
};

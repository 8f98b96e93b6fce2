#pragma once

#include <SFML/Graphics/Color.hpp>
#include <SFML/Graphics/Image.hpp>
#include <SFML/Graphics/Rect.hpp>
#include <SFML/System/Vector2.hpp>
#include <array>
#include <memory>
#include <string>
#include <vector>

#include "map/map.h"

class Driver;

// Index of the frame in the object's picture strip.
enum class FloorObjectOrientation : int {
    ORIENTATION_0 = 0,
    ORIENTATION_1 = 1,
    ORIENTATION_2 = 2,
    ORIENTATION_3 = 3
};

enum class FloorObjectState : int {
    INITIAL = 0,  // only asked for: back to the object's initial state
    FIXED = 1,
    ACTIVE = 2,
    INACTIVE = 3
};

// A flat object on the course, writing its land value into the land grid cells it covers, and
// painted into the course picture the screens draw. Every change of state goes through its
// race's queue of changes, applied once per fixed step, so the grid is rewritten only when
// something changed; the picture is repainted from the objects' states (see Map::showFloorOf),
// which is all that a race keeps of them.
class FloorObject {
   public:
    static constexpr int NUM_ORIENTATIONS = 4;
    using Frames = std::array<sf::Image, NUM_ORIENTATIONS>;

    sf::Vector2f position;  // top-left corner, course pixels
    sf::FloatRect hitbox;   // normalised
    FloorObjectOrientation orientation;
    FloorObjectState state = FloorObjectState::INITIAL;

    // The objects whose state changed, in the order they changed, waiting to write their land
    // into the grid. The entries do not own: the objects belong to the race that keeps both.
    class Changes {
       public:
        void push(const FloorObject* object) { queue.push_back(object); }
        bool empty() const { return queue.empty(); }
        std::size_t size() const { return queue.size(); }
        const FloorObject* operator[](std::size_t k) const { return queue[k]; }
        void clear() { queue.clear(); }
        // Writes the land of every queued object into the grid, in order, and empties the
        // queue; false when nothing was queued.
        bool applyTo(Map::LandGrid& lands);

       private:
        std::vector<const FloorObject*> queue;
    };
    // Where setState queues the object (none: the change is only stored).
    Changes* changes = nullptr;

    FloorObject(const sf::Vector2f& position, const sf::Vector2f& size, int mapWidth, int mapHeight,
                FloorObjectOrientation orientation);
    virtual ~FloorObject();
    FloorObject(const FloorObject&) = delete;
    FloorObject& operator=(const FloorObject&) = delete;

    virtual FloorObjectState getInitialState() const = 0;
    virtual void interactWith(const std::shared_ptr<Driver>& driver) = 0;
    virtual const sf::Image& getCurrentImage() const = 0;
    virtual MapLand getCurrentLand() const = 0;

    FloorObjectState getState() const { return state; }
    // INITIAL resets to the initial state; any other value is stored. Either way the object
    // is queued for writing its land.
    void setState(FloorObjectState newState);

    bool collidesWith(const std::shared_ptr<Driver>& driver) const;
    // Whether a normalised position lies in the hitbox (left and top edges included).
    bool contains(const sf::Vector2f& point) const;
    // Colour of the current picture at a normalised position inside the hitbox.
    bool sampleColor(const sf::Vector2f& point, sf::Color& color) const;

    // Writes the object's land value into the cells it covers (those on the grid).
    void writeLand(Map::LandGrid& lands) const;
    // The cells (row * 128 + column) the object covers in its current state, added to `cells`.
    void addCoveredCells(std::vector<int>& cells) const;
    // Paints the object's current picture onto the course picture, over the course as loaded
    // (`base`) under it.
    void paint(sf::Image& course, const sf::Image& base) const;

   protected:
    // The frame of the given orientation, or an empty picture for a value outside 0..3.
    static const sf::Image& frameOf(const Frames& frames, FloorObjectOrientation orientation);
    static sf::Vector2f sizeOf(const sf::Image& image);

    // Loads a picture strip and cuts count frames from it, the first at firstFrame and each
    // next one to the right of the previous. A missing picture gives empty frames (which
    // paint nothing) and one line on the error stream.
    static std::vector<sf::Image> cutFramesFromFile(const std::string& file,
                                                    const sf::IntRect& firstFrame, int count);
    // Copies frames[offset..] into target.
    template <std::size_t N>
    static void assignFrames(std::array<sf::Image, N>& target, const std::vector<sf::Image>& frames,
                             std::size_t offset) {
        for (std::size_t i = 0; i < N; i++) {
            target[i] = offset + i < frames.size() ? frames[offset + i] : sf::Image();
        }
    }

    // Ramps: the pieces of the picture (one end, middle, other end) and how the picture is
    // built from them along its length.
    using RampPieces = std::array<sf::Image, 3>;
    static constexpr int RAMP_PIECE_STEP = 8;
    // A ramp is never larger than the course.
    static constexpr float MAX_RAMP_SIZE = static_cast<float>(Map::COURSE_SIZE);
    static sf::Vector2f clampRampSize(const sf::Vector2f& size);
    static sf::Image buildRampImage(const sf::Vector2f& size, const RampPieces& pieces,
                                    bool horizontal);
    // Course pixels covered by one land cell.
    static constexpr float CELLS_PER_PIXEL = 0.125f;

   private:
    // Calls visit(row, column) for every cell on the grid the current picture covers.
    template <typename Visit>
    void forEachCoveredCell(Visit visit) const;
};

/*
 * Holds the fast Mode7 cores to one slow standard: renderReference computes a picture by the plain
 * formula, and render and renderViews must give the same pixels for the listed cores and thread
 * counts. Tables of cameras, image sets and variants feed these comparisons. Further tests pin the
 * formula itself with points, colours and sizes worked out by hand, since agreement alone would
 * not show an error common to both sides. Others check the sky strips, clipping, and that
 * projected coordinates land where the picture shows them. The worker pool is tested by itself at
 * the end.
 */
#include <gtest/gtest.h>

#include <array>

#include <atomic>
#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "map/mode7.h"
#include "map/workerpool.h"

namespace {

using Camera = Mode7::Camera;

// A picture in which every pixel has its own colour (alpha included, to show that colours are
// copied unchanged), so that any wrong lookup shows.
sf::Image distinctImage(unsigned width, unsigned height, std::uint8_t salt) {
    sf::Image image;
    image.create(width, height);
    for (unsigned y = 0; y < height; y++) {
        for (unsigned x = 0; x < width; x++) {
            // Red and green alone give the column and row up to 256 by 256. In larger pictures
            // alpha helps: pixels (0, 0) and (256, 0) share red, green and blue, as 7 * 256 wraps
            // to 0, but have alpha 200 and 232.
            image.setPixel(x, y, sf::Color(static_cast<sf::Uint8>(x), static_cast<sf::Uint8>(y),
                                           static_cast<sf::Uint8>(salt + x * 7 + y * 13),
                                           static_cast<sf::Uint8>(200 + (x + y) % 56)));
        }
    }
    return image;
}

sf::Image solidImage(unsigned width, unsigned height, const sf::Color& color) {
    sf::Image image;
    image.create(width, height, color);
    return image;
}

Camera makeCamera(sf::Vector2f position, float angle, float fovHalf, float nearDistance,
                  float farDistance, bool perspective) {
    Camera camera;
    camera.position = position;
    camera.angle = angle;
    camera.fovHalf = fovHalf;
    camera.nearDistance = nearDistance;
    camera.farDistance = farDistance;
    camera.perspective = perspective;
    return camera;
}

std::string describe(const Camera& c) {
    std::ostringstream out;
    // Nine significant digits are enough to restore a float exactly, so a camera named in a
    // failure message can be typed back in and gives the same picture.
    out.precision(9);
    out << "camera (" << c.position.x << ", " << c.position.y << ") angle " << c.angle << " fov "
        << c.fovHalf << " near " << c.nearDistance << " far " << c.farDistance
        << (c.perspective ? " perspective" : " linear");
    return out.str();
}

// Empty string when equal, else where the first difference is.
std::string firstDifference(const sf::Image& expected, const Mode7::Pixels& pixels) {
    const sf::Vector2u size = expected.getSize();
    // Has to come first: the loop below indexes pixels by the expected size and would read past
    // the end of a shorter buffer.
    if (pixels.size() != static_cast<std::size_t>(size.x) * size.y) {
        return "pixel count " + std::to_string(pixels.size());
    }
    for (unsigned y = 0; y < size.y; y++) {
        for (unsigned x = 0; x < size.x; x++) {
            const std::uint32_t want = Mode7::toPixel(expected.getPixel(x, y));
            // Rows lie one after another without padding, so pixel (x, y) is at y * width + x. The
            // cast comes before the product so that it is formed in std::size_t.
            if (pixels[static_cast<std::size_t>(y) * size.x + x] != want) {
                return "pixel (" + std::to_string(x) + ", " + std::to_string(y) + ")";
            }
        }
    }
    return "";
}

// Builds 59 cameras: 24 random race cameras, 15 at corners and centre, the minimap's, 12 with
// other lenses and 7 extreme ones. The generator is local and starts from a fixed seed, so each
// call returns the same list and a failure can be repeated. Adding a draw in the middle changes
// the random cameras that come after it.
std::vector<Camera> cameraTable() {
    std::vector<Camera> cameras;
    // Race cameras all over the course and beyond, in every direction.
    std::mt19937 generator(20261215);
    // The course spans 0 to 1 on both axes, so positions reach 0.6 beyond it on each side.
    // Headings go almost two full turns either way, since callers need not keep them within one
    // turn.
    std::uniform_real_distribution<float> place(-0.6f, 1.6f);
    std::uniform_real_distribution<float> heading(-12.0f, 12.0f);
    for (int i = 0; i < 24; i++) {
        cameras.push_back(Mode7::raceCamera({place(generator), place(generator)}, heading(generator)));
    }
    // Corners and edges of the course looking outwards, and the exact axis headings.
    for (const float angle : {0.0f, PI * 0.5f, PI, -PI * 0.5f, TWO_PI}) {
        cameras.push_back(Mode7::raceCamera({0.0f, 0.0f}, angle));
        cameras.push_back(Mode7::raceCamera({1.0f, 1.0f}, angle));
        cameras.push_back(Mode7::raceCamera({0.5f, 0.5f}, angle));
    }
    cameras.push_back(Mode7::minimapCamera());
    // Other lenses, both kinds of rows.
    std::uniform_real_distribution<float> fov(0.0f, 1.4f);
    std::uniform_real_distribution<float> distance(0.0f, 2.0f);
    // Even entries are perspective, odd ones linear. The near distance goes up to 0.2 and the far
    // one from 0 to 2, drawn independently, so a near distance beyond the far one can turn up and
    // has to match as well.
    for (int i = 0; i < 12; i++) {
        cameras.push_back(makeCamera({place(generator), place(generator)}, heading(generator),
                                     fov(generator), distance(generator) * 0.1f,
                                     distance(generator), i % 2 == 0));
    }
    // Far off the course, large coordinates, and inputs with no sensible picture at all.
    cameras.push_back(makeCamera({-7.3f, 9.1f}, 1.0f, 0.5f, 0.0005f, 0.045f, true));
    // Near 2.5e7 neighbouring floats are 2 apart, twice the width of the course, so the result is
    // all rounding. The cores must round in the same way as the plain formula to agree here.
    cameras.push_back(makeCamera({-3.0e6f, 2.5e7f}, 0.3f, 0.5f, 0.1f, 40.0f, true));
    // 1.0e20 does not fit into a 64-bit integer, so this row reaches whatever a core does with
    // coordinates too large to convert.
    cameras.push_back(makeCamera({1.0e20f, -1.0e20f}, 2.0f, 0.5f, 0.0005f, 1.0e3f, true));
    cameras.push_back(makeCamera({0.5f, 0.5f}, 0.7f, 0.5f, 0.0005f, 1.0e30f, true));
    // Close to the largest float, about 3.4e38: scaling this position by the 128 land cells would
    // already overflow to infinity.
    cameras.push_back(makeCamera({3.0e38f, 0.5f}, 0.0f, 0.5f, 0.0005f, 0.045f, true));
    cameras.push_back(makeCamera({0.5f, 0.5f}, 0.0f, 0.5f, 0.0005f,
                                 std::numeric_limits<float>::infinity(), true));
    // Comparisons with NaN are false, so a bounds test written as "outside if less or greater" and
    // one written as "inside if between" part ways here. The cores have to choose the same side as
    // the reference.
    cameras.push_back(makeCamera({std::nanf(""), 0.5f}, 0.0f, 0.5f, 0.0005f, 0.045f, false));
    return cameras;
}

struct Sources {
    const char* name;
    sf::Image course;
    sf::Image edges;
};

// Width and height differ and are no powers of two, so swapped sizes or a bit mask in place of a
// remainder would show. The salts keep the images apart: pixel (0, 0) has blue 3 on the course and
// 101 on the tile. With single pixels, every lookup has to end at index 0.
std::vector<Sources> sourceTable() {
    const sf::Image course = distinctImage(61, 47, 3);
    const sf::Image edges = distinctImage(5, 3, 101);
    return {{"course and tile", course, edges},
            {"no course", sf::Image(), edges},
            {"no tile", course, sf::Image()},
            {"no images", sf::Image(), sf::Image()},
            {"single pixels", distinctImage(1, 1, 9), distinctImage(1, 1, 77)}};
}

struct Variant {
    Mode7::Core core;
    unsigned threads;
};

// The vector core is listed only where it can run, so on other machines the comparisons cover the
// scalar core alone. Two threads are enough to have rows of one picture split between workers.
std::vector<Variant> variants() {
    std::vector<Variant> list = {{Mode7::Core::SCALAR, 1}, {Mode7::Core::SCALAR, 2}};
    if (Mode7::vectorCoreAvailable()) {
        list.push_back({Mode7::Core::VECTOR, 1});
        list.push_back({Mode7::Core::VECTOR, 2});
    }
    return list;
}

TEST(Mode7, FastCoresMatchThePlainFormulaPixelForPixel) {
    // Sizes without pixels come first. Widths such as 7, 9, 17 and 255 are no multiples of 4 or 8,
    // so a core that takes several pixels at a time has some left over at the end of a row.
    const std::vector<sf::Vector2u> sizes = {{0, 0}, {6, 0}, {0, 4},  {1, 1},   {9, 1},
                                             {1, 7}, {7, 5}, {8, 8},  {17, 11}, {64, 27},
                                             {256, 92}, {255, 112}};
    const std::vector<Camera> cameras = cameraTable();
    // Kept across all the rounds, so render always gets the buffer of the previous picture and
    // must bring it to the new size and overwrite what is in it.
    Mode7::Pixels pixels;
    for (const Sources& sources : sourceTable()) {
        for (const Camera& camera : cameras) {
            for (const sf::Vector2u& size : sizes) {
                const sf::Image expected = Mode7::renderReference(sources.course, sources.edges, camera, size);
                // Compares pixel counts, not sizes: for {6, 0} SFML makes an empty image that
                // reports 0 by 0, while the count is 0 either way.
                ASSERT_EQ(expected.getSize().x * expected.getSize().y, size.x * size.y);
                for (const Variant& variant : variants()) {
                    Mode7::render(sources.course, sources.edges, camera, size, pixels, variant.core,
                                  variant.threads);
                    ASSERT_EQ(firstDifference(expected, pixels), "")
                        << sources.name << ", " << describe(camera) << ", size " << size.x << " x "
                        << size.y << ", core " << static_cast<int>(variant.core) << ", threads "
                        << variant.threads;
                }
            }
        }
    }
}

// The split screen renders its views together: the rows of them all in one job, the bands of
// rows handed out crossing from one view into the next. Each view must still be its own
// camera's picture, whatever the number of views, their size or the threads.
TEST(Mode7, ViewsRenderedTogetherEachMatchThePlainFormula) {
    const std::vector<sf::Vector2u> sizes = {{0, 0}, {9, 1}, {7, 5}, {17, 11}, {64, 27},
                                             {256, 92}};
    const std::vector<Camera> cameras = cameraTable();
    const std::vector<Sources> table = sourceTable();
    const Sources& sources = table.front();
    constexpr std::size_t MOST_VIEWS = 3;
    std::array<Mode7::Pixels, MOST_VIEWS> pixels;
    for (const sf::Vector2u& size : sizes) {
        for (std::size_t count = 1; count <= MOST_VIEWS; count++) {
            // Steps through the table five cameras at a time to keep the run short; the views of
            // one job take neighbouring entries, so they have different cameras.
            for (std::size_t first = 0; first + count <= cameras.size(); first += 5) {
                std::array<Mode7::View, MOST_VIEWS> views;
                for (std::size_t v = 0; v < count; v++) {
                    pixels[v].assign(3, 0xDEADBEEFu);  // stale pixels of another size
                    // A view only points to its buffer, so pixels has to live until renderViews
                    // returns. Entries from count onwards stay unset, which is why count is passed
                    // along with the array.
                    views[v] = Mode7::View{cameras[first + v], &pixels[v]};
                }
                for (const Variant& variant : variants()) {
                    Mode7::renderViews(sources.course, sources.edges, views.data(), count, size,
                                       variant.core, variant.threads);
                    // Checked only after the whole job: with three views of 5 rows there are 15
                    // rows, and row 5 of the job is row 0 of the second view. A row written to the
                    // wrong buffer would show in one of them.
                    for (std::size_t v = 0; v < count; v++) {
                        const sf::Image expected = Mode7::renderReference(
                            sources.course, sources.edges, cameras[first + v], size);
                        ASSERT_EQ(firstDifference(expected, pixels[v]), "")
                            << "view " << v + 1 << " of " << count << ", "
                            << describe(cameras[first + v]) << ", size " << size.x << " x "
                            << size.y << ", core " << static_cast<int>(variant.core)
                            << ", threads " << variant.threads;
                    }
                }
            }
        }
    }
}

TEST(Mode7, FullSizeRaceViewAndMinimapMatchThePlainFormula) {
    const sf::Image course = distinctImage(1024, 1024, 0);
    const sf::Image edges = distinctImage(16, 16, 50);
    const std::vector<std::pair<Camera, sf::Vector2u>> cases = {
        {Mode7::raceCamera({0.31f, 0.77f}, -1.2f), {768, 276}},
        {Mode7::raceCamera({0.02f, 0.5f}, 3.0f), {768, 276}},
        {Mode7::raceCamera({0.98f, 0.03f}, -0.7f), {1024, 368}},
        {Mode7::minimapCamera(), {768, 336}},
    };
    Mode7::Pixels pixels;
    for (const auto& [camera, size] : cases) {
        const sf::Image expected = Mode7::renderReference(course, edges, camera, size);
        // Leaves out the core and thread count, so this covers the defaults, which the tests above
        // never use.
        Mode7::render(course, edges, camera, size, pixels);
        EXPECT_EQ(firstDifference(expected, pixels), "") << describe(camera);
        const sf::Image image = Mode7::render(course, edges, camera, size);
        // Must hold before the comparison below, which reads pixels.size() * 4 bytes from both
        // images, four for each pixel.
        ASSERT_EQ(image.getSize(), size);
        EXPECT_EQ(std::memcmp(image.getPixelsPtr(), expected.getPixelsPtr(), pixels.size() * 4), 0)
            << describe(camera);
    }
}

TEST(Mode7, RowZeroIsOpaqueBlackAndAOneRowPictureIsAllBlack) {
    // Neither image contains black, so a black pixel can only come from the rule for row 0 and
    // never from a lookup.
    const sf::Image course = solidImage(32, 32, sf::Color(10, 200, 30, 255));
    const sf::Image edges = solidImage(4, 4, sf::Color(200, 10, 30, 255));
    const Camera camera = Mode7::raceCamera({0.5f, 0.5f}, 0.4f);
    for (const sf::Vector2u& size : {sf::Vector2u(40, 12), sf::Vector2u(40, 1)}) {
        const sf::Image reference = Mode7::renderReference(course, edges, camera, size);
        const sf::Image fast = Mode7::render(course, edges, camera, size);
        for (unsigned y = 0; y < size.y; y++) {
            for (unsigned x = 0; x < size.x; x++) {
                const bool black = y == 0;
                EXPECT_EQ(reference.getPixel(x, y) == sf::Color::Black, black) << x << ", " << y;
                EXPECT_EQ(fast.getPixel(x, y) == sf::Color::Black, black) << x << ", " << y;
            }
        }
    }
}

TEST(Mode7, BothCourseBoundsAreIncludedAndTheTileStartsJustBeyond) {
    const sf::Image course = distinctImage(40, 30, 0);
    const sf::Image edges = distinctImage(8, 8, 90);
    // Scaling 1.0 by the width gives column 40, one past the last, so the bound itself has to fall
    // back to column 39, and likewise to row 29.
    EXPECT_EQ(Mode7::samplePoint(course, edges, {1.0f, 1.0f}), course.getPixel(39, 29));
    EXPECT_EQ(Mode7::samplePoint(course, edges, {0.0f, 0.0f}), course.getPixel(0, 0));
    EXPECT_EQ(Mode7::samplePoint(course, edges, {1.0f, 0.5f}), course.getPixel(39, 15));
    // Just past the bound: the tile, at the start of a cell.
    const float beyond = std::nextafter(1.0f, 2.0f);
    EXPECT_EQ(Mode7::samplePoint(course, edges, {beyond, 0.5f}), edges.getPixel(0, 0));

    // A lens of zero width looking along +x: row r of 4 sees x = 0.25 + (1 - r / 4), so row 1
    // lands exactly on 1.0 and must show the last column of the course.
    const Camera camera = makeCamera({0.25f, 0.5f}, 0.0f, 0.0f, 0.0f, 1.0f, false);
    const sf::Image picture = Mode7::renderReference(course, edges, camera, {3, 4});
    const sf::Image fast = Mode7::render(course, edges, camera, {3, 4});
    // Column is x times the width of 40: row 1 sees 1.0 and is held at 39, row 2 sees 0.75 and
    // gives 30, row 3 sees 0.5 and gives 20. The first entry is a filler, as row 0 is black and
    // the loop starts at 1. With a lens of zero width the three columns see the same point.
    const unsigned expectedColumn[4] = {0, 39, 30, 20};
    for (unsigned r = 1; r < 4; r++) {
        for (unsigned c = 0; c < 3; c++) {
            EXPECT_EQ(picture.getPixel(c, r), course.getPixel(expectedColumn[r], 15)) << r;
            EXPECT_EQ(fast.getPixel(c, r), course.getPixel(expectedColumn[r], 15)) << r;
        }
    }
}

TEST(Mode7, EdgeTileRepeatsEveryLandCellOnBothSidesOfZeroWithoutMirroring) {
    const sf::Image course = distinctImage(16, 16, 0);
    const sf::Image edges = distinctImage(8, 4, 40);
    const float cell = 1.0f / 128.0f;
    struct Case {
        float x, y;
        unsigned column, row;
    };
    // Binary fractions, so that the expected tile pixel is exact: a quarter into a cell is
    // tile column 2, three quarters column 6, on either side of zero.
    const Case cases[] = {
        {cell * 0.25f, -cell * 0.5f, 2, 2},
        {-cell * 0.25f, -cell * 0.5f, 6, 2},
        {-cell * 3.25f, -cell * 7.75f, 6, 1},
        {1.0f + cell * 0.25f, 0.5f, 2, 0},
        {5.0f + cell * 0.75f, 5.0f + cell * 0.25f, 6, 1},
        {-9.0f - cell * 0.75f, 0.0f - cell * 0.25f, 2, 3},
    };
    // The place within a cell counts from its lower bound, also below zero. In the third case x is
    // -3.25 cells, 0.75 into the cell that starts at -4, so the column is 0.75 * 8 = 6; y is -7.75
    // cells, 0.25 into its cell, so the row is 0.25 * 4 = 1. A mirrored tile would give column 2
    // instead.
    for (const Case& c : cases) {
        EXPECT_EQ(Mode7::samplePoint(course, edges, {c.x, c.y}), edges.getPixel(c.column, c.row))
            << c.x << ", " << c.y;
    }
}

TEST(Mode7, ViewEntirelyOffTheCourseShowsOnlyTheTile) {
    const sf::Image course = solidImage(64, 64, sf::Color(0, 255, 0, 255));
    const sf::Image edges = distinctImage(4, 4, 60);
    const Camera camera = Mode7::raceCamera({-2.0f, 3.0f}, 2.2f);
    Mode7::Pixels pixels;
    Mode7::render(course, edges, camera, {128, 46}, pixels);
    std::vector<bool> seen(16, false);
    // Starts at 128, the width of the view, to skip the black row 0, which matches no tile pixel.
    for (std::size_t i = 128; i < pixels.size(); i++) {
        bool found = false;
        for (unsigned t = 0; t < 16; t++) {
            if (pixels[i] == Mode7::toPixel(edges.getPixel(t % 4, t / 4))) {
                seen[t] = found = true;
            }
        }
        ASSERT_TRUE(found) << "pixel " << i;
    }
    // The other half of the check: a view stuck on one tile pixel would pass the loop above, but
    // not this.
    for (unsigned t = 0; t < 16; t++) EXPECT_TRUE(seen[t]) << "tile pixel " << t;
}

TEST(Mode7, MissingImagesGiveTheNeutralColourWhereNothingCanBeSampled) {
    const sf::Color grass(0, 255, 0, 255);
    const sf::Color wall(255, 0, 0, 255);
    const sf::Image course = solidImage(64, 64, grass);
    const sf::Image edges = solidImage(4, 4, wall);
    // At the right-hand border looking along +x: the near rows show course, the far rows lie
    // beyond it, so both kinds of pixel appear.
    const Camera camera = Mode7::raceCamera({0.99f, 0.5f}, 0.0f);
    const sf::Vector2u size(64, 30);
    struct Case {
        const char* name;
        sf::Image course, edges;
        sf::Color onCourse, offCourse;
    };
    const Case cases[] = {
        {"no course", sf::Image(), edges, Mode7::NEUTRAL_COLOR, wall},
        {"no tile", course, sf::Image(), grass, Mode7::NEUTRAL_COLOR},
        {"neither", sf::Image(), sf::Image(), Mode7::NEUTRAL_COLOR, Mode7::NEUTRAL_COLOR},
    };
    // The picture with both images serves as the map of which pixels lie on the course. The cases
    // below use the same camera and size, so each of their pixels is expected by what this one
    // shows in its place.
    const sf::Image whole = Mode7::render(course, edges, camera, size);
    for (const Case& c : cases) {
        const sf::Image picture = Mode7::render(c.course, c.edges, camera, size);
        for (unsigned y = 1; y < size.y; y++) {
            for (unsigned x = 0; x < size.x; x++) {
                const sf::Color expected = whole.getPixel(x, y) == grass ? c.onCourse : c.offCourse;
                ASSERT_EQ(picture.getPixel(x, y), expected) << c.name << " at " << x << ", " << y;
            }
        }
    }
    // Guards the test itself: the bottom row must show course and row 1 the tile. If a changed
    // camera made the whole picture one kind, half of the expectations would go unchecked.
    EXPECT_NE(whole.getPixel(0, size.y - 1), whole.getPixel(0, 1));
}

TEST(Mode7, RaceViewScalesWithTheWindowAndSitsUnderTheSkyBand) {
    // The three heights share out the window: for 224 rows the sky band takes 20, the race view 92
    // and the minimap 112. Larger windows scale them, such as 672 * 20 / 224 = 60 for the sky.
    EXPECT_EQ(Mode7::raceViewSize({256, 224}), sf::Vector2u(256, 92));
    EXPECT_EQ(Mode7::raceViewSize({512, 448}), sf::Vector2u(512, 184));
    EXPECT_EQ(Mode7::raceViewSize({2048, 1792}), sf::Vector2u(2048, 736));
    EXPECT_EQ(Mode7::minimapSize({256, 224}), sf::Vector2u(256, 112));
    EXPECT_EQ(Mode7::minimapSize({768, 672}), sf::Vector2u(768, 336));
    EXPECT_EQ(Mode7::skyBandHeight({256, 224}), 20u);
    EXPECT_EQ(Mode7::skyBandHeight({768, 672}), 60u);
}

TEST(Mode7, RaceCameraStandsBehindTheKart) {
    const Camera camera = Mode7::raceCamera({0.5f, 0.5f}, -PI * 0.5f);
    EXPECT_NEAR(camera.position.x, 0.5f, 1e-6f);
    // Looking along -y, behind the kart means a larger y, so the camera is at 0.5 + 46 / 1024,
    // about 0.545.
    EXPECT_NEAR(camera.position.y, 0.5f + 46.0f / 1024.0f, 1e-6f);
    EXPECT_FLOAT_EQ(camera.angle, -PI * 0.5f);
    EXPECT_TRUE(camera.perspective);
}

TEST(Mode7, SkyCutsRepeatEveryTurnAndMoveWithParallax) {
    const sf::Vector2u window(256, 224);
    const sf::Vector2u back(2048, 64), front(2048, 48);
    const Mode7::SkyCut start = Mode7::skyCut(window, back, front, 0.0f);
    const Mode7::SkyCut fullTurn = Mode7::skyCut(window, back, front, TWO_PI);
    const Mode7::SkyCut halfTurn = Mode7::skyCut(window, back, front, PI);
    EXPECT_EQ(start.back, fullTurn.back);
    EXPECT_EQ(start.front, fullTurn.front);
    EXPECT_EQ(start.back.left, 0);
    // The back layer moves half its width in a full turn, so half a turn is 512 of 2048 columns.
    // The front layer moves twice as fast and starts again at half its width: half a turn would be
    // 1024, which wraps to 0.
    EXPECT_EQ(halfTurn.back.left, 2048 / 4);
    EXPECT_EQ(halfTurn.front.left, 0);
    const Mode7::SkyCut quarterTurn = Mode7::skyCut(window, back, front, PI * 0.5f);
    EXPECT_EQ(quarterTurn.back.left, 2048 / 8);
    EXPECT_EQ(quarterTurn.front.left, 2048 / 4);
    const Mode7::SkyCut leftQuarter = Mode7::skyCut(window, back, front, -PI * 0.5f);
    // A left quarter turn counts as three quarters to the right: 0.75 * 1024 = 768 for the back.
    // The front comes to 1536, less 1024 is 512. One column of slack allows for rounding in the
    // wrap.
    EXPECT_NEAR(leftQuarter.back.left, 3 * 2048 / 8, 1);
    EXPECT_NEAR(leftQuarter.front.left, 2048 / 4, 1);

    // Each layer shows its bottom rows, 62.5 % of the back image's height, and drawn at the
    // window's width the rows fill the sky band.
    for (const Mode7::SkyCut& cut : {start, halfTurn, quarterTurn}) {
        EXPECT_EQ(cut.back.top + cut.back.height, 64);
        EXPECT_EQ(cut.front.top + cut.front.height, 48);
        EXPECT_NEAR(cut.back.height, 40, 1);
        // Scales the cut to the window's width of 256: 40 rows of a strip 512 columns wide come
        // out 20 high, the sky band's height.
        const float drawnHeight = cut.back.height * 256.0f / cut.back.width;
        EXPECT_NEAR(drawnHeight, 20.0f, 1.0f);
    }
}

TEST(Mode7, SkyCutStaysInsideTheImageForAnyHeading) {
    const sf::Vector2u back(2048, 64), front(1536, 64);
    for (const sf::Vector2u window : {sf::Vector2u(256, 224), sf::Vector2u(768, 672)}) {
        for (float heading = -20.0f; heading < 20.0f; heading += 0.01f) {
            // Tiny negative headings are the hard ones: -1e-30 plus a full turn rounds to exactly
            // a full turn in float. A wrap that only adds a turn would then start the back strip
            // at 1024, just outside its allowed range.
            for (const float h : {heading, -1e-9f, -1e-30f, std::nextafter(-TWO_PI, 0.0f)}) {
                const Mode7::SkyCut cut = Mode7::skyCut(window, back, front, h);
                // Strips start in the left half, so they never run off the right side.
                ASSERT_GE(cut.back.left, 0) << h;
                ASSERT_LT(cut.back.left, 1024) << h;
                ASSERT_GE(cut.front.left, 0) << h;
                ASSERT_LT(cut.front.left, 768) << h;
                ASSERT_LE(cut.back.left + cut.back.width, 2048) << h;
                ASSERT_LE(cut.front.left + cut.front.width, 1536) << h;
            }
        }
    }
}

TEST(Mode7, SkyCutOfEmptyImagesIsEmpty) {
    const Mode7::SkyCut cut = Mode7::skyCut({256, 224}, {0, 0}, {0, 0}, 1.0f);
    EXPECT_EQ(cut.back.width * cut.back.height, 0);
    EXPECT_EQ(cut.front.width * cut.front.height, 0);
    // No window and a heading that is no number at once: the cut must come out with no width,
    // without a division by zero or a strip at a meaningless place.
    const Mode7::SkyCut noWindow = Mode7::skyCut({0, 0}, {64, 64}, {64, 64}, std::nanf(""));
    EXPECT_EQ(noWindow.back.width, 0);
}

TEST(Mode7, CopyAreaClipsToTheImage) {
    const sf::Image image = distinctImage(10, 6, 0);
    Mode7::Pixels pixels;
    // The area is left, top, width and height. Columns 7 to 14 are cut to 7 to 9 and rows 2 to 4
    // fit, so 3 by 3 pixels are copied. The returned size is the clipped one, and the buffer has
    // to be read with it, not with the size asked for.
    EXPECT_EQ(Mode7::copyArea(image, {7, 2, 8, 3}, pixels), sf::Vector2u(3, 3));
    ASSERT_EQ(pixels.size(), 9u);
    EXPECT_EQ(pixels[0], Mode7::toPixel(image.getPixel(7, 2)));
    EXPECT_EQ(pixels[8], Mode7::toPixel(image.getPixel(9, 4)));
    // Covers columns -2 to 0 and rows -1 to 0, of which only pixel (0, 0) lies in the image.
    EXPECT_EQ(Mode7::copyArea(image, {-2, -1, 3, 2}, pixels), sf::Vector2u(1, 1));
    EXPECT_EQ(pixels[0], Mode7::toPixel(image.getPixel(0, 0)));
    EXPECT_EQ(Mode7::copyArea(image, {10, 0, 5, 5}, pixels), sf::Vector2u(0, 0));
    EXPECT_EQ(Mode7::copyArea(sf::Image(), {0, 0, 5, 5}, pixels), sf::Vector2u(0, 0));
    EXPECT_TRUE(pixels.empty());
}

TEST(Mode7, MinimapCoordinatesFollowTheTrapezoid) {
    const sf::Vector2f topLeft = Mode7::minimapCoordinates({0.0f, 0.0f});
    const sf::Vector2f bottomRight = Mode7::minimapCoordinates({1.0f, 1.0f});
    EXPECT_FLOAT_EQ(topLeft.x, 57.0f / 512.0f);
    EXPECT_FLOAT_EQ(topLeft.y, 126.0f / 224.0f);
    EXPECT_NEAR(bottomRight.x, 1.0f - 20.0f / 512.0f, 1e-6f);
    EXPECT_NEAR(bottomRight.y, 219.0f / 224.0f, 1e-6f);
    // The left border is inset by 57 of 512 at the top and by 20 at the bottom, the same as on the
    // right, so the middle of the course stays at 0.5 in every row.
    EXPECT_FLOAT_EQ(Mode7::minimapCoordinates({0.5f, 0.3f}).x, 0.5f);
}

// The minimap picture and the icon placement must agree: where the course's left and right
// borders appear in a row is where mapCoordinates puts them.
TEST(Mode7, MinimapPictureAgreesWithMinimapCoordinates) {
    const sf::Color grass(0, 255, 0, 255);
    const sf::Image course = solidImage(128, 128, grass);
    const sf::Image edges = solidImage(4, 4, sf::Color(255, 0, 0, 255));
    const sf::Vector2u window(768, 672);
    const sf::Vector2u size = Mode7::minimapSize(window);
    const sf::Image minimap = Mode7::render(course, edges, Mode7::minimapCamera(), size);
    for (const float y : {0.05f, 0.3f, 0.6f, 0.95f}) {
        const sf::Vector2f left = Mode7::minimapCoordinates({0.0f, y});
        const sf::Vector2f right = Mode7::minimapCoordinates({1.0f, y});
        // minimapCoordinates gives fractions of the whole window, but the picture covers only its
        // lower half. Subtracting half the window's height turns a window row into a picture row:
        // for y = 0 that is 378 - 336 = 42.
        const unsigned row = static_cast<unsigned>(left.y * window.y - window.y * 0.5f);
        // Starting values the wrong way round, so that a row without any course pixel fails both
        // checks below.
        unsigned first = size.x, last = 0;
        for (unsigned x = 0; x < size.x; x++) {
            if (minimap.getPixel(x, row) == grass) {
                first = std::min(first, x);
                last = x;
            }
        }
        EXPECT_NEAR(first, left.x * window.x, 2.0f) << y;
        EXPECT_NEAR(last + 1, right.x * window.x, 2.0f) << y;
    }
    // Above the course's top edge and below its bottom edge there is only tile.
    for (const unsigned row : {1u, size.y - 1}) {
        // The course reaches from about row 42 to row 321 of 336, so rows 1 and 335 lie outside
        // it. Row 0 would prove nothing, as it is black in any case.
        for (unsigned x = 0; x < size.x; x++) {
            ASSERT_NE(minimap.getPixel(x, row), grass) << row;
        }
    }
}

// A marker painted on the course shows up in the rendered race view at the row the sprite
// projection gives. Across the view the projection places by the sine of the bearing while the
// picture spreads each row evenly, so the columns agree exactly only on the view axis.
TEST(Mode7, ProjectionToScreenAgreesWithTheRenderedView) {
    const sf::Color road(90, 90, 90, 255);
    const sf::Color marker(255, 0, 255, 255);
    const sf::Vector2f kart(0.5f, 0.6f);
    const float heading = -1.1f;
    const sf::Vector2u window(768, 672);
    const sf::Vector2u size = Mode7::raceViewSize(window);
    struct Case {
        float ahead, side;
    };
    for (const Case c : {Case{0.01f, 0.0f}, Case{0.03f, 0.0f}, Case{0.02f, 0.006f}, Case{0.03f, -0.01f}}) {
        sf::Image course = solidImage(1024, 1024, road);
        // Goes along the heading by ahead, then at right angles to it by side, where a positive
        // side is to the right as seen from the kart.
        const sf::Vector2f spot = kart + c.ahead * sf::Vector2f(std::cos(heading), std::sin(heading)) +
                                  c.side * sf::Vector2f(-std::sin(heading), std::cos(heading));
        const int mx = static_cast<int>(spot.x * 1024), my = static_cast<int>(spot.y * 1024);
        for (int dy = -1; dy <= 1; dy++)
            for (int dx = -1; dx <= 1; dx++) course.setPixel(mx + dx, my + dy, marker);
        // The middle of the painted 3 by 3 block. The spot was cut down to a whole pixel, so
        // projecting it directly would be off by up to half a course pixel on each axis.
        const sf::Vector2f centre((mx + 0.5f) / 1024.0f, (my + 0.5f) / 1024.0f);

        const sf::Image view = Mode7::render(course, sf::Image(), Mode7::raceCamera(kart, heading), size);
        double sumX = 0, sumY = 0;
        int count = 0;
        for (unsigned y = 0; y < size.y; y++)
            for (unsigned x = 0; x < size.x; x++)
                if (view.getPixel(x, y) == marker) {
                    // Sums pixel centres, hence the half; the average is the middle of the marker
                    // in the picture, in the same measure as the projected fraction times the
                    // size.
                    sumX += x + 0.5;
                    sumY += y + 0.5;
                    count++;
                }
        // Stops before the averages below divide by zero if the marker is not in view.
        ASSERT_GT(count, 0) << c.ahead;
        sf::Vector2f screen;
        float z = 0.0f;
        ASSERT_TRUE(Mode7::projectToScreen(kart, heading, centre, screen, z));
        EXPECT_GT(z, 0.0f);
        EXPECT_NEAR(sumY / count, screen.y * size.y, 2.0) << c.ahead;
        if (c.side == 0.0f) {
            EXPECT_NEAR(sumX / count, screen.x * size.x, 2.0) << c.ahead;
        } else {
            // Right of the axis on the course is right of the centre on both.
            EXPECT_EQ(sumX / count > size.x * 0.5, c.side > 0.0f) << c.side;
            EXPECT_EQ(screen.x > 0.5f, c.side > 0.0f) << c.side;
        }
    }
}

TEST(Mode7, ProjectionOfTheFrustumEdgesAndOfPointsBehind) {
    const sf::Vector2f kart(0.4f, 0.4f);
    const float heading = 0.3f;
    const Camera camera = Mode7::raceCamera(kart, heading);
    sf::Vector2f screen;
    float z = 0.0f;
    // The far point of the left edge ray is the bottom-left corner of the view.
    const float left = heading - Mode7::RACE_FOV_HALF;
    const sf::Vector2f farLeft = camera.position + 0.045f * sf::Vector2f(std::cos(left), std::sin(left));
    EXPECT_TRUE(Mode7::projectToScreen(kart, heading, farLeft, screen, z));
    EXPECT_NEAR(screen.x, 0.0f, 1e-4f);
    EXPECT_NEAR(screen.y, 1.0f, 1e-4f);
    // z is the depth along the viewing axis, not the length of the ray: at 0.5 radians from the
    // axis, 0.045 shrinks to about 0.039.
    EXPECT_NEAR(z, 0.045f * std::cos(0.5f), 1e-6f);

    const sf::Vector2f behind = camera.position - 0.02f * sf::Vector2f(std::cos(heading), std::sin(heading));
    EXPECT_FALSE(Mode7::projectToScreen(kart, heading, behind, screen, z));
    EXPECT_LT(screen.y, 0.0f);
    EXPECT_LT(z, 0.0f);
    // Too close below the view: beyond twice the bottom row.
    const sf::Vector2f close = camera.position + 0.01f * sf::Vector2f(std::cos(heading), std::sin(heading));
    EXPECT_FALSE(Mode7::projectToScreen(kart, heading, close, screen, z));
    EXPECT_GT(screen.y, 2.0f);
    // Exactly at the camera there is no direction: not drawable, and no crash.
    EXPECT_FALSE(Mode7::projectToScreen(kart, heading, camera.position, screen, z));
}

TEST(WorkerPool, EveryItemIsDoneExactlyOnceInEveryJob) {
    for (const unsigned helpers : {0u, 1u, 3u}) {
        WorkerPool pool(helpers);
        // The thread that calls run works too, so a pool without helpers still gets its jobs done.
        ASSERT_EQ(pool.threadCount(), helpers + 1);
        for (std::size_t count : {0u, 1u, 7u, 64u, 1000u}) {
            for (std::size_t chunk : {1u, 3u, 8u, 2000u}) {
                std::vector<std::atomic<int>> done(count);
                // Counters are atomic so that an item handed to two threads at once shows as 2 and
                // no increment gets lost. No empty range may be handed out, not even for a count
                // of 0, and the last range may be shorter than the chunk. run must not return
                // before all is done, as the counters are read right after it.
                pool.run(count, chunk, [&](std::size_t begin, std::size_t end) {
                    ASSERT_LT(begin, end);
                    ASSERT_LE(end - begin, chunk);
                    for (std::size_t i = begin; i < end; i++) done[i]++;
                });
                for (std::size_t i = 0; i < count; i++) ASSERT_EQ(done[i], 1) << i << " of " << count;
            }
        }
    }
    // Many short jobs in a row: helpers waking late must neither miss work nor touch a
    // finished job.
    WorkerPool pool(2);
    for (int job = 0; job < 2000; job++) {
        // Lives for one round only, so a helper still busy with an earlier job would write to a
        // variable that is gone.
        std::atomic<int> sum{0};
        pool.run(16, 1, [&](std::size_t begin, std::size_t) { sum += static_cast<int>(begin) + 1; });
        // With chunks of one item, begin takes each value from 0 to 15, and adding 1 makes item 0
        // count as well: 1 + 2 + ... + 16 = 136. A missed or repeated item changes the sum.
        ASSERT_EQ(sum, 16 * 17 / 2) << job;
    }
}

}  // namespace

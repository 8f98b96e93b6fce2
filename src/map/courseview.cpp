/*
 * Renders race views and sky layers into pixel buffers held by the object, then copies them into
 * textures. The drawing methods take a size from the window, let Mode7 fill a buffer and pass both
 * to upload(), which recreates a texture only when its size differs. The buffers are reused, so
 * their pixels last only until the next call that renders into them.
 */
#include "map/courseview.h"

void CourseView::raceView(const sf::Image& course, const sf::Image& edges,
                          const sf::Vector2f& position, float heading, const sf::Vector2u& window,
                          sf::Texture& texture) {
    const sf::Vector2u size = Mode7::raceViewSize(window);
    Mode7::render(course, edges, Mode7::raceCamera(position, heading), size, viewPixels);
    upload(viewPixels, size, texture);
}

void CourseView::raceViews(const sf::Image& course, const sf::Image& edges,
                           const std::array<Mode7::Camera, 2>& cameras, const sf::Vector2u& window,
                           const std::array<sf::Texture*, 2>& textures) {
    const sf::Vector2u size = Mode7::raceViewSize(window);
    // Each view needs its own buffer, because renderViews() fills both before either one is
    // uploaded.
    const std::array<Mode7::View, 2> views = {Mode7::View{cameras[0], &viewPixels},
                                              Mode7::View{cameras[1], &secondViewPixels}};
    Mode7::renderViews(course, edges, views.data(), views.size(), size);
    for (std::size_t v = 0; v < views.size(); v++) upload(*views[v].pixels, size, *textures[v]);
}

void CourseView::sky(const sf::Image& back, const sf::Image& front, float heading,
                     const sf::Vector2u& window, sf::Texture& backTexture,
                     sf::Texture& frontTexture) {
    const Mode7::SkyCut cut = Mode7::skyCut(window, back.getSize(), front.getSize(), heading);
    skyLayer(back, cut.back, window, backTexture);
    skyLayer(front, cut.front, window, frontTexture);
}

void CourseView::skyLayer(const sf::Image& image, const sf::IntRect& area,
                          const sf::Vector2u& window, sf::Texture& texture) {
    sf::Vector2u size = Mode7::copyArea(image, area, skyPixels);
    // A zero side means nothing was cut from the image, so a plain band of the window's width
    // takes its place.
    if (size.x == 0 || size.y == 0) {
        size = {window.x, Mode7::skyBandHeight(window)};
        Mode7::fill(skyPixels, size, Mode7::NEUTRAL_COLOR);
    }
    upload(skyPixels, size, texture);
}

void CourseView::upload(const Mode7::Pixels& pixels, const sf::Vector2u& size,
                        sf::Texture& texture) {
    // A buffer shorter than the size promises would be read past its end. The product is taken in
    // size_t, so that it is not limited to 32 bits where size_t is wider.
    if (size.x == 0 || size.y == 0 || pixels.size() < static_cast<std::size_t>(size.x) * size.y) {
        return;
    }
    if (texture.getSize() != size && !texture.create(size.x, size.y)) {
        return;
    }
    // update() takes four bytes for each pixel of the whole texture, so the texture must already
    // have exactly this size.
    texture.update(reinterpret_cast<const sf::Uint8*>(pixels.data()));
}

void CourseView::upload(const sf::Image& image, sf::Texture& texture) {
    const sf::Vector2u size = image.getSize();
    if (size.x == 0 || size.y == 0) {
        return;
    }
    if (texture.getSize() != size && !texture.create(size.x, size.y)) {
        return;
    }
    texture.update(image);
}

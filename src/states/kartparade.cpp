/*
 * Moves the title screen's karts and the scenery scroll, using random numbers to decide when a
 * kart starts, in which lane and how fast. update() does the moving, and drawOrder() sorts the
 * karts by the height at which they appear, bob included.
 */
#include "states/kartparade.h"

#include <algorithm>
#include <numeric>

#include "shared/gamerandom.h"

KartParade::KartParade(int numKarts)
    : kartPositions(numKarts, sf::Vector2f(WAITING, 0.0f)), kartSpeeds(numKarts, 0.0f) {}

void KartParade::update(const sf::Time& deltaTime) {
    const float dt = deltaTime.asSeconds();
    backgroundOffset += SCROLL_SPEED * dt;
    for (std::size_t i = 0; i < kartPositions.size(); i++) {
        // The exact comparison works because WAITING is only ever assigned: a kart sent out starts
        // at -0.25 and moves right, so it never gets back to -1.
        if (kartPositions[i].x != WAITING) kartPositions[i].x += kartSpeeds[i] * dt;
    }
    if (kartPositions.empty()) return;
    // The chance grows with the time step: at 1/60 s it is 1/120 per update.
    if (static_cast<float>(rand15()) / static_cast<float>(GameRandom::MAX) < dt * SEND_RATE) {
        const int kart = rand15() % static_cast<int>(kartPositions.size());
        // A kart still on screen is left alone.
        if (kartPositions[kart].x == WAITING || kartPositions[kart].x > 1.0f) sendOut(kart);
    }
}

void KartParade::sendOut(int kart) {
    const int lane = rand15() % NUM_LANES;
    kartPositions[kart] = {START_X, FIRST_LANE + LANE_GAP * static_cast<float>(lane)};
    kartSpeeds[kart] = MIN_SPEED + static_cast<float>(rand15()) / SPEED_RANGE_DIVISOR;
}

float KartParade::bobOffset(float x) {
    // For example, x = 0.12 gives 2, even, so the kart is lowered; x = 0.07 gives 1, so it isn't.
    return static_cast<int>(x / BOB_STRETCH) % 2 == 0 ? BOB_HEIGHT : 0.0f;
}

std::vector<int> KartParade::drawOrder() const {
    std::vector<int> order(kartPositions.size());
    std::iota(order.begin(), order.end(), 0);
    const auto drawnY = [this](int kart) {
        return kartPositions[kart].y + bobOffset(kartPositions[kart].x);
    };
    // Stable, so karts at equal height keep their index order and don't swap from frame to frame.
    std::stable_sort(order.begin(), order.end(),
                     [&drawnY](int a, int b) { return drawnY(a) < drawnY(b); });
    return order;
}

#pragma once

#include <SFML/Graphics/Color.hpp>

// The shared colours of every picture, so the whole game keeps one look: a dark violet ink for
// contours, warm golds, saturated primaries and cool shadows.
namespace assetgen::palette {

const sf::Color INK(28, 18, 44);
const sf::Color INK_SOFT(70, 56, 92);
const sf::Color WHITE(250, 250, 246);
const sf::Color PALE_YELLOW(255, 244, 170);
const sf::Color GOLD(252, 204, 40);
const sf::Color GOLD_DARK(200, 130, 20);
const sf::Color ORANGE(244, 128, 32);
const sf::Color RED(224, 44, 44);
const sf::Color RED_DARK(150, 20, 40);
const sf::Color PANEL_RED(236, 70, 120);
const sf::Color PANEL_USED(120, 116, 132);
const sf::Color PANEL_USED_LIGHT(176, 172, 186);
const sf::Color OIL_SHINE(120, 110, 170);
const sf::Color GREEN(60, 190, 70);
const sf::Color GREEN_DARK(20, 110, 50);
const sf::Color BLUE(50, 110, 230);
const sf::Color BLUE_DARK(24, 40, 120);
const sf::Color SKY(110, 170, 250);
const sf::Color SKY_LIGHT(190, 226, 255);
const sf::Color CYAN(60, 220, 240);
const sf::Color NAVY(16, 20, 60);
const sf::Color GREY(150, 150, 165);
const sf::Color BROWN(150, 96, 50);
const sf::Color BRONZE(205, 127, 50);
const sf::Color SILVER(200, 206, 220);
const sf::Color CLOUD(246, 246, 255);
const sf::Color CLOUD_SHADE(196, 204, 236);
const sf::Color WATER(60, 140, 240);
const sf::Color WATER_LIGHT(170, 220, 255);

}  // namespace assetgen::palette

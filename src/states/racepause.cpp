#include "states/racepause.h"

#include <SFML/Graphics/RectangleShape.hpp>
#include <SFML/Graphics/RenderTexture.hpp>
#include <SFML/Graphics/Sprite.hpp>

#include <algorithm>
#include <memory>

#include "app/game.h"
#include "audio/audio.h"
#include "gui/textutils.h"
#include "input/input.h"
#include "saved/preferences.h"
#include "shared/definitions.h"

const sf::Time StateRacePause::FADE_TIME = sf::seconds(1.5f);

namespace {
// The bottom state stays when the series is given up.
constexpr unsigned int BOTTOM_STATES = 1;

// Layout on the native 256 x 224 canvas, around a quarter of the height.
constexpr float QUESTION_REL_Y = -30.0f;
constexpr float YES_REL_Y = -10.0f;
constexpr float NO_REL_Y = 4.0f;
constexpr float QUESTION_SCALE = 1.5f;
constexpr float FULL_ALPHA = 255.0f;
}  // namespace

StateRacePause::StateRacePause(Game& game, const sf::Image& picture) : State(game) {
    background.loadFromImage(picture);
}

sf::Image StateRacePause::takePicture(const Game& game,
                                      const std::function<void(sf::RenderTarget&)>& draw) {
    sf::RenderTexture picture;
    picture.create(game.getCanvas().getSize().x, game.getCanvas().getSize().y);
    draw(picture);
    // Copied without the render texture's display(): the rows stay bottom-up.
    return picture.getTexture().copyToImage();
}

void StateRacePause::open(Game& game, const sf::Image& picture) {
    game.pushState(std::make_shared<StateRacePause>(game, picture));
}

// A focus loss counts only while the window is still without the focus: switching to or from
// full screen makes a new window, and the old one's focus loss arrives when the new one has the
// focus already.
bool StateRacePause::isPauseRequest(const sf::Event& event, std::size_t players) {
    if (event.type == sf::Event::LostFocus) {
        return Preferences::isPauseOnFocusLoss() && !Input::hasFocus();
    }
    if (players < 2) return Input::pressed(event, Key::PAUSE);
    for (std::size_t player = 0; player < players && player < Input::NUM_PLAYERS; player++) {
        if (Input::pressed(event, Key::PAUSE, player, Input::Pads::OWN)) return true;
    }
    return false;
}

// ---------------------------------------------------------------------------------------------
// Keys

void StateRacePause::handleEvent(const sf::Event& event) {
    // Once an answer is carried out, or while fading out, the menu no longer listens.
    if (!Input::anyPressed(event) || done || selected == GIVING_UP) return;
    if (Input::pressed(event, Key::ACCEPT)) {
        accept();
        return;
    }
    if (Input::pressed(event, Key::MENU_DOWN)) {
        Audio::play(SFX::MENU_MOVE, false);
        selected = NO;
    }
    if (Input::pressed(event, Key::MENU_UP)) {
        Audio::play(SFX::MENU_MOVE, false);
        selected = YES;
    }
}

void StateRacePause::accept() {
    Audio::play(SFX::MENU_SELECTION, false);
    if (selected == NO) {
        done = true;
        // Answered before the first step paused anything: nothing must be paused afterwards.
        pauseSoundsPending = false;
        Audio::resumeMusic();
        Audio::resumeSFX();
        Audio::resumeEngines();
        game.popState();
    } else {
        selected = GIVING_UP;
        fadeTime = sf::Time::Zero;
    }
}

// ---------------------------------------------------------------------------------------------
// Steps

bool StateRacePause::fixedUpdate(const sf::Time& deltaTime) {
    fadeTime += deltaTime;
    if (selected == GIVING_UP && fadeTime > FADE_TIME && !done) giveUp();
    if (pauseSoundsPending) {
        pauseSoundsPending = false;
        Audio::pauseMusic();
        Audio::pauseSFX();
        Audio::pauseEngines();
        Audio::play(SFX::MENU_MOVE, false);
    }
    return true;
}

void StateRacePause::giveUp() {
    done = true;
    Audio::stopEngines();
    Audio::stopMusic();
    Audio::stopSFX();
    game.popStatesUntil(BOTTOM_STATES);
}

// ---------------------------------------------------------------------------------------------
// Drawing

std::string StateRacePause::yesLine() const { return selected == NO ? "  yes  " : "> yes  "; }

std::string StateRacePause::noLine() const { return selected == NO ? "> no  " : "  no  "; }

sf::Uint8 StateRacePause::fadeAlpha() const {
    if (selected != GIVING_UP) return 0;
    const float alpha = std::min(FULL_ALPHA, FULL_ALPHA * (fadeTime / FADE_TIME));
    return static_cast<sf::Uint8>(alpha);
}

void StateRacePause::draw(sf::RenderTarget& target) {
    const sf::Vector2f size(target.getSize());
    const float k = size.x / NATIVE_WIDTH;
    target.clear(sf::Color::Black);

    // The picture's rows are bottom-up: hung from its bottom-left corner, mirrored upwards.
    sf::Sprite picture(background);
    picture.setOrigin(0.0f, static_cast<float>(background.getSize().y));
    picture.setScale(1.0f, -1.0f);
    target.draw(picture);

    const float x = size.x / 2.0f;
    const float row = size.y / 4.0f;
    const auto write = [&](const std::string& text, float y, float scale) {
        TextUtils::write(target, text, {x, y}, scale, sf::Color::Black, true,
                         TextUtils::TextAlign::CENTER, TextUtils::TextVerticalAlign::TOP);
    };
    write("give up?", row + QUESTION_REL_Y * k, QUESTION_SCALE * k);
    write(yesLine(), row + YES_REL_Y * k, k);
    write(noLine(), row + NO_REL_Y * k, k);

    if (selected == GIVING_UP) {
        sf::RectangleShape cover(size);
        cover.setFillColor(sf::Color(0, 0, 0, fadeAlpha()));
        target.draw(cover);
    }
}

#include "states/racepause.h"

#include <SFML/Graphics/RectangleShape.hpp>
#include <SFML/Graphics/RenderTexture.hpp>
#include <SFML/Graphics/Sprite.hpp>

#include <algorithm>
#include <memory>

#include "app/game.h"
#include "audio/audio.h"
#include "gui/menuline.h"
#include "gui/menupanel.h"
#include "gui/textutils.h"
#include "input/input.h"
#include "saved/preferences.h"
#include "shared/definitions.h"

const sf::Time StateRacePause::FADE_TIME = sf::seconds(1.5f);
const sf::Time StateRacePause::RETRY_FADE_TIME = sf::seconds(0.5f);

namespace {
// The bottom state stays when the series is given up.
constexpr unsigned int BOTTOM_STATES = 1;

// Layout on the native 256 x 224 canvas: a panel centred on the middle of the race view (a
// quarter of the height), the question at its top and the answers under it, left-aligned in a
// column that leaves the cursor room before them.
constexpr float PANEL_WIDTH = 120.0f;
constexpr float PANEL_PADDING = 6.0f;
constexpr float QUESTION_SCALE = 1.5f;
constexpr float QUESTION_HEIGHT = TextUtils::GLYPH_SIZE * QUESTION_SCALE;
constexpr float BELOW_QUESTION = 8.0f;
constexpr float LINE_GAP = 12.0f;
constexpr float LINES_X = 112.0f;
constexpr float FULL_ALPHA = 255.0f;

float nativeScale(const sf::Vector2f& size) { return size.x / NATIVE_WIDTH; }
}  // namespace

StateRacePause::StateRacePause(Game& game, const sf::Image& picture, Retry retry,
                               const Players& players)
    : State(game), retry(std::move(retry)), players(players) {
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

void StateRacePause::open(Game& game, const sf::Image& picture, Retry retry,
                          const Players& players) {
    game.pushState(std::make_shared<StateRacePause>(game, picture, std::move(retry), players));
}

// A focus loss counts only while the window is still without the focus: switching to or from
// full screen makes a new window, and the old one's focus loss arrives when the new one has the
// focus already.
std::optional<StateRacePause::Players> StateRacePause::pauseRequest(const sf::Event& event,
                                                                     std::size_t players) {
    const std::size_t count = std::min(players, Input::NUM_PLAYERS);
    if (event.type == sf::Event::LostFocus) {
        if (Preferences::isPauseOnFocusLoss() && !Input::hasFocus()) {
            return Players{count, Input::PLAYER_1};
        }
        return std::nullopt;
    }
    if (count < 2) {
        if (Input::pressed(event, Key::PAUSE)) return Players{};
        return std::nullopt;
    }
    for (std::size_t player = 0; player < count; player++) {
        if (Input::pressed(event, Key::PAUSE, player, Input::Pads::OWN)) {
            return Players{count, player};
        }
    }
    return std::nullopt;
}

// ---------------------------------------------------------------------------------------------
// Keys

bool StateRacePause::pressedByAPlayer(const sf::Event& event, Key action) const {
    if (players.count < 2) return Input::pressed(event, action);
    for (std::size_t player = 0; player < players.count; player++) {
        if (Input::pressed(event, action, player, Input::Pads::OWN)) return true;
    }
    return false;
}

bool StateRacePause::heldByAPlayer(Key action) const {
    if (players.count < 2) return Input::held(action);
    for (std::size_t player = 0; player < players.count; player++) {
        if (Input::held(action, player, Input::Pads::OWN)) return true;
    }
    return false;
}

void StateRacePause::handleEvent(const sf::Event& event) {
    // Once an answer is carried out, or while fading out, the menu no longer listens.
    if (!Input::anyPressed(event) || done || answering()) return;
    if (pressedByAPlayer(event, Key::ACCEPT)) {
        accept();
        return;
    }
    if (closingKeysArmed &&
        (pressedByAPlayer(event, Key::CANCEL) || pressedByAPlayer(event, Key::PAUSE))) {
        Audio::play(SFX::MENU_SELECTION, false);
        resume();
        return;
    }
    if (pressedByAPlayer(event, Key::MENU_DOWN)) move(1);
    if (pressedByAPlayer(event, Key::MENU_UP)) move(-1);
}

// A line up or down; the cursor stops at the first and the last line.
void StateRacePause::move(int step) {
    Audio::play(SFX::MENU_MOVE, false);
    const int last = static_cast<int>(lines().size()) - 1;
    const int line = std::clamp(static_cast<int>(cursorLine()) + step, 0, last);
    selected = line == 0 ? YES : line == 1 ? NO : RETRY;
}

void StateRacePause::accept() {
    Audio::play(SFX::MENU_SELECTION, false);
    if (selected == NO) {
        resume();
    } else {
        selected = selected == RETRY ? RETRYING : GIVING_UP;
        fadeTime = sf::Time::Zero;
    }
}

void StateRacePause::resume() {
    done = true;
    // Answered before the first step paused anything: nothing must be paused afterwards.
    pauseSoundsPending = false;
    Audio::resumeMusic();
    Audio::resumeSFX();
    Audio::resumeEngines();
    game.popState();
}

// ---------------------------------------------------------------------------------------------
// Steps

bool StateRacePause::fixedUpdate(const sf::Time& deltaTime) {
    fadeTime += deltaTime;
    if (!heldByAPlayer(Key::PAUSE) && !heldByAPlayer(Key::CANCEL)) closingKeysArmed = true;
    if (selected == GIVING_UP && fadeTime > FADE_TIME && !done) giveUp();
    if (selected == RETRYING && fadeTime > RETRY_FADE_TIME && !done) runAgain();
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

void StateRacePause::runAgain() {
    done = true;
    Audio::stopEngines();
    Audio::stopMusic();
    Audio::stopSFX();
    retry();
}

// ---------------------------------------------------------------------------------------------
// Drawing

std::vector<std::string> StateRacePause::lines() const {
    std::vector<std::string> texts = {YES_TEXT, NO_TEXT};
    if (retry) texts.push_back(RETRY_TEXT);
    return texts;
}

std::size_t StateRacePause::cursorLine() const {
    switch (selected) {
        case YES:
        case GIVING_UP: return 0;
        case NO: return 1;
        default: return 2;
    }
}

sf::Uint8 StateRacePause::fadeAlpha() const {
    if (!answering()) return 0;
    const sf::Time length = selected == RETRYING ? RETRY_FADE_TIME : FADE_TIME;
    const float alpha = std::min(FULL_ALPHA, FULL_ALPHA * (fadeTime / length));
    return static_cast<sf::Uint8>(alpha);
}

sf::FloatRect StateRacePause::panelArea(const sf::Vector2f& size) const {
    const float k = nativeScale(size);
    const float height = 2.0f * PANEL_PADDING + QUESTION_HEIGHT + BELOW_QUESTION +
                         LINE_GAP * static_cast<float>(lines().size()) -
                         (LINE_GAP - TextUtils::GLYPH_SIZE);
    const float width = PANEL_WIDTH * k;
    // The middle of the opener's race view: a quarter of the way down, or three quarters.
    const bool lowerHalf = players.count > 1 && players.opener == Input::PLAYER_2;
    const float middle = size.y * (lowerHalf ? 3.0f : 1.0f) / 4.0f;
    return {(size.x - width) / 2.0f, middle - height * k / 2.0f, width, height * k};
}

sf::Vector2f StateRacePause::questionPosition(const sf::Vector2f& size) const {
    const sf::FloatRect panel = panelArea(size);
    return {size.x / 2.0f, panel.top + PANEL_PADDING * nativeScale(size)};
}

sf::FloatRect StateRacePause::lineArea(std::size_t line, const sf::Vector2f& size) const {
    const float k = nativeScale(size);
    const float top = questionPosition(size).y +
                      (QUESTION_HEIGHT + BELOW_QUESTION + LINE_GAP * static_cast<float>(line)) * k;
    return TextUtils::bounds(lines()[line].size(), {LINES_X * k, top}, k);
}

ScreenLayout StateRacePause::layout(const sf::Vector2f& size) const {
    ScreenLayout shown;
    shown.add("pause panel", panelArea(size));
    return shown;
}

void StateRacePause::draw(sf::RenderTarget& target) {
    const sf::Vector2f size(target.getSize());
    const float k = nativeScale(size);
    target.clear(sf::Color::Black);

    // The picture's rows are bottom-up: hung from its bottom-left corner, mirrored upwards.
    sf::Sprite picture(background);
    picture.setOrigin(0.0f, static_cast<float>(background.getSize().y));
    picture.setScale(1.0f, -1.0f);
    target.draw(picture);

    // The texts stand on a panel of their own: the frozen race under them may be any colour.
    MenuPanel::draw(target, panelArea(size), k);
    TextUtils::write(target, QUESTION_TEXT, questionPosition(size), QUESTION_SCALE * k,
                     Color::MenuSecondary, true, TextUtils::TextAlign::CENTER,
                     TextUtils::TextVerticalAlign::TOP);
    const std::vector<std::string> texts = lines();
    for (std::size_t line = 0; line < texts.size(); line++) {
        const sf::FloatRect area = lineArea(line, size);
        MenuLine::write(target, texts[line], {area.left, area.top}, k, line == cursorLine());
    }

    if (answering()) {
        sf::RectangleShape cover(size);
        cover.setFillColor(sf::Color(0, 0, 0, fadeAlpha()));
        target.draw(cover);
    }
}

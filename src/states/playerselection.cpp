/*
 * Runs the driver selection screen as a small state machine: fade in, choose, ask, then fade out
 * either back or onwards. Events change the state and write the highlighted cells straight through
 * the caller's pointers, while the fixed update advances the fade clock, the frame counter and the
 * drivers' angles, and drawing reads all of these. With two players each has a sub-state of their
 * own, and the screen's state stays on choosing until both have confirmed or player 1 leaves. The
 * textures are shared by all instances, so they must be loaded before the first draw, and init
 * must run before the first update.
 */
#include "states/playerselection.h"

#include <SFML/Graphics/RectangleShape.hpp>
#include <SFML/Graphics/Sprite.hpp>

#include <algorithm>

#include "app/game.h"
#include "audio/audio.h"
#include "entities/driver.h"
#include "gui/fadelayer.h"
#include "gui/picturefile.h"
#include "gui/textutils.h"
#include "input/input.h"
#include "race/racegrid.h"
#include "shared/definitions.h"

sf::Texture StatePlayerSelection::assetBackground;
sf::Texture StatePlayerSelection::assetPlayerBackground;
sf::Texture StatePlayerSelection::assetMarquee;
sf::Texture StatePlayerSelection::asset1P;
sf::Texture StatePlayerSelection::asset1POkQ;
sf::Texture StatePlayerSelection::asset1POk;
sf::Texture StatePlayerSelection::asset2P;

namespace {

// The pictures are drawn at a whole multiple of their size: the window width over this.
// A cancel leaves the title too: this state, the series manager and the title go.
constexpr int STATES_LEFT_ON_CANCEL = 3;

// Positions are kept as fractions of the window, so each axis is stretched on its own: 64/224 of a
// 448 pixel high window is y = 128.
sf::Vector2f scaled(const sf::Vector2f& fraction, const sf::Vector2f& window) {
    return {fraction.x * window.x, fraction.y * window.y};
}

void drawPicture(sf::RenderTarget& target, const sf::Texture& texture, const sf::Vector2f& position,
                 float scale) {
    sf::Sprite sprite(texture);
    sprite.setScale(scale, scale);
    sprite.setPosition(position);
    target.draw(sprite);
}

}  // namespace

// The pointers are kept, not the values, so the caller's variables must outlive this state.
StatePlayerSelection::StatePlayerSelection(Game& game, int* selectedPlayer,
                                           EarlyPress* earlyAccept)
    : State(game), selectedPlayer(selectedPlayer), earlyAccept(earlyAccept) {
    // With one player both cursors point to the same choice, so neither entry is ever null and
    // getCursor works for either index.
    cursors = {selectedPlayer, selectedPlayer};
}

// A null secondSelected gives the one-player screen, since the other methods test that pointer to
// tell the two modes apart.
StatePlayerSelection::StatePlayerSelection(Game& game, int* selectedPlayer, int* secondSelected,
                                           EarlyPress* earlyAccept)
    : State(game),
      selectedPlayer(selectedPlayer),
      secondSelected(secondSelected),
      earlyAccept(earlyAccept) {
    cursors = {selectedPlayer, secondSelected ? secondSelected : selectedPlayer};
}

void StatePlayerSelection::loadAssets(const std::string& file, const sf::IntRect& background,
                                      const sf::IntRect& playerBackground,
                                      const sf::IntRect& marquee, const sf::IntRect& onePlayer,
                                      const sf::IntRect& onePlayerOkQuestion,
                                      const sf::IntRect& onePlayerOk,
                                      const sf::IntRect& twoPlayer) {
    // The file is read once and all seven textures are cut from this one image, which is dropped
    // on return.
    sf::Image image;
    PictureFile::loadImage(image, file);
    PictureFile::cutTexture(assetBackground, image, background);
    PictureFile::cutTexture(assetPlayerBackground, image, playerBackground);
    PictureFile::cutTexture(assetMarquee, image, marquee);
    PictureFile::cutTexture(asset1P, image, onePlayer);
    PictureFile::cutTexture(asset1POkQ, image, onePlayerOkQuestion);
    PictureFile::cutTexture(asset1POk, image, onePlayerOk);
    PictureFile::cutTexture(asset2P, image, twoPlayer);
}

// Writes the starting choices into the caller's variables at once, so they hold valid cells even
// before a key is pressed.
void StatePlayerSelection::init() {
    selectionState = FADE_IN;
    stateTime = sf::Time::Zero;
    *selectedPlayer = 0;
    // The cursors start on different cells, 0 and 1.
    if (secondSelected) *secondSelected = 1;
    playerStates = {CHOOSING, CHOOSING};
    // Hopping, blinking and the banner's scroll are all worked out from this one counter, so they
    // restart together.
    frameCounter = 0;
    keysAhead.watch();
    karts.clear();
    // Reserved so that no animator moves once its sprite points at its own textures.
    karts.reserve(DRIVER_ASSET_NAMES.size());
    for (const std::string& sheet : DRIVER_ASSET_NAMES) {
        karts.emplace_back(sheet.c_str());
        karts.back().loadTextures();
    }
    angles.fill(0.0f);
}

int StatePlayerSelection::moveOnGrid(int cell, int step) {
    // In C++ the remainder of a negative number is negative, hence the added NUM_DRIVERS and the
    // second remainder. With eight drivers, left from cell 0 gives -1, then 7, and up from cell 2
    // gives -2, then 6. Right from cell 3 runs on to cell 4, the start of the next row.
    return ((cell + step) % NUM_DRIVERS + NUM_DRIVERS) % NUM_DRIVERS;
}

void StatePlayerSelection::handleEvent(const sf::Event& event) {
    // This comes before the handlers that change the state, so the press that confirms the choice
    // is not itself passed on; only later events are.
    if (selectionState == CONFIRMED_FADE_OUT && earlyAccept) earlyAccept->see(event);
    if (selectionState == FADE_IN) {
        keysAhead.see(event);
        return;
    }
    // Events that are not presses end here, after the two watchers above have had their look at
    // them.
    if (!Input::anyPressed(event)) return;
    if (secondSelected) {
        handleTwoPlayers(event);
    } else if (selectionState == CHOOSING) {
        choose(event);
    } else if (selectionState == CONFIRMING) {
        confirm(event);
    }
}

// Both players are offered each event. The shared state leaves CHOOSING only when both have
// confirmed or player 1 goes back, after which further keys are ignored.
void StatePlayerSelection::handleTwoPlayers(const sf::Event& event) {
    if (selectionState != CHOOSING) return;
    for (std::size_t n = 0; n < cursors.size(); n++) handlePlayer(event, n);
    // Tested after both players have been handled, so the fade starts with the very press that
    // completes the pair.
    if (playerStates[0] == CONFIRMED_FADE_OUT && playerStates[1] == CONFIRMED_FADE_OUT) {
        stateTime = sf::Time::Zero;
        selectionState = CONFIRMED_FADE_OUT;
        if (earlyAccept) earlyAccept->watch();
    }
}

// One player's keys: a direction moves their cursor while they choose, accept asks and then
// confirms, cancel takes their own last step back (player 1's, while choosing, leaves).
void StatePlayerSelection::handlePlayer(const sf::Event& event, std::size_t n) {
    const auto pressed = [&](Key action) {
        return Input::pressed(event, action, n, Input::Pads::OWN);
    };
    int& state = playerStates[n];
    int& cursor = *cursors[n];
    if (pressed(Key::ACCEPT)) {
        // A confirmed player's accept does nothing while the other is still deciding.
        if (state == CONFIRMED_FADE_OUT) return;
        // Whoever asks first holds the driver: from CONFIRMING on, the other player's accept on
        // that cell is refused here, so the two choices can't end up equal.
        if (takenByOther(n, cursor)) {
            Audio::play(SFX::MENU_BACK);
            return;
        }
        Audio::play(SFX::MENU_SELECTION);
        state = state == CHOOSING ? CONFIRMING : CONFIRMED_FADE_OUT;
    } else if (pressed(Key::CANCEL)) {
        // Cancel goes right back to choosing, even from a confirmed choice, which frees the driver
        // for the other player at once.
        if (state != CHOOSING) {
            Audio::play(SFX::MENU_BACK);
            state = CHOOSING;
        } else if (n == Input::PLAYER_1) {
            Audio::play(SFX::MENU_BACK);
            // The clock still holds the time of the fade-in, over a second, so without this reset
            // the fade-out would end at the next update.
            stateTime = sf::Time::Zero;
            selectionState = BACK_FADE_OUT;
        }
    } else if (state == CHOOSING) {
        // The directions are tried in turn, so one event moves the cursor one step at most. Up and
        // down are a whole row, four cells.
        int step = 0;
        if (pressed(Key::MENU_LEFT)) step = -1;
        else if (pressed(Key::MENU_RIGHT)) step = 1;
        else if (pressed(Key::MENU_UP)) step = -GRID_COLUMNS;
        else if (pressed(Key::MENU_DOWN)) step = GRID_COLUMNS;
        if (step != 0) {
            Audio::play(SFX::MENU_MOVE);
            cursor = moveOnGrid(cursor, step);
        }
    }
}

// Works for two players only: 1 - n turns 0 into 1 and 1 into 0. A cursor merely resting on the
// cell does not take it.
bool StatePlayerSelection::takenByOther(std::size_t n, int cell) const {
    const std::size_t other = 1 - n;
    return playerStates[other] != CHOOSING && *cursors[other] == cell;
}

// If player 1 holds cell 3 while player 2 chooses, cell 3 is shown taken. Once player 2 holds a
// driver too, nobody is left to warn and no cell is.
bool StatePlayerSelection::isShownTaken(int cell) const {
    if (!secondSelected) return false;
    for (std::size_t n = 0; n < cursors.size(); n++) {
        if (playerStates[n] == CHOOSING && takenByOther(n, cell)) return true;
    }
    return false;
}

// A chosen driver turns to the viewer and stops hopping.
bool StatePlayerSelection::isChosen(int cell) const {
    if (!secondSelected) {
        return (selectionState == CONFIRMING || selectionState == CONFIRMED_FADE_OUT) &&
               cell == *selectedPlayer;
    }
    for (std::size_t n = 0; n < cursors.size(); n++) {
        const bool held = playerStates[n] != CHOOSING || selectionState == CONFIRMED_FADE_OUT;
        if (held && *cursors[n] == cell) return true;
    }
    return false;
}

// A direction moves the highlight, which is the choice itself, so accept has no index to store and
// only changes the state.
void StatePlayerSelection::choose(const sf::Event& event) {
    int step = 0;
    if (Input::pressed(event, Key::MENU_LEFT)) {
        step = -1;
    } else if (Input::pressed(event, Key::MENU_RIGHT)) {
        step = 1;
    } else if (Input::pressed(event, Key::MENU_UP)) {
        step = -GRID_COLUMNS;
    } else if (Input::pressed(event, Key::MENU_DOWN)) {
        step = GRID_COLUMNS;
    } else if (Input::pressed(event, Key::ACCEPT)) {
        Audio::play(SFX::MENU_SELECTION);
        selectionState = CONFIRMING;
    } else if (Input::pressed(event, Key::CANCEL)) {
        Audio::play(SFX::MENU_BACK);
        stateTime = sf::Time::Zero;
        selectionState = BACK_FADE_OUT;
    }
    if (step != 0) {
        Audio::play(SFX::MENU_MOVE);
        *selectedPlayer = moveOnGrid(*selectedPlayer, step);
    }
}

void StatePlayerSelection::confirm(const sf::Event& event) {
    if (Input::pressed(event, Key::ACCEPT)) {
        Audio::play(SFX::MENU_SELECTION);
        stateTime = sf::Time::Zero;
        selectionState = CONFIRMED_FADE_OUT;
        // Watching starts as the fade-out does, so that handleEvent can pass on the presses that
        // follow.
        if (earlyAccept) earlyAccept->watch();
    } else if (Input::pressed(event, Key::CANCEL)) {
        Audio::play(SFX::MENU_BACK);
        selectionState = CHOOSING;
    }
}

bool StatePlayerSelection::fixedUpdate(const sf::Time& deltaTime) {
    frameCounter++;
    // Taken before the state can change below, so a fade-out started by a replayed key gets its
    // first time at the next update.
    const bool fadingOut = selectionState == BACK_FADE_OUT || selectionState == CONFIRMED_FADE_OUT;
    if (selectionState == FADE_IN || fadingOut) {
        stateTime += deltaTime;
    }
    const bool fadeOver = stateTime.asSeconds() > FADE_TOTAL_TIME;
    if (selectionState == FADE_IN && fadeOver) {
        // The state must change before the replay: while still in FADE_IN, handleEvent would only
        // store the presses again. Replayed keys then act in order, so two accepts can both ask
        // and confirm.
        selectionState = CHOOSING;
        for (const sf::Event& press : keysAhead.take()) handleEvent(press);
    } else if (fadingOut && fadeOver && !popped) {
        // Updates may go on until the pops are carried out; the state leaves only once.
        popped = true;
        // A confirmed choice removes this state alone and uncovers the one that pushed it.
        const int pops = selectionState == BACK_FADE_OUT ? STATES_LEFT_ON_CANCEL : 1;
        for (int i = 0; i < pops; i++) game.popState();
    }
    turnDrivers(deltaTime.asSeconds());
    return true;
}

// Angles stay between 0 and FACING_VIEWER, a quarter turn. A full turn to the viewer takes about
// 0.63 s (1.57 / 2.5) and the way back about 0.35 s, and a driver released halfway turns back from
// where it is.
void StatePlayerSelection::turnDrivers(float seconds) {
    for (int player = 0; player < NUM_DRIVERS; player++) {
        float& angle = angles[player];
        if (isChosen(player)) {
            angle = std::min(angle + TURN_TO_VIEWER_SPEED * seconds, FACING_VIEWER);
        } else {
            angle = std::max(angle - TURN_BACK_SPEED * seconds, 0.0f);
        }
    }
}

// The groups follow from 5 * player modulo 3: drivers 0, 3 and 6 hop in updates 0 to 9, drivers 2
// and 5 in 10 to 19, drivers 1, 4 and 7 in 20 to 29, and then it repeats. The driver passed as
// chosen stays down.
bool StatePlayerSelection::hops(int player, int frameCounter, int chosen) {
    return player != chosen &&
           (frameCounter / HOP_PERIOD) % HOP_GROUPS == (HOP_GROUP_STEP * player) % HOP_GROUPS;
}

// The black layer thins during the fade-in and thickens during either fade-out: after 0.25 s the
// fraction is 0.75 in the first case and 0.25 in the others.
int StatePlayerSelection::fadeAlpha(int selectionState, float seconds) {
    float fraction = 0.0f;
    if (selectionState == FADE_IN) {
        fraction = 1.0f - seconds / FADE_TOTAL_TIME;
    } else if (selectionState == BACK_FADE_OUT || selectionState == CONFIRMED_FADE_OUT) {
        fraction = seconds / FADE_TOTAL_TIME;
    }
    return FadeLayer::alpha(fraction);
}

void StatePlayerSelection::draw(sf::RenderTarget& target) {
    target.clear(sf::Color::Black);
    // The fallback width keeps the division below from dividing by zero when no background is
    // loaded.
    const unsigned int pictureWidth =
        assetBackground.getSize().x > 0 ? assetBackground.getSize().x : NATIVE_WIDTH;
    // An integer division on purpose of whole pixels: a window 600 wide over a picture 256 wide
    // gives a scale of 2, not 2.34.
    const auto scale = static_cast<float>(target.getSize().x / pictureWidth);
    drawCells(target, scale);
    drawMarquee(target, scale);
    // Drawn over the cells and the banner, which therefore show only where this picture is
    // transparent. Markers and texts come later, to lie on top of it.
    drawPicture(target, assetBackground, {0.0f, 0.0f}, scale);
    if (secondSelected) {
        drawTakenLabels(target, scale);
        drawTwoPlayerMarkers(target, scale);
        drawTwoNames(target, scale);
    } else {
        drawMarkers(target, scale);
        drawName(target, scale);
        drawHandling(target, scale);
    }
    // Last, so that the fade darkens everything.
    FadeLayer::draw(target, fadeAlpha(selectionState, stateTime.asSeconds()));
}

void StatePlayerSelection::drawCells(sf::RenderTarget& target, float scale) const {
    const sf::Vector2f window(target.getSize());
    // The second bound leaves the cells out while init has not yet filled the karts.
    for (int player = 0; player < NUM_DRIVERS && player < static_cast<int>(karts.size());
         player++) {
        const sf::Vector2f& origin = PLAYER_CELL_ORIGINS[player];
        drawPicture(target, assetPlayerBackground, scaled(origin + REL_BACKGROUND, window), scale);
        sf::Sprite driver = karts[player].getMinimapSprite(angles[player], scale / 2.0f);
        sf::Vector2f position = scaled(origin + REL_PLAYER, window);
        const bool secondCursor = secondSelected && player == *secondSelected;
        // A hop lifts the sprite by one picture pixel. The drivers under either cursor stay down,
        // whether or not they have been accepted.
        if (hops(player, frameCounter, *selectedPlayer) && !secondCursor) position.y -= scale;
        driver.setPosition(position);
        // The sprite's colour multiplies its pixels, so 96 of 255 leaves about 38% of the
        // brightness.
        if (isShownTaken(player)) driver.setColor(TAKEN_TINT);
        target.draw(driver);
    }
}

void StatePlayerSelection::drawMarquee(sf::RenderTarget& target, float scale) const {
    // The banner scrolls left one picture pixel per update. Copies on either side fill its
    // window whichever part of the banner is in it.
    const int width = static_cast<int>(assetMarquee.getSize().x);
    // Without a loaded banner the remainder below would divide by zero.
    if (width <= 0) return;
    // For a banner 200 pixels wide, update 250 gives 80 - 50 = 30, so the copies start at -170, 30
    // and 230. After 200 updates the shift is back at 80 without a visible jump, as the copies are
    // alike.
    const float shift = static_cast<float>(MARQUEE_START - frameCounter % width) * scale;
    const sf::Vector2f place = scaled(ABS_MARQUEE, sf::Vector2f(target.getSize()));
    for (const int copy : {-1, 0, 1}) {
        const float x = place.x + shift + static_cast<float>(copy * width) * scale;
        drawPicture(target, assetMarquee, {x, place.y}, scale);
    }
}

void StatePlayerSelection::drawMarkers(sf::RenderTarget& target, float scale) const {
    const sf::Vector2f window(target.getSize());
    const bool blinking = selectionState == CHOOSING || selectionState == BACK_FADE_OUT;
    // The marker is hidden on every seventh update while blinking and stays solid once the player
    // is asked to confirm.
    if (!(blinking && frameCounter % BLINK_PERIOD == 0)) {
        drawPicture(target, asset1P, scaled(PLAYER_CELL_ORIGINS[*selectedPlayer] + REL_TICK, window),
                    scale);
    }
    if (selectionState == CONFIRMING) {
        drawPicture(target, asset1POkQ, scaled(ABS_CONFIRM, window), scale);
    } else if (selectionState == CONFIRMED_FADE_OUT) {
        drawPicture(target, asset1POk, scaled(ABS_CONFIRM, window), scale);
    }
}

void StatePlayerSelection::drawName(sf::RenderTarget& target, float scale) const {
    TextUtils::write(target, DRIVER_DISPLAY_NAMES[*selectedPlayer],
                     scaled(ABS_NAME, sf::Vector2f(target.getSize())), scale, sf::Color::White);
}

std::array<int, 4> StatePlayerSelection::handlingSteps(int character) {
    const RaceGrid::Handling h = RaceGrid::handlingOf(character);
    // The order must match HANDLING_NAMES, as drawHandling pairs name and value by index.
    return {h.speed, h.acceleration, h.weight, h.turning};
}

void StatePlayerSelection::drawHandling(sf::RenderTarget& target, float scale) const {
    const sf::Vector2f window(target.getSize());
    const std::array<int, 4> steps = handlingSteps(*selectedPlayer);
    sf::RectangleShape pip({PIP_WIDTH * scale, PIP_HEIGHT * scale});
    for (std::size_t k = 0; k < steps.size(); k++) {
        // The column is k % 2 and the row k / 2, so index 2, the weight, starts the second row.
        const sf::Vector2f at = ABS_HANDLING + static_cast<float>(k % 2) * REL_HANDLING_DX +
                                static_cast<float>(k / 2) * REL_HANDLING_DY;
        TextUtils::write(target, HANDLING_NAMES[k], scaled(at, window), scale, Color::MenuSecondary);
        const sf::Vector2f first = scaled(at + REL_PIPS, window);
        for (int step = 1; step <= RaceGrid::HANDLING_STEPS; step++) {
            // A pitch of 5 with pips 4 wide leaves one picture pixel between them.
            pip.setPosition(first.x + static_cast<float>(step - 1) * PIP_PITCH * scale, first.y);
            // Pips count from 1, so a driver at step 3 has the first three lit and the rest in the
            // edge colour.
            pip.setFillColor(step <= steps[k] ? Color::MenuPrimaryOnFocus : Color::MenuEdge);
            target.draw(pip);
        }
    }
}

// Each player's marker over their cell (blinking while they choose), and their sign, "ok?"
// while asked and "ok!" once confirmed, beside a copy of their marker in the bottom strip.
void StatePlayerSelection::drawTwoPlayerMarkers(sf::RenderTarget& target, float scale) const {
    const sf::Vector2f window(target.getSize());
    const std::array<const sf::Texture*, 2> markers = {&asset1P, &asset2P};
    for (std::size_t n = 0; n < cursors.size(); n++) {
        // Player 1's marker is hidden on updates 0, 7, 14 and player 2's on 4, 11, 18, so never
        // both at once.
        const bool choosing = playerStates[n] == CHOOSING && selectionState == CHOOSING;
        // The two blink in turns, so that both show on a cell they share.
        const bool hidden = choosing && (frameCounter + static_cast<int>(n) * 3) % BLINK_PERIOD == 0;
        if (!hidden) {
            drawPicture(target, *markers[n],
                        scaled(PLAYER_CELL_ORIGINS[*cursors[n]] + REL_TWO_TICKS[n], window), scale);
        }
        if (playerStates[n] == CHOOSING) continue;
        drawPicture(target, *markers[n], scaled(ABS_TWO_CONFIRM_MARKERS[n], window), scale);
        // Players still choosing were skipped above, so anything but CONFIRMING here means
        // confirmed.
        const sf::Texture& sign = playerStates[n] == CONFIRMING ? asset1POkQ : asset1POk;
        drawPicture(target, sign, scaled(ABS_TWO_CONFIRMS[n], window), scale);
    }
}

void StatePlayerSelection::drawTakenLabels(sf::RenderTarget& target, float scale) const {
    const sf::Vector2f window(target.getSize());
    for (int cell = 0; cell < NUM_DRIVERS; cell++) {
        if (!isShownTaken(cell)) continue;
        const sf::Vector2f middle = scaled(PLAYER_CELL_ORIGINS[cell] + REL_TAKEN, window);
        sf::RectangleShape band(scaled(TAKEN_BAND_SIZE, window));
        // The origin centres the band on the text and lets it begin one picture pixel above the
        // text's top.
        band.setOrigin(band.getSize().x / 2.0f, scale);
        band.setPosition(middle);
        band.setFillColor(sf::Color::Black);
        target.draw(band);
        TextUtils::write(target, TAKEN_TEXT, middle, scale, sf::Color::White, true,
                         TextUtils::TextAlign::CENTER);
    }
}

void StatePlayerSelection::drawTwoNames(sf::RenderTarget& target, float scale) const {
    for (std::size_t n = 0; n < cursors.size(); n++) {
        const std::string text = std::to_string(n + 1) + "p " + DRIVER_DISPLAY_NAMES[*cursors[n]];
        TextUtils::write(target, text, scaled(ABS_TWO_NAMES[n], sf::Vector2f(target.getSize())),
                         scale, sf::Color::White);
    }
}

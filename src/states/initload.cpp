/*
 * Loads the game's shared assets, shows the logo while its clock runs, and then serves as the base
 * that puts up a title screen. One list pairs asset files with the calls that cut them: init()
 * runs it whole, and the two static loaders run one group each. The clock is not reset once the
 * splash is over, so any later update of this state pushes a new title straight away. init() must
 * come before the first update, as it loads the sound played there.
 */
#include "states/initload.h"

#include <SFML/Graphics/Image.hpp>
#include <SFML/Graphics/RenderTarget.hpp>
#include <SFML/Graphics/Sprite.hpp>

#include <algorithm>
#include <memory>

#include "app/game.h"
#include "entities/banana.h"
#include "entities/effectcoin.h"
#include "entities/effectdrown.h"
#include "entities/effectsparkles.h"
#include "entities/floatingfish.h"
#include "entities/greenshell.h"
#include "entities/obstacle.h"
#include "entities/pipe.h"
#include "entities/podium.h"
#include "entities/redshell.h"
#include "entities/stompblock.h"
#include "entities/wallobject.h"
#include "gui/endranks.h"
#include "gui/picturefile.h"
#include "gui/textutils.h"
#include "map/floorobjectpictures.h"
#include "states/congratulations.h"
#include "states/gpstandings.h"
#include "states/playerselection.h"
#include "states/start.h"

// The fade takes the time between these two, 1.25 seconds. END_TIME must stay the later one, since
// logoAlpha() divides by the difference.
const sf::Time StateInitLoad::DING_TIME = sf::seconds(0.75f);
const sf::Time StateInitLoad::END_TIME = sf::seconds(2.0f);

namespace {
// Each path is named once and used both in an entry's file list and in its loading call, so the
// two cannot drift apart. Several entries cut from the same sheet.
const char* const SHADOW = "assets/misc/shadow.png";
const char* const WALL_MISC = "assets/objects/wall/misc.png";
const char* const COIN = "assets/misc/coin.png";
const char* const PARTICLES = "assets/misc/particles.png";
const char* const CONGRATULATIONS = "assets/misc/congratulations.png";
const char* const RANKING = "assets/gui/ranking.png";
const char* const LETTERS = "assets/gui/letters.png";
const char* const LETTERS_ALPHA = "assets/gui/letters_alpha.png";
const char* const TITLE_BACKGROUND = "assets/menu/start/background.png";
const char* const PLAYER_SELECTION = "assets/gui/player_selection.png";

constexpr float OPAQUE = 255.0f;

using Group = AssetLoadList::Group;

// Every picture and sound of the game beyond the floor objects' pictures.
std::vector<AssetLoadList::Entry> gameEntries() {
    // An entry holds its group, the files it reads and the call that loads them. The calls capture
    // nothing, since the paths are constants of this namespace, so they can be stored and run
    // later. The Audio entry lists no files.
    return {
        {Group::SHARED, {SHADOW}, [] { WallObject::loadAssets(SHADOW); }},
        {Group::ITEMS, {CONGRATULATIONS},
         [] { Podium::loadAssets(CONGRATULATIONS, {417, 153, 104, 30}); }},
        {Group::ITEMS, {CONGRATULATIONS},
         [] {
             FloatingFish::loadAssets(CONGRATULATIONS, {2, 51, 90, 95}, {2, 148, 93, 95},
                                      {508, 51, 90, 95}, {505, 148, 93, 95});
         }},
        {Group::SHARED, {WALL_MISC},
         [] { Pipe::loadAssets(WALL_MISC, {2, 53, 24, 32}, {158, 53, 24, 32}); }},
        {Group::SHARED, {WALL_MISC},
         [] {
             // The three rectangles are passed as one braced argument, hence the extra braces.
             Obstacle::loadAssets(WALL_MISC,
                                  {{{30, 53, 24, 32}, {56, 53, 24, 32}, {82, 53, 24, 32}}});
         }},
        {Group::SHARED, {WALL_MISC},
         [] { Stompblock::loadAssets(WALL_MISC, {2, 20, 24, 32}, {158, 20, 24, 32}); }},
        {Group::ITEMS, {WALL_MISC}, [] { Banana::loadAssets(WALL_MISC, {2, 129, 16, 16}); }},
        {Group::ITEMS, {WALL_MISC}, [] { GreenShell::loadAssets(WALL_MISC, {83, 129, 16, 16}); }},
        {Group::ITEMS, {WALL_MISC}, [] { RedShell::loadAssets(WALL_MISC, {172, 129, 16, 16}); }},
        {Group::ITEMS, {COIN},
         [] { EffectCoin::loadAssets(COIN, {0, 0, 16, 16}, {16, 0, 16, 16}, {32, 0, 16, 16}); }},
        {Group::ITEMS, {PARTICLES},
         [] {
             EffectDrown::loadAssets(PARTICLES, {96, 61, 8, 16}, {105, 53, 24, 24},
                                     {130, 61, 8, 16}, {79, 61, 16, 8}, {79, 52, 16, 8});
         }},
        {Group::ITEMS, {PARTICLES},
         [] {
             EffectSparkles::loadAssets(PARTICLES, {1, 85, 24, 16}, {26, 85, 24, 16},
                                        {51, 85, 24, 16}, {76, 85, 24, 16});
         }},
        {Group::SHARED, {}, [] { Audio::loadAll(); }},
        {Group::SHARED, {RANKING},
         [] {
             EndRanks::loadAssets(RANKING, {1, 1, 14, 16}, {18, 1, 14, 16}, {35, 1, 14, 16}, 17,
                                  {52, 1, 8, 16}, {52, 18, 8, 16}, {52, 35, 8, 16}, 9);
         }},
        {Group::SHARED, {LETTERS, LETTERS_ALPHA},
         [] { TextUtils::loadAssets(LETTERS, LETTERS_ALPHA, {1, 1}, {1, 32}); }},
        {Group::SHARED, {TITLE_BACKGROUND},
         [] {
             // The same sheet also supplies the standings screen in the last entry, so a change to
             // its layout touches both.
             StateStart::loadBackgroundAssets(TITLE_BACKGROUND, {246, 16, 512, 224},
                                              {6, 16, 234, 76});
         }},
        {Group::SHARED, {PLAYER_SELECTION},
         [] {
             StatePlayerSelection::loadAssets(PLAYER_SELECTION, {0, 0, 256, 224},
                                              {281, 146, 38, 35}, {272, 24, 256, 16},
                                              {352, 57, 16, 8}, {376, 48, 34, 10},
                                              {376, 59, 34, 10}, {352, 67, 16, 8});
         }},
        {Group::SHARED, {CONGRATULATIONS},
         [] {
             // Podium and FloatingFish use this sheet too, but they are in ITEMS; this entry is
             // SHARED and does not belong to what loadItemAssets() asks for.
             StateCongratulations::loadAssets(CONGRATULATIONS, {410, 2, 141, 14}, 15,
                                              {553, 2, 10, 15}, {564, 2, 12, 15},
                                              {577, 2, 12, 15}, 16, {418, 192, 16, 16},
                                              {418, 209, 16, 16}, {418, 227, 16, 16}, 20,
                                              {65, 2, 62, 22});
         }},
        {Group::SHARED, {TITLE_BACKGROUND},
         [] {
             // Left, top, width and height: first the scrolling band, 512 by 256, then the panel,
             // 256 by 224, the size that the standings' layout fractions are based on.
             StateGPStandings::loadAssets(TITLE_BACKGROUND, {764, 16, 512, 256},
                                          {887, 301, 256, 224});
         }},
    };
}
}  // namespace

const AssetLoadList& StateInitLoad::loadList() {
    // Built on the first call and kept for the rest of the run, so every caller gets the same
    // list.
    static const AssetLoadList list = [] {
        // The floor objects' entries come first and the rest are appended after them.
        std::vector<AssetLoadList::Entry> entries = FloorObjectPictures::loadEntries();
        // The temporary vector lives until the loop ends, so its entries can be moved out instead
        // of copied.
        for (AssetLoadList::Entry& entry : gameEntries()) entries.push_back(std::move(entry));
        return AssetLoadList(std::move(entries));
    }();
    return list;
}



void StateInitLoad::init() {
    time = sf::Time::Zero;
    sf::Image logo;
    // If the logo cannot be read, the texture is left as it is, and draw() copes with one of zero
    // width.
    if (PictureFile::loadImage(logo, LOGO_FILE)) PictureFile::wholeTexture(logoTexture, logo);
    // Kept for update(), which plays this value on its first call.
    dingSound = Audio::loadDing();
    // The whole list is run inside init(), so the splash's clock has not started to advance yet.
    loadAllGameTextures();
}

void StateInitLoad::loadFloorObjectAssets() { loadList().run(Group::FLOOR_OBJECTS); }

void StateInitLoad::loadItemAssets() { loadList().run(Group::ITEMS); }

void StateInitLoad::loadAllGameTextures() { loadList().run(); }

int StateInitLoad::logoAlpha(const sf::Time& time) {
    // Until the chime's time the logo is whole; this also keeps the fraction below from being
    // negative.
    if (time < DING_TIME) return static_cast<int>(OPAQUE);
    const float faded = (time - DING_TIME).asSeconds() / (END_TIME - DING_TIME).asSeconds();
    // At 1.375 seconds the fraction is 0.625 / 1.25, or 0.5, which gives 127. Past END_TIME the
    // result is held at 0, since a negative value would wrap round in draw()'s cast to a byte and
    // show the logo again.
    return static_cast<int>(std::max(OPAQUE * (1.0f - faded), 0.0f));
}

bool StateInitLoad::update(const sf::Time& deltaTime) {
    time += deltaTime;
    // The first update only starts the sound. Even if it lasts longer than END_TIME, the next
    // screen waits for the following one.
    if (!dingPlayed) {
        Audio::play(dingSound, false);
        dingPlayed = true;
    } else if (time >= END_TIME) {
        // The condition stays true from here on, which is what brings a title back when this state
        // is updated again.
        pushNextScreen();
    }
    return true;
}

void StateInitLoad::pushNextScreen() {
    // A fresh title every time: at start-up, and whenever everything above this state has gone
    // (a series ended or was given up, the game was left from the demo).
    auto title = std::make_shared<StateStart>(game);
    // Set up before it is pushed, so the title is ready when it joins the stack.
    title->init();
    game.pushState(title);
    // Started to join a server: its lobby at once, over the title the player comes back to.
    if (const std::optional<Net::ServerAddress> server = game.takeJoinRequest()) {
        // Called after the push, so that the title is already on the stack beneath whatever this
        // opens. The shared pointer here keeps it alive meanwhile.
        title->joinAtOnce(*server);
    }
}

void StateInitLoad::draw(sf::RenderTarget& target) {
    target.clear(sf::Color::Black);
    // After the splash only the black screen is left.
    if (time >= END_TIME) return;
    sf::Sprite logo(logoTexture);
    // The logo fills the window's width, whatever its own size.
    const float scale = static_cast<float>(target.getSize().x) /
                        static_cast<float>(std::max(1u, logoTexture.getSize().x));
    // One factor for both directions keeps the logo's shape: 320 pixels in a window 1280 wide are
    // drawn 4 times as large. An empty texture counts as 1 wide, to avoid dividing by zero.
    logo.setScale(scale, scale);
    // White leaves the picture's own colours unchanged, so only the opacity varies.
    logo.setColor(sf::Color(255, 255, 255, static_cast<sf::Uint8>(logoAlpha(time))));
    target.draw(logo);
}

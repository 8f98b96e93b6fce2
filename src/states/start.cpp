/*
 * Runs the title screen: it passes events and time to the menu object, and shows the landscape,
 * the kart parade and the panel that fits the menu's state. Races, replays and online play are
 * started here by building the next state and pushing it on the game's stack. The course lives in
 * the Map singleton, which a background thread reads while it loads the guidance for the demo; the
 * paths here that load another course, start a race or start the demo therefore join that thread
 * first. A circuit preview asked for during the load is kept and shown once the load has ended.
 */
#include "states/start.h"

#include <SFML/Graphics/RectangleShape.hpp>
#include <SFML/Graphics/Sprite.hpp>
#include <SFML/Window/VideoMode.hpp>

#include <algorithm>
#include <array>
#include <filesystem>
#include <iostream>
#include <memory>
#include <utility>

#include "app/game.h"
#include "audio/audio.h"
#include "gui/fadelayer.h"
#include "gui/menuline.h"
#include "gui/menupanel.h"
#include "gui/picturefile.h"
#include "gui/recordpanel.h"
#include "gui/textutils.h"
#include "input/input.h"
#include "map/map.h"
#include "race/racegrid.h"
#include "replay/ghostfiles.h"
#include "saved/preferences.h"
#include "saved/records.h"
#include "saved/settings.h"
#include "shared/gamerandom.h"
#include "online/gamelinks.h"
#include "states/online.h"
#include "states/congratulations.h"
#include "states/racedemo.h"
#include "states/racemanager.h"
#include "states/replaysmenu.h"
#include "states/startmenudrawing.h"
#include "states/startmenulayout.h"

// Static, so one pair of textures serves whichever title state exists. loadBackgroundAssets must
// have filled both before the first draw, which takes its scale from the background's height.
sf::Texture StateStart::assetBackground;
sf::Texture StateStart::assetLogo;

namespace {

using Layout = StartMenuLayout;
using Panel = StartMenuLayout::Panel;
using StartMenuDrawing::drawPanel;
using StartMenuDrawing::scaled;
using StartMenuDrawing::windowOf;
using StartMenuDrawing::writeLine;
using StartMenuDrawing::writeMenuLine;

// Indexed by the menu's line number, so the order must follow the menu's own. If MENU_LINES grew
// without a text here, the array would still compile, with a null pointer at its end that cannot
// become a std::string.
const std::array<const char*, StartMenu::MENU_LINES> MENU_TEXTS = {
    "grand prix", "versus", "time trial", "2 players", "online", "replays", "controls", "settings"};
static_assert(StartMenu::MENU_LINES <= StartMenuLayout::MOST_MENU_LINES,
              "the main menu's lines must fit under the logo");
const std::array<const char*, StartMenu::TWO_PLAYER_LINES> TWO_PLAYER_TEXTS = {
    "2p grand prix", "2p versus"};
// The cup menu's heads of its trophy columns, one per class.
const std::array<const char*, __NUM_CC_OPTIONS> CUP_CLASS_HEADS = {"50", "100", "150"};
// The dots pad each text to 15 characters, so that the class numbers end at the same character; a
// changed text has to keep that length.
const std::array<const char*, StartMenu::CC_LINES> CC_TEXTS = {
    "easy......50 cc", "normal...100 cc", "hard.....150 cc"};
// Paired by index with the values array in drawSettingsMenu: a line moved here must move there
// too.
const std::array<const char*, StartMenu::SETTINGS_LINES> SETTING_TEXTS = {
    "music volume", "sfx volume", "window scale", "full screen", "auto pause"};
// Written at the same centre as the value itself, so the gap has to be wide enough for the longest
// value text.
const char* const VALUE_BOX = "<        >";
// The controls menu's hint while it waits for the new key or pad button (the menu's cancel key
// and the stick give the capture up), and why a key was refused.
const char* const WAITING_HINT = "key/pad (";
const char* const CANCELS_HINT = " cancels)";
const char* const NO_NAME_HINT = "that key has no name";
const char* const FULL_SCREEN_HINT = "f11 is for full screen";
const char* const WOULD_LOCK_HINT = "it would lock you in";

// The preview camera stands between these two grid places, just behind the last karts.
constexpr int PREVIEW_GRID_PLACE_A = 10;
constexpr int PREVIEW_GRID_PLACE_B = 9;

void fillRect(sf::RenderTarget& target, const sf::FloatRect& area, const sf::Color& color) {
    sf::RectangleShape rectangle({area.width, area.height});
    rectangle.setPosition(area.left, area.top);
    rectangle.setFillColor(color);
    target.draw(rectangle);
}

}  // namespace

// The parade gets NUM_DRIVERS karts, and drawParade uses its indices on the karts list that init
// fills from DRIVER_ASSET_NAMES, so the two counts have to agree.
StateStart::StateStart(Game& game) : State(game), menu(*this), parade(NUM_DRIVERS) {}

// The thread runs a method of this object, and destroying a std::thread that is still joinable
// ends the program, so the load is waited for here.
StateStart::~StateStart() { waitForBackgroundLoad(); }

void StateStart::loadBackgroundAssets(const std::string& file, const sf::IntRect& backgroundRect,
                                      const sf::IntRect& logoRect) {
    // The picture file is read once and both textures are cut from it; the image itself is dropped
    // on return.
    sf::Image image;
    PictureFile::loadImage(image, file);
    PictureFile::cutTexture(assetBackground, image, backgroundRect);
    assetBackground.setRepeated(true);  // it tiles as it scrolls
    PictureFile::cutTexture(assetLogo, image, logoRect);
}

// May be called again on the same state: the karts are rebuilt from nothing, the preview flag is
// cleared, and loadRandomMap joins a load still running before it starts another.
void StateStart::init() {
    Audio::play(Music::MENU_TITLE_SCREEN, true);
    karts.clear();
    // Reserved so that no animator moves once its sprite points at its own textures.
    karts.reserve(DRIVER_ASSET_NAMES.size());
    // The place of a sheet in this list becomes the kart's index, which drawParade uses together
    // with the parade's positions.
    for (const std::string& sheet : DRIVER_ASSET_NAMES) {
        karts.emplace_back(sheet.c_str());
        karts.back().loadTextures();
    }
    previewLoaded = false;
    notice = TitleNotice::take();
    loadRandomMap();
}

// Only the guidance is loaded in the background. The course itself is loaded here, on the calling
// thread, so that the new thread finds it complete.
void StateStart::loadRandomMap() {
    waitForBackgroundLoad();
    // Lowered before the thread starts. Lowered afterwards, it could wipe out the thread's own
    // "true", and a requested preview would then wait for ever.
    demoCircuitLoaded = false;
    // The remainder keeps the index within the list, from 0 to NUM_CIRCUITS - 1.
    demoAvailable = Map::loadCourse(CIRCUIT_ASSET_NAMES[rand15() % NUM_CIRCUITS]);
    if (!demoAvailable) {
        // The flag means "no load is running" rather than "a circuit is there". Left false, it
        // would hold back every preview, although no thread will come to raise it.
        demoCircuitLoaded = true;  // nothing to build: the title simply has no demo
        return;
    }
    // Assigning to a std::thread that is still joinable ends the program; the wait at the top of
    // this method rules that out.
    loadingThread = std::thread(&StateStart::asyncLoad, this);
}

// Body of the loading thread. The flag is raised last, so whoever sees it true knows that the
// guidance is finished.
void StateStart::asyncLoad() {
    loadGuidance();
    demoCircuitLoaded = true;
}

// Takes no circuit: it works on the course Map holds, so a successful loadCourse has to come
// first.
void StateStart::loadGuidance() { Map::loadAI(); }

// Blocks the caller until the load ends. It can be called at any time and repeatedly, since a
// thread never started or already joined is not joinable.
void StateStart::waitForBackgroundLoad() {
    if (loadingThread.joinable()) loadingThread.join();
}

// Only notes the circuit and tries at once. If the background load is still running, update tries
// again on later frames; a newer request simply replaces the one waiting, so after quick moves
// through the list only the last circuit is loaded.
void StateStart::loadPreview(RaceCircuit circuit) {
    previewLoaded = true;
    requestedPreview = circuit;
    showRequestedPreview();
}

void StateStart::showRequestedPreview() {
    // Loading a course while the background load reads the course singleton would pull it
    // away under the loading thread: the preview waits for that load to end.
    if (!requestedPreview || !demoCircuitLoaded) return;
    // The raised flag says the guidance is done, not that the thread has returned; the join closes
    // that short gap.
    waitForBackgroundLoad();
    // Copied out because the reset on the next line destroys the stored value. The request is
    // cleared before the load, so that a circuit that fails is reported once and not tried again
    // on each update.
    const RaceCircuit circuit = *requestedPreview;
    requestedPreview.reset();
    if (!Map::loadCourse(CIRCUIT_ASSET_NAMES[circuit])) {
        // Without a preview circuit drawPreview draws nothing and the logo keeps its full
        // strength, so the textures of an earlier circuit are not shown for the refused one.
        previewCircuit.reset();
        notice = TitleNotice::circuitRefused(circuit, Map::getLoadProblem());
        return;
    }
    unsigned int width = 0, height = 0;
    game.getCurrentResolution(width, height);  // the size the screens draw at
    renderPreview({width, height}, previewTexture);
    Map::mapTexture(layoutTexture);
    // The ghost files are looked up by the last part of the asset path: "a/b/c" gives "c". A name
    // ending in a slash would give an empty string.
    const std::string folder =
        std::filesystem::path(CIRCUIT_ASSET_NAMES[static_cast<std::size_t>(circuit)]).filename();
    // Looked up for the engine class chosen at this moment. Another class needs another
    // loadPreview for its time to appear.
    ghostTime = GhostFiles::timeToBeat(folder, menu.getCCOption());
    // Set last: drawPreview and drawLogo take it as the sign that the textures are ready.
    previewCircuit = circuit;
}

void StateStart::renderPreview(const sf::Vector2u& window, sf::Texture& texture) {
    // The mean of the two grid places, turned from map pixels into Map's normalised units: x
    // values of 100 and 120 give 110, times PIXELS_TO_NORMALISED. The places belong to the course
    // now in Map, so it must already be the one to preview.
    const sf::Vector2f camera = (Map::getPlayerInitialPosition(PREVIEW_GRID_PLACE_A) +
                                 Map::getPlayerInitialPosition(PREVIEW_GRID_PLACE_B)) /
                                2.0f * Map::PIXELS_TO_NORMALISED;
    Map::circuitTexture(camera, RaceGrid::START_ANGLE, texture, Layout::previewSize(window));
}

void StateStart::handleEvent(const sf::Event& event) { menu.handleEvent(event); }

bool StateStart::update(const sf::Time& deltaTime) {
    // The parade stands still while the menu does not show it, and goes on later from where it
    // stopped.
    if (menu.showsParade()) parade.update(deltaTime);
    notice.update(deltaTime);
    menu.update(deltaTime);
    // Nothing but the flag tells that the background load has ended, so a waiting request is tried
    // on each update. With no request this returns at once.
    showRequestedPreview();
    return true;
}

void StateStart::playSound(SFX sfx) { Audio::play(sfx, false); }

// False when the random course could not be loaded. True does not mean that the guidance is ready
// yet; startDemo waits for that itself.
bool StateStart::isDemoAvailable() const { return demoAvailable; }

void StateStart::startDemo() {
    // The loading thread has set its flag; joined, it no longer touches the guidance field.
    waitForBackgroundLoad();
    auto demo = std::make_shared<StateRaceDemo>(game);
    demo->init();
    game.pushState(demo);
}

void StateStart::launchSeries(RaceMode raceMode, CCOption ccOption, RaceCircuit circuit,
                              RaceCup cup) {
    launch(raceMode, ccOption, circuit, cup, 1);
}

void StateStart::launchTwoPlayerSeries(RaceMode raceMode, CCOption ccOption,
                                       RaceCircuit circuit, RaceCup cup) {
    launch(raceMode, ccOption, circuit, cup, 2);
}

// Both the one-player and the two-player start end here and differ only in the number of players.
// A wrong mode is reported and nothing is pushed, so the title stays; a wrong class is reported
// too, but the series still starts.
void StateStart::launch(RaceMode raceMode, CCOption ccOption, RaceCircuit circuit, RaceCup cup,
                        std::size_t players) {
    // Joined before anything is set up, so the race never shares Map with the loading thread.
    waitForBackgroundLoad();
    if (raceMode != RaceMode::GRAND_PRIX && raceMode != RaceMode::VERSUS &&
        raceMode != RaceMode::TIME_TRIAL) {
        std::cerr << "Error: wrong gamemode selected" << std::endl;
        return;
    }
    float speedScale = 1.0f;
    float playerCharacterMultiplier = 1.0f;
    // The class is also the index into both factor tables, so this range check guards those reads.
    // It relies on CC_50 and CC_150 being the lowest and highest classes. Outside the range both
    // factors stay at 1.
    if (ccOption >= CCOption::CC_50 && ccOption <= CCOption::CC_150) {
        speedScale = CC_SPEED_SCALE_FACTORS[ccOption];
        playerCharacterMultiplier = CC_PLAYER_CHARACTER_MULTIPLIERS[ccOption];
    } else {
        std::cerr << "Error: Invalid CC option" << std::endl;
        // The series still needs a class for its computer drivers' tables.
        ccOption = CCOption::CC_100;
    }
    auto manager = std::make_shared<StateRaceManager>(game, raceMode, ccOption, players);
    // The manager is set up and given its keys before the push, so it is complete by the time the
    // game knows of it.
    manager->init(speedScale, playerCharacterMultiplier, circuit, cup);
    // Keys pressed while the title faded out count for the driver selection.
    manager->handOnKeys(menu.takeKeysAhead());
    game.pushState(manager);
}

void StateStart::openReplays() {
    auto replays = std::make_shared<StateReplays>(game);
    // The listing starts as an empty optional, which getListing dereferences, so the list has to
    // be read before the state is pushed.
    replays->init();
    game.pushState(replays);
}

void StateStart::startOnline(const OnlineMenu::Request& request) {
    // The online race loads its circuit when it starts: never under the background load.
    waitForBackgroundLoad();
    std::string problem;
    OnlineSession::Links links = GameLinks::make(problem);
    // An empty factory is the sign of failure, with the reason in the problem text. The title then
    // stays and shows that reason as its notice.
    if (!links.factory) {
        std::cerr << "Error: no online race: " << problem << std::endl;
        notice = TitleNotice(TitleNotice::wrap("no online race: " + problem));
        return;
    }
    OnlineSession::Request asked;
    // The menu's purposes are mapped onto the session's by name, so the two enums need not share
    // an order. Whatever is neither HOST nor WATCH becomes JOIN.
    asked.purpose = request.purpose == OnlineMenu::Purpose::HOST    ? OnlineSession::Purpose::HOST
                    : request.purpose == OnlineMenu::Purpose::WATCH ? OnlineSession::Purpose::WATCH
                                                                    : OnlineSession::Purpose::JOIN;
    asked.names = request.names;
    asked.server = request.server;
    // The port comes from the preferences, not from the menu's request as the names and the server
    // do.
    asked.hostPort = Preferences::getHostPort();
    // The links are moved into the session and must not be used after this line.
    auto session = std::make_shared<OnlineSession>(asked, std::move(links));
    // The callback holds a bare pointer to this state, so the title must outlive the screen that
    // may call it. It stays beneath that screen on the stack.
    auto screen = std::make_shared<StateOnline>(
        game, session, [this](const std::vector<std::string>& lines) { showNotice(lines); });
    game.pushState(screen);
}

void StateStart::exitGame() {
    // This state and the loading state beneath it: the stack empties and the game ends.
    game.popState();
    game.popState();
}

void StateStart::applyResolution() { game.updateResolution(); }

void StateStart::toggleFullscreen() { game.toggleFullscreen(); }

unsigned int StateStart::getDesktopHeight() const {
    return sf::VideoMode::getDesktopMode().height;
}

// The order of the calls is the order of the layers. The notice lies over the menus, the exit
// question blacks out both, and the fade covers everything. Each drawing method decides for itself
// whether the present state shows it, so all of them can be called on every frame.
void StateStart::draw(sf::RenderTarget& target) {
    target.clear(sf::Color::Black);
    const float scale =
        Layout::backgroundScale(static_cast<float>(target.getSize().y), assetBackground.getSize().y);
    drawBackground(target, scale);
    drawParade(target, scale);
    drawPreview(target);
    drawLogo(target, scale);
    drawTitlePrompt(target, scale);
    drawMainMenu(target, scale);
    drawEngineClassMenu(target, scale);
    drawCupMenu(target, scale);
    drawCircuitMenu(target, scale);
    drawCircuitRecords(target, scale);
    drawControlsMenu(target, scale);
    drawSettingsMenu(target, scale);
    drawOnlineMenu(target, scale);
    notice.draw(target);
    drawExitQuestion(target, scale);
    drawFade(target);
}

void StateStart::drawBackground(sf::RenderTarget& target, float scale) const {
    // The offset is in background pixels, so the landscape scrolls at the same pace on screen
    // whatever the window scale.
    const sf::Vector2i size(assetBackground.getSize());
    sf::Sprite background(assetBackground);
    // The rectangle starts at the offset, cut to a whole pixel, and is as wide as the texture, so
    // it runs past the right edge, where the repeated texture starts over. With a width of 512 and
    // an offset of 100.7 it covers columns 100 to 611, of which 512 to 611 show columns 0 to 99.
    background.setTextureRect(
        sf::IntRect(static_cast<int>(parade.getBackgroundOffset()), 0, size.x, size.y));
    background.setScale(scale, scale);
    target.draw(background);
}

void StateStart::drawParade(sf::RenderTarget& target, float scale) const {
    const sf::Vector2f window = windowOf(target);
    const std::vector<sf::Vector2f>& positions = parade.getPositions();
    // The indices serve both the positions and the karts. A kart drawn later covers those before
    // it, so the parade's order settles who is in front.
    for (const int i : parade.drawOrder()) {
        const sf::Vector2f& position = positions[i];
        // An exact comparison of floats, which holds only as long as the parade stores this very
        // constant for a waiting kart and never computes with it.
        if (position.x == KartParade::WAITING) continue;
        sf::Sprite kart = karts[i].getMinimapSprite(0.0f, scale * Layout::PARADE_KART_SCALE);
        // Replaces whatever origin the minimap sprite came with, so that the position below is the
        // kart's top left corner.
        kart.setOrigin(0.0f, 0.0f);
        // Positions are shares of the window: x 0.5 in a window 1024 wide gives 512. The bobbing
        // is added as a share of the height, before the scaling.
        kart.setPosition(position.x * window.x,
                         (position.y + KartParade::bobOffset(position.x)) * window.y);
        target.draw(kart);
    }
}

void StateStart::drawPreview(sf::RenderTarget& target) const {
    const sf::Vector2f size(previewTexture.getSize());
    // A texture that was never filled has a height of 0, and the scale further down divides by it;
    // the size test keeps that out.
    if (!Layout::showsPreview(menu.getState(), menu.getRaceMode()) || !previewCircuit ||
        size.y <= 0.0f) {
        return;
    }
    const sf::Vector2f window = windowOf(target);
    // Fitted to the window's height; the width follows and is centred. A texture of 300 by 240 in
    // a window of 512 by 480 is doubled to 600 wide and starts at x -44, so both sides are cut
    // equally.
    const float scale = window.y / size.y;
    sf::Sprite preview(previewTexture);
    preview.setScale(scale, scale);
    preview.setPosition((window.x - size.x * scale) / 2.0f, 0.0f);
    // Used for the layout as well, so the two appear together. It must lie between 0 and 255: the
    // cast to a byte would wrap a larger value round to a faint one.
    const int alpha = Layout::previewAlpha(menu.getState(), menu.getStateSeconds());
    preview.setColor(sf::Color(255, 255, 255, static_cast<sf::Uint8>(alpha)));
    target.draw(preview);
    // The circuit's layout takes the logo's place: its minimap over the upper half.
    sf::Sprite layout(layoutTexture);
    const float layoutWidth = static_cast<float>(layoutTexture.getSize().x);
    // The layout fills the window's width. The lower bound of 1 avoids a division by zero for a
    // texture with no width.
    const float layoutScale = window.x / std::max(1.0f, layoutWidth);
    layout.setScale(layoutScale, layoutScale);
    layout.setColor(sf::Color(255, 255, 255, static_cast<sf::Uint8>(alpha)));
    target.draw(layout);
}

void StateStart::drawLogo(sf::RenderTarget& target, float scale) const {
    sf::Sprite logo(assetLogo);
    // The circuit's layout comes in its place.
    if (Layout::showsPreview(menu.getState(), menu.getRaceMode()) && previewCircuit) {
        const int layout = Layout::previewAlpha(menu.getState(), menu.getStateSeconds());
        // The logo fades out exactly as the layout fades in: at a layout alpha of 64 the logo has
        // 191. When no preview is ready this is skipped and the logo stays whole.
        logo.setColor(sf::Color(255, 255, 255, static_cast<sf::Uint8>(255 - layout)));
    }
    // With the origin at half the width, the layout's logo point is the middle of its top edge,
    // whatever the picture's width.
    logo.setOrigin(static_cast<float>(assetLogo.getSize().x) / 2.0f, 0.0f);
    logo.setScale(scale, scale);
    logo.setPosition(scaled(Layout::ABS_LOGO, windowOf(target)));
    target.draw(logo);
}

void StateStart::drawTitlePrompt(sf::RenderTarget& target, float scale) const {
    if (!Layout::showsTitlePrompt(menu.getState(), menu.getStateSeconds())) return;
    // The key's name is read at each draw, so the prompt follows a key that has been rebound.
    const std::string text = "press " + Input::getKeyCodeName(Input::get(Key::ACCEPT));
    TextUtils::write(target, text, scaled(Layout::ABS_TITLE_PROMPT, windowOf(target)), scale,
                     sf::Color::White, true, TextUtils::TextAlign::CENTER,
                     TextUtils::TextVerticalAlign::CENTER);
}

void StateStart::drawMainMenu(sf::RenderTarget& target, float scale) const {
    // drawPanel stands first in the condition so that it is called in every state, while the lines
    // are written only once the menu is in this one. The other panels below follow the same
    // pattern; swapping the two tests would stop the panel from being drawn outside its state.
    if (!drawPanel(target, Panel::MENU, menu, scale) || menu.getState() != StartMenuState::MENU) return;
    const bool two = menu.isTwoPlayers();
    const bool online = menu.isOnlineLines();
    // The two-player lines win over the online lines if both hold. The same order of tests picks
    // the texts in the loop, so the count always belongs to the list that is read.
    const int lines = two      ? StartMenu::TWO_PLAYER_LINES
                      : online ? StartMenu::ONLINE_LINES
                               : StartMenu::MENU_LINES;
    for (int line = 0; line < lines; line++) {
        const std::string text = two      ? TWO_PLAYER_TEXTS[line]
                                 : online ? onlineLineText(line)
                                          : MENU_TEXTS[line];
        writeMenuLine(target, text, Layout::ABS_MENU + Layout::menuLine(line), scale,
                      line == menu.getCursor());
    }
}

void StateStart::drawEngineClassMenu(sf::RenderTarget& target, float scale) const {
    if (!drawPanel(target, Panel::CC, menu, scale) || menu.getState() != StartMenuState::CC) return;
    for (int line = 0; line < StartMenu::CC_LINES; line++) {
        writeMenuLine(target, CC_TEXTS[line],
                      Layout::ABS_CC + Layout::REL_CC0 + static_cast<float>(line) * Layout::REL_CCDY,
                      scale, line == menu.getCursor());
    }
}

void StateStart::drawCupMenu(sf::RenderTarget& target, float scale) const {
    if (!drawPanel(target, Panel::CUP, menu, scale) || menu.getState() != StartMenuState::CUP) return;
    const sf::Vector2f window = windowOf(target);
    const sf::Vector2f firstColumn = Layout::ABS_CUP + Layout::REL_CUP_TROPHY0;
    // One step of REL_CUP_TROPHYDX for each class: the third head stands two steps right of the
    // first, in line with the trophies below, which use the same step.
    for (int cc = 0; cc < __NUM_CC_OPTIONS; cc++) {
        const sf::Vector2f head = firstColumn + Layout::REL_CUP_HEADS +
                                  static_cast<float>(cc) * Layout::REL_CUP_TROPHYDX;
        TextUtils::write(target, CUP_CLASS_HEADS[static_cast<std::size_t>(cc)],
                         scaled(head, window), scale, Color::MenuSecondary, true,
                         TextUtils::TextAlign::CENTER);
    }
    for (int line = 0; line < StartMenu::CUP_LINES; line++) {
        const sf::Vector2f row =
            Layout::ABS_CUP + Layout::REL_CUP0 + static_cast<float>(line) * Layout::REL_CUPDY;
        writeMenuLine(target, CUP_DISPLAY_NAMES[static_cast<std::size_t>(line)],
                      row + Layout::REL_CUP_NAME, scale, line == menu.getCursor());
        // The row and column numbers are cast straight to the cup and the class, so the menu's
        // lines have to follow the order of both enums.
        for (int cc = 0; cc < __NUM_CC_OPTIONS; cc++) {
            // The height comes from the row and only x from the column, so the trophies of one cup
            // stay level.
            const sf::Vector2f centre(
                firstColumn.x + static_cast<float>(cc) * Layout::REL_CUP_TROPHYDX.x, row.y);
            drawTrophy(target, scale,
                       Records::trophy(static_cast<RaceCup>(line), static_cast<CCOption>(cc)),
                       scaled(centre, window), scaled(row + Layout::REL_CUP_NAME, window).y);
        }
    }
}

// A trophy won (its place's picture, its top at `top`), or a dash on the cup name's line.
void StateStart::drawTrophy(sf::RenderTarget& target, float scale, int place,
                            const sf::Vector2f& top, float nameTop) const {
    // Places count from 1 and the pictures from 0, so first place takes picture 0. The test sends
    // anything else, such as 0, to the dash and thereby also guards the array index.
    if (place < 1 || place > Records::TROPHY_PLACES) {
        TextUtils::write(target, "-", sf::Vector2f(top.x, nameTop), scale, Color::MenuPrimary,
                         true, TextUtils::TextAlign::CENTER);
        return;
    }
    const sf::Texture& picture = StateCongratulations::assetSmallTrophies[static_cast<std::size_t>(place - 1)];
    sf::Sprite trophy(picture);
    trophy.setOrigin(static_cast<float>(picture.getSize().x) / 2.0f, 0.0f);
    trophy.setScale(scale, scale);
    trophy.setPosition(top);
    target.draw(trophy);
}

void StateStart::drawCircuitMenu(sf::RenderTarget& target, float scale) const {
    if (!drawPanel(target, Panel::CIRCUIT, menu, scale) || menu.getState() != StartMenuState::CIRCUIT) {
        return;
    }
    // The cursor's cup: its name over its five circuits.
    const int cursor = menu.getCursor();
    const RaceCup cup = StartMenu::cupOfLine(cursor);
    TextUtils::write(target, Layout::cupHeading(cup),
                     scaled(Layout::ABS_CIRCUIT + Layout::REL_CIRCUIT_CUP, windowOf(target)),
                     scale, Color::MenuSecondary, true, TextUtils::TextAlign::CENTER);
    const int first = static_cast<int>(cup) * GRAND_PRIX_RACES;
    for (int line = 0; line < GRAND_PRIX_RACES; line++) {
        const RaceCircuit circuit = StartMenu::circuitOfLine(first + line);
        writeMenuLine(target, CIRCUIT_DISPLAY_NAMES[static_cast<std::size_t>(circuit)],
                      Layout::ABS_CIRCUIT + Layout::REL_CIRCUIT0 +
                          static_cast<float>(line) * Layout::REL_CIRCUITDY,
                      scale, first + line == cursor);
    }
}

void StateStart::drawCircuitRecords(sf::RenderTarget& target, float scale) const {
    if (!drawPanel(target, Panel::CIRCUIT_RECORDS, menu, scale) ||
        menu.getState() != StartMenuState::CIRCUIT) {
        return;
    }
    const Records::Best best =
        Records::best(StartMenu::circuitOfLine(menu.getCursor()), menu.getCCOption());
    // The time to beat in a time trial: the ghost's.
    const std::array<std::pair<const char*, sf::Time>, 3> lines = {
        {{"best race", best.race}, {"best lap", best.lap},
         {"ghost", ghostTime.value_or(sf::Time::Zero)}}};
    // The name starts at the row's left and the time ends at a fixed right edge, so times of
    // different length line up. A ghost that does not exist reaches timeText as a zero time.
    for (std::size_t line = 0; line < lines.size(); line++) {
        const sf::Vector2f row = Layout::ABS_CIRCUIT_RECORDS + Layout::REL_RECORD0 +
                                 static_cast<float>(line) * Layout::REL_RECORDDY;
        writeLine(target, lines[line].first, row, scale, Color::MenuSecondary);
        TextUtils::write(target, RecordPanel::timeText(lines[line].second),
                         scaled({Layout::ABS_CIRCUIT_RECORDS.x + Layout::REL_RECORD_TIME_END.x,
                                 row.y},
                                windowOf(target)),
                         scale, Color::MenuPrimaryOnFocus, true, TextUtils::TextAlign::RIGHT);
    }
}

void StateStart::drawControlsMenu(sf::RenderTarget& target, float scale) const {
    if (!drawPanel(target, Panel::CONTROLS, menu, scale) ||
        menu.getState() != StartMenuState::CONTROLS) {
        return;
    }
    const sf::Vector2f first = Layout::ABS_CONTROLS + Layout::REL_CONTROL0;
    // Players are 0 and 1 here, and playerTag adds one for the screen. The default hint finds the
    // other player as 1 minus this number, which works for these two values only.
    const std::size_t player = menu.getControlsPlayer();
    writeLine(target, playerTag(player) + " action", first, scale, Color::MenuSecondary);
    writeLine(target, "key", first + Layout::REL_CONTROLDX, scale, Color::MenuSecondary);
    writeLine(target, "pad", first + Layout::REL_CONTROL_PAD_DX, scale, Color::MenuSecondary);
    for (int line = 0; line < Input::NUM_ACTIONS; line++) {
        // The line number is the action's enum value as well as its cursor position, so the
        // actions must be numbered from 0 without gaps.
        const Key action = static_cast<Key>(line);
        const sf::Color& color = controlsLineColor(action);
        // The heading is row 0 and row 1 stays empty, so action 0 stands on row 2.
        const sf::Vector2f row = first + static_cast<float>(line + 2) * Layout::REL_CONTROLDY;
        // The colour and the cursor are passed separately, because the line under the cursor turns
        // green while it waits for a key.
        MenuLine::write(target, Input::getActionName(action), scaled(row, windowOf(target)),
                        scale, color, line == menu.getCursor());
        writeLine(target, Input::getKeyCodeName(Input::get(action, player)),
                  row + Layout::REL_CONTROLDX, scale, color);
        writeLine(target, padText(action, player), row + Layout::REL_CONTROL_PAD_DX, scale,
                  color);
    }
    const std::string hint = controlsHint();
    writeLine(target, hint, Layout::ABS_CONTROLS + Layout::REL_CONTROL_HINT, scale,
              Color::MenuSecondary);
}

void StateStart::drawSettingsMenu(sf::RenderTarget& target, float scale) const {
    if (!drawPanel(target, Panel::SETTINGS, menu, scale) ||
        menu.getState() != StartMenuState::SETTINGS) {
        return;
    }
    const sf::Vector2f window = windowOf(target);
    const sf::Vector2f first = Layout::ABS_SETTINGS + Layout::REL_SETTING0;
    writeLine(target, "setting", first, scale, Color::MenuSecondary);
    writeLine(target, "value", first + Layout::REL_SETTINGDX, scale, Color::MenuSecondary);
    // Built anew at each draw from the live settings, so a change shows at once. The order is that
    // of SETTING_TEXTS.
    const std::array<std::string, StartMenu::SETTINGS_LINES> values = {
        Layout::volumeText(Audio::getMusicVolume()), Layout::volumeText(Audio::getSfxVolume()),
        Layout::scaleText(static_cast<unsigned int>(Settings::instance.resolutionMultiplier)),
        Layout::onOffText(Preferences::isFullscreen()),
        Layout::onOffText(Preferences::isPauseOnFocusLoss())};
    for (int line = 0; line < StartMenu::SETTINGS_LINES; line++) {
        const bool focused = line == menu.getCursor();
        const sf::Color& color = MenuLine::colour(focused);
        const sf::Vector2f row = first + static_cast<float>(line + 2) * Layout::REL_SETTINGDY;
        writeMenuLine(target, SETTING_TEXTS[line], row, scale, focused);
        const sf::Vector2f box =
            scaled(row + Layout::REL_SETTINGDX + Layout::REL_SETTING_VALUE_CENTER, window);
        // The box comes first and the value is written over it around the same centre, so a value
        // of any length sits midway between the arrows.
        for (const std::string& text : {std::string(VALUE_BOX), values[line]}) {
            TextUtils::write(target, text, box, scale, color, true, TextUtils::TextAlign::CENTER);
        }
    }
}

// The line being bound is green while it waits for the key; a line that just gave its key up
// in exchange flashes green.
const sf::Color& StateStart::controlsLineColor(Key action) const {
    // The result is a reference, so each branch has to return one of the lasting Color constants;
    // a colour made here would be gone on return. The line under the cursor is settled first and
    // never shows the exchange flash.
    const int line = static_cast<int>(action);
    if (line == menu.getCursor()) {
        return menu.isWaitingForKey() ? Color::MenuActive : Color::MenuPrimaryOnFocus;
    }
    // With no exchange the optional is empty and equals no action. The player is compared too,
    // because the key may have been given up by the other player's action, whose line is not on
    // this page.
    const bool exchanged = menu.getExchangedAction() == action &&
                           menu.getExchangedPlayer() == menu.getControlsPlayer();
    return exchanged && menu.isExchangeLit() ? Color::MenuActive : Color::MenuPrimary;
}

// What the bottom line of the controls panel says: how to rebind, what to press, or which
// action took the old key of the one just bound.
std::string StateStart::controlsHint() const {
    // The first case that applies wins: a refusal, then the wait for a key, then an exchange, then
    // the general help. A refusal is therefore told even while the menu still waits.
    switch (menu.getRefusal()) {
        case Rebinding::Refusal::NO_NAME: return NO_NAME_HINT;
        case Rebinding::Refusal::FULL_SCREEN_KEY: return FULL_SCREEN_HINT;
        case Rebinding::Refusal::WOULD_LOCK: return WOULD_LOCK_HINT;
        case Rebinding::Refusal::NONE: break;
    }
    if (menu.isWaitingForKey()) {
        return WAITING_HINT + Input::getKeyCodeName(Input::get(Key::CANCEL)) + CANCELS_HINT;
    }
    if (const std::optional<Key> other = menu.getExchangedAction()) {
        const std::size_t owner = menu.getExchangedPlayer();
        // This reads what the other action is bound to now, from the pad or the keyboard according
        // to how the exchange was made.
        const std::string taken = menu.isExchangeByPad()
                                      ? padText(*other, owner)
                                      : Input::getKeyCodeName(Input::get(*other, owner));
        // The other player's action is named with its player.
        const std::string whose =
            owner == menu.getControlsPlayer() ? std::string() : playerTag(owner) + " ";
        // With player 0's page open, an action of player 1 is announced as "2p", its name, "takes"
        // and its key; one of player 0's own goes without the tag.
        return whose + Input::getActionName(*other) + " takes " + taken;
    }
    // Left and Right show the other player's keys.
    return Input::getKeyCodeName(Input::get(Key::ACCEPT)) + " rebinds  < > " +
           playerTag(1 - menu.getControlsPlayer()) + " keys";
}

// "1p", "2p".
std::string StateStart::playerTag(std::size_t player) { return std::to_string(player + 1) + "p"; }

// The pad button bound to the action; the steering and menu directions, with no button of
// their own, answer to the stick (and d-pad).
std::string StateStart::padText(Key action, std::size_t player) {
    const PadButton button = Input::getPad(action, player);
    // A bound button is named even for a direction. "stick" appears only for an action that has a
    // pad direction and no button, and an action with neither goes on to shortName with NONE.
    if (button == PadButton::NONE && Input::getPadDirection(action)) return "stick";
    return PadLayout::shortName(button);
}

void StateStart::drawExitQuestion(sf::RenderTarget& target, float scale) const {
    if (menu.getState() != StartMenuState::EXIT_QUESTION) return;
    const sf::Vector2f window = windowOf(target);
    // The menus, the logo and any notice have already been drawn by now, so the whole window is
    // painted over before the question is written.
    fillRect(target, {0.0f, 0.0f, window.x, window.y}, sf::Color::Black);
    // Halved as a whole number, so the text is centred on a full pixel: a width of 513 gives 256.
    const sf::Vector2f question(static_cast<float>(target.getSize().x / 2),
                                Layout::ABS_EXIT_QUESTION.y * window.y);
    TextUtils::write(target, "exit game?", question, Layout::EXIT_QUESTION_SCALE * scale,
                     Color::MenuSecondary, false, TextUtils::TextAlign::CENTER,
                     TextUtils::TextVerticalAlign::CENTER);
    // The answers in set B, centred both ways, the chosen one with the menus' cursor.
    const std::array<std::pair<const char*, sf::Vector2f>, 2> answers = {
        {{"yes", Layout::ABS_EXIT_YES}, {"no!", Layout::ABS_EXIT_NO}}};
    // The index is compared with the menu's cursor, so 0 has to remain "yes" and 1 "no!".
    for (int answer = 0; answer < static_cast<int>(answers.size()); answer++) {
        MenuLine::write(target, answers[answer].first, scaled(answers[answer].second, window),
                        Layout::EXIT_ANSWER_SCALE * scale, answer == menu.getCursor(), false,
                        TextUtils::TextAlign::CENTER, TextUtils::TextVerticalAlign::CENTER);
    }
}

void StateStart::drawFade(sf::RenderTarget& target) const {
    // Called in every state: the state and the time spent in it alone decide how strong the fade
    // is.
    FadeLayer::draw(target, Layout::fadeAlpha(menu.getState(), menu.getStateSeconds()));
}

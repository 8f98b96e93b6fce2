#pragma once

#include <SFML/Graphics/Rect.hpp>
#include <SFML/Graphics/Texture.hpp>

#include <atomic>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "app/state.h"
#include "entities/driver.h"
#include "entities/driveranimator.h"
#include "input/input.h"
#include "states/kartparade.h"
#include "states/startmenu.h"
#include "states/titlenotice.h"

// The title screen and every menu reachable from it: main menu, engine class, circuit with a
// live preview, key rebinding, settings and the exit question, over a scrolling landscape
// where the eight drivers parade. While it is shown, a random circuit and its guidance field
// are loaded in the background for the demo race. The menus' logic is StartMenu; this state
// owns the pictures, the parade and the loading thread, and draws.
class StateStart : public State, private StartMenu::Host {
   public:
    // Class-wide pictures, loaded once at start-up.
    static sf::Texture assetBackground;
    static sf::Texture assetLogo;

    explicit StateStart(Game& game);
    ~StateStart() override;
    StateStart(const StateStart&) = delete;
    StateStart& operator=(const StateStart&) = delete;

    // The scrolling landscape (made to repeat) and the logo, from two rectangles of one file.
    static void loadBackgroundAssets(const std::string& file, const sf::IntRect& backgroundRect,
                                     const sf::IntRect& logoRect);

    // Title music, the parade karts, and the background load of a random circuit.
    void init();

    void handleEvent(const sf::Event& event) override;
    bool update(const sf::Time& deltaTime) override;
    void draw(sf::RenderTarget& target) override;
    std::string string() const override { return "Start"; }

    // Loads a random circuit for the demo here and its guidance field on a second thread. A
    // circuit that does not load leaves the title without a demo.
    void loadRandomMap();
    // Loads a circuit and renders its preview. While the background load still runs the
    // request waits for it, so the course is never replaced under the loading thread. A circuit
    // that does not load shows no preview, and a notice says why.
    void loadPreview(RaceCircuit circuit) override;
    // The preview of the circuit loaded in the course singleton, seen from just behind its grid,
    // rendered for a window of the given size.
    static void renderPreview(const sf::Vector2u& window, sf::Texture& texture);

    // Straight into joining a server (the game was started with --join).
    void joinAtOnce(const Net::ServerAddress& server) { menu.joinAtOnce(server); }
    // Shows lines on the title, as its own notices are shown.
    void showNotice(const std::vector<std::string>& lines) { notice = TitleNotice(lines); }

    const StartMenu& getMenu() const { return menu; }
    const KartParade& getParade() const { return parade; }
    bool isDemoCircuitLoaded() const override { return demoCircuitLoaded; }
    bool isPreviewLoaded() const override { return previewLoaded; }
    // The circuit whose preview is shown (none before the first one is rendered).
    std::optional<RaceCircuit> getPreviewCircuit() const { return previewCircuit; }
    const sf::Texture& getPreviewTexture() const { return previewTexture; }
    // The previewed circuit's layout: its minimap, over the upper half while the circuits are
    // chosen.
    const sf::Texture& getLayoutTexture() const { return layoutTexture; }
    // The time the previewed circuit's ghost drove at the chosen class (none: no ghost).
    std::optional<sf::Time> getGhostTime() const { return ghostTime; }
    const TitleNotice& getNotice() const { return notice; }
    // Waits for the background load to end (nothing to wait for once it has been joined).
    void waitForBackgroundLoad();

   protected:
    // The background load's work: the guidance field of the loaded circuit.
    virtual void loadGuidance();

   private:
    // StartMenu::Host
    void playSound(SFX sfx) override;
    bool isDemoAvailable() const override;
    void startDemo() override;
    void launchSeries(RaceMode raceMode, CCOption ccOption, RaceCircuit circuit,
                      RaceCup cup) override;
    void launchTwoPlayerSeries(RaceMode raceMode, CCOption ccOption, RaceCircuit circuit,
                               RaceCup cup) override;
    void launch(RaceMode raceMode, CCOption ccOption, RaceCircuit circuit, RaceCup cup,
                std::size_t players);
    void openReplays() override;
    void startOnline(const OnlineMenu::Request& request) override;
    void exitGame() override;
    void applyResolution() override;
    void toggleFullscreen() override;
    unsigned int getDesktopHeight() const override;

    void asyncLoad();
    void showRequestedPreview();

    void drawBackground(sf::RenderTarget& target, float scale) const;
    void drawParade(sf::RenderTarget& target, float scale) const;
    void drawPreview(sf::RenderTarget& target) const;
    void drawLogo(sf::RenderTarget& target, float scale) const;
    void drawTitlePrompt(sf::RenderTarget& target, float scale) const;
    void drawMainMenu(sf::RenderTarget& target, float scale) const;
    void drawEngineClassMenu(sf::RenderTarget& target, float scale) const;
    void drawCupMenu(sf::RenderTarget& target, float scale) const;
    void drawTrophy(sf::RenderTarget& target, float scale, int place, const sf::Vector2f& top,
                    float nameTop) const;
    void drawCircuitMenu(sf::RenderTarget& target, float scale) const;
    void drawCircuitRecords(sf::RenderTarget& target, float scale) const;
    void drawControlsMenu(sf::RenderTarget& target, float scale) const;
    const sf::Color& controlsLineColor(Key action) const;
    std::string controlsHint() const;
    void drawSettingsMenu(sf::RenderTarget& target, float scale) const;
    // The online panel (startonlineview.cpp).
    void drawOnlineMenu(sf::RenderTarget& target, float scale) const;
    void drawOnlineField(sf::RenderTarget& target, float scale, const sf::Vector2f& at) const;
    void drawOnlineServers(sf::RenderTarget& target, float scale) const;
    std::string onlineHeading() const;
    std::string onlineKeys() const;
    // The main menu's lines while it shows the online ones.
    static std::string onlineLineText(int line);
    void drawExitQuestion(sf::RenderTarget& target, float scale) const;
    static std::string padText(Key action, std::size_t player = Input::PLAYER_1);
    static std::string playerTag(std::size_t player);
    void drawFade(sf::RenderTarget& target) const;

    StartMenu menu;
    KartParade parade;
    std::vector<DriverAnimator> karts;
    std::thread loadingThread;
    std::atomic<bool> demoCircuitLoaded{false};
    bool demoAvailable = false;
    bool previewLoaded = false;
    std::optional<RaceCircuit> requestedPreview;
    std::optional<RaceCircuit> previewCircuit;
    sf::Texture previewTexture;
    sf::Texture layoutTexture;
    std::optional<sf::Time> ghostTime;
    TitleNotice notice;
};

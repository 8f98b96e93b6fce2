/*
 * Requests from a StartMenu end up in public lists and counters and are not carried out, so a test
 * drives the menu and then reads the fields. Queries answer from fields a test can set beforehand,
 * except the demo's availability, which is fixed. No method clears a record.
 */
#pragma once

// A title screen's host for the menu tests: it records what the menus ask of the game.
#include <vector>

#include "audio/audio.h"
#include "shared/definitions.h"
#include "states/startmenu.h"

namespace startmenuhost {

// Both launch methods fill this by position, so the field order must match their braces.
struct Launch {
    RaceMode raceMode;
    CCOption ccOption;
    RaceCircuit circuit;
    RaceCup cup;
};

class RecordingHost : public StartMenu::Host {
   public:
    void playSound(SFX sfx) override { sounds.push_back(sfx); }
    // Loading is complete at once; to show a preview still loading, set previewLoaded back to
    // false afterwards.
    void loadPreview(RaceCircuit circuit) override {
        previews.push_back(circuit);
        previewLoaded = true;
    }
    bool isPreviewLoaded() const override { return previewLoaded; }
    bool isDemoCircuitLoaded() const override { return demoCircuitLoaded; }
    bool isDemoAvailable() const override { return true; }
    void startDemo() override { demosStarted++; }
    void launchSeries(RaceMode raceMode, CCOption ccOption, RaceCircuit circuit,
                      RaceCup cup) override {
        launches.push_back({raceMode, ccOption, circuit, cup});
    }
    // Kept out of launches, so a test can tell which call the menu made.
    void launchTwoPlayerSeries(RaceMode raceMode, CCOption ccOption, RaceCircuit circuit,
                               RaceCup cup) override {
        twoPlayerLaunches.push_back({raceMode, ccOption, circuit, cup});
    }
    void openReplays() override { replaysOpened++; }
    void startOnline(const OnlineMenu::Request& request) override { online.push_back(request); }
    void exitGame() override { exits++; }
    void applyResolution() override { resolutionChanges++; }
    void toggleFullscreen() override { fullscreenToggles++; }
    unsigned int getDesktopHeight() const override { return desktopHeight; }

    int count(SFX sfx) const {
        int n = 0;
        // A match adds 1, otherwise 0: COIN, HIT, COIN gives 2 for COIN.
        for (SFX s : sounds) n += s == sfx;
        return n;
    }

    std::vector<SFX> sounds;
    int fullscreenToggles = 0;
    std::vector<RaceCircuit> previews;
    std::vector<Launch> launches;
    std::vector<Launch> twoPlayerLaunches;
    std::vector<OnlineMenu::Request> online;
    bool previewLoaded = false;
    // Unlike previewLoaded, no method changes this.
    bool demoCircuitLoaded = true;
    int demosStarted = 0;
    int replaysOpened = 0;
    int exits = 0;
    int resolutionChanges = 0;
    unsigned int desktopHeight = 1080;
};

}  // namespace startmenuhost

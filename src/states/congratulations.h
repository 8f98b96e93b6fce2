#pragma once

#include <SFML/Graphics/Rect.hpp>
#include <SFML/Graphics/Sprite.hpp>
#include <SFML/Graphics/Texture.hpp>
#include <SFML/System/Time.hpp>
#include <SFML/System/Vector2.hpp>

#include <array>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "app/state.h"
#include "audio/audio.h"
#include "entities/driver.h"
#include "race/raceworld.h"
#include "gui/screenlayout.h"
#include "shared/definitions.h"

// The trophy ceremony, the last screen of a series. The circuit raced last comes back with a
// podium at its starting line, the first three drivers standing on it and three fishes drifting
// by; an invisible camera glides up to the podium. Black bands frame the scene: the top one
// shows the player's place (ribbon, shimmering banner and digit for places 1 to 3, a word of
// comfort otherwise), the bottom one the trophy, revealed by two sliding panels, and three lines
// of text. It cannot be skipped and pops itself after TIME_WAIT.
class StateCongratulations : public State {
   public:
    // Final standings, the winner first; the points are not used here.
    using Standings = std::array<std::pair<Driver*, int>, NUM_DRIVERS>;
    using DriverArray = std::array<std::shared_ptr<Driver>, NUM_DRIVERS>;

    static constexpr int NUM_BANNER_FRAMES = 8;
    static constexpr int NUM_TROPHIES = 3;  // first, second and third place
    static constexpr int PODIUM_PLACES = 3;

    // Layout, as fractions of the window's width and height.
    static const sf::Vector2f ABS_GRATS;
    static const sf::Vector2f ABS_RIBBON;
    static const sf::Vector2f ABS_NUMBER1;
    static const sf::Vector2f ABS_NUMBER23;
    static const sf::Vector2f ABS_TROPHY;
    // The first text line, with no trophy and under the trophy.
    static const sf::Vector2f ABS_TEXT0;
    static const sf::Vector2f ABS_TEXT0_UNDER_TROPHY;
    static const sf::Vector2f REL_TEXTDY;
    // Camera offset from the podium, in normalised course units.
    static const sf::Vector2f CAMERA_DISPLACEMENT;
    // Where the first, second and third stand: offset (x, y) from the podium's centre in
    // normalised course units, and height.
    static const std::array<std::array<float, 3>, PODIUM_PLACES> PODIUM_DISPLACEMENTS;

    static const sf::Time TIME_FADE;
    static const sf::Time TIME_ANIMATION;
    static const sf::Time TIME_WAIT;
    static const sf::Time TIME_TROPHY_INITIAL;
    static const sf::Time TIME_TROPHY_MOVEMENT;
    static const sf::Time TIME_TROPHY_FADE;

    static std::array<sf::Texture, NUM_BANNER_FRAMES> assetCongratulations;
    static std::array<sf::Texture, NUM_BANNER_FRAMES> assetOne, assetTwo, assetThree;
    static std::array<sf::Texture, NUM_TROPHIES> assetSmallTrophies;
    static std::array<sf::Texture, NUM_TROPHIES> assetBigTrophies;
    static std::array<sf::Texture, NUM_TROPHIES> assetFennickTrophies;
    static sf::Texture assetRibbon;

    // Cuts every picture of the ceremony from one file: the banner's frames one step apart
    // downwards, the three digits' frames likewise, the trophies one step apart to the right.
    static void loadAssets(const std::string& file, const sf::IntRect& banner,
                           unsigned int bannerStep, const sf::IntRect& one,
                           const sf::IntRect& two, const sf::IntRect& three,
                           unsigned int digitStep, const sf::IntRect& smallTrophy,
                           const sf::IntRect& bigTrophy, const sf::IntRect& heroTrophy,
                           unsigned int trophyStep, const sf::IntRect& ribbon);

    StateCongratulations(Game& game, int circuit, RaceMode raceMode, CCOption ccOption,
                         int playerIndex);
    StateCongratulations(const StateCongratulations&) = delete;
    StateCongratulations& operator=(const StateCongratulations&) = delete;

    // A second player drove `character`: the ceremony celebrates the better placed of the two
    // (their place, trophy and tune) and names both, the other on the last line. Called before
    // init.
    void setSecondPlayer(int character) { secondPlayerIndex = character; }
    // Builds the scene from the final standings; the drivers stay owned by the caller.
    void init(const Standings& standings);
    bool fixedUpdate(const sf::Time& deltaTime) override;
    void draw(sf::RenderTarget& target) override;
    std::string string() const override { return "Congratulations"; }

    // What the screen shows at a moment of the ceremony.
    // Opacity of the black layer the scene fades in from; 0 once TIME_FADE is over.
    static int fadeAlpha(const sf::Time& time);
    // How far each trophy panel has slid aside, as a share of the window's width.
    static float panelShift(const sf::Time& time);
    // Opacity of the whole trophy once the panels are gone.
    static int trophyAlpha(const sf::Time& time);
    // The camera's distance from the podium, in units of CAMERA_DISPLACEMENT.
    static float cameraDistance(const sf::Time& time);
    // The banner's and the digit's frame after that many fixed updates.
    static int animationFrame(int fixedUpdates);
    // The trophy a player placed 1 to 3 takes home from this kind of series.
    static const sf::Texture& trophyTexture(RaceMode raceMode, CCOption ccOption, int place);
    // The text lines: the series ("100cc versus", a grand prix by its cup: "150cc comet cup"),
    // the player's result and the thanks.
    static std::string seriesLine(CCOption ccOption, RaceMode raceMode, RaceCup cup);
    static std::string resultLine(int playerIndex, int place);
    static std::string placeOrdinal(int place);
    // The tune that goes with the player's final place.
    static Music tuneFor(int place);

    static constexpr const char* TEXT_BETTER_LUCK = "better luck next time!";
    static constexpr const char* TEXT_THANKS = "thank you for playing!";
    static constexpr int NUM_TEXT_LINES = 3;

    // What the ceremony shows now in a target of that size: the player's place (the emblem, or
    // the word of comfort), the three lines as far as they are uncovered, and the trophy (whole,
    // or its halves on the panels).
    ScreenLayout layout(const sf::Vector2f& size) const;

    int getPlayerPlace() const { return playerPlace; }
    // The character celebrated: the player, or the better placed of two.
    int getCelebratedPlayer() const { return playerIndex; }
    const std::array<std::string, NUM_TEXT_LINES>& getTextLines() const { return textLines; }
    sf::Vector2f getPodiumCentre() const { return podiumCentre; }
    const std::shared_ptr<Driver>& getCamera() const { return cameraDriver; }
    const DriverArray& getDrivers() const { return drivers; }
    // The course with the podium and the fishes (made by init()).
    const RaceWorld& getScene() const { return *scene; }
    sf::Time getTime() const { return time; }
    bool isPopped() const { return popped; }

   private:
    bool onPodium() const { return playerPlace >= 1 && playerPlace <= PODIUM_PLACES; }
    void buildScene();
    void createCamera();
    void placeCamera();
    void standOnPodium(const Standings& standings);
    static int placeOf(const Standings& standings, int character);
    void playTune() const;

    // Where things are, in a target of that size.
    sf::Vector2f firstLinePlace() const;
    sf::FloatRect lineArea(int line, const sf::Vector2f& size) const;
    static sf::FloatRect comfortArea(const sf::Vector2f& size);
    std::array<sf::Sprite, 3> placeSprites(const sf::Vector2f& size) const;
    sf::FloatRect placeArea(const sf::Vector2f& size) const;
    std::array<sf::Sprite, 2> trophyHalves(const sf::Vector2f& size) const;
    sf::Sprite trophySprite(const sf::Vector2f& size) const;
    bool panelsShown() const;

    void drawScene(sf::RenderTarget& target, const sf::Vector2f& size, float scale,
                   float sceneTop);
    void drawLetterbox(sf::RenderTarget& target, const sf::Vector2f& size, float sceneTop) const;
    void drawPlace(sf::RenderTarget& target, const sf::Vector2f& size) const;
    void drawTexts(sf::RenderTarget& target, const sf::Vector2f& size, float scale) const;
    void drawPanels(sf::RenderTarget& target, const sf::Vector2f& size) const;
    void drawFade(sf::RenderTarget& target, const sf::Vector2f& size) const;

    int circuit;
    RaceMode raceMode;
    CCOption ccOption;
    int playerIndex;
    int secondPlayerIndex = -1;  // none
    DriverArray drivers;
    bool popped = false;
    std::shared_ptr<Driver> cameraDriver;
    RaceRankingArray cameraRanking{};
    // The course of the ceremony with its podium and fishes on it: a race that nobody races,
    // so that its objects move as on any course.
    RaceRankingArray sceneRanking{};
    std::unique_ptr<RaceWorld> scene;
    int playerPlace = NUM_DRIVERS;
    sf::Vector2f podiumCentre;
    sf::Time time;
    int frameCounter = 0;
    std::array<std::string, NUM_TEXT_LINES> textLines;

    // Kept from frame to frame so that drawing does not reallocate.
    sf::Texture skyBackTexture, skyFrontTexture, viewTexture;
    sf::Sprite skyBackSprite, skyFrontSprite, viewSprite;
    std::vector<std::pair<float, sf::Sprite*>> drawables;
};

#pragma once

#include <SFML/Graphics/Rect.hpp>
#include <SFML/System/Vector2.hpp>

#include <cstddef>
#include <string>

#include "shared/definitions.h"
#include "states/startmenu.h"

// Where the title screen puts things and how far each panel is open at a moment of a panel
// change. Positions and sizes are fractions of the window (x of the width, y of the height),
// multiples of 1/256 and 1/224 so that at scale 1 they fall on whole native pixels.
class StartMenuLayout {
   public:
    static inline const sf::Vector2f ABS_LOGO{0.5f, 26.0f / 224.0f};

    // The main menu grows downwards with its lines, 12 native pixels apart; up to eight fit
    // between the logo (its foot at 102) and the foot of the screen.
    static constexpr int MOST_MENU_LINES = 8;
    static constexpr float MENU_TOP = 106.0f;
    static constexpr float MENU_LINE_GAP = 12.0f;
    static constexpr float MENU_FIRST_LINE = 10.0f;
    static constexpr float MENU_BELOW_LINES = 16.0f;
    static inline const sf::Vector2f ABS_MENU{50.0f / 256.0f, MENU_TOP / 224.0f};
    static inline const sf::Vector2f MENU_SIZE{
        156.0f / 256.0f,
        (MENU_LINE_GAP * StartMenu::MENU_LINES + MENU_BELOW_LINES) / 224.0f};
    static inline const sf::Vector2f ABS_MENU_CENTER{0.5f, MENU_TOP / 224.0f + MENU_SIZE.y / 2.0f};
    // The place of a main menu line, from the panel's corner.
    static sf::Vector2f menuLine(int line) {
        return {20.0f / 256.0f,
                (MENU_FIRST_LINE + MENU_LINE_GAP * static_cast<float>(line)) / 224.0f};
    }

    static inline const sf::Vector2f ABS_CC{50.0f / 256.0f, 128.0f / 224.0f};
    static inline const sf::Vector2f CC_SIZE{156.0f / 256.0f, 48.0f / 224.0f};
    static inline const sf::Vector2f ABS_CC_CENTER =
        ABS_CC + sf::Vector2f(78.0f / 256.0f, 24.0f / 224.0f);
    // Lines leave room for the cursor before them (as in every menu).
    static inline const sf::Vector2f REL_CC0{18.0f / 256.0f, 8.0f / 224.0f};
    static inline const sf::Vector2f REL_CCDY{0.0f, 12.0f / 224.0f};

    // A grand prix's cups, each with the trophies won in it at the three classes in columns
    // headed by the classes, a trophy's picture or a dash where none is won yet.
    static inline const sf::Vector2f ABS_CUP{28.0f / 256.0f, 112.0f / 224.0f};
    static inline const sf::Vector2f CUP_SIZE{200.0f / 256.0f, 88.0f / 224.0f};
    static inline const sf::Vector2f ABS_CUP_CENTER =
        ABS_CUP + sf::Vector2f(100.0f / 256.0f, 44.0f / 224.0f);
    // The classes' heads over the columns, then the cups' rows (a trophy's height apart).
    static inline const sf::Vector2f REL_CUP_HEADS{0.0f, 8.0f / 224.0f};
    static inline const sf::Vector2f REL_CUP0{18.0f / 256.0f, 18.0f / 224.0f};
    static inline const sf::Vector2f REL_CUPDY{0.0f, 16.0f / 224.0f};
    // A cup's name sits this far down its row, centred on the trophy's height.
    static inline const sf::Vector2f REL_CUP_NAME{0.0f, 4.0f / 224.0f};
    // The centre of the first trophy column from the panel's corner, and the columns' pitch.
    static inline const sf::Vector2f REL_CUP_TROPHY0{120.0f / 256.0f, 0.0f};
    static inline const sf::Vector2f REL_CUP_TROPHYDX{30.0f / 256.0f, 0.0f};

    // Wider than the other small panels: "fennick circuit 2" takes 152 native pixels after the
    // cursor. Under the circuit's layout, which takes the upper half. Its first line names the
    // cup whose circuits it shows.
    static inline const sf::Vector2f ABS_CIRCUIT{38.0f / 256.0f, 113.0f / 224.0f};
    static inline const sf::Vector2f CIRCUIT_SIZE{180.0f / 256.0f, 72.0f / 224.0f};
    static inline const sf::Vector2f ABS_CIRCUIT_CENTER =
        ABS_CIRCUIT + sf::Vector2f(90.0f / 256.0f, 36.0f / 224.0f);
    static inline const sf::Vector2f REL_CIRCUIT_CUP{90.0f / 256.0f, 4.0f / 224.0f};
    static inline const sf::Vector2f REL_CIRCUIT0{18.0f / 256.0f, 15.0f / 224.0f};
    static inline const sf::Vector2f REL_CIRCUITDY{0.0f, 11.0f / 224.0f};
    // The highlighted circuit's records at the chosen class and its ghost's time, in a panel of
    // their own under the circuits: labels on the left, times ending at the right.
    static inline const sf::Vector2f ABS_CIRCUIT_RECORDS{38.0f / 256.0f, 188.0f / 224.0f};
    static inline const sf::Vector2f CIRCUIT_RECORDS_SIZE{180.0f / 256.0f, 34.0f / 224.0f};
    static inline const sf::Vector2f ABS_CIRCUIT_RECORDS_CENTER =
        ABS_CIRCUIT_RECORDS + sf::Vector2f(90.0f / 256.0f, 17.0f / 224.0f);
    static inline const sf::Vector2f REL_RECORD0{8.0f / 256.0f, 4.0f / 224.0f};
    static inline const sf::Vector2f REL_RECORDDY{0.0f, 9.0f / 224.0f};
    static inline const sf::Vector2f REL_RECORD_TIME_END{174.0f / 256.0f, 0.0f};

    // The whole width: the cursor, an action, its key and its pad button side by side.
    static inline const sf::Vector2f ABS_CONTROLS{0.0f, 12.0f / 224.0f};
    static inline const sf::Vector2f CONTROLS_SIZE{1.0f, 200.0f / 224.0f};
    static inline const sf::Vector2f ABS_CONTROLS_CENTER =
        ABS_CONTROLS + sf::Vector2f(128.0f / 256.0f, 100.0f / 224.0f);
    static inline const sf::Vector2f REL_CONTROL0{18.0f / 256.0f, 8.0f / 224.0f};
    // From the action's column to the key's (the longest action name takes 89 pixels) and to
    // the pad button's (the longest key name 71); the longest short pad name (62) ends inside
    // the panel's edge.
    static inline const sf::Vector2f REL_CONTROLDX{96.0f / 256.0f, 0.0f};
    static inline const sf::Vector2f REL_CONTROL_PAD_DX{172.0f / 256.0f, 0.0f};
    static inline const sf::Vector2f REL_CONTROLDY{0.0f, 10.0f / 224.0f};
    // The line under the bindings that says how to change one.
    static inline const sf::Vector2f REL_CONTROL_HINT{18.0f / 256.0f, 182.0f / 224.0f};

    // The headings, then a line per setting; the longest name ("music volume") takes 107
    // pixels before the values' column.
    static inline const sf::Vector2f ABS_SETTINGS{8.0f / 256.0f, 0.5f};
    static inline const sf::Vector2f SETTINGS_SIZE{
        240.0f / 256.0f, (16.0f + 10.0f * (StartMenu::SETTINGS_LINES + 2)) / 224.0f};
    static inline const sf::Vector2f ABS_SETTINGS_CENTER =
        ABS_SETTINGS + sf::Vector2f(120.0f / 256.0f, SETTINGS_SIZE.y / 2.0f);
    static inline const sf::Vector2f REL_SETTING0{18.0f / 256.0f, 8.0f / 224.0f};
    static inline const sf::Vector2f REL_SETTINGDX{129.0f / 256.0f, 0.0f};
    static inline const sf::Vector2f REL_SETTINGDY{0.0f, 10.0f / 224.0f};
    // From a settings value's column to the centre of its "<        >" box.
    static inline const sf::Vector2f REL_SETTING_VALUE_CENTER{45.0f / 256.0f, 0.0f};

    // The online panel: the names, the servers and the address typed, nearly the whole width
    // (an address is long); a heading, up to six lines, a line for refusals and one for the keys.
    static inline const sf::Vector2f ABS_ONLINE{8.0f / 256.0f, 106.0f / 224.0f};
    static inline const sf::Vector2f ONLINE_SIZE{240.0f / 256.0f, 110.0f / 224.0f};
    static inline const sf::Vector2f ABS_ONLINE_CENTER =
        ABS_ONLINE + sf::Vector2f(120.0f / 256.0f, 55.0f / 224.0f);
    static inline const sf::Vector2f REL_ONLINE_HEADING{8.0f / 256.0f, 7.0f / 224.0f};
    static inline const sf::Vector2f REL_ONLINE_LINE0{16.0f / 256.0f, 21.0f / 224.0f};
    static inline const sf::Vector2f REL_ONLINE_DY{0.0f, 11.0f / 224.0f};
    static inline const sf::Vector2f REL_ONLINE_MESSAGE{120.0f / 256.0f, 85.0f / 224.0f};
    static inline const sf::Vector2f REL_ONLINE_KEYS{120.0f / 256.0f, 98.0f / 224.0f};
    // The longest line the panel holds (its refusals, centred): 25 characters of 9 pixels.
    static constexpr std::size_t ONLINE_LONGEST_LINE = 25;
    // Characters of a typed text shown at once (the text scrolls to keep the cursor in view).
    static constexpr std::size_t ONLINE_FIELD_WIDTH = 24;
    // The text cursor blinks: shown, then hidden, in this period (seconds).
    static constexpr float ONLINE_CURSOR_BLINK = 0.8f;

    // The exit question's texts, centred both ways.
    static inline const sf::Vector2f ABS_EXIT_QUESTION{0.5f, 0.35f};
    static inline const sf::Vector2f ABS_EXIT_YES{0.35f, 0.6f};
    static inline const sf::Vector2f ABS_EXIT_NO{0.65f, 0.6f};
    static constexpr float EXIT_QUESTION_SCALE = 2.0f;
    static constexpr float EXIT_ANSWER_SCALE = 1.5f;

    // The title's prompt, centred below the road, blinking.
    static inline const sf::Vector2f ABS_TITLE_PROMPT{0.5f, 206.0f / 224.0f};
    static constexpr float PROMPT_BLINK_PERIOD = 1.2f;  // seconds
    static constexpr float PROMPT_SHOWN_TIME = 0.8f;    // of each period

    // The parade karts are drawn at this fraction of the background scale.
    static constexpr float PARADE_KART_SCALE = 1.0f / 1.9f;
    // The preview is rendered this many times larger than the window (92 / 224) and scaled down.
    static constexpr float PREVIEW_OVERSIZE = 0.4107143f;

    // CIRCUIT_RECORDS opens and closes with CIRCUIT.
    enum class Panel { MENU, CC, CUP, CIRCUIT, CIRCUIT_RECORDS, CONTROLS, SETTINGS, ONLINE };

    // How far a panel is open (0 closed, 1 fully open) in a menu state, t seconds into it.
    static float panelOpening(Panel panel, StartMenuState state, float t);
    // The black rectangle of a panel with centre and size (window fractions) opened that far, in
    // window pixels; it grows out of its centre.
    static sf::FloatRect panelArea(const sf::Vector2f& center, const sf::Vector2f& size,
                                   float opening, const sf::Vector2f& window);
    static sf::Vector2f panelCenter(Panel panel);
    static sf::Vector2f panelSize(Panel panel);

    // Whether the title's prompt shows t seconds into the title.
    static bool showsTitlePrompt(StartMenuState state, float t);

    // Alpha of the black layer over the whole screen (0 when there is none).
    static int fadeAlpha(StartMenuState state, float t);
    // Whether the circuit preview is shown, and its alpha.
    static bool showsPreview(StartMenuState state, RaceMode raceMode);
    static int previewAlpha(StartMenuState state, float t);
    // Size in pixels the preview is rendered at for a window.
    static sf::Vector2u previewSize(const sf::Vector2u& window);

    // The part of a typed text shown in a field `width` characters wide, and where its cursor
    // falls in it: the text scrolls so that the cursor stays in view.
    struct FieldView {
        std::string shown;
        std::size_t cursorColumn = 0;
    };
    static FieldView fieldView(const std::string& text, std::size_t cursor, std::size_t width);
    // Whether a text cursor shows, t seconds after its text last changed.
    static bool showsTextCursor(float t);

    // The circuit menu's first line: the cup of its circuits between arrows.
    static std::string cupHeading(RaceCup cup);
    // A volume 0..1 as a whole percentage, the window scale the player chose ("3x") and an on
    // or off setting, as the settings menu shows them.
    static std::string volumeText(float volume);
    static std::string scaleText(unsigned int multiplier);
    static std::string onOffText(bool on);

    // Scale of the background, the logo and the menu text: the window height over the
    // background picture's height (the native height while that picture is missing).
    static float backgroundScale(float windowHeight, unsigned int backgroundHeight);
};

/*
 * Builds, hands over and draws the title's short messages. A notice goes from post to take through
 * a single slot shared by the whole program, so a second post before a take overwrites the first.
 * The taker then owns its copy, whose own clock, advanced by update, decides how long draw paints
 * it.
 */
#include "states/titlenotice.h"

#include <algorithm>

#include "gui/menupanel.h"
#include "gui/textutils.h"
#include "shared/definitions.h"

const sf::Time TitleNotice::SHOW_TIME = sf::seconds(8.0f);

namespace {

// In native pixels: the panel spans the whole width of the canvas, from near its top edge
// down, clear of the title's logo; its lines are the longest the canvas takes.
constexpr float CANVAS_WIDTH = static_cast<float>(NATIVE_WIDTH);
constexpr float SIDE_MARGIN = 0.0f;
constexpr float TOP_MARGIN = 3.0f;
constexpr float PADDING = 4.0f;
constexpr float LINE_PITCH = 11.0f;

TitleNotice pending;

// Cuts without a mark. "no race on " uses 11 of the 28 characters, which leaves 17 for a circuit's
// name.
std::string fitForFont(std::string text) {
    if (text.size() > TitleNotice::LONGEST_LINE) text.resize(TitleNotice::LONGEST_LINE);
    return text;
}

}  // namespace

// The range test guards the name table, so an unknown index still yields a readable message.
TitleNotice TitleNotice::circuitRefused(int circuit, const std::string& problem) {
    const std::string name =
        circuit >= 0 && circuit < NUM_CIRCUITS ? CIRCUIT_DISPLAY_NAMES[circuit] : "the circuit";
    return TitleNotice({fitForFont("no race on " + name), fitForFont(problem)});
}

// Fills each line greedily: at width 10, "base.txt is missing" becomes "base.txt" and "is
// missing". A width of 0 gives no lines, since cutting words by 0 would never end.
std::vector<std::string> TitleNotice::wrap(const std::string& text, std::size_t width) {
    std::vector<std::string> lines;
    std::string line;
    std::size_t start = 0;
    while (start < text.size() && width > 0) {
        // Without a further space the word runs to the end of the text, and start then passes the
        // end and stops the loop.
        const std::size_t space = std::min(text.find(' ', start), text.size());
        std::string word = text.substr(start, space - start);
        start = space + 1;
        // The line so far is closed before a long word is cut; the word's remainder opens the next
        // line.
        while (word.size() > width) {
            if (!line.empty()) lines.push_back(line);
            lines.push_back(word.substr(0, width));
            word.erase(0, width);
            line.clear();
        }
        // Leading or repeated spaces give empty words, dropped here.
        if (word.empty()) continue;
        if (!line.empty() && line.size() + 1 + word.size() > width) {
            lines.push_back(line);
            line.clear();
        }
        line += (line.empty() ? "" : " ") + word;
    }
    if (!line.empty()) lines.push_back(line);
    return lines;
}

void TitleNotice::post(const TitleNotice& notice) { pending = notice; }

TitleNotice TitleNotice::take() {
    TitleNotice taken = pending;
    pending = TitleNotice();
    return taken;
}

void TitleNotice::draw(sf::RenderTarget& target) const {
    if (!isShowing()) return;
    const float scale = static_cast<float>(target.getSize().x) / CANVAS_WIDTH;
    // Two lines make 2 * 4 + 11 * 2 = 30 native pixels.
    const float height = 2.0f * PADDING + LINE_PITCH * static_cast<float>(lines.size());
    MenuPanel::draw(target,
                    {SIDE_MARGIN * scale, TOP_MARGIN * scale,
                     (CANVAS_WIDTH - 2.0f * SIDE_MARGIN) * scale, height * scale},
                    scale);
    for (std::size_t line = 0; line < lines.size(); line++) {
        const sf::Vector2f centre(
            static_cast<float>(target.getSize().x) / 2.0f,
            (TOP_MARGIN + PADDING + LINE_PITCH * static_cast<float>(line)) * scale);
        TextUtils::write(target, lines[line], centre, scale,
                         line == 0 ? Color::MenuSecondary : sf::Color::White, true,
                         TextUtils::TextAlign::CENTER);
    }
}

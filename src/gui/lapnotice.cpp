/*
 * Turns lap and ghost times into short texts and draws them under the clock until a countdown runs
 * out. show builds the lap's texts and restarts the countdown, showGhostGap adds a line to that
 * notice, and update counts down. The texts outlive the countdown, so isShown alone decides
 * whether draw writes them.
 */
#include "gui/lapnotice.h"

#include <cstdio>
#include <cstdlib>

#include "gui/recordpanel.h"
#include "gui/textutils.h"

const sf::Time LapNotice::SHOWN_FOR = sf::seconds(4.0f);

namespace {
constexpr long long MICROSECONDS_PER_HUNDREDTH = 10000;
constexpr long long HUNDREDTHS_PER_SECOND = 100;
constexpr long long SECONDS_PER_MINUTE = 60;
// Lines under the clock, in native pixels at scale 1.
constexpr float FIRST_LINE_BELOW = 4.0f;
constexpr float LINE_GAP = 10.0f;
}  // namespace

std::string LapNotice::gap(const sf::Time& lapTime, const sf::Time& best) {
    // Whole hundredths are cut, not rounded: 75.304 s slower is 7530 hundredths, so 75 seconds,
    // printed as +1'15"30.
    const long long difference = (lapTime - best).asMicroseconds();
    const long long hundredths = std::llabs(difference) / MICROSECONDS_PER_HUNDREDTH;
    const long long seconds = hundredths / HUNDREDTHS_PER_SECOND;
    char text[40];
    // An equal time gets the minus sign, in step with the <= tests that colour it as faster.
    const char sign = difference > 0 ? '+' : '-';
    if (seconds >= SECONDS_PER_MINUTE) {
        std::snprintf(text, sizeof text, "%c%lld'%02lld\"%02lld", sign, seconds / SECONDS_PER_MINUTE,
                      seconds % SECONDS_PER_MINUTE, hundredths % HUNDREDTHS_PER_SECOND);
    } else {
        std::snprintf(text, sizeof text, "%c%lld\"%02lld", sign, seconds,
                      hundredths % HUNDREDTHS_PER_SECOND);
    }
    return text;
}

void LapNotice::show(int lap, const sf::Time& lapTime, const sf::Time& bestBefore) {
    lapText = "lap " + std::to_string(lap) + " " + RecordPanel::timeText(lapTime);
    // Without an earlier best there is no gap text, so draw skips the line and the value of faster
    // has no effect.
    gapText = bestBefore > sf::Time::Zero ? gap(lapTime, bestBefore) : "";
    faster = lapTime <= bestBefore;
    // Drops the previous lap's ghost line; this is why showGhostGap has to come after show, not
    // before it.
    ghostGapText.clear();
    shownFor = SHOWN_FOR;
}

void LapNotice::showGhostGap(const sf::Time& raceTime, const sf::Time& ghostTime) {
    ghostGapText = gap(raceTime, ghostTime);
    aheadOfGhost = raceTime <= ghostTime;
}

void LapNotice::update(const sf::Time& deltaTime) {
    // Stops at exactly zero, so a long frame cannot leave a negative time.
    shownFor = shownFor > deltaTime ? shownFor - deltaTime : sf::Time::Zero;
}

void LapNotice::draw(sf::RenderTarget& target, const sf::FloatRect& clock, float scale) const {
    if (!isShown()) return;
    sf::Vector2f rightTop(clock.left + clock.width, clock.top + clock.height + FIRST_LINE_BELOW * scale);
    // Outlined: under the clock lies the sky or the course, any colour.
    TextUtils::writeOutlined(target, lapText, rightTop, scale, sf::Color::White, sf::Color::Black,
                             true, TextUtils::TextAlign::RIGHT, TextUtils::TextVerticalAlign::TOP);
    // Each line moves down only if it is present, so the ghost's gap takes the second line when
    // there is no best lap.
    if (!gapText.empty()) {
        rightTop.y += LINE_GAP * scale;
        drawGap(target, "", gapText, faster, rightTop, scale);
    }
    if (!ghostGapText.empty()) {
        rightTop.y += LINE_GAP * scale;
        drawGap(target, GHOST_LABEL, ghostGapText, aheadOfGhost, rightTop, scale);
    }
}

sf::FloatRect LapNotice::area(const sf::FloatRect& clock, float scale) {
    // "lap 5 01'23"45" is the widest line; the gap and the ghost's gap come under it.
    constexpr std::size_t WIDEST = 14;
    constexpr int LINES = 3;
    const sf::Vector2f rightTop(clock.left + clock.width,
                                clock.top + clock.height + FIRST_LINE_BELOW * scale);
    sf::FloatRect lines = TextUtils::bounds(WIDEST, rightTop, scale, TextUtils::TextAlign::RIGHT);
    // The bounds cover one line; the other two add 2 * 10 native pixels, whether or not they are
    // showing.
    lines.height += (LINES - 1) * LINE_GAP * scale;
    return lines;
}

void LapNotice::drawGap(sf::RenderTarget& target, const std::string& label, const std::string& gap,
                        bool faster, sf::Vector2f rightTop, float scale) {
    TextUtils::writeOutlined(target, gap, rightTop, scale, faster ? FASTER : SLOWER,
                             sf::Color::Black, true, TextUtils::TextAlign::RIGHT,
                             TextUtils::TextVerticalAlign::TOP);
    if (label.empty()) return;
    // The label ends where the gap text begins: five characters move it five glyph pitches left.
    // The label's own trailing space keeps the two apart.
    rightTop.x -= TextUtils::GLYPH_PITCH * scale * static_cast<float>(gap.size());
    TextUtils::writeOutlined(target, label, rightTop, scale, sf::Color::White, sf::Color::Black,
                             true, TextUtils::TextAlign::RIGHT, TextUtils::TextVerticalAlign::TOP);
}

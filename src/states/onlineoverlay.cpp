/*
 * Turns changes in the session's lobby into short-lived notices and draws them on a panel, with
 * the round trip time in the corner. update() compares the lobby with the one it saw before,
 * queues a line for each difference and drops those whose time is up. draw() and lines() only
 * read, so without a call to update() nothing new appears and nothing expires. The away and
 * reconnecting lines are not queued: they are worked out at each call, for as long as their state
 * lasts.
 */
#include "states/onlineoverlay.h"

#include "gui/menupanel.h"
#include "gui/textutils.h"
#include "online/seatnotices.h"
#include "shared/definitions.h"
#include "states/titlenotice.h"

namespace {

constexpr std::uint64_t MICROSECONDS = 1000000;
// At most this many notices at once: older ones make room for new ones.
constexpr std::size_t MOST_NOTICES = 3;
constexpr float LINE_PITCH = 10.0f;

}  // namespace

OnlineOverlay::OnlineOverlay(std::shared_ptr<OnlineSession> session, float noticeTop)
    : session(std::move(session)), noticeTop(noticeTop) {}

std::string OnlineOverlay::rejoiningText(int seconds) {
    return "reconnecting: " + std::to_string(seconds) + " s left";
}

// A notice too long for one line breaks after its colon ("TUMBO LEFT:" over "THE COMPUTER
// DRIVES"), else at its spaces.
std::vector<std::string> OnlineOverlay::fitted(const std::string& text) {
    if (text.size() <= TitleNotice::LONGEST_LINE) return {text};
    const std::size_t colon = text.find(": ");
    // The colon stays on the first line, and the colon and space are left out of the second.
    // "TUMBO LEFT: THE COMPUTER DRIVES" has 31 characters with the colon at 10, giving lines of 11
    // and 31 - 10 - 2 = 19. Both must fit, or the text is wrapped at its spaces instead.
    if (colon != std::string::npos && colon + 1 <= TitleNotice::LONGEST_LINE &&
        text.size() - colon - 2 <= TitleNotice::LONGEST_LINE) {
        return {text.substr(0, colon + 1), text.substr(colon + 2)};
    }
    return TitleNotice::wrap(text);
}

std::string OnlineOverlay::roundTripText() const {
    const Net::RaceClient* client = session->client();
    const OnlineSession::Phase phase = session->phase();
    // No connection to time: coming back, or the server's race is over.
    if (!client || phase == OnlineSession::Phase::REJOINING ||
        phase == OnlineSession::Phase::FINISHED) {
        return "";
    }
    return std::to_string(client->roundTripMs()) + " ms";
}

void OnlineOverlay::update() {
    // Every notice lasts equally long, so the front of the queue is the first to run out and only
    // the front needs checking.
    const std::uint64_t now = session->nowUs();
    while (!notices.empty() && notices.front().untilUs <= now) notices.pop_front();
    const Net::RaceClient* client = session->client();
    // `lastLobby` is kept while there is no client, so the next lobby seen is compared with the
    // one from before the gap.
    if (!client) return;
    const Net::LobbyState& lobby = client->lobby();
    // The first lobby only serves as the base to compare with; it raises no notices itself.
    if (seenLobby) {
        for (const std::string& line : SeatNotices::between(lastLobby, lobby)) {
            // The cast takes whole seconds, 4.0 becoming 4000000 microseconds; a fraction in
            // NOTICE_SECONDS would be lost.
            notices.push_back({line, now + static_cast<std::uint64_t>(NOTICE_SECONDS) * MICROSECONDS});
            if (notices.size() > MOST_NOTICES) notices.pop_front();
        }
    }
    lastLobby = lobby;
    seenLobby = true;
}

std::vector<std::string> OnlineOverlay::lines() const {
    std::vector<std::string> shown;
    for (const Notice& notice : notices) {
        for (const std::string& line : fitted(notice.text)) shown.push_back(line);
    }
    // showAway() need not have been called, as for a watched race, and calling an empty
    // std::function throws.
    if (away && away()) {
        for (const std::string& line : fitted(AWAY_TEXT)) shown.push_back(line);
    }
    if (session->phase() == OnlineSession::Phase::REJOINING) {
        shown.push_back(rejoiningText(session->rejoinSecondsLeft()));
    }
    return shown;
}

void OnlineOverlay::draw(sf::RenderTarget& target) const {
    const float scale = static_cast<float>(target.getSize().x) / NATIVE_WIDTH;
    TextUtils::write(target, roundTripText(), {ROUND_TRIP_LEFT * scale, ROUND_TRIP_TOP * scale},
                     scale, sf::Color::White);
    const std::vector<std::string> shown = lines();
    if (shown.empty()) return;
    // Three lines make a height of 32, and the panel runs from 2 above `noticeTop` over 34 pixels:
    // with the top at 118, from 116 to 150.
    const float height = LINE_PITCH * static_cast<float>(shown.size()) + NOTICE_PADDING;
    const float top = noticeTop;
    MenuPanel::draw(target, {0.0f, (top - NOTICE_PADDING) * scale, NATIVE_WIDTH * scale,
                             (height + NOTICE_PADDING) * scale},
                    scale);
    for (std::size_t k = 0; k < shown.size(); k++) {
        TextUtils::write(target, shown[k],
                         {NATIVE_WIDTH / 2.0f * scale, (top + LINE_PITCH * static_cast<float>(k)) * scale},
                         scale, sf::Color::White, true, TextUtils::TextAlign::CENTER);
    }
}

#pragma once

#include <SFML/Graphics/Rect.hpp>
#include <SFML/Graphics/RenderTarget.hpp>

#include <optional>
#include <string>

#include "app/state.h"
#include "states/replaylisting.h"

// The list of replays, opened from the main menu over the title: the last race at the top, then
// the saved replays, newest first. Up and down choose, accept watches the replay on the race's
// own picture, cancel goes back to the main menu. A file that cannot be played is a line saying
// why; a playback that had to stop leaves one line under the list saying where.
class StateReplays : public State {
   public:
    // Native pixels.
    static constexpr float TITLE_TOP = 4.0f;
    static constexpr float LIST_TOP = 16.0f;
    // Nearly the whole width: "fennick circuit 2" and a race time with a gap between them.
    static constexpr float PANEL_LEFT = 2.0f;
    static constexpr float PANEL_WIDTH = 252.0f;
    static constexpr float PADDING = 4.0f;
    static constexpr float ROW_GAP = 10.0f;
    static constexpr float CURSOR_LEFT = 6.0f;
    static constexpr float TEXT_LEFT = 15.0f;
    static constexpr float TEXT_RIGHT = 249.0f;
    static constexpr float DETAILS_GAP = 4.0f;
    static constexpr float NOTICE_GAP = 6.0f;
    static constexpr const char* TITLE_TEXT = "replays";

    explicit StateReplays(Game& game);

    // Reads the list from the replays folder and the last race's file.
    void init();

    void handleEvent(const sf::Event& event) override;
    bool update(const sf::Time& deltaTime) override;
    void draw(sf::RenderTarget& target) override;
    std::string string() const override { return "Replays"; }

    const ReplayListing& getListing() const { return *listing; }

    // Where the title and the count of the lines ("12 of 401", the highlighted line's number
    // first) are written, in native pixels.
    static sf::FloatRect titleArea();
    static sf::FloatRect countArea(std::size_t highlighted, std::size_t lines);
    static std::string countText(std::size_t highlighted, std::size_t lines);
    const std::string& getNotice() const { return notice; }

   private:
    void watch(const ReplayLibrary::Entry& entry);
    void drawList(sf::RenderTarget& target, float scale) const;
    void drawDetails(sf::RenderTarget& target, float scale) const;
    void drawFoot(sf::RenderTarget& target, float scale) const;
    float detailsTop() const;

    std::optional<ReplayListing> listing;
    std::string notice;
};

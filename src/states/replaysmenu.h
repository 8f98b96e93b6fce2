#pragma once

#include <SFML/Graphics/Rect.hpp>
#include <SFML/Graphics/RenderTarget.hpp>

#include <optional>
#include <string>
#include <vector>

#include "app/state.h"
#include "states/replaylisting.h"

// The list of replays, opened from the main menu over the title: the last race at the top, then
// the saved replays, newest first. Up and down choose; accept offers what can be done with the
// line, in place of its details: watch the replay on the race's own picture, save the last race
// among the replays (the next race would replace it), delete the file (after a question, "no"
// first); cancel goes back, to the list and from it to the main menu. A file that cannot be
// played is a line saying why; a playback that had to stop, a save or a delete leaves one line
// under the list saying so.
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
    static constexpr const char* WATCH_TEXT = "watch";
    static constexpr const char* SAVE_TEXT = "save";
    static constexpr const char* DELETE_TEXT = "delete";
    static constexpr const char* DELETE_QUESTION_TEXT = "delete this replay?";
    static constexpr const char* YES_TEXT = "yes";
    static constexpr const char* NO_TEXT = "no";
    static constexpr const char* SAVED_TEXT = "replay saved";
    static constexpr const char* NOT_SAVED_TEXT = "replay not saved";
    static constexpr const char* DELETED_TEXT = "replay deleted";
    static constexpr const char* NOT_DELETED_TEXT = "replay not deleted";

    // What accept offers for a line.
    enum class Choice { WATCH, SAVE, DELETE };
    // Where the menu stands: on the list, on the line's choices, or asking before a delete.
    enum class Step { LIST, CHOICES, DELETE_QUESTION };

    explicit StateReplays(Game& game);

    // Reads the list from the replays folder and the last race's file.
    void init();

    void handleEvent(const sf::Event& event) override;
    bool update(const sf::Time& deltaTime) override;
    void draw(sf::RenderTarget& target) override;
    std::string string() const override { return "Replays"; }

    const ReplayListing& getListing() const { return *listing; }
    Step getStep() const { return step; }
    // The choices of the highlighted line, and the one under the cursor (in the question: 0
    // yes, 1 no).
    std::vector<Choice> choices() const;
    std::size_t getChoiceCursor() const { return choiceCursor; }

    // Where the title and the count of the lines ("12 of 401", the highlighted line's number
    // first) are written, in native pixels.
    static sf::FloatRect titleArea();
    static sf::FloatRect countArea(std::size_t highlighted, std::size_t lines);
    static std::string countText(std::size_t highlighted, std::size_t lines);
    const std::string& getNotice() const { return notice; }

   private:
    void handleList(const sf::Event& event);
    void handleChoices(const sf::Event& event);
    void handleDeleteQuestion(const sf::Event& event);
    void carryOut(Choice choice);
    void saveLastRace(const ReplayLibrary::Entry& entry);
    void deleteHighlighted();
    // The list read again (a line saved or deleted), the highlight kept on the same line.
    void relist();
    void watch(const ReplayLibrary::Entry& entry);
    void drawChoices(sf::RenderTarget& target, float scale) const;
    void drawList(sf::RenderTarget& target, float scale) const;
    void drawDetails(sf::RenderTarget& target, float scale) const;
    void drawFoot(sf::RenderTarget& target, float scale) const;
    float detailsTop() const;

    std::optional<ReplayListing> listing;
    std::string notice;
    Step step = Step::LIST;
    std::size_t choiceCursor = 0;
};

#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <vector>

#include "replay/replaylibrary.h"

// What the replays menu shows, without a window: the list's lines, the highlighted one and the
// part of a long list in view, and the details of the highlighted replay. A line is one replay
// (its circuit and race time; the last race says so in place of its circuit) or one file that
// cannot be played (why not); the details say the circuit, the class, the character, the date
// and the kind of race, or the file's name.
class ReplayListing {
   public:
    // Lines in view at once; a longer list scrolls to keep the highlighted line in view.
    static constexpr std::size_t ROWS_SHOWN = 11;
    static constexpr std::size_t DETAIL_LINES = 4;
    // The widest text a line or a detail takes, in glyphs.
    static constexpr std::size_t WIDEST_TEXT = 26;
    static constexpr const char* EMPTY_TEXT = "no replays yet";
    static constexpr const char* LAST_RACE_TEXT = "last race";

    explicit ReplayListing(std::vector<ReplayLibrary::Entry> entries);

    const std::vector<ReplayLibrary::Entry>& getEntries() const { return entries; }
    bool empty() const { return entries.empty(); }
    // Moves the highlight a line down (up, with a negative step), round the ends.
    void move(int step);
    std::size_t getCursor() const { return cursor; }
    // The first line in view.
    std::size_t getFirstShown() const { return firstShown; }
    // The highlighted replay when it can be played; null otherwise.
    const ReplayLibrary::Entry* playable() const;
    // The highlighted line (null for an empty list).
    const ReplayLibrary::Entry* highlighted() const;
    // Highlights the line (the last one, for a line past the end), keeping it in view.
    void select(std::size_t line);

    // A line's two texts: on the left the circuit (or why the file cannot be played), on the
    // right the race time.
    static std::string leftText(const ReplayLibrary::Entry& entry);
    static std::string rightText(const ReplayLibrary::Entry& entry);
    static std::array<std::string, DETAIL_LINES> details(const ReplayLibrary::Entry& entry);
    // "2026-12-16 04.04", local time.
    static std::string dateText(std::int64_t secondsSince1970);
    // A text the game's font can draw: lower case, the glyphs it has, WIDEST_TEXT at most.
    static std::string drawable(const std::string& text);

   private:
    void keepCursorInView();

    std::vector<ReplayLibrary::Entry> entries;
    std::size_t cursor = 0;
    std::size_t firstShown = 0;
};

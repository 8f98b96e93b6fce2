#pragma once

#include <cstddef>
#include <string>

// Text from a file, made fit for a one-line message on the error stream. A file may hold
// anything: escape sequences that clear the terminal or retitle it, line breaks that would split
// one message into several, a line of a hundred kilobytes. Every byte that is not printable
// ASCII is shown as \xNN (a tab as \t), and the text is cut after `longest` bytes of the file,
// with how much more there was.
namespace MessageText {

constexpr std::size_t LONGEST_SHOWN = 60;

std::string printable(const std::string& text, std::size_t longest = LONGEST_SHOWN);

// The same between single quotes: 'music_volume=abc'.
std::string quoted(const std::string& text, std::size_t longest = LONGEST_SHOWN);

}  // namespace MessageText

#pragma once

#include <cstddef>
#include <filesystem>
#include <string>

// Text from outside the game, made fit for a one-line message on a terminal: whatever a file
// holds, a file's name, an argument, an environment variable or a packet from the network. Any
// of them may hold escape sequences that clear the terminal or retitle it, line breaks that
// would split one message into several, or run on for a hundred kilobytes. This is the one way
// every message shows such text.
//
// Printable ASCII is shown as it is, and so are letters of other scripts written in well-formed
// UTF-8 ("très"). Every other byte is shown as \xNN (a tab as \t, a backslash doubled): control
// characters, a lone byte above 127 (0x9b alone is a terminal's eight-bit control introducer),
// the C1 controls and the direction overrides written in UTF-8, and broken UTF-8. The text is
// cut after `longest` bytes, with how much more there was.
namespace MessageText {

constexpr std::size_t LONGEST_SHOWN = 60;
// A path is shown whole unless it runs beyond any the system takes.
constexpr std::size_t LONGEST_PATH = 4096;

std::string printable(const std::string& text, std::size_t longest = LONGEST_SHOWN);

// The same between single quotes: 'music_volume=abc'.
std::string quoted(const std::string& text, std::size_t longest = LONGEST_SHOWN);

// A file's or folder's path, escaped as above and cut only beyond LONGEST_PATH.
std::string path(const std::filesystem::path& path);

}  // namespace MessageText

#pragma once

#include <cstddef>
#include <string>

// The one way the game reads a whole small file it did not make itself: the player's settings,
// preferences and records, and every picture. Only a regular file is read, and only up to a
// size the caller names, so a link to an endless device, a named pipe that never delivers, a
// folder or a file of gigabytes is refused at once instead of hanging the game or filling its
// memory. Nothing here writes to the error stream; the caller says what the refusal means.
namespace RegularFile {

struct Contents {
    enum class Outcome {
        READ,     // `bytes` holds the whole file
        MISSING,  // nothing at that path (a link to nowhere included)
        REFUSED,  // something is there but it cannot be taken; `problem` says why
    };
    Outcome outcome = Outcome::MISSING;
    std::string bytes;
    // Why the file was refused, written to follow its name: "is not a regular file".
    std::string problem;
};

// Reads the whole file at `path`, which must be a regular file (after links are followed) of at
// most `largestSize` bytes.
Contents read(const std::string& path, std::size_t largestSize);

// The size as a message says it: "64 KB", "16 MB", "900 bytes".
std::string sizeText(std::size_t bytes);

}  // namespace RegularFile

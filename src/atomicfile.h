#pragma once

#include <string>

// Writes `content` to `temporary` (a file beside `path`), then renames it over `path`, so that a
// failed or interrupted write never leaves a half-written file where the old one was. The new
// content is on the disk before it replaces the old, so that even a power cut leaves one of the
// two whole. On failure the temporary file is removed and the old file stays as it was.
bool writeFileAtomically(const std::string& path, const std::string& temporary,
                         const std::string& content);

// The temporary name beside `path` this process writes into: the process id in the name keeps
// two programs saving the same file at once out of each other's half-written file.
std::string temporaryPathFor(const std::string& path);

// writeFileAtomically through temporaryPathFor(path).
bool writeFileAtomically(const std::string& path, const std::string& content);

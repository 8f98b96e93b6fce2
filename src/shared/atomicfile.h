#pragma once

#include <string>

// Saving a file so that it is never left half-written, and without undoing what the player did
// to it.
//
// The new content goes to a temporary file beside the file, is made durable there and is then
// renamed over the file: a failed or interrupted save leaves the old file or the new one whole,
// never a torn one. A symbolic link is followed to the file it leads to, and that file is the one
// replaced, so the link stays a link and keeps pointing there. The new file gets the old one's
// permissions (and its owner, where the system allows it).
//
// A file with several hard links is rewritten in place instead: renaming a new file over one of
// its names would quietly cut that name off from the others, which would go on showing the old
// content. In-place writing is not atomic, so the complete new content is first made durable in
// the temporary file, which is removed only once the file itself holds it: whatever stops a save
// halfway leaves a whole copy beside the file.
//
// Something at the path that is not a regular file (a folder, a device, a pipe) is never replaced.
// On any failure false is returned, the temporary file is removed (unless it is the only whole
// copy, as above) and the old file is left as it was.
bool writeFileAtomically(const std::string& path, const std::string& content);

// Writes `content` into a new file at `path` with the given permissions and makes it durable.
// Nothing already at `path` is ever written over: false then, as on any other failure (nothing
// is left behind, and errno says why).
bool writeNewFile(const std::string& path, const std::string& content, unsigned int permissions);

// The file a save of `path` writes: `path` itself, or the file its chain of symbolic links ends
// at (which may not exist yet). A chain too long to follow ends where it was given up.
std::string writeTargetOf(const std::string& path);

// The temporary name beside `path` this process writes into: the process id in the name keeps
// two programs saving the same file at once out of each other's half-written file.
std::string temporaryPathFor(const std::string& path);

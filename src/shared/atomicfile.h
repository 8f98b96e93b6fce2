#pragma once

#include <functional>
#include <string>

// Saving a file so that it is never left half-written, and without undoing what the player did
// to it.
//
// The new content goes to a temporary file beside the file, is made durable there and is then
// renamed over the file: a failed or interrupted save leaves the old file or the new one whole,
// never a torn one. A symbolic link is followed to the file it leads to, and that file is the one
// replaced, so the link stays a link and keeps pointing there. The new file gets the old one's
// permissions (and its owner, where the system allows it). Only a path SafePath allows is
// written: no link another user made is followed, and nothing is written into a folder another
// user can change.
//
// A file with several hard links is rewritten in place instead: renaming a new file over one of
// its names would quietly cut that name off from the others, which would go on showing the old
// content. In-place writing is not atomic, so the complete new content is first made durable in
// the temporary file, which is then renamed to its pending name ("NAME.pendingPID") and removed
// only once the file itself holds it: whatever stops a save halfway leaves a whole copy beside
// the file, under a name that says it is whole.
//
// Something at the path that is not a regular file (a folder, a device, a pipe) is never replaced.
// On any failure the temporary file is removed (unless it is the only whole copy, as above), the
// old file is left as it was, and the result says why.

// What a save did.
struct SaveResult {
    bool saved = false;
    // Why not, as a message puts it after the file's name in brackets: the system's reason
    // ("No space left on device") or the game's ("it is not a regular file").
    std::string reason;

    explicit operator bool() const { return saved; }
};

SaveResult writeFileAtomically(const std::string& path, const std::string& content);

// Writes `content` into a new file at `path` with the given permissions and makes it durable.
// Nothing already at `path` is ever written over: false then, as on any other failure (nothing
// is left behind, and errno says why).
bool writeNewFile(const std::string& path, const std::string& content, unsigned int permissions);

// The temporary name beside `path` this process writes into: the process id in the name keeps
// two programs saving the same file at once out of each other's half-written file.
std::string temporaryPathFor(const std::string& path);
// The name a whole new content waits under while a file with several links is rewritten.
std::string pendingPathFor(const std::string& path);

// Cleans up after saves that a kill or a power cut stopped, in `folder`, for the files whose
// names `isOurs` accepts: a temporary file of a process that no longer runs (or of this one,
// which saves nothing yet) is removed; a pending copy finishes the rewrite it was made for, then
// is removed. Only regular files this user owns are touched, and only in a folder SafePath
// allows. Run before the files are first read.
void finishInterruptedSaves(const std::string& folder,
                            const std::function<bool(const std::string& name)>& isOurs);
// The same for one file, at the end of its chain of links.
void finishInterruptedSaves(const std::string& path);

#pragma once

#include <string>

// Where the game may read and write the player's own files, whoever runs it.
//
// The player may keep a file elsewhere behind a symbolic link, and the game follows it. But a
// link someone else made is someone else's choice of where the game writes: run by the
// all-powerful user in a folder another user owns, the game would write through that user's
// link into any file of the system. So, as the kernel's protected links do for shared folders:
//   - a link is followed only when the user running the game owns it (or the all-powerful
//     user, who could have written the file itself);
//   - a file is used only in a folder that no other user can change: owned by the user running
//     the game or the all-powerful one, writable by neither others nor a group, unless the group
//     is the user's own private group (a group of that user's name, with no other member).
// Every link on the way is checked, and the folder of every name on the way. The rule is
// checked before a name is used, and only the user and the all-powerful one can change the
// folders it found safe, so no one else can swap a name in between.
namespace SafePath {

struct Resolved {
    // The file a save of the path writes: the path itself, or the end of its chain of links.
    std::string target;
    // Empty when the path may be used; otherwise why not, worded to follow the path's name:
    // "is a link owned by another user (bob)".
    std::string problem;
    // Whether it is a folder on the way that is not safe (rather than a link): nothing may be
    // renamed or written in it.
    bool unsafeFolder = false;

    bool safe() const { return problem.empty(); }
};

// Follows the path's chain of links (at most the system's limit of links) as a save would,
// checking each link and each folder on the way.
Resolved resolve(const std::string& path);

// Why no file may be kept in the folder ("owned by another user (bob)"); empty when one may. A
// folder that does not exist is no danger: nothing can be written into it either.
std::string folderProblem(const std::string& folder);

// The folder a path names its file in: "." for a bare name.
std::string folderOf(const std::string& path);

}  // namespace SafePath

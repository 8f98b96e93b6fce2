#pragma once

#include <string>
#include <vector>

// What one copy of the game changed in a player's file of "name=value" lines, so that a save
// keeps another copy's changes beside its own (see PlayerFile::newerOnDisk).
//
// Values are compared in groups: a group is one value (the music volume), or values that only
// make sense together (every key binding of a player, which the controls menu exchanges two at
// a time). A group this copy changed is taken whole from it; every other group from the file.
namespace ChangedLines {

// The group of a line's name; the same name for a value of its own.
using GroupOf = std::string (*)(const std::string& name);

// The lines of `now` (a whole file as a save writes it) in every group where it differs from
// `before` (the same, as this run last read or wrote it). Lines without '=' belong to no group.
std::vector<std::string> changed(const std::string& before, const std::string& now,
                                 GroupOf groupOf);

}  // namespace ChangedLines

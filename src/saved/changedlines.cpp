/*
 * Sorts the "name=value" lines of two texts into groups and returns the later text's lines for
 * each group that differs.
 */
#include "saved/changedlines.h"

#include <map>
#include <sstream>

namespace ChangedLines {

namespace {

// Each group's lines, in the order the file has them.
std::map<std::string, std::vector<std::string>> byGroup(const std::string& text, GroupOf groupOf) {
    std::map<std::string, std::vector<std::string>> groups;
    std::istringstream lines(text);
    std::string line;
    while (std::getline(lines, line)) {
        // The first '=' ends the name, so a value may hold others.
        const std::size_t separator = line.find('=');
        if (separator == std::string::npos) continue;
        groups[groupOf(line.substr(0, separator))].push_back(line);
    }
    return groups;
}

}  // namespace

std::vector<std::string> changed(const std::string& before, const std::string& now,
                                 GroupOf groupOf) {
    const auto old = byGroup(before, groupOf);
    std::vector<std::string> lines;
    for (const auto& [group, current] : byGroup(now, groupOf)) {
        const auto was = old.find(group);
        // Lines are compared in order, so the same lines rearranged count as changed. A group new
        // in `now` is returned whole; one found only in `before` gives nothing. The result follows
        // the order of the group names, not of the file.
        if (was != old.end() && was->second == current) continue;
        lines.insert(lines.end(), current.begin(), current.end());
    }
    return lines;
}

}  // namespace ChangedLines

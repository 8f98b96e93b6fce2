/*
 * Runs load calls whose pictures can be read and returns the names of those that cannot. Both run
 * methods only choose a filter; runWhere does the work.
 */
#include "shared/assetloadlist.h"

#include <SFML/Graphics/Image.hpp>

#include <map>

#include "gui/picturefile.h"

std::vector<std::string> AssetLoadList::run() const {
    return runWhere([](const Entry&) { return true; });
}

std::vector<std::string> AssetLoadList::run(Group group) const {
    return runWhere([group](const Entry& entry) { return entry.group == group; });
}

std::vector<std::string> AssetLoadList::runWhere(
    const std::function<bool(const Entry&)>& wanted) const {
    // Remembers each picture's result for this run, so two calls naming the same broken file cause
    // one read and one entry in missing, and both are skipped.
    std::map<std::string, bool> readable;
    std::vector<std::string> missing;
    for (const Entry& entry : entries) {
        if (!wanted(entry)) continue;
        bool ready = true;
        for (const std::string& file : entry.pictures) {
            auto known = readable.find(file);
            if (known == readable.end()) {
                // The one line about a bad picture comes from here; the graphics library's
                // own complaints are kept quiet.
                sf::Image probe;
                known = readable.emplace(file, PictureFile::loadImage(probe, file)).first;
                if (!known->second) missing.push_back(file);
            }
            // The loop goes on after a failure, so a call's other bad pictures are reported too.
            ready = ready && known->second;
        }
        // A call without pictures stays ready and runs.
        if (ready) entry.load();
    }
    return missing;
}

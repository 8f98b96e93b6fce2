#pragma once

#include <functional>
#include <string>
#include <vector>

// A list of load calls, each with the picture files it reads. Running the list reads every
// picture it names once before the calls that need it: a picture that is missing or broken is
// reported in one line, however many calls need it, and those calls are left out, so their
// classes keep empty pictures and draw nothing in their place. Every other call goes on.
class AssetLoadList {
   public:
    // Who needs a call besides the game: the headless race and some tests read only the floor
    // objects' or the items' pictures.
    enum class Group { FLOOR_OBJECTS, ITEMS, SHARED };

    struct Entry {
        Group group;
        std::vector<std::string> pictures;  // may be empty: a call that reads no picture
        std::function<void()> load;
    };

    explicit AssetLoadList(std::vector<Entry> entries) : entries(std::move(entries)) {}

    // Runs every call in list order. Returns the pictures that could not be read, each once.
    std::vector<std::string> run() const;
    // Runs the calls of one group only, in list order.
    std::vector<std::string> run(Group group) const;

    const std::vector<Entry>& getEntries() const { return entries; }

   private:
    std::vector<std::string> runWhere(const std::function<bool(const Entry&)>& wanted) const;

    std::vector<Entry> entries;
};

#pragma once

#include <cstddef>
#include <optional>
#include <string>

// One of the player's own files (settings, preferences, records): how it is read, how a bad
// one is kept safe, and whether this run may write it.
//
// The player's values are never thrown away. A file that cannot be taken as it is (not a
// regular file, far too large, unreadable, or holding lines that do not read) is set aside
// under a new name beside it, "rlr_settings.cfg.damaged", then ".damaged2" and so on, with one
// line on the error stream saying why and where it went; the game goes on with what did read
// and the defaults for the rest, and its next save writes a fresh file. If the file cannot be
// set aside, this run never writes over it.
//
// A file that was read is set aside as a copy of what was read: the file itself stays where it
// is, with its links and permissions, until the next save replaces its content (see
// writeFileAtomically). Whatever could not be read is renamed aside, a link as a link: nothing
// is ever read from or written into what such a link leads to. A link another user made is
// such a thing too, and a file in a folder another user can change is left alone entirely:
// neither read nor written this run (see SafePath).
//
// Two copies of the game may run at once on one player's files. Before a save, what is on the
// disk now is compared with what this run last read or wrote: when another copy saved since,
// newerOnDisk() hands its text over, so that the owner keeps the other copy's values beside its
// own changes instead of writing over them.
class PlayerFile {
   public:
    // None of the player's files comes near this; anything larger is not one of them.
    static constexpr std::size_t LARGEST_SIZE = 64 * 1024;
    static constexpr const char* DAMAGED_SUFFIX = ".damaged";
    // Set-aside names tried ("x.damaged" to "x.damaged99") before the file is left in place.
    static constexpr int MAX_SET_ASIDE_NAMES = 99;

    // How messages speak of the file.
    struct Wording {
        std::string kind;         // what it holds: "settings"
        std::string fileNoun;     // what a failed save calls it: "configuration file"
        std::string lead;         // opens every message about a bad file: "Error: "
        std::string afterDamage;  // what the game goes on with once one is set aside
    };

    PlayerFile(std::string path, Wording wording);

    // The file's text, without a byte-order mark; nothing when there is no file. A file that
    // cannot be taken is set aside (or, failing that, saving is refused) and nothing returned.
    // Clears an earlier refusal to save. Saves a kill cut short are cleaned up first.
    std::optional<std::string> read();

    // The file's text as another copy of the game saved it since this run last read or wrote
    // it; nothing when it is still the same, cannot be read now, or was never read at this
    // path (there is nothing to compare with). A setAside() after it keeps that text.
    std::optional<std::string> newerOnDisk();

    // Whether the last read() found anything at the path (a file it set aside included).
    bool wasFound() const { return found; }

    // Sets the file last read aside because of `damage` (written after the file's name:
    // "line 2 ...").
    void setAside(const std::string& damage);

    // Writes the file through writeFileAtomically; false (with one line on the error stream
    // giving the reason) when it cannot be written, or at once when saving is refused.
    bool save(const std::string& content);
    bool isSavingRefused() const { return savingRefused; }

    // Another file: nothing is known of it until it is read.
    void setPath(const std::string& newPath);
    const std::string& getPath() const { return path; }

   private:
    static std::string withoutByteOrderMark(std::string text);
    std::optional<std::string> freeSetAsideName() const;
    // Puts what was read, or failing that the file itself, under `aside`; false with errno set.
    bool keepAs(const std::string& aside) const;
    void refuseSaving(const std::string& what, const std::string& why);
    // A file in a folder another user can change: nothing is done with it this run.
    void leaveAlone(const std::string& problem);

    std::string path;
    Wording wording;
    bool savingRefused = false;
    bool found = false;
    // The bytes of the file as last read, when it could be read.
    std::optional<std::string> readBytes;
    // Whether read() ran for this path, and the bytes on the disk as this run last read or
    // wrote them there (nothing when it found no file).
    bool readHere = false;
    std::optional<std::string> knownBytes;
};

/*
 * Reads and saves one of the player's files, moving or copying damaged content to a free name
 * beside it instead of losing it. read() comes first and sets the state the rest relies on:
 * readBytes is what was last read, for a set-aside copy, and knownBytes what was last read or
 * written, by which newerOnDisk() notices another program's change. When damage cannot be set
 * aside, savingRefused blocks save() until the next read(), so the file is not written over.
 */
#include "saved/playerfile.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <utility>

#include "shared/atomicfile.h"
#include "shared/messagetext.h"
#include "shared/regularfile.h"
#include "shared/safepath.h"

namespace {

const std::string BYTE_ORDER_MARK = "\xEF\xBB\xBF";
constexpr unsigned int PERMISSION_BITS = 0777;
constexpr unsigned int PRIVATE = 0600;

// Whether anything at all, a link to nowhere included, has this name.
bool nameTaken(const std::string& path) {
    struct stat status {};
    // Any failure other than "no such file" counts as taken, so a name is used only when it is
    // surely free.
    return ::lstat(path.c_str(), &status) == 0 || errno != ENOENT;
}

}  // namespace

PlayerFile::PlayerFile(std::string path, Wording wording)
    : path(std::move(path)), wording(std::move(wording)) {}

std::string PlayerFile::withoutByteOrderMark(std::string text) {
    // Some editors start a text file with one.
    if (text.compare(0, BYTE_ORDER_MARK.size(), BYTE_ORDER_MARK) == 0) {
        text.erase(0, BYTE_ORDER_MARK.size());
    }
    return text;
}

void PlayerFile::setPath(const std::string& newPath) {
    path = newPath;
    // Until read() has run on the new path, newerOnDisk() returns nothing.
    readHere = false;
    readBytes.reset();
    knownBytes.reset();
}

std::optional<std::string> PlayerFile::read() {
    savingRefused = false;
    readHere = true;
    readBytes.reset();
    knownBytes.reset();
    const SafePath::Resolved where = SafePath::resolve(path);
    // When the folder is the problem, nothing in it is renamed; when it is the file itself, the
    // file is set aside.
    if (where.unsafeFolder) {
        found = true;
        leaveAlone(where.problem);
        return std::nullopt;
    }
    if (!where.safe()) {
        found = true;
        setAside(where.problem);
        return std::nullopt;
    }
    finishInterruptedSaves(path);
    RegularFile::Contents contents = RegularFile::read(path, LARGEST_SIZE);
    found = contents.outcome != RegularFile::Contents::Outcome::MISSING;
    switch (contents.outcome) {
        case RegularFile::Contents::Outcome::MISSING:
            return std::nullopt;
        case RegularFile::Contents::Outcome::REFUSED:
            // readBytes is still empty here, so keepAs() renames the file instead of writing a
            // copy.
            setAside(contents.problem);
            return std::nullopt;
        case RegularFile::Contents::Outcome::READ:
            break;
    }
    // Both are kept with the byte order mark, so that a set-aside copy is exact and later
    // comparisons with the disk are byte for byte. Only the caller's text loses it.
    readBytes = contents.bytes;
    knownBytes = contents.bytes;
    return withoutByteOrderMark(std::move(contents.bytes));
}

std::optional<std::string> PlayerFile::newerOnDisk() {
    if (!readHere || savingRefused || !SafePath::resolve(path).safe()) return std::nullopt;
    RegularFile::Contents now = RegularFile::read(path, LARGEST_SIZE);
    if (now.outcome != RegularFile::Contents::Outcome::READ) return std::nullopt;
    // If read() found no file, knownBytes is empty, and a file that has appeared since counts as
    // newer.
    if (knownBytes && *knownBytes == now.bytes) return std::nullopt;
    // The new bytes are known from now on, so a second call on an unchanged file returns nothing.
    readBytes = now.bytes;
    knownBytes = now.bytes;
    return withoutByteOrderMark(std::move(now.bytes));
}

void PlayerFile::setAside(const std::string& damage) {
    const std::string what = wording.lead + MessageText::path(path) + " " + damage;
    const std::optional<std::string> aside = freeSetAsideName();
    if (!aside) {
        refuseSaving(what, "no free name");
        return;
    }
    if (!keepAs(*aside)) {
        // errno is read at once, before another call can change it.
        refuseSaving(what, std::strerror(errno));
        return;
    }
    std::cerr << what << "; kept as " << MessageText::path(*aside) << ", " << wording.afterDamage << std::endl;
}

void PlayerFile::leaveAlone(const std::string& problem) {
    std::cerr << wording.lead << MessageText::path(path) << " " << problem
              << "; it is left alone, so " << wording.kind << " of this run will not be saved"
              << std::endl;
    savingRefused = true;
}

void PlayerFile::refuseSaving(const std::string& what, const std::string& why) {
    std::cerr << what << "; it cannot be set aside (" << why << "), so " << wording.kind
              << " of this run will not be saved" << std::endl;
    savingRefused = true;
}

bool PlayerFile::keepAs(const std::string& aside) const {
    // Without bytes in memory the file itself is moved away. Otherwise the bytes that were read
    // are written out, whatever the disk holds by now, and the original stays in place.
    if (!readBytes) return std::rename(path.c_str(), aside.c_str()) == 0;
    // The copy is as private as the file: it holds the same values.
    struct stat status {};
    // A file of mode 0644 gives a copy of mode 0644; if the file can no longer be looked up, the
    // copy is for its owner alone.
    const unsigned int permissions =
        ::stat(path.c_str(), &status) == 0 ? (status.st_mode & PERMISSION_BITS) : PRIVATE;
    return writeNewFile(aside, *readBytes, permissions);
}

bool PlayerFile::save(const std::string& content) {
    if (savingRefused) return false;
    const SaveResult saved = writeFileAtomically(path, content);
    if (saved) {
        // Without this, newerOnDisk() would take this run's own save for another's change.
        knownBytes = content;
        return true;
    }
    std::cerr << "Error: cannot create " << MessageText::path(path) << " " << wording.fileNoun
              << " (" << saved.reason << ")" << std::endl;
    return false;
}

// The first name beside the file that holds nothing yet. Never an existing one: a file set
// aside earlier is the player's too.
std::optional<std::string> PlayerFile::freeSetAsideName() const {
    const std::string base = path + DAMAGED_SUFFIX;
    for (int n = 1; n <= MAX_SET_ASIDE_NAMES; n++) {
        // The first name ends in the bare suffix and the next in the suffix and "2"; no name ends
        // in "1".
        const std::string name = n == 1 ? base : base + std::to_string(n);
        if (!nameTaken(name)) return name;
    }
    return std::nullopt;
}

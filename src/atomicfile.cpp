#include "atomicfile.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

namespace {

// Permissions of a new file before the user's umask, as the standard streams create them.
constexpr mode_t NEW_FILE_MODE = 0666;

bool writeAll(int descriptor, const std::string& content) {
    const char* next = content.data();
    std::size_t left = content.size();
    while (left > 0) {
        const ssize_t written = ::write(descriptor, next, left);
        if (written < 0 && errno == EINTR) continue;
        if (written <= 0) return false;
        next += written;
        left -= static_cast<std::size_t>(written);
    }
    return true;
}

// The complete content on the disk itself, not only in the system's cache, before the rename:
// otherwise a power cut soon after could leave the new name on an empty file.
bool writeDurably(const std::string& path, const std::string& content) {
    const int descriptor = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC,
                                  NEW_FILE_MODE);
    if (descriptor < 0) return false;
    const bool written = writeAll(descriptor, content) && ::fsync(descriptor) == 0;
    const bool closed = ::close(descriptor) == 0;
    return written && closed;
}

std::string folderOf(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

// Makes the rename itself durable. Best effort: some file systems refuse to sync a folder.
void syncFolder(const std::string& folder) {
    const int descriptor = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (descriptor < 0) return;
    ::fsync(descriptor);
    ::close(descriptor);
}

}  // namespace

bool writeFileAtomically(const std::string& path, const std::string& temporary,
                         const std::string& content) {
    if (!writeDurably(temporary, content)) {
        std::remove(temporary.c_str());
        return false;
    }
    // Only a complete new file replaces the old one.
    if (std::rename(temporary.c_str(), path.c_str()) != 0) {
        std::remove(temporary.c_str());
        return false;
    }
    syncFolder(folderOf(path));
    return true;
}

std::string temporaryPathFor(const std::string& path) {
    return path + ".tmp" + std::to_string(static_cast<long>(::getpid()));
}

bool writeFileAtomically(const std::string& path, const std::string& content) {
    return writeFileAtomically(path, temporaryPathFor(path), content);
}

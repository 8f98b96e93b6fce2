#include "shared/atomicfile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <optional>
#include <vector>

#include "shared/filedescriptor.h"

namespace {

// Permissions of a new file before the user's umask, as the standard streams create them.
constexpr mode_t NEW_FILE_MODE = 0666;
constexpr mode_t PERMISSION_BITS = 07777;
// Links followed before a chain is taken for a loop (the system's own limit).
constexpr int MAX_LINKS_FOLLOWED = 40;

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

// The old file's owner and permissions on the new one. The owner is best effort: only the
// all-powerful user may give a file away, and everyone else's files are their own already.
void takeOver(int descriptor, const struct stat& old) {
    if (old.st_uid != ::geteuid() || old.st_gid != ::getegid()) {
        [[maybe_unused]] const int ignored = ::fchown(descriptor, old.st_uid, old.st_gid);
    }
    ::fchmod(descriptor, old.st_mode & PERMISSION_BITS);
}

// The complete content on the disk itself, not only in the system's cache, before the rename:
// otherwise a power cut soon after could leave the new name on an empty file.
bool writeDurably(const std::string& path, const std::string& content,
                  const std::optional<struct stat>& old) {
    FileDescriptor file(::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, NEW_FILE_MODE));
    if (file.get() < 0) return false;
    if (old) takeOver(file.get(), *old);
    const bool written = writeAll(file.get(), content) && ::fsync(file.get()) == 0;
    return file.close() && written;
}

// Overwrites the file's own content, keeping its inode and with it every hard link.
bool rewriteInPlace(const std::string& path, const std::string& content) {
    FileDescriptor file(::open(path.c_str(), O_WRONLY | O_NOFOLLOW | O_CLOEXEC));
    if (file.get() < 0) return false;
    const bool written = writeAll(file.get(), content) &&
                         ::ftruncate(file.get(), static_cast<off_t>(content.size())) == 0 &&
                         ::fsync(file.get()) == 0;
    return file.close() && written;
}

std::string folderOf(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

// Makes the rename itself durable. Best effort: some file systems refuse to sync a folder.
void syncFolder(const std::string& folder) {
    const FileDescriptor descriptor(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (descriptor.get() >= 0) ::fsync(descriptor.get());
}

std::optional<struct stat> statusOf(const std::string& path) {
    struct stat status {};
    if (::lstat(path.c_str(), &status) != 0) return std::nullopt;
    return status;
}

std::optional<std::string> linkTarget(const std::string& link) {
    std::vector<char> buffer(256);
    for (;;) {
        const ssize_t length = ::readlink(link.c_str(), buffer.data(), buffer.size());
        if (length < 0) return std::nullopt;
        if (static_cast<std::size_t>(length) < buffer.size()) {
            return std::string(buffer.data(), static_cast<std::size_t>(length));
        }
        buffer.resize(buffer.size() * 2);
    }
}

bool replaceByRename(const std::string& target, const std::string& content,
                     const std::optional<struct stat>& old) {
    const std::string temporary = temporaryPathFor(target);
    if (!writeDurably(temporary, content, old)) {
        std::remove(temporary.c_str());
        return false;
    }
    // Only a complete new file replaces the old one.
    if (std::rename(temporary.c_str(), target.c_str()) != 0) {
        std::remove(temporary.c_str());
        return false;
    }
    syncFolder(folderOf(target));
    return true;
}

bool replaceInPlace(const std::string& target, const std::string& content,
                    const struct stat& old) {
    const std::string copy = temporaryPathFor(target);
    if (!writeDurably(copy, content, old)) {
        std::remove(copy.c_str());
        return false;
    }
    syncFolder(folderOf(copy));
    if (!rewriteInPlace(target, content)) return false;  // the whole new content stays in `copy`
    std::remove(copy.c_str());
    return true;
}

}  // namespace

bool writeFileAtomically(const std::string& path, const std::string& content) {
    const std::string target = writeTargetOf(path);
    const std::optional<struct stat> old = statusOf(target);
    if (!old) return replaceByRename(target, content, std::nullopt);
    if (!S_ISREG(old->st_mode)) return false;
    if (old->st_nlink > 1) return replaceInPlace(target, content, *old);
    return replaceByRename(target, content, old);
}

bool writeNewFile(const std::string& path, const std::string& content, unsigned int permissions) {
    FileDescriptor file(::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC,
                           static_cast<mode_t>(permissions)));
    if (file.get() < 0) return false;
    const bool written = writeAll(file.get(), content) && ::fsync(file.get()) == 0;
    const int writeError = errno;
    const bool closed = file.close();
    if (written && closed) return true;
    const int error = written ? errno : writeError;
    std::remove(path.c_str());
    errno = error;
    return false;
}

std::string writeTargetOf(const std::string& path) {
    std::string current = path;
    for (int followed = 0; followed < MAX_LINKS_FOLLOWED; followed++) {
        const std::optional<struct stat> status = statusOf(current);
        if (!status || !S_ISLNK(status->st_mode)) return current;
        const std::optional<std::string> target = linkTarget(current);
        if (!target || target->empty()) return current;
        current = (*target)[0] == '/' ? *target : folderOf(current) + "/" + *target;
    }
    return current;
}

std::string temporaryPathFor(const std::string& path) {
    return path + ".tmp" + std::to_string(static_cast<long>(::getpid()));
}

#include "shared/atomicfile.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <optional>

#include "shared/filedescriptor.h"
#include "shared/regularfile.h"
#include "shared/safepath.h"

namespace {

// Permissions of a new file before the user's umask, as the standard streams create them.
constexpr mode_t NEW_FILE_MODE = 0666;
constexpr mode_t PERMISSION_BITS = 07777;
const std::string TEMPORARY_MARK = ".tmp";
const std::string PENDING_MARK = ".pending";
// Far beyond any file the game writes (a replay is at most a few megabytes).
constexpr std::size_t LARGEST_PENDING_COPY = 64 * 1024 * 1024;
constexpr std::size_t MOST_PID_DIGITS = 10;
// What the system says when nothing more precise is known (a write that wrote nothing).
constexpr int UNKNOWN_ERROR = EIO;

SaveResult failedBecause(int error) { return SaveResult{false, std::strerror(error)}; }

SaveResult failedBecause(const std::string& reason) { return SaveResult{false, reason}; }

// The error of a call that failed, never zero.
int lastError() { return errno != 0 ? errno : UNKNOWN_ERROR; }

bool writeAll(int descriptor, const std::string& content) {
    const char* next = content.data();
    std::size_t left = content.size();
    while (left > 0) {
        const ssize_t written = ::write(descriptor, next, left);
        if (written < 0 && errno == EINTR) continue;
        if (written == 0) errno = UNKNOWN_ERROR;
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
// otherwise a power cut soon after could leave the new name on an empty file. Zero, or the
// system's error.
int writeDurably(const std::string& path, const std::string& content,
                 const std::optional<struct stat>& old) {
    FileDescriptor file(::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC,
                               NEW_FILE_MODE));
    if (file.get() < 0) return lastError();
    if (old) takeOver(file.get(), *old);
    if (!writeAll(file.get(), content) || ::fsync(file.get()) != 0) return lastError();
    return file.close() ? 0 : lastError();
}

// Overwrites the file's own content, keeping its inode and with it every hard link. Zero, or
// the system's error.
int rewriteInPlace(const std::string& path, const std::string& content) {
    FileDescriptor file(::open(path.c_str(), O_WRONLY | O_NOFOLLOW | O_CLOEXEC));
    if (file.get() < 0) return lastError();
    if (!writeAll(file.get(), content) ||
        ::ftruncate(file.get(), static_cast<off_t>(content.size())) != 0 ||
        ::fsync(file.get()) != 0) {
        return lastError();
    }
    return file.close() ? 0 : lastError();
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

// The whole content under `name` (beside `target`), by way of the temporary file: only a
// complete new file ever takes the name.
SaveResult writeWholeAs(const std::string& name, const std::string& target,
                        const std::string& content, const std::optional<struct stat>& old) {
    const std::string temporary = temporaryPathFor(target);
    if (const int error = writeDurably(temporary, content, old)) {
        std::remove(temporary.c_str());
        return failedBecause(error);
    }
    if (std::rename(temporary.c_str(), name.c_str()) != 0) {
        const int error = lastError();
        std::remove(temporary.c_str());
        return failedBecause(error);
    }
    syncFolder(SafePath::folderOf(name));
    return SaveResult{true, ""};
}

SaveResult replaceInPlace(const std::string& target, const std::string& content,
                          const struct stat& old) {
    const std::string pending = pendingPathFor(target);
    const SaveResult copied = writeWholeAs(pending, target, content, old);
    if (!copied) return copied;
    // On failure the whole new content stays in `pending`, and the next start finishes it.
    if (const int error = rewriteInPlace(target, content)) return failedBecause(error);
    std::remove(pending.c_str());
    return SaveResult{true, ""};
}

// "rlr_settings.cfg.tmp4711": the name it belongs to, the mark and the process; false for a
// name of any other form.
bool splitLeftoverName(const std::string& name, std::string& base, std::string& mark, pid_t& pid) {
    for (const std::string& candidate : {TEMPORARY_MARK, PENDING_MARK}) {
        const std::size_t at = name.rfind(candidate);
        if (at == std::string::npos || at == 0) continue;
        const std::string digits = name.substr(at + candidate.size());
        if (digits.empty() || digits.size() > MOST_PID_DIGITS ||
            digits.find_first_not_of("0123456789") != std::string::npos) {
            continue;
        }
        const long long number = std::strtoll(digits.c_str(), nullptr, 10);
        if (number <= 0 || number > INT_MAX) continue;
        base = name.substr(0, at);
        mark = candidate;
        pid = static_cast<pid_t>(number);
        return true;
    }
    return false;
}

// Whether the process may still be saving: it runs, and it is another one (this one saves
// nothing before its files are read).
bool mayStillBeSaving(pid_t pid) {
    if (pid == ::getpid()) return false;
    return ::kill(pid, 0) == 0 || errno == EPERM;
}

bool isOwnRegularFile(const std::string& path) {
    const std::optional<struct stat> status = statusOf(path);
    return status && S_ISREG(status->st_mode) && status->st_uid == ::geteuid();
}

// A pending copy is the whole content a rewrite in place was writing: the file gets it now.
void finishPendingRewrite(const std::string& pending, const std::string& target) {
    const RegularFile::Contents copy = RegularFile::read(pending, LARGEST_PENDING_COPY);
    if (copy.outcome != RegularFile::Contents::Outcome::READ) return;
    const std::optional<struct stat> status = statusOf(target);
    if (!status) {
        std::rename(pending.c_str(), target.c_str());
    } else if (S_ISREG(status->st_mode) && rewriteInPlace(target, copy.bytes) == 0) {
        std::remove(pending.c_str());
    }
}

std::string fileNameOf(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace

SaveResult writeFileAtomically(const std::string& path, const std::string& content) {
    const SafePath::Resolved where = SafePath::resolve(path);
    if (!where.safe()) return failedBecause("it " + where.problem);
    const std::string& target = where.target;
    const std::optional<struct stat> old = statusOf(target);
    if (!old) return writeWholeAs(target, target, content, std::nullopt);
    if (!S_ISREG(old->st_mode)) return failedBecause(std::string("it is not a regular file"));
    if (old->st_nlink > 1) return replaceInPlace(target, content, *old);
    return writeWholeAs(target, target, content, old);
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

std::string temporaryPathFor(const std::string& path) {
    return path + TEMPORARY_MARK + std::to_string(static_cast<long>(::getpid()));
}

std::string pendingPathFor(const std::string& path) {
    return path + PENDING_MARK + std::to_string(static_cast<long>(::getpid()));
}

void finishInterruptedSaves(const std::string& folder,
                            const std::function<bool(const std::string& name)>& isOurs) {
    if (!SafePath::folderProblem(folder).empty()) return;
    std::error_code error;
    for (std::filesystem::directory_iterator it(folder, error), end; !error && it != end;
         it.increment(error)) {
        std::string base, mark;
        pid_t pid = 0;
        const std::string name = it->path().filename().string();
        if (!splitLeftoverName(name, base, mark, pid) || !isOurs(base) || mayStillBeSaving(pid)) {
            continue;
        }
        const std::string leftover = folder + "/" + name;
        if (!isOwnRegularFile(leftover)) continue;
        if (mark == PENDING_MARK) {
            finishPendingRewrite(leftover, folder + "/" + base);
        } else {
            std::remove(leftover.c_str());
        }
    }
}

void finishInterruptedSaves(const std::string& path) {
    const SafePath::Resolved where = SafePath::resolve(path);
    if (!where.safe()) return;
    const std::string name = fileNameOf(where.target);
    finishInterruptedSaves(SafePath::folderOf(where.target),
                           [&name](const std::string& base) { return base == name; });
}

#include "shared/regularfile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "shared/filedescriptor.h"

namespace RegularFile {

namespace {

constexpr std::size_t KILOBYTE = 1024;
constexpr std::size_t MEGABYTE = KILOBYTE * KILOBYTE;
constexpr std::size_t READ_CHUNK = 16 * KILOBYTE;

Contents refused(const std::string& problem) {
    Contents contents;
    contents.outcome = Contents::Outcome::REFUSED;
    contents.problem = problem;
    return contents;
}

Contents unreadable(int error) {
    return refused(std::string("cannot be read (") + std::strerror(error) + ")");
}

Contents tooLarge(std::size_t largestSize) {
    return refused("is larger than " + sizeText(largestSize));
}

// Reads until the end of the file, or one byte past the largest size: a file may grow between
// the check of its size and the reading (or lie about its size, as some system files do).
Contents readAll(int descriptor, std::size_t expectedSize, std::size_t largestSize) {
    Contents contents;
    std::string& bytes = contents.bytes;
    bytes.reserve(expectedSize);
    char chunk[READ_CHUNK];
    for (;;) {
        const ssize_t got = ::read(descriptor, chunk, sizeof chunk);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) return unreadable(errno);
        if (got == 0) break;
        bytes.append(chunk, static_cast<std::size_t>(got));
        if (bytes.size() > largestSize) return tooLarge(largestSize);
    }
    contents.outcome = Contents::Outcome::READ;
    return contents;
}

}  // namespace

Contents read(const std::string& path, std::size_t largestSize) {
    // Without O_NONBLOCK, opening a named pipe waits for a writer that may never come. A
    // regular file reads the same either way.
    const FileDescriptor file(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    if (file.get() < 0) {
        if (errno == ENOENT) return Contents{};
        return unreadable(errno);
    }
    struct stat status {};
    if (::fstat(file.get(), &status) != 0) return unreadable(errno);
    if (!S_ISREG(status.st_mode)) return refused("is not a regular file");
    if (static_cast<unsigned long long>(status.st_size) > largestSize) return tooLarge(largestSize);
    return readAll(file.get(), static_cast<std::size_t>(status.st_size), largestSize);
}

std::string sizeText(std::size_t bytes) {
    if (bytes >= MEGABYTE && bytes % MEGABYTE == 0) return std::to_string(bytes / MEGABYTE) + " MB";
    if (bytes >= KILOBYTE && bytes % KILOBYTE == 0) return std::to_string(bytes / KILOBYTE) + " KB";
    return std::to_string(bytes) + " bytes";
}

}  // namespace RegularFile

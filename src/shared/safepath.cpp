#include "shared/safepath.h"

#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <optional>
#include <vector>

#include "shared/messagetext.h"

namespace SafePath {

namespace {

// Links followed before a chain is taken for a loop (the system's own limit).
constexpr int MAX_LINKS_FOLLOWED = 40;
constexpr uid_t ALL_POWERFUL = 0;
// Room for one entry of the user or group database; a group too large for it is taken as shared.
constexpr std::size_t ACCOUNT_BUFFER = 16 * 1024;
constexpr std::size_t GROUP_BUFFER = 64 * 1024;
constexpr std::size_t FIRST_LINK_BUFFER = 256;

bool isTrustedOwner(uid_t owner) { return owner == ::geteuid() || owner == ALL_POWERFUL; }

// The account's name and primary group; nothing when the user database does not know it.
struct Account {
    std::string name;
    gid_t group = 0;
};

std::optional<Account> accountOf(uid_t uid) {
    std::vector<char> buffer(ACCOUNT_BUFFER);
    passwd entry {};
    passwd* found = nullptr;
    if (::getpwuid_r(uid, &entry, buffer.data(), buffer.size(), &found) != 0 || found == nullptr) {
        return std::nullopt;
    }
    return Account{entry.pw_name, entry.pw_gid};
}

std::string userName(uid_t uid) {
    const std::optional<Account> account = accountOf(uid);
    return account ? MessageText::printable(account->name) : "uid " + std::to_string(uid);
}

// Debian gives every user a group of their own, and a umask that lets that group write: such a
// group, of the user's name and with no other member, is the user alone.
bool isOwnPrivateGroup(gid_t gid, std::string& name) {
    name = "gid " + std::to_string(gid);
    std::vector<char> buffer(GROUP_BUFFER);
    group entry {};
    group* found = nullptr;
    if (::getgrgid_r(gid, &entry, buffer.data(), buffer.size(), &found) != 0 || found == nullptr) {
        return false;
    }
    name = MessageText::printable(entry.gr_name);
    const std::optional<Account> me = accountOf(::geteuid());
    if (!me || me->group != gid || me->name != entry.gr_name) return false;
    for (char** member = entry.gr_mem; *member != nullptr; member++) {
        if (me->name != *member) return false;
    }
    return true;
}

std::optional<std::string> linkTarget(const std::string& link) {
    std::vector<char> buffer(FIRST_LINK_BUFFER);
    for (;;) {
        const ssize_t length = ::readlink(link.c_str(), buffer.data(), buffer.size());
        if (length < 0) return std::nullopt;
        if (static_cast<std::size_t>(length) < buffer.size()) {
            return std::string(buffer.data(), static_cast<std::size_t>(length));
        }
        buffer.resize(buffer.size() * 2);
    }
}

// A folder as a message names it: whole, so that "." says which folder it is.
std::string shownFolder(const std::string& folder) {
    std::error_code error;
    std::string whole = std::filesystem::absolute(folder, error).lexically_normal().string();
    if (error) return MessageText::path(folder);
    if (whole.size() > 1 && whole.back() == '/') whole.pop_back();
    return MessageText::path(whole);
}

// How a message names a step of the chain: the path itself, or a link or file it leads to.
std::string stepName(const std::string& current, const std::string& path, const char* what) {
    if (current == path) return "is " + std::string(what);
    return "leads to " + MessageText::path(current) + ", " + what;
}

}  // namespace

std::string folderOf(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

std::string folderProblem(const std::string& folder) {
    struct stat status {};
    if (::stat(folder.c_str(), &status) != 0) return "";
    if (!isTrustedOwner(status.st_uid)) {
        return "is owned by another user (" + userName(status.st_uid) + ")";
    }
    if ((status.st_mode & S_IWOTH) != 0) return "every user can write";
    std::string groupName;
    if ((status.st_mode & S_IWGRP) != 0 && !isOwnPrivateGroup(status.st_gid, groupName)) {
        return "the group " + groupName + " can write";
    }
    return "";
}

Resolved resolve(const std::string& path) {
    Resolved resolved;
    std::string current = path;
    for (int followed = 0;; followed++) {
        resolved.target = current;
        const std::string folder = folderOf(current);
        const std::string unsafe = folderProblem(folder);
        if (!unsafe.empty()) {
            resolved.problem = stepName(current, path, "in the folder ") + shownFolder(folder) +
                               ", which " + unsafe;
            resolved.unsafeFolder = true;
            return resolved;
        }
        struct stat status {};
        if (::lstat(current.c_str(), &status) != 0 || !S_ISLNK(status.st_mode) ||
            followed == MAX_LINKS_FOLLOWED) {
            return resolved;
        }
        if (!isTrustedOwner(status.st_uid)) {
            resolved.problem = stepName(current, path, "a link") + " owned by another user (" +
                               userName(status.st_uid) + ")";
            return resolved;
        }
        const std::optional<std::string> next = linkTarget(current);
        if (!next || next->empty()) return resolved;
        current = (*next)[0] == '/' ? *next : folder + "/" + *next;
    }
}

}  // namespace SafePath

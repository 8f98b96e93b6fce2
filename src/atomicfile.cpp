#include "atomicfile.h"

#include <unistd.h>

#include <cstdio>
#include <fstream>

bool writeFileAtomically(const std::string& path, const std::string& temporary,
                         const std::string& content) {
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        if (!out) {
            return false;
        }
        out << content;
        out.close();
        if (out.fail()) {
            std::remove(temporary.c_str());
            return false;
        }
    }
    // Only a complete new file replaces the old one.
    if (std::rename(temporary.c_str(), path.c_str()) != 0) {
        std::remove(temporary.c_str());
        return false;
    }
    return true;
}

std::string temporaryPathFor(const std::string& path) {
    return path + ".tmp" + std::to_string(static_cast<long>(::getpid()));
}

bool writeFileAtomically(const std::string& path, const std::string& content) {
    return writeFileAtomically(path, temporaryPathFor(path), content);
}

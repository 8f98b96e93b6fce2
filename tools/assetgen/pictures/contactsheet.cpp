#include <iostream>

#include "assetgen.h"

namespace assetgen {

// Not written yet.
bool writeContactSheet(const std::string&, const std::string& sheetPath) {
    std::cerr << "contact sheet not available yet: " << sheetPath << std::endl;
    return false;
}

}  // namespace assetgen

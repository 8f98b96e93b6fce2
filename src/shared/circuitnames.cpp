/*
 * Turns circuit indices into folder names and back by searching the same path table.
 */
#include "shared/circuitnames.h"

#include "shared/definitions.h"

namespace CircuitNames {

std::string folderName(int circuit) {
    // The index must be 0 to 19, since nothing here checks it.
    const std::string& folder = CIRCUIT_ASSET_NAMES[static_cast<std::size_t>(circuit)];
    // Without a slash, npos + 1 wraps to 0 and the whole text stays.
    return folder.substr(folder.find_last_of('/') + 1);
}

std::optional<int> find(const std::string& name) {
    for (int circuit = 0; circuit < static_cast<int>(CIRCUIT_ASSET_NAMES.size()); circuit++) {
        if (folderName(circuit) == name) return circuit;
    }
    return std::nullopt;
}

}  // namespace CircuitNames

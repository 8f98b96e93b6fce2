#pragma once

#include <optional>
#include <string>

// A circuit as files and command lines name it: by its folder's name under assets/circuit
// ("maple_meadows_1"). Only the circuits of the game's list have such a name; anything else
// given as one (a path, "../elsewhere") names no circuit at all.
namespace CircuitNames {

// The folder's name of the circuit with that index in the list.
std::string folderName(int circuit);
// The index of the circuit of that folder name; nothing when no circuit of the list has it.
std::optional<int> find(const std::string& folderName);

}  // namespace CircuitNames

#pragma once

// The fuzz targets: every reader of data from outside the program, fed arbitrary bytes.
//
// A target returns an empty string when the reader behaved, or a line saying which promise it
// broke (a value out of range, a file left behind that does not load cleanly...). Crashes,
// hangs, leaks and undefined behaviour are caught by the sanitizers around it. The same
// functions run under libFuzzer (tests/fuzz/fuzzmain.cpp, `make fuzz`) and, over the committed
// corpus and every input that once broke them, in the unit tests.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace fuzz {

using Target = std::string (*)(const std::uint8_t* data, std::size_t size);

struct NamedTarget {
    const char* name;  // also the corpus folder under tests/fuzz/corpus
    Target run;
};

// "rlr_settings.cfg", read at start-up.
std::string settingsFile(const std::uint8_t* data, std::size_t size);
// A circuit's "base.txt" land grid.
std::string courseLands(const std::uint8_t* data, std::size_t size);
// A circuit's "objects.txt", loaded with the rest of a (small) circuit folder by Map::loadCourse.
std::string courseObjects(const std::uint8_t* data, std::size_t size);
// The guidance cache: "gradient.txt", a zero byte, then "position.txt".
std::string guidanceCache(const std::uint8_t* data, std::size_t size);
// A tune of the asset generator (tools/assetgen/data/music).
std::string tune(const std::uint8_t* data, std::size_t size);
// A circuit description of the asset generator (tools/assetgen/data/circuits).
std::string circuitDescription(const std::uint8_t* data, std::size_t size);

// A replay file (a race's opening, its commands and checkpoints).
std::string replayFile(const std::uint8_t* data, std::size_t size);
// A message of the online race, as a server and as a client read it.
std::string networkMessage(const std::uint8_t* data, std::size_t size);

const std::vector<NamedTarget>& allTargets();

// A folder of this process's own for the files the targets write, made on first use and
// removed when the process ends.
const std::string& scratchFolder();
void writeFile(const std::string& path, const std::uint8_t* data, std::size_t size);
void writeFile(const std::string& path, const std::string& content);

}  // namespace fuzz

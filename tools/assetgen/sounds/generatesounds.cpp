/*
 * Turns tunes and effect recipes into a list of independent jobs and lets a small pool of threads
 * work through it. A tune job parses its text, renders it in a play style, levels the two channels
 * and writes them; an effect job takes its samples from a recipe and ends the same way. The list
 * is complete before the first thread starts and is only read from then on. The threads share it
 * with a job counter and a success flag, both atomic.
 */
#include <atomic>
#include <fstream>
#include <functional>
#include <iostream>
#include <sstream>
#include <thread>

#include "assetgen.h"
#include "effects.h"
#include "shared/definitions.h"
#include "soundfile.h"
#include "tune.h"
#include "tunerenderer.h"

namespace assetgen {

namespace {

constexpr unsigned WORKER_THREADS = 2;
const char* const MENU_TUNES[] = {"menu_title_screen", "menu_player_circuit", "circuit_opening",
                                  "tournament_win", "tournament_lose"};

using Job = std::function<bool()>;

// parseTune works on text in memory, so the file is read whole. Its error message already holds
// the line number; the path is put in front here.
bool readTune(const std::string& path, Tune& tune) {
    std::ifstream file(path);
    if (!file) {
        std::cerr << "Cannot read tune " << path << std::endl;
        return false;
    }
    std::stringstream text;
    text << file.rdbuf();
    std::string error;
    if (!parseTune(text.str(), tune, error)) {
        std::cerr << path << ": " << error << std::endl;
        return false;
    }
    return true;
}

bool writeLevelled(const std::string& path, std::vector<synth::Samples> channels, float loudness) {
    levelTo(channels, loudness);
    return writeOgg(path, channels);
}

bool writeTune(const Tune& tune, const PlayStyle& style, const std::string& path) {
    StereoSamples stereo = renderTune(tune, style);
    return writeLevelled(path, {std::move(stereo.left), std::move(stereo.right)}, MUSIC_LOUDNESS);
}

// Every tune of a menu or ceremony plays as written.
Job menuTuneJob(const std::string& outDir, const std::string& dataDir, const std::string& name) {
    // Captured by copy: the job runs on a worker thread after this function has returned, when
    // references to its arguments could dangle.
    return [=]() {
        Tune tune;
        return readTune(dataDir + "/music/" + name + ".tune", tune) &&
               writeTune(tune, PlayStyle(), outDir + "/assets/music/" + name + ".ogg");
    };
}

// A circuit's tune gives both its race music and its faster final-lap version.
Job circuitTuneJob(const std::string& outDir, const std::string& dataDir, const std::string& folder,
                   bool finalLap) {
    return [=]() {
        // The last part of the folder names the tune, so "a/b" reads music/b.tune. Without a slash
        // find_last_of gives npos, and npos + 1 wraps to 0, which keeps the whole name.
        const std::string name = folder.substr(folder.find_last_of('/') + 1);
        const std::string source = dataDir + "/music/" + name + ".tune";
        Tune tune;
        if (!readTune(source, tune)) return false;
        if (!finalLap) return writeTune(tune, PlayStyle(), outDir + "/" + folder + "/music.ogg");
        // Only the final-lap job insists on this line. The race music of the same tune is still
        // written, but the run as a whole reports failure.
        if (!tune.hasFinalLap) {
            std::cerr << source << ": a circuit tune needs a final-lap line" << std::endl;
            return false;
        }
        return writeTune(tune, PlayStyle{tune.finalLapTempo, tune.finalLapTranspose},
                         outDir + "/" + folder + "/final_lap.ogg");
    };
}

Job effectJob(const std::string& outDir, const EffectRecipe& recipe) {
    return [outDir, recipe]() {
        synth::Samples samples = recipe.make();
        // A recipe that yields no samples fails the run before a file is opened.
        if (samples.empty()) return false;
        return writeLevelled(outDir + "/assets/sfx/" + recipe.file + ".ogg", {std::move(samples)},
                             EFFECT_LOUDNESS);
    };
}

std::vector<Job> allJobs(const std::string& outDir, const std::string& dataDir) {
    std::vector<Job> jobs;
    // The long circuit tunes go first so the two workers finish together.
    for (const std::string& folder : CIRCUIT_ASSET_NAMES) {
        jobs.push_back(circuitTuneJob(outDir, dataDir, folder, false));
        jobs.push_back(circuitTuneJob(outDir, dataDir, folder, true));
    }
    for (const char* name : MENU_TUNES) jobs.push_back(menuTuneJob(outDir, dataDir, name));
    for (const EffectRecipe& recipe : effectRecipes()) jobs.push_back(effectJob(outDir, recipe));
    return jobs;
}

}  // namespace

bool generateSounds(const std::string& outDir, const std::string& dataDir) {
    const std::vector<Job> jobs = allJobs(outDir, dataDir);
    std::atomic<std::size_t> nextJob{0};
    std::atomic<bool> ok{true};
    auto work = [&]() {
        // The atomic increment hands out each index once, so no job runs twice. A worker stops at
        // its first index past the end.
        for (std::size_t i = nextJob++; i < jobs.size(); i = nextJob++) {
            // Nothing sets the flag back to true, so one failure decides the result while the
            // remaining jobs still run and print their own errors.
            if (!jobs[i]()) ok = false;
        }
    };
    std::vector<std::thread> workers;
    for (unsigned i = 0; i < WORKER_THREADS; i++) workers.emplace_back(work);
    // The workers use jobs, nextJob and ok from this stack frame by reference, so they must have
    // ended before the function returns.
    for (std::thread& worker : workers) worker.join();
    return ok;
}

}  // namespace assetgen

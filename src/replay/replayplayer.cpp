/*
 * Plays a recording by feeding its runs, each one input held for a number of steps, to a headless
 * race, and compares a hash of the karts with the recorded one at regular steps and at the end.
 * The karts are put on the grid by load() or start() before the first step(). The position is held
 * in stepsRun, runIndex and stepsIntoRun, which mark() and restore() carry together with the race.
 * Once the status has left PLAYING, step() does nothing, and only restore() can set it back.
 */
#include "replay/replayplayer.h"

#include <cstdio>

#include "race/laptimes.h"
#include "replay/checkpointhash.h"

namespace {
constexpr long long MICROSECONDS_PER_SECOND = 1000000;
}  // namespace

std::string ReplayPlayer::exactTime(const sf::Time& time) {
    const long long us = time.asMicroseconds();
    // The fraction is padded to six digits: 5000040 microseconds give "5.000040 s", where unpadded
    // digits would read "5.40".
    char text[48];
    std::snprintf(text, sizeof text, "%lld.%06lld s", us / MICROSECONDS_PER_SECOND,
                  us % MICROSECONDS_PER_SECOND);
    return text;
}

// The race is built from the member, as the parameter has been moved from by then. This needs
// `replay` declared before `race` in the class.
ReplayPlayer::ReplayPlayer(Replay replay)
    : replay(std::move(replay)), race(std::make_unique<HeadlessRace>(this->replay.opening)) {}

bool ReplayPlayer::load(const std::string& circuitsFolder) {
    return race->load(circuitsFolder + "/" + replay.opening.circuit);
}

void ReplayPlayer::start(std::shared_ptr<const Circuit> circuit) { race->start(std::move(circuit)); }

void ReplayPlayer::mark(Mark& into) const {
    into.world = race->getWorld().save().encode();
    race->saveProgress(into.progress);
    into.stepsRun = stepsRun;
    into.runIndex = runIndex;
    into.stepsIntoRun = stepsIntoRun;
    into.status = status;
}

bool ReplayPlayer::restore(const Mark& mark) {
    // The counters change only after every test has passed, and the world is restored last of the
    // four. A runIndex equal to the number of runs is valid: it is a mark taken at the end.
    if (mark.runIndex > replay.runs.size() ||
        mark.progress.results.size() != race->getResults().size() ||
        !RaceSnapshot::decode(mark.world, decoded) || !race->getWorld().restore(decoded)) {
        return false;
    }
    race->restoreProgress(mark.progress);
    stepsRun = mark.stepsRun;
    runIndex = mark.runIndex;
    stepsIntoRun = mark.stepsIntoRun;
    status = mark.status;
    // A difference found further on no longer applies at the mark; check() fills this again if one
    // is met.
    divergence = Divergence();
    return true;
}

ReplayPlayer::Status ReplayPlayer::step() {
    if (status != Status::PLAYING) return status;
    // Reached while PLAYING only by a replay without runs: it finishes without a step, but its
    // final hash is still compared.
    if (runIndex >= replay.runs.size()) {
        status = Status::FINISHED;
        check();
        return status;
    }
    const Replay::Run& run = replay.runs[runIndex];
    const RaceStep::Input input = stepInput(run.input);
    if (run.zeroTime) {
        race->stepZeroTime(input);
    } else {
        race->step(input);
    }
    stepsRun++;
    // A run of 3 steps counts 1, 2, then at 3 moves to the next run and starts from 0.
    if (++stepsIntoRun >= run.steps) {
        runIndex++;
        stepsIntoRun = 0;
    }
    // Comes before the end is looked at, so a last step that falls on a checkpoint is compared
    // with that checkpoint first and with the final hash after it. If the first differs, the
    // second is skipped.
    if (stepsRun % Replay::STEPS_PER_CHECKPOINT == 0) check();
    if (status == Status::PLAYING && runIndex >= replay.runs.size()) {
        // Set before check(), which reads the status to choose the final hash and may still turn
        // it into DIVERGED.
        status = Status::FINISHED;
        check();
    }
    return status;
}

// Whose turn keys hold which kart's turn up is not kept in the file: the race screen hands
// every step of a two-player race each player's own keys (RaceStep::Input::forPlayers) and every
// step of a one-player race player 1's, so the opening's players say which it was.
RaceStep::Input ReplayPlayer::stepInput(const RaceStep::Input& recorded) const {
    RaceStep::Input input = recorded;
    input.playersFollowOwnTurnKeys = replay.opening.playerCount() > 1;
    return input;
}

ReplayPlayer::Status ReplayPlayer::playToEnd() {
    while (step() == Status::PLAYING) {
    }
    return status;
}

void ReplayPlayer::check() {
    const bool final = status == Status::FINISHED;
    // With 60 steps to a checkpoint, step 720 gives 720 / 60 - 1 = 11, reported as checkpoint 12.
    // The replay must hold a checkpoint for each full interval, as the index is used unchecked.
    const std::size_t index = final ? replay.checkpoints.size()
                                    : static_cast<std::size_t>(
                                          stepsRun / Replay::STEPS_PER_CHECKPOINT - 1);
    const std::uint64_t expected = final ? replay.finalHash : replay.checkpoints[index];
    if (CheckpointHash::of(race->getDrivers()) == expected) {
        if (final) checkSummary();
        return;
    }
    status = Status::DIVERGED;
    divergence.step = stepsRun;
    divergence.raceTime = race->now();
    divergence.checkpoint = index + 1;
    divergence.final = final;
}

// Files of the first format have no summary to hold against the race.
void ReplayPlayer::checkSummary() {
    if (replay.formatVersion < Replay::SUMMARY_FORMAT) return;
    const int kart = replay.opening.firstPlayerKart();
    sf::Time finish = sf::Time::Zero;
    if (kart >= 0) {
        const int character = replay.opening.karts[static_cast<std::size_t>(kart)].character;
        // Results are indexed by character, not by kart: kart 3 driven by character 5 reads
        // results[5]. Without a player's kart, or without a finish, the time stays zero, and the
        // summary must say zero too.
        const HeadlessDriverResult& result = race->getResults()[static_cast<std::size_t>(character)];
        if (result.finished) finish = result.finishTime;
    }
    const sf::Time said = sf::microseconds(replay.summary.finishMicroseconds);
    if (said == finish) return;
    status = Status::DIVERGED;
    divergence.step = stepsRun;
    divergence.raceTime = race->now();
    divergence.checkpoint = replay.checkpoints.size() + 1;
    divergence.final = true;
    divergence.summary = true;
    divergence.summaryTime = said;
    divergence.raceFinish = finish;
}

std::string ReplayPlayer::describe(const Divergence& divergence) {
    // Tested first, because a summary difference has `final` set as well.
    if (divergence.summary) {
        return "its summary (player 1's race time " + exactTime(divergence.summaryTime) +
               ", where the race gives " +
               (divergence.raceFinish == sf::Time::Zero ? std::string("no finish")
                                                        : exactTime(divergence.raceFinish)) +
               ")";
    }
    return std::string(divergence.final ? "the final checkpoint" : "checkpoint " +
                                                                      std::to_string(divergence.checkpoint)) +
           " (step " + std::to_string(divergence.step) + ", race time " +
           LapTimes::clockText(divergence.raceTime) + ")";
}

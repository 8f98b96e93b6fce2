/*
 * Runs a second player, the scout, through the replay in slices and keeps marks and lap starts,
 * from which seek() takes another player to a step already scouted. start() has to come first: it
 * makes marks[0], which seek() falls back on.
 */
#include "replay/replaytimeline.h"

#include <algorithm>

ReplayTimeline::ReplayTimeline(const Replay& replay) : scoutPlayer(replay) {}

void ReplayTimeline::start(std::shared_ptr<const Circuit> circuit) {
    scoutPlayer.start(std::move(circuit));
    marks.assign(1, ReplayPlayer::Mark());
    scoutPlayer.mark(marks.front());
    for (std::vector<std::uint64_t>& starts : lapStarts) starts.clear();
    scouted = scoutPlayer.getStatus() != ReplayPlayer::Status::PLAYING;
}

bool ReplayTimeline::scout(std::uint64_t steps) {
    for (std::uint64_t k = 0; k < steps && !scouted; k++) {
        scouted = scoutPlayer.step() != ReplayPlayer::Status::PLAYING;
        noteLaps();
        // No mark is taken at the step where the scout stops, so each mark can be played on from.
        // Step 60 fills marks[1], which keeps the index equal to the step divided by
        // STEPS_PER_MARK.
        if (!scouted && scoutPlayer.getStepsRun() % STEPS_PER_MARK == 0) {
            marks.emplace_back();
            scoutPlayer.mark(marks.back());
        }
    }
    return scouted;
}

void ReplayTimeline::noteLaps() {
    const RaceStep::DriverArray& drivers = scoutPlayer.getRace().getDrivers();
    for (std::size_t kart = 0; kart < drivers.size(); kart++) {
        std::vector<std::uint64_t>& starts = lapStarts[kart];
        // Entries are only added, so if a lap count fell and rose again, the first step would
        // stand.
        while (static_cast<int>(starts.size()) < drivers[kart]->laps) {
            starts.push_back(scoutPlayer.getStepsRun());
        }
    }
}

std::optional<std::uint64_t> ReplayTimeline::lapStart(std::size_t kart, int laps) const {
    if (laps <= 0) return 0;
    if (kart >= lapStarts.size() || static_cast<std::size_t>(laps) > lapStarts[kart].size()) {
        return std::nullopt;
    }
    return lapStarts[kart][static_cast<std::size_t>(laps) - 1];
}

bool ReplayTimeline::seek(ReplayPlayer& playback, std::uint64_t step) const {
    step = std::min(step, getScoutedSteps());
    // The limit to the last mark is needed at the end: a scout that stopped at step 120 has marks
    // 0 and 1 only, while 120 / 60 is 2. Mark 1 is then restored and 60 steps are run.
    const std::size_t index =
        std::min(static_cast<std::size_t>(step / STEPS_PER_MARK), marks.size() - 1);
    if (!playback.restore(marks[index])) return false;
    while (playback.getStepsRun() < step && playback.step() == ReplayPlayer::Status::PLAYING) {
    }
    return true;
}

std::size_t ReplayTimeline::markBytes() const {
    // Capacities are counted rather than sizes, as they are what is allocated.
    std::size_t bytes = marks.capacity() * sizeof(ReplayPlayer::Mark);
    for (const ReplayPlayer::Mark& mark : marks) {
        bytes += mark.world.capacity();
        for (const HeadlessDriverResult& result : mark.progress.results) {
            bytes += sizeof result + result.lapTimes.capacity() * sizeof(sf::Time);
        }
        bytes += mark.progress.finishingOrder.capacity() * sizeof(int);
    }
    return bytes;
}

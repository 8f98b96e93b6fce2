/*
 * Turns a recorded time trial into a table of poses by running its replay again without drawing
 * it. Loading decodes the file and hands the result to play, which refuses unfit replays, steps
 * the playback to its end and copies the kart after the steps that move time. A track is returned
 * when the whole run matched its recording; otherwise one line goes to the error stream and the
 * caller gets nothing. Afterwards the pose and lap questions are plain lookups in the stored
 * tables.
 */
#include "replay/ghosttrack.h"

#include <algorithm>
#include <iostream>

#include "replay/replayfile.h"
#include "replay/replayplayer.h"
#include "shared/messagetext.h"

namespace {
// The kart of a time trial: the one kart taking part (a player's, or the computer's in a
// shipped ghost); -1 when there is not exactly one.
int soleKart(const RaceOpening& opening) {
    // The value -1 serves both as "none found yet" and as the answer when no kart takes part.
    int sole = -1;
    for (std::size_t i = 0; i < opening.karts.size(); i++) {
        if (!opening.karts[i].takesPart) continue;
        if (sole >= 0) return -1;
        sole = static_cast<int>(i);
    }
    return sole;
}

// Why a replay can give no ghost before it is played, or empty.
std::string unfitForGhost(const Replay& replay) {
    if (replay.opening.series != RaceOpening::Series::TIME_TRIAL) return "is no time trial";
    if (soleKart(replay.opening) < 0) return "is not a run of one kart";
    return "";
}

GhostTrack::Pose poseOf(const Driver& kart) {
    GhostTrack::Pose pose;
    pose.position = kart.position;
    pose.heading = kart.posAngle;
    pose.height = kart.height;
    pose.look = kart.animator.getLook();
    return pose;
}

void dropped(const std::string& name, const std::string& why) {
    std::cerr << "The ghost " << MessageText::path(name) << " is left out: it " << why << std::endl;
}
}  // namespace

std::optional<GhostTrack> GhostTrack::play(const Replay& replay, const std::string& name,
                                           const std::string& circuitsFolder) {
    // This needs nothing but the opening, so it comes before the circuit is loaded. It also
    // ensures that soleKart below gives a real index, not a -1 cast to a huge one.
    const std::string unfit = unfitForGhost(replay);
    if (!unfit.empty()) {
        dropped(name, unfit);
        return std::nullopt;
    }
    ReplayPlayer player(replay);
    if (!player.load(circuitsFolder)) {
        dropped(name, "names a circuit that cannot be raced");
        return std::nullopt;
    }
    const int kartIndex = soleKart(replay.opening);
    const Driver& kart = *player.getRace().getDrivers()[static_cast<std::size_t>(kartIndex)];
    GhostTrack track;
    track.circuit = replay.opening.circuit;
    track.ccOption = replay.opening.ccOption;
    track.character = replay.opening.karts[static_cast<std::size_t>(kartIndex)].character;
    // The grid pose goes in before the first step, so poses holds at least one entry. poseAt and
    // getSteps rely on that when they subtract one from its size.
    track.poses.push_back(poseOf(kart));
    // A step that moves no time (the pause opening) shows nothing the clock could find.
    sf::Time before = player.getRace().now();
    while (player.getStatus() == ReplayPlayer::Status::PLAYING) {
        player.step();
        if (player.getStatus() == ReplayPlayer::Status::DIVERGED) break;
        if (player.getRace().now() != before) track.poses.push_back(poseOf(kart));
        before = player.getRace().now();
    }
    if (player.getStatus() == ReplayPlayer::Status::DIVERGED) {
        dropped(name, "differs from its recording at " +
                          ReplayPlayer::describe(player.getDivergence()));
        return std::nullopt;
    }
    // Lap times are durations, so the lines are their running sum: laps of 30 s and 28 s give
    // lines at 30 s and 58 s.
    sf::Time line;
    for (const sf::Time& lap : player.getRace().getResults()[kart.id].lapTimes) {
        line += lap;
        track.lapLines.push_back(line);
    }
    return track;
}

std::optional<GhostTrack> GhostTrack::load(const std::string& path,
                                           const std::string& circuitsFolder) {
    const ReplayFile::Decoded decoded = ReplayFile::load(path);
    if (!decoded.ok) {
        dropped(path, decoded.problem);
        return std::nullopt;
    }
    return play(decoded.replay, path, circuitsFolder);
}

const GhostTrack::Pose& GhostTrack::poseAt(const sf::Time& raceTime) const {
    // Negative times count as zero, and the division rounds down, so a pose holds until the next
    // step is complete. With a step of 16 666 microseconds, a time of 50 000 gives step 3.
    const long long step = std::max<long long>(raceTime.asMicroseconds(), 0) /
                           FIXED_STEP.asMicroseconds();
    return poses[std::min(static_cast<std::size_t>(step), poses.size() - 1)];
}

std::optional<sf::Time> GhostTrack::lapLineTime(int lap) const {
    // Lap 0 would pass the size test and then index before the first line, hence the lower bound.
    // With three lines, lap 3 reads index 2 and lap 4 gives nothing.
    if (lap < 1 || static_cast<std::size_t>(lap) > lapLines.size()) return std::nullopt;
    return lapLines[static_cast<std::size_t>(lap) - 1];
}

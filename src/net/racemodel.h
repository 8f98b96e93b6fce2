#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "net/message.h"

namespace Net {

// What the online race needs of a race: one step at a time with the human karts' commands,
// saved and restored exactly, fingerprinted, and its results. The server runs one as the
// authority; each client runs one ahead of it, predicting, and rolls it back. The game's own is
// Net::WorldModel (a race world on a circuit); the tests also use small ones of their own.
class RaceModel {
   public:
    virtual ~RaceModel() = default;

    // The next step, with what counts for each human kart (in the order of the race's human
    // karts, increasing kart index).
    virtual void step(const std::vector<ConfirmedCommand>& humans) = 0;
    // Steps run so far.
    virtual std::uint32_t steps() const = 0;
    // Every kart has finished, or the race has run out of time.
    virtual bool finished() const = 0;

    // The race keeps itself as it stands after each of its last KEPT_STEPS steps, when asked:
    // keep() after a step, and restoreKept(step) puts it back exactly (false when that step is
    // no longer kept). A rollback is a restore and steps run again.
    static constexpr std::uint32_t KEPT_STEPS = 256;
    virtual void keep() = 0;
    virtual bool restoreKept(std::uint32_t step) = 0;
    // The fingerprint of the whole race as it stands, and as it stood after a kept step.
    virtual std::uint64_t hash() const = 0;
    virtual std::uint64_t keptHash(std::uint32_t step) const = 0;
    // The whole race as bytes for the wire, and back (replacing the race as it stands).
    virtual std::string encode() const = 0;
    virtual bool decode(const std::string& bytes) = 0;
    // The fingerprint of one kart's state (a client checks whether a rollback moved its own).
    virtual std::uint64_t kartHash(std::uint8_t kart) const = 0;

    // What the computer steering would do with a kart now (a bot's command), leaving the race
    // exactly as it was.
    virtual KartCommand computerCommand(std::uint8_t kart) = 0;

    // The results as the server sends them, and as rallora-sim prints them.
    virtual RaceEnd results() const = 0;
    virtual std::string resultLines() const = 0;
};

// Makes the races of a server and its clients: the opening of a new race for the lobby's seats,
// and the race of an opening. The same on every machine.
class RaceFactory {
   public:
    virtual ~RaceFactory() = default;
    // A race for the lobby's settings with the seats' characters (in seat order); null, with one
    // line in `problem`, when it cannot be made (a circuit missing).
    virtual std::unique_ptr<RaceModel> create(const RaceStart& start, std::string& problem) = 0;
    // The start of a new race: its opening and the kart of each seat (the caller fills in the
    // steps).
    virtual RaceStart open(const LobbySettings& settings,
                           const std::vector<std::uint8_t>& seatCharacters) = 0;
};

}  // namespace Net

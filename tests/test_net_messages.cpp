// The online race's messages: each type writes and reads back to the same value, every damaged
// or foreign message is refused whole, and the server's reader drops what a sender may not send.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "net/messagecodec.h"
#include "net/packetreader.h"
#include "race/racegrid.h"

namespace {

using namespace Net;
using From = MessageCodec::From;

// Sets only the held keys and the turn. A caller that also wants a key going down sets `pressed`
// itself, as samples() does for one step.
KartCommand command(std::uint8_t held, KartCommand::Turn turn = KartCommand::Turn::BUILT_UP) {
    KartCommand c;
    c.held = held;
    c.turn = turn;
    return c;
}

// A sound opening that the refusal tests spoil one value at a time, so whatever the decoder checks
// in an opening has to hold here.
RaceOpening sampleOpening() {
    RaceOpening opening;
    opening.circuit = "maple_meadows_1";
    opening.ccOption = CCOption::CC_100;
    opening.series = RaceOpening::Series::VERSUS;
    opening.laps = 3;
    opening.randomState = 12345;
    for (int k = 0; k < RaceGrid::NUM_KARTS; k++) {
        RaceOpening::Kart kart;
        kart.character = k;
        kart.farVision = k % 3;
        // The speeds are multiples of a quarter, which a float holds exactly, and the far vision
        // runs 0, 1, 2, 0 and so on, so neighbouring karts differ and a swapped or shifted field
        // shows up in the comparison.
        kart.startSpeed = 0.25f * static_cast<float>(k);
        kart.player = k == 2 ? 0 : RaceOpening::COMPUTER;
        opening.karts.push_back(kart);
        // The grid is the karts in reverse, each named once. With eight karts it reads 7, 6, 5
        // down to 0.
        opening.grid.push_back(RaceGrid::NUM_KARTS - 1 - k);
    }
    return opening;
}

// One message of every type, with values away from their defaults.
std::vector<Message> samples() {
    // The order is part of the contract: Damage::sample is an index into this list (0 is Hello, 4
    // Commands, 10 Confirmed, 12 RaceEnd), and the damage offsets count on the lengths of the
    // strings and lists filled in here. Adding a message in the middle or lengthening a name or
    // version means going through that table again.
    std::vector<Message> all;
    Hello hello;
    hello.gameVersion = "1.0.0";
    hello.assetFingerprint = 0x0123456789abcdefull;
    hello.rejoinToken = 77;
    // The second name is longer than the lobby shows, yet it must read back whole: cutting names
    // is the work of Lobby::cleanName, not of the codec.
    hello.names = {"ada", "a name far longer than twelve"};
    all.push_back(hello);
    all.push_back(LobbyChoice{1, 5, true});
    all.push_back(LobbySettings{3, 2, 7});
    all.push_back(StartRequest{});
    Commands commands;
    commands.seat = 1;
    commands.firstStep = 400;
    commands.confirmedThrough = 390;
    // Sixteen steps that make four runs: ten accelerating, two also turning left, one more with
    // ITEM_FRONT pressed, then three turning left again. The third run is the one that carries a
    // byte for pressed keys, which the damage at offset 20 needs.
    commands.commands.assign(10, command(KartCommand::ACCELERATE));
    commands.commands.resize(16, command(KartCommand::ACCELERATE | KartCommand::TURN_LEFT));
    commands.commands[12].pressed = KartCommand::ITEM_FRONT;
    all.push_back(commands);
    all.push_back(Fingerprint{600, 0xfeedfacecafebeefull});
    all.push_back(Welcome{4, 0x1122334455667788ull, {2, 3}});
    all.push_back(Refused{RefusalReason::GAME_VERSION, 3, "1.2.3"});
    LobbyState lobby;
    lobby.settings = LobbySettings{1, 0, 5};
    lobby.hostClient = 2;
    lobby.seats = {LobbySeat{"ada", 2, 1, true, true},
                   LobbySeat{"bo", 3, NO_CHARACTER, false, false}};
    all.push_back(lobby);
    RaceStart start;
    start.firstStep = 0;
    start.countdownSteps = 180;
    start.kartOfSeat = {2, 6};
    start.opening = sampleOpening();
    all.push_back(start);
    Confirmed confirmed;
    confirmed.firstStep = 1000;
    confirmed.karts = {2, 6};
    // Two karts with twenty steps each, 1000 to 1019. The first is broken by a single braking step
    // into runs of 5, 1 and 14; the second is driven by the computer throughout and makes one run.
    confirmed.commands.assign(2, std::vector<ConfirmedCommand>(20));
    confirmed.commands[0][5].command = command(KartCommand::BRAKE, KartCommand::Turn::SHARP);
    for (ConfirmedCommand& slot : confirmed.commands[1]) slot.computer = true;
    confirmed.serverStep = 1019;
    // Negative, so the sign has to survive the trip too.
    confirmed.lead = -3;
    confirmed.lastReplaced = 998;
    all.push_back(confirmed);
    // The length is given because the world begins with a zero byte; without it the string would
    // end there and be empty.
    all.push_back(Snapshot{777, std::string("\x00\x01world\xff", 8)});
    RaceEnd end;
    end.lastStep = 6000;
    // Six finishers come first and the rest follow with a time of 0, as the decoder demands.
    // Marking the last place as finished, at offset 49, puts a finisher behind one who did not
    // finish.
    for (std::uint8_t k = 0; k < NUM_KARTS; k++) {
        end.places.push_back(
            RaceEnd::Place{static_cast<std::uint8_t>(7 - k), k < 6, k < 6 ? 5000u + 10u * k : 0u});
    }
    all.push_back(end);
    all.push_back(Closing{ClosingReason::SERVER_STOPPED});
    all.push_back(Ack{1234});
    all.push_back(Countdown{1500000});
    return all;
}

// The type alone settles which side may send a message, so the tests never have to name the side
// for a sample.
From senderOf(const Message& message) {
    return sentByClient(typeOf(message)) ? From::CLIENT : From::SERVER;
}
From otherSide(From from) { return from == From::CLIENT ? From::SERVER : From::CLIENT; }

TEST(NetMessages, EveryTypeReadsBackAsWrittenAndOnlyFromItsOwnSide) {
    const std::vector<Message> all = samples();
    // A new type in the Message variant fails here until samples() has one of it.
    ASSERT_EQ(all.size(), std::variant_size_v<Message>);
    for (const Message& message : all) {
        const std::string bytes = MessageCodec::encode(message);
        const MessageCodec::Decoded back = MessageCodec::decode(bytes, senderOf(message));
        // Fatal, because the lines below dereference the optional.
        ASSERT_TRUE(back.message.has_value())
            << static_cast<int>(typeOf(message)) << ": " << back.problem;
        EXPECT_TRUE(*back.message == message) << static_cast<int>(typeOf(message));
        // Writing the decoded value again must give the same bytes, so nothing in them was read
        // loosely and then lost.
        EXPECT_EQ(MessageCodec::encode(*back.message), bytes);
        EXPECT_EQ(MessageCodec::decode(bytes, otherSide(senderOf(message))).problem,
                  "comes from the wrong side");
    }
}

TEST(NetMessages, ACutOrLengthenedMessageIsRefusedWhole) {
    for (const Message& message : samples()) {
        const std::string bytes = MessageCodec::encode(message);
        // A snapshot's world and a race's opening take the rest of the message, so a longer one
        // is only refused when what it holds no longer reads.
        const bool takesTheRest = std::holds_alternative<Snapshot>(message);
        // Starts at 0, so the empty message is refused as well, and stops one byte short of the
        // whole.
        for (std::size_t size = 0; size < bytes.size(); size++) {
            // A snapshot's type and step fill five bytes. Cut to five it has no world at all and
            // is still refused; from six on, a cut merely shortens the world, and the codec is not
            // expected to notice.
            if (takesTheRest && size > 5) break;
            EXPECT_FALSE(MessageCodec::decode(bytes.substr(0, size), senderOf(message)).message)
                << static_cast<int>(typeOf(message)) << " cut to " << size;
        }
        if (!takesTheRest) {
            // This covers the race start too: a byte after its opening makes the opening
            // unreadable.
            EXPECT_FALSE(MessageCodec::decode(bytes + '\0', senderOf(message)).message)
                << static_cast<int>(typeOf(message)) << " with a byte more";
        }
    }
    EXPECT_EQ(MessageCodec::decode(std::string(MAX_MESSAGE_SIZE + 1, '\x19'), From::SERVER).problem,
              "is too large");
    EXPECT_EQ(MessageCodec::decode(std::string("\x63", 1), From::SERVER).problem,
              "has an unknown type");
}

// A message with one byte changed, and the reason it is refused.
struct Damage {
    const char* what;
    std::size_t sample;  // in samples()
    std::size_t offset;  // of the byte changed
    // Must differ from the byte the sample has at that offset.
    std::uint8_t value;
    const char* problem;
};

// The offsets follow from the layout. In the Commands sample, byte 10 is the number of steps, 11
// the number of runs and 12 to 14 the first run: head, held keys, length. Two runs of three bytes
// put the third run at 18, so its pressed keys are at 20. Writing 9 over the length 10 at offset
// 14 makes the runs add up to 15 steps instead of 16.
TEST(NetMessages, ValuesOutOfTheirRangesAreRefused) {
    // Offsets count the type byte.
    const Damage damages[] = {
        {"three players on one machine", 0, 25, 3, "is damaged (bad number of players)"},
        {"a name of no characters", 0, 26, 0, "is damaged (bad name)"},
        {"a version that does not print", 0, 4, '\n', "is damaged (bad game version)"},
        {"a third seat", 1, 1, 2, "is damaged (bad seat)"},
        {"a ninth character", 1, 2, 8, "is damaged (bad character)"},
        {"ready as neither", 1, 3, 2, "is damaged (bad ready)"},
        {"a circuit beyond the list", 2, 1, NUM_CIRCUITS, "is damaged (bad circuit)"},
        {"no laps", 2, 3, 0, "is damaged (bad laps)"},
        {"more steps than a message carries", 4, 10, MAX_COMMAND_STEPS + 1,
         "is damaged (bad steps)"},
        {"runs that do not add up", 4, 14, 9, "is damaged (bad runs)"},
        {"an action no key gives", 4, 20, 0x80, "is damaged (a command no key gives)"},
        {"a turn no steering takes", 4, 12, 3, "is damaged (a command no key gives)"},
        {"pressed keys said to follow, and none", 4, 20, 0, "is damaged (a command no key gives)"},
        {"the computer's step in a player's commands", 4, 12, 0x04,
         "is damaged (a command no key gives)"},
        {"a refusal for no reason", 7, 1, 0, "is damaged (bad reason)"},
        {"a ninth seat", 6, 11, 8, "is damaged (bad seat)"},
        {"the computer's step with a command", 10, 30, 0x05, "is damaged (a command no key gives)"},
        {"karts out of order", 10, 28, 1, "is damaged (bad karts)"},
        {"a finisher after one who did not finish", 12, 49, 1, "is damaged (bad places)"},
        {"a closing for no reason", 13, 1, 9, "is damaged (bad reason)"},
    };
    const std::vector<Message> all = samples();
    for (const Damage& d : damages) {
        // Encoded afresh for each entry, so one damage never carries over into the next.
        std::string bytes = MessageCodec::encode(all[d.sample]);
        // These two guards catch a table that no longer fits samples(): an offset past the end, or
        // a value already there, which would damage nothing.
        ASSERT_LT(d.offset, bytes.size()) << d.what;
        ASSERT_NE(static_cast<std::uint8_t>(bytes[d.offset]), d.value) << d.what;
        bytes[d.offset] = static_cast<char>(d.value);
        // The side is taken from the sound sample, so the refusal cannot come from the sender
        // being wrong.
        const MessageCodec::Decoded decoded = MessageCodec::decode(bytes, senderOf(all[d.sample]));
        EXPECT_FALSE(decoded.message) << d.what;
        // The exact reason matters: it shows that the intended check refused the message and not
        // another one that the changed byte happened to trip.
        EXPECT_EQ(decoded.problem, d.problem) << d.what;
    }
}

TEST(NetMessages, RunsOfCommandsAreWrittenOnceAndOnlyThatWayRead) {
    Commands commands;
    commands.commands.assign(16, command(KartCommand::ACCELERATE));
    const std::string bytes = MessageCodec::encode(commands);
    // Type, seat, two steps, the count, one run: a command (its head and the held keys: nothing
    // pressed or released follows) and its length.
    EXPECT_EQ(bytes.size(), 1u + 1 + 4 + 4 + 1 + 1 + 3);
    // The same sixteen steps as two runs of eight: not as the writer writes them.
    std::string split = bytes;
    // The run count goes from 1 to 2 and the first length from 16 to 8, then the same head and
    // held keys are appended with a length of 8. The lengths still add up to 16, so the one thing
    // wrong is that two neighbouring runs hold the same command.
    split[11] = 2;
    split[14] = 8;
    split += bytes.substr(12, 2) + std::string(1, 8);
    EXPECT_EQ(MessageCodec::decode(split, From::CLIENT).problem, "is damaged (bad runs)");
}

TEST(NetMessages, ARaceStartCarriesAReadableOpeningOnly) {
    RaceStart start;
    start.opening = sampleOpening();
    start.kartOfSeat = {2};
    // The unspoiled start must read first; otherwise the refusals below would prove nothing.
    ASSERT_TRUE(MessageCodec::decode(MessageCodec::encode(start), From::SERVER).message);
    // A grid that names a kart twice.
    RaceStart badGrid = start;
    // The grid now begins 6, 6 instead of 7, 6, so one kart is there twice and another is missing.
    // The encoder writes it without complaint; the check is made on reading.
    badGrid.opening.grid[0] = badGrid.opening.grid[1];
    EXPECT_EQ(MessageCodec::decode(MessageCodec::encode(badGrid), From::SERVER).problem,
              "is damaged (bad opening)");
    // `start` still has its sound opening, since the grid was spoiled in a copy. Here two seats
    // claim kart 2.
    start.kartOfSeat = {2, 2};
    EXPECT_EQ(MessageCodec::decode(MessageCodec::encode(start), From::SERVER).problem,
              "is damaged (a kart twice)");
}

// ------------------------------------------------------------------------- the server's reader

std::string greeting() {
    Hello hello;
    hello.gameVersion = "1.0.0";
    hello.names = {"ada"};
    return MessageCodec::encode(hello);
}

// A greeted guest in a running race at step 1000 that may drive seat 0 but not seat 1, and is not
// the host.
PacketReader::Sender racingSender() {
    PacketReader::Sender sender;
    sender.greeted = true;
    sender.seats = 1;
    sender.raceRunning = true;
    sender.serverStep = 1000;
    return sender;
}

// The commands cover COMMAND_WINDOW steps, so the last one is for firstStep + COMMAND_WINDOW - 1.
// That is why the case of steps long run subtracts the window as well: even its last step is then
// one older than the reader accepts.
std::string commandsFor(std::uint8_t seat, std::uint32_t firstStep) {
    Commands commands;
    commands.seat = seat;
    commands.firstStep = firstStep;
    commands.commands.assign(COMMAND_WINDOW, KartCommand());
    return MessageCodec::encode(commands);
}

TEST(NetPacketReader, DropsWhatTheSenderMayNotSendAndCountsWhy) {
    using V = PacketReader::Verdict;
    const PacketReader::Sender racing = racingSender();
    PacketReader::Sender fresh;
    // Differs from the racing sender in one flag, so the refusal of commands in the lobby comes
    // from no race running.
    PacketReader::Sender lobby = racing;
    lobby.raceRunning = false;
    struct Case {
        const char* what;
        std::string bytes;
        PacketReader::Sender sender;
        V verdict;
    };
    const std::vector<Case> cases = {
        {"a greeting first", greeting(), fresh, V::TAKEN},
        {"commands before a greeting", commandsFor(0, 1000), fresh, V::MALFORMED},
        {"a second greeting", greeting(), racing, V::MALFORMED},
        {"its own kart's commands", commandsFor(0, 990), racing, V::TAKEN},
        {"another machine's kart", commandsFor(1, 1000), racing, V::NOT_OWNED},
        {"commands in the lobby", commandsFor(0, 0), lobby, V::OUT_OF_WINDOW},
        {"steps long run", commandsFor(0, 1000 - STEPS_BEHIND_ACCEPTED - COMMAND_WINDOW), racing,
         V::OUT_OF_WINDOW},
        {"steps far ahead", commandsFor(0, 1000 + STEPS_AHEAD_ACCEPTED + 1), racing,
         V::OUT_OF_WINDOW},
        {"the host's settings from a guest", MessageCodec::encode(LobbySettings{}), lobby,
         V::NOT_OWNED},
        {"the start from a guest", MessageCodec::encode(StartRequest{}), lobby, V::NOT_OWNED},
        {"another seat's choice", MessageCodec::encode(LobbyChoice{1, 0, false}), lobby,
         V::NOT_OWNED},
        {"a fingerprint of a step to come", MessageCodec::encode(Fingerprint{1001, 1}), racing,
         V::OUT_OF_WINDOW},
        {"a fingerprint of a step run", MessageCodec::encode(Fingerprint{940, 1}), racing,
         V::TAKEN},
        {"a server's message", MessageCodec::encode(Closing{}), racing, V::MALFORMED},
    };
    PacketReader reader;
    std::uint64_t now = 0;
    for (const Case& c : cases) {
        // One reader takes all the cases, a millisecond apart, so its counts add up over the
        // table. What a sender has done before is told by the Sender passed in: the order of the
        // cases does not matter.
        const PacketReader::Result result = reader.readFromClient(c.bytes, c.sender, now += 1000);
        EXPECT_EQ(result.verdict, c.verdict) << c.what << ": " << result.problem;
        // A message is handed on only with the verdict TAKEN; a refused one leaves nothing to act
        // on by mistake.
        EXPECT_EQ(result.message.has_value(), c.verdict == V::TAKEN) << c.what;
    }
    PacketReader::Counts counts = reader.counts();
    // The fourteen cases by verdict, 3 + 3 + 4 + 4. A new case has to be added to one of these
    // sums.
    EXPECT_EQ(counts.taken, 3u);
    EXPECT_EQ(counts.malformed, 3u);
    EXPECT_EQ(counts.notOwned, 4u);
    EXPECT_EQ(counts.outOfWindow, 4u);
    EXPECT_FALSE(reader.flooded());
}

TEST(NetPacketReader, APeerSendingMoreThanTheRateInASecondFloods) {
    PacketReader reader;
    const std::string bytes = commandsFor(0, 1000);
    // Steady at the rate for two seconds: fine.
    const std::uint64_t atTheRate = 1000000 / MAX_MESSAGES_PER_SECOND + 1;
    // The spacing is rounded up, so that whole-number division cannot push the sender over the
    // limit. For a rate of 300, say, it is 3334 microseconds, and 300 messages take 1000200, just
    // over a second.
    for (int k = 0; k < 2 * MAX_MESSAGES_PER_SECOND; k++) {
        reader.readFromClient(bytes, racingSender(), static_cast<std::uint64_t>(k) * atTheRate);
    }
    EXPECT_FALSE(reader.flooded());
    // Twice the rate: flooding within the second.
    const std::uint64_t spacing = atTheRate / 2;
    // Ten seconds in, well after the steady run has ended at about two, so none of its messages
    // count towards this burst.
    const std::uint64_t start = 10000000;
    for (int k = 0; k < 2 * MAX_MESSAGES_PER_SECOND; k++) {
        reader.readFromClient(bytes, racingSender(),
                              start + static_cast<std::uint64_t>(k) * spacing);
    }
    EXPECT_TRUE(reader.flooded());
    // Twice the rate is sent within one second: the first half fits, and each message of the
    // second half is counted as flooding.
    EXPECT_EQ(reader.counts().flooding, static_cast<std::uint64_t>(MAX_MESSAGES_PER_SECOND));
}

}  // namespace

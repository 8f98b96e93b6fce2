// A message off the network (after a byte that says what the server knows of its sender), read
// as the server reads a client's and as a client reads the server's. Whatever the bytes, the reader
// either drops them with a reason or takes a message that writes back to the very same bytes; what
// the server's reader takes passes its checks of seats and steps.
#include "fuzztargets.h"
#include "net/messagecodec.h"
#include "net/packetreader.h"

namespace fuzz {

namespace {

std::string problemWithTaken(const Net::PacketReader::Result& result, const std::string& bytes) {
    if (result.verdict != Net::PacketReader::Verdict::TAKEN) {
        if (result.message) return "a dropped message was handed on";
        return result.problem.empty() && result.verdict != Net::PacketReader::Verdict::TAKEN
                   ? "a drop without a reason"
                   : "";
    }
    if (!result.message) return "a taken message went missing";
    if (Net::MessageCodec::encode(*result.message) != bytes)
        return "a message writes back differently";
    return "";
}

// What the server knows of the sender comes from the input's first byte (the message follows),
// so that every check is reached.
Net::PacketReader::Sender senderFrom(std::uint8_t state) {
    Net::PacketReader::Sender sender;
    sender.greeted = (state & 1) != 0;
    sender.seats = (state >> 1) & 3;
    sender.host = (state & 8) != 0;
    sender.raceRunning = (state & 16) != 0;
    sender.serverStep = static_cast<std::uint32_t>(state >> 5) * 400;
    return sender;
}

}  // namespace

std::string networkMessage(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return "";
    const std::string bytes(reinterpret_cast<const char*>(data) + 1, size - 1);
    Net::PacketReader server;
    const Net::PacketReader::Result fromClient =
        server.readFromClient(bytes, senderFrom(data[0]), 0);
    std::string problem = problemWithTaken(fromClient, bytes);
    if (!problem.empty()) return "server: " + problem;
    Net::PacketReader client;
    problem = problemWithTaken(client.readFromServer(bytes), bytes);
    if (!problem.empty()) return "client: " + problem;
    if (server.counts().taken + server.counts().dropped() != 1) return "a message counted wrongly";
    return "";
}

}  // namespace fuzz

#pragma once

#include <cmath>
#include <cstdint>
#include <cstring>
#include <stdexcept>
#include <string>

#include "entities/kartcommand.h"
#include "shared/bytewriter.h"

// Reads what ByteWriter writes, every value checked: whatever the bytes, it gives values in the
// ranges asked for or throws a Refusal that says why ("is cut short", "is damaged (bad laps)"),
// never reads past the end and never trusts a length it has not checked against what is left.
class ByteReader {
   public:
    // The text follows the name of what was read ("the file ... is cut short").
    struct Refusal : std::runtime_error {
        using std::runtime_error::runtime_error;
    };
    [[noreturn]] static void damaged(const std::string& what) {
        throw Refusal("is damaged (" + what + ")");
    }

    // The actions a command can press or let go, and those it can hold: the rescue key is only
    // ever held.
    static constexpr std::uint8_t PRESSED_ACTIONS = 0x7F;
    static constexpr std::uint8_t HELD_ACTIONS = PRESSED_ACTIONS | KartCommand::RESCUE;

    // Whether keys could give the command: its actions among those above (or, for bytes written
    // before the rescue key came, among `held`) and its turn one the steering takes.
    static bool isKeysCommand(const KartCommand& command, unsigned int turn,
                              std::uint8_t held = HELD_ACTIONS) {
        return (command.held & ~held) == 0 &&
               ((command.pressed | command.released) & ~PRESSED_ACTIONS) == 0 &&
               turn <= static_cast<unsigned int>(KartCommand::Turn::SHARP);
    }

    explicit ByteReader(const std::string& bytes) : bytes(bytes) {}
    // The reader keeps a reference to the bytes: never to a temporary that dies before it.
    explicit ByteReader(std::string&&) = delete;

    unsigned int u8() {
        need(1);
        return static_cast<unsigned char>(bytes[at++]);
    }
    unsigned int u16() { return static_cast<unsigned int>(little(2)); }
    std::uint32_t u32() { return static_cast<std::uint32_t>(little(4)); }
    std::uint64_t u64() { return little(8); }
    float f32(const char* what, float largest) {
        const std::uint32_t bits = u32();
        float value = 0.0f;
        std::memcpy(&value, &bits, sizeof value);
        if (!std::isfinite(value) || std::fabs(value) > largest)
            damaged(std::string("bad ") + what);
        return value;
    }
    std::uint64_t varint(const char* what) {
        for (std::uint64_t value = 0, k = 0; k < VARINT_MOST_BYTES; k++) {
            const unsigned int byte = u8();
            value |= static_cast<std::uint64_t>(byte & ByteWriter::VARINT_PAYLOAD) << (7 * k);
            if ((byte & ByteWriter::VARINT_MORE) == 0) return value;
        }
        damaged(std::string("bad ") + what);
    }
    // A text of 1 to `longest` bytes.
    std::string text(std::size_t longest, const char* what) {
        const std::size_t size = u8();
        if (size == 0 || size > longest) damaged(std::string("bad ") + what);
        need(size);
        std::string value = bytes.substr(at, size);
        at += size;
        return value;
    }
    // The rest of the input, 1 to `longest` bytes.
    std::string rest(std::size_t longest, const char* what) {
        if (left() == 0 || left() > longest) damaged(std::string("bad ") + what);
        std::string value = bytes.substr(at);
        at = bytes.size();
        return value;
    }
    // A command whose held actions are among `held`.
    KartCommand command(std::uint8_t held = HELD_ACTIONS) {
        KartCommand command;
        command.held = static_cast<std::uint8_t>(u8());
        command.pressed = static_cast<std::uint8_t>(u8());
        command.released = static_cast<std::uint8_t>(u8());
        const unsigned int turn = u8();
        if (!isKeysCommand(command, turn, held)) damaged("a command no key gives");
        command.turn = static_cast<KartCommand::Turn>(turn);
        return command;
    }
    std::size_t left() const { return bytes.size() - at; }
    // Nothing may follow what was read.
    void expectEnd() const {
        if (left() != 0) damaged("bytes after its end");
    }

   private:
    static constexpr std::uint64_t VARINT_MOST_BYTES = 10;

    void need(std::size_t count) const {
        if (left() < count) throw Refusal("is cut short");
    }
    std::uint64_t little(int size) {
        need(static_cast<std::size_t>(size));
        std::uint64_t value = 0;
        for (int k = 0; k < size; k++) {
            value |= static_cast<std::uint64_t>(static_cast<unsigned char>(bytes[at++]))
                     << (ByteWriter::BITS_PER_BYTE * k);
        }
        return value;
    }

    const std::string& bytes;
    std::size_t at = 0;
};

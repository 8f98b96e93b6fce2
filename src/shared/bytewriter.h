#pragma once

#include <cstdint>
#include <cstring>
#include <string>

#include "entities/kartcommand.h"

// Compact little-endian bytes, as the replay files and the online race's messages are written:
// fixed-size integers, floats by their bits, variable-length integers (seven bits a byte), short
// texts after their length, and commands as four bytes.
class ByteWriter {
   public:
    void u8(unsigned int value) { bytes.push_back(static_cast<char>(value & BYTE_MASK)); }
    void u16(unsigned int value) { little(value, 2); }
    void u32(std::uint32_t value) { little(value, 4); }
    void u64(std::uint64_t value) { little(value, 8); }
    void f32(float value) {
        std::uint32_t bits = 0;
        std::memcpy(&bits, &value, sizeof bits);
        u32(bits);
    }
    void varint(std::uint64_t value) {
        while (value > VARINT_PAYLOAD) {
            u8((value & VARINT_PAYLOAD) | VARINT_MORE);
            value >>= 7;
        }
        u8(static_cast<unsigned int>(value));
    }
    // A text of at most 255 bytes after its length.
    void text(const std::string& value) {
        u8(static_cast<unsigned int>(value.size()));
        bytes += value;
    }
    // Bytes as they are, with nothing to say how many: the reader takes the rest of the input.
    void raw(const std::string& value) { bytes += value; }
    void command(const KartCommand& command) {
        u8(command.held);
        u8(command.pressed);
        u8(command.released);
        u8(static_cast<unsigned int>(command.turn));
    }
    std::string bytes;

    static constexpr int BITS_PER_BYTE = 8;
    static constexpr unsigned int BYTE_MASK = 0xFFu;
    static constexpr unsigned int VARINT_PAYLOAD = 0x7Fu;
    static constexpr unsigned int VARINT_MORE = 0x80u;

   private:
    void little(std::uint64_t value, int size) {
        for (int k = 0; k < size; k++) u8(static_cast<unsigned int>(value >> (BITS_PER_BYTE * k)));
    }
};

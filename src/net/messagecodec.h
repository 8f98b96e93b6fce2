#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "net/message.h"

namespace Net {

// The bytes of a message and back, strictly: the type byte first, then exactly the fields of
// that type (integers little-endian, texts after their length, commands as runs of equal
// commands), and nothing after them. A message is read only when its type is one the other side
// sends, every value is in its range and its length is exactly what its counts say; else it is
// refused with a short reason ("is cut short", "is damaged (bad seat)"). What decode() gives,
// encode() writes back to the very same bytes.
class MessageCodec {
   public:
    enum class From : std::uint8_t { CLIENT, SERVER };

    struct Decoded {
        std::optional<Message> message;
        std::string problem;  // when refused
    };

    static std::string encode(const Message& message);
    static Decoded decode(const std::string& bytes, From from);
    static Decoded decode(const std::uint8_t* data, std::size_t size, From from);
};

}  // namespace Net

#pragma once

// A PNG picture of any size that takes little room on the disk: one bit per pixel, every pixel
// black, the rows compressed together. 20000 x 20000 pixels take under a hundred kilobytes here
// and well over a gigabyte once decoded.

#include <zlib.h>

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

namespace hugepicture {

inline void appendNumber(std::string& out, std::uint32_t value) {
    for (int shift = 24; shift >= 0; shift -= 8) out += static_cast<char>((value >> shift) & 0xff);
}

inline void appendChunk(std::string& out, const std::string& type, const std::string& data) {
    appendNumber(out, static_cast<std::uint32_t>(data.size()));
    const std::string typed = type + data;
    out += typed;
    appendNumber(out, static_cast<std::uint32_t>(
                          crc32(0, reinterpret_cast<const Bytef*>(typed.data()),
                                static_cast<uInt>(typed.size()))));
}

// All-zero bytes, deflated a piece at a time (the whole would take tens of megabytes).
inline bool deflateZeros(std::uint64_t count, std::string& packed) {
    z_stream stream{};
    if (deflateInit(&stream, Z_BEST_COMPRESSION) != Z_OK) return false;
    std::vector<Bytef> zeros(64 * 1024, 0), out(64 * 1024);
    int result = Z_OK;
    while (result != Z_STREAM_END) {
        const uInt piece = static_cast<uInt>(std::min<std::uint64_t>(count, zeros.size()));
        count -= piece;
        stream.next_in = zeros.data();
        stream.avail_in = piece;
        do {
            stream.next_out = out.data();
            stream.avail_out = static_cast<uInt>(out.size());
            result = deflate(&stream, count == 0 ? Z_FINISH : Z_NO_FLUSH);
            if (result == Z_STREAM_ERROR) {
                deflateEnd(&stream);
                return false;
            }
            packed.append(reinterpret_cast<const char*>(out.data()), out.size() - stream.avail_out);
        } while (stream.avail_out == 0);
    }
    deflateEnd(&stream);
    return true;
}

// Writes the picture; false when zlib fails.
inline bool write(const std::string& path, std::uint32_t width, std::uint32_t height) {
    constexpr char GREY = 0, ONE_BIT = 1;
    std::string header;
    appendNumber(header, width);
    appendNumber(header, height);
    header += std::string{ONE_BIT, GREY, 0, 0, 0};  // no compression, filter or interlace choice
    // Every row: its filter byte and its pixels, all zero.
    std::string packed;
    if (!deflateZeros(static_cast<std::uint64_t>(height) * (1 + (width + 7) / 8), packed)) {
        return false;
    }
    std::string file("\x89PNG\r\n\x1a\n", 8);
    appendChunk(file, "IHDR", header);
    appendChunk(file, "IDAT", packed);
    appendChunk(file, "IEND", "");
    std::ofstream(path, std::ios::binary) << file;
    return true;
}

}  // namespace hugepicture

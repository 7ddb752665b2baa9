/*
 * Builds a PNG as one byte string and writes it out in a single stream. Raw pixel rows are
 * gathered first, wrapped as a zlib stream, and then framed as chunks carrying a length and a
 * checksum. The helpers share no state.
 */
#pragma once

#include <cstdint>
#include <fstream>
#include <string>

// Writes small RGB PNG files for tests without an image library: the image data is stored in
// uncompressed deflate blocks.
namespace tamrel::test {

// Takes bytes as unsigned, since a sign-extended byte above 0x7f would spoil the upper bits of the
// sum.
inline std::uint32_t pngCrc(const std::string& bytes) {
    std::uint32_t crc = 0xffffffffu;
    for (unsigned char byte : bytes) {
        crc ^= byte;
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc >> 1) ^ (0xedb88320u & (0u - (crc & 1u)));
    }
    return crc ^ 0xffffffffu;
}

inline void putBigEndian(std::string& out, std::uint32_t value) {
    for (int shift = 24; shift >= 0; shift -= 8)
        out += static_cast<char>((value >> shift) & 0xff);
}

// The length counts the data alone, while the checksum covers the type as well.
inline std::string pngChunk(const std::string& type, const std::string& data) {
    std::string chunk;
    putBigEndian(chunk, static_cast<std::uint32_t>(data.size()));
    chunk += type + data;
    putBigEndian(chunk, pngCrc(type + data));
    return chunk;
}

// A `width` × `height` picture, red on the left half and blue on the right.
inline void writeTestPng(const std::string& path, int width, int height) {
    std::string raw;
    for (int y = 0; y < height; ++y) {
        raw += '\0'; // no filter
        for (int x = 0; x < width; ++x)
            raw += x < width / 2 ? std::string("\xff\x00\x00", 3) : std::string("\x00\x00\xff", 3);
    }
    std::string zlib = "\x78\x01";
    // A stored block has a 16-bit length, so long data is split: 400 × 200 pixels make 240,200
    // bytes in four blocks, the last marked final.
    for (std::size_t at = 0; at < raw.size(); at += 65535) {
        const std::size_t length = std::min<std::size_t>(65535, raw.size() - at);
        zlib += static_cast<char>(at + length == raw.size() ? 1 : 0);
        zlib += static_cast<char>(length & 0xff);
        zlib += static_cast<char>(length >> 8);
        zlib += static_cast<char>(~length & 0xff);
        zlib += static_cast<char>((~length >> 8) & 0xff);
        zlib += raw.substr(at, length);
    }
    // Adler-32 runs over the unwrapped rows, without the block headers.
    std::uint32_t a = 1, b = 0;
    for (unsigned char byte : raw) {
        a = (a + byte) % 65521;
        b = (b + a) % 65521;
    }
    putBigEndian(zlib, (b << 16) | a);

    std::string header;
    putBigEndian(header, static_cast<std::uint32_t>(width));
    putBigEndian(header, static_cast<std::uint32_t>(height));
    // The explicit length keeps the zero bytes, which would otherwise end the literal.
    header += std::string("\x08\x02\x00\x00\x00", 5);
    std::ofstream out(path, std::ios::binary);
    out << "\x89PNG\r\n\x1a\n"
        << pngChunk("IHDR", header) << pngChunk("IDAT", zlib) << pngChunk("IEND", "");
}

} // namespace tamrel::test

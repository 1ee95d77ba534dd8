/*
 * Reads the format and the place of the samples from the start of a WAV file without touching the
 * samples. readWavInfo() fetches the head of the file, and parseWavHeader() walks its chunks until
 * it meets the data chunk. Malformed or cut-off input gives no result.
 */
#include "services/audio/wav_info.h"

#include "support/regular_file.h"
#include <string>

namespace vorn {

namespace {
// The caller must make sure that four bytes exist at `at`. Going through unsigned char keeps bytes
// from 0x80 up from being sign-extended into the higher bits.
std::uint32_t le32(std::string_view b, std::size_t at) {
    return static_cast<std::uint32_t>(static_cast<unsigned char>(b[at])) |
           static_cast<std::uint32_t>(static_cast<unsigned char>(b[at + 1])) << 8 |
           static_cast<std::uint32_t>(static_cast<unsigned char>(b[at + 2])) << 16 |
           static_cast<std::uint32_t>(static_cast<unsigned char>(b[at + 3])) << 24;
}
std::uint16_t le16(std::string_view b, std::size_t at) {
    return static_cast<std::uint16_t>(static_cast<unsigned char>(b[at]) |
                                      static_cast<unsigned char>(b[at + 1]) << 8);
}
}  // namespace

std::optional<WavInfo> parseWavHeader(std::string_view b) {
    if (b.size() < 12 || b.substr(0, 4) != "RIFF" || b.substr(8, 4) != "WAVE") return std::nullopt;
    WavInfo info;
    bool haveFmt = false;
    std::size_t at = 12;
    // For a plain file the walk starts at 12, finds a 16-byte fmt chunk with its body at 20, steps
    // to 36, and finds data there with the samples at 44.
    while (at + 8 <= b.size()) {
        const std::string_view id = b.substr(at, 4);
        const std::uint32_t size = le32(b, at + 4);
        const std::size_t body = at + 8;
        if (id == "fmt ") {
            if (size < 16 || body + 16 > b.size()) return std::nullopt;
            info.format = le16(b, body);
            info.channels = le16(b, body + 2);
            info.sampleRate = le32(b, body + 4);
            info.bitsPerSample = le16(b, body + 14);
            haveFmt = true;
        } else if (id == "data") {
            // The format has to come before the samples; otherwise the result would carry zero
            // channels and rate.
            if (!haveFmt) return std::nullopt;
            // This is the size the header declares. It is not compared with the bytes at hand,
            // because the samples normally run past the head that was read.
            info.dataBytes = size;
            info.dataOffset = body;
            return info;
        }
        // Chunks are padded to an even length.
        const std::uint64_t next = static_cast<std::uint64_t>(body) + size + (size & 1u);
        // The sum is 64-bit so a huge size cannot wrap around and send the walk backwards. A chunk
        // of 5 bytes moves on by 6.
        if (next > b.size()) return std::nullopt;
        at = static_cast<std::size_t>(next);
    }
    return std::nullopt;
}

std::optional<WavInfo> readWavInfo(const std::filesystem::path& file) {
    // The header chunks come first; a few hundred bytes always hold them in our files.
    const auto head = readRegularFileHead(file, 4096);
    if (!head.ok()) return std::nullopt;
    auto info = parseWavHeader(head.bytes);
    if (!info) return std::nullopt;
    return info;
}

}  // namespace vorn

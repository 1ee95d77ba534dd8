#pragma once
// Reading a file that came from outside the program (the player's data folder,
// the installed bundle): only a regular file, and only up to a bound far above
// any file the game writes or ships. A pipe, a device or a folder at the path is
// refused without waiting on it, so a start never hangs on one nor reads
// /dev/zero until memory runs out.
#include <cstddef>
#include <filesystem>
#include <string>

namespace vorn {

// Far above a full preference file, the largest picture or sound.
inline constexpr std::size_t kMaxOutsideFileBytes = std::size_t{64} << 20;

struct RegularFileRead {
    std::string bytes;
    // 0, or why it was not read, as a system error number: ENOENT when nothing is
    // there, EISDIR for a folder, ENODEV for anything else that is not a regular
    // file (a pipe, a device, a socket), EFBIG past the bound.
    int error = 0;
    bool ok() const { return error == 0; }
};

// The whole file (through links), or why not.
RegularFileRead readRegularFile(const std::filesystem::path& file, std::size_t maxBytes = kMaxOutsideFileBytes);
// At most the first `count` bytes of a regular file: a header.
RegularFileRead readRegularFileHead(const std::filesystem::path& file, std::size_t count);
// Whether a regular file is there (through links) and within the bound.
bool isReadableRegularFile(const std::filesystem::path& file, std::size_t maxBytes = kMaxOutsideFileBytes);

// The reason for one of the errors above in a line of the log.
std::string regularFileErrorText(int error);

}  // namespace vorn

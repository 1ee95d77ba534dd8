/*
 * Loads a file's bytes under a size limit and reports a refusal as an error number. Whole-file and
 * head reads share readBounded, whose last argument decides whether a larger file is an error or
 * is simply cut off. It exists twice: with POSIX calls, which check the path, open it and check
 * the opened file again, and with the standard library elsewhere. On an error the result carries
 * no bytes.
 */
#include "support/regular_file.h"

#include <cerrno>
#include <system_error>

#if defined(__unix__) || defined(__APPLE__)
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#else
#include <fstream>
#endif

namespace vorn {

namespace {

#if defined(__unix__) || defined(__APPLE__)
int errorOfKind(mode_t mode) {
    if (S_ISREG(mode)) return 0;
    return S_ISDIR(mode) ? EISDIR : ENODEV;
}

RegularFileRead readBounded(const std::filesystem::path& file, std::size_t maxBytes, bool headOnly) {
    RegularFileRead out;
    struct stat before {};
    // Looked at before it is opened: opening a pipe for reading waits for a writer.
    if (::stat(file.c_str(), &before) != 0) {
        // An errno of 0 would read as success in out.error, so EIO takes its place.
        out.error = errno ? errno : EIO;
        return out;
    }
    if ((out.error = errorOfKind(before.st_mode)) != 0) return out;
    // Non-blocking all the same: it may have been swapped for a pipe since.
    const int fd = ::open(file.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) {
        out.error = errno ? errno : EIO;
        return out;
    }
    struct stat st {};
    // Asks the open descriptor, not the path, so the answer holds for the very file that is read
    // below.
    if (::fstat(fd, &st) != 0) {
        out.error = errno ? errno : EIO;
    } else if ((out.error = errorOfKind(st.st_mode)) == 0 && !headOnly &&
               static_cast<unsigned long long>(st.st_size) > maxBytes) {
        out.error = EFBIG;
    }
    if (out.error == 0) {
        out.bytes.reserve(headOnly ? maxBytes : static_cast<std::size_t>(st.st_size));
        char chunk[1 << 16];
        for (;;) {
            // A whole read may take one byte beyond the limit, which is how growth shows: with
            // maxBytes 100 the loop stops at 101 bytes and the check below turns that into EFBIG.
            // A head of 100 stops at exactly 100.
            const std::size_t room = maxBytes + (headOnly ? 0 : 1) - out.bytes.size();
            if (room == 0) break;
            const ssize_t n = ::read(fd, chunk, room < sizeof chunk ? room : sizeof chunk);
            if (n < 0) {
                // A signal interrupted the call before any data came, so the same read is tried
                // again.
                if (errno == EINTR) continue;
                out.error = errno ? errno : EIO;
                break;
            }
            if (n == 0) break;
            out.bytes.append(chunk, static_cast<std::size_t>(n));
        }
        // A file that grew past the bound while it was read.
        if (out.error == 0 && !headOnly && out.bytes.size() > maxBytes) out.error = EFBIG;
    }
    ::close(fd);
    // Part of the file may have arrived before the failure; it must not pass for the content.
    if (out.error != 0) out.bytes.clear();
    return out;
}
#else
RegularFileRead readBounded(const std::filesystem::path& file, std::size_t maxBytes, bool headOnly) {
    RegularFileRead out;
    std::error_code ec;
    const auto status = std::filesystem::status(file, ec);
    if (ec) {
        out.error = ec.value();
        return out;
    }
    if (!std::filesystem::is_regular_file(status)) {
        out.error = std::filesystem::is_directory(status) ? EISDIR : ENODEV;
        return out;
    }
    const auto size = std::filesystem::file_size(file, ec);
    if (!headOnly && !ec && size > maxBytes) {
        out.error = EFBIG;
        return out;
    }
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        out.error = EIO;
        return out;
    }
    out.bytes.resize(headOnly ? maxBytes : static_cast<std::size_t>(size));
    in.read(out.bytes.data(), static_cast<std::streamsize>(out.bytes.size()));
    // gcount is what really arrived: a head of 64 bytes from a 10-byte file is cut back to 10.
    out.bytes.resize(static_cast<std::size_t>(in.gcount()));
    return out;
}
#endif

}  // namespace

RegularFileRead readRegularFile(const std::filesystem::path& file, std::size_t maxBytes) {
    return readBounded(file, maxBytes, false);
}

RegularFileRead readRegularFileHead(const std::filesystem::path& file, std::size_t count) {
    return readBounded(file, count, true);
}

// Judges by status and size without opening the file, so a later read can still fail. A size equal
// to maxBytes passes.
bool isReadableRegularFile(const std::filesystem::path& file, std::size_t maxBytes) {
    std::error_code ec;
    const auto status = std::filesystem::status(file, ec);
    if (ec || !std::filesystem::is_regular_file(status)) return false;
    const auto size = std::filesystem::file_size(file, ec);
    return !ec && size <= maxBytes;
}

std::string regularFileErrorText(int error) {
    switch (error) {
        case ENODEV: return "not a regular file";
        case EFBIG: return "far larger than any file of the game";
        default: return std::generic_category().message(error);
    }
}

}  // namespace vorn

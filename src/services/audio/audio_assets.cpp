/*
 * Turns asset paths into prefixed keys and keys back into files below a given audio folder. The
 * two directions share only the prefix, and nothing here touches the disk, so a returned path may
 * name no file.
 */
#include "services/audio/audio_assets.h"

namespace vorn {

std::string AudioAssets::resolve(std::string_view path) {
    constexpr std::string_view root = "assets/audio/";
    constexpr std::string_view ogg = ".ogg";
    if (path.substr(0, root.size()) == root) path.remove_prefix(root.size());
    std::string rest(path);
    // The length test comes first because the subtraction is unsigned: for a rest of "a", 1 - 4
    // would wrap and compare would throw.
    if (rest.size() >= ogg.size() && rest.compare(rest.size() - ogg.size(), ogg.size(), ogg) == 0) {
        rest.replace(rest.size() - ogg.size(), ogg.size(), ".wav");
    }
    return std::string(winFilePrefix) + rest;
}

bool AudioAssets::isWindowsFileKey(std::string_view key) {
    return key.substr(0, winFilePrefix.size()) == winFilePrefix;
}

std::string AudioAssets::windowsRelativePath(std::string_view key) {
    if (isWindowsFileKey(key)) key.remove_prefix(winFilePrefix.size());
    return std::string(key);
}

std::optional<std::filesystem::path> AudioAssets::fileOfKey(std::string_view key,
                                                            const std::filesystem::path& audioDir) {
    if (!isWindowsFileKey(key)) return std::nullopt;
    const std::string rel = windowsRelativePath(key);
    std::filesystem::path out = audioDir;
    std::size_t start = 0;
    // Stays false when no segment is usable, so "winfile:" or "winfile:./" gives none instead of
    // the folder itself.
    bool any = false;
    // Segment by segment, so the platform's separator joins them.
    while (start <= rel.size()) {
        std::size_t end = rel.find('/', start);
        if (end == std::string::npos) end = rel.size();
        const std::string part = rel.substr(start, end - start);
        if (part == "..") return std::nullopt;
        if (!part.empty() && part != ".") {
            // On Windows a backslash also separates folders, which would hide a ".." from the
            // check above, and appending "C:" would replace the folder built so far.
            if (part.find('\\') != std::string::npos || part.find(':') != std::string::npos) return std::nullopt;
            out /= part;
            any = true;
        }
        start = end + 1;
    }
    if (!any) return std::nullopt;
    return out;
}

}  // namespace vorn

#pragma once
// Where an audio asset path is played from. The desktop build ships every sound
// as a WAV file below data/audio/ beside the executable, so an asset path turns
// into a "winfile:" key naming that file.
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace vorn {

struct AudioAssets {
    static constexpr std::string_view winFilePrefix = "winfile:";

    // "assets/audio/sfx/ui/click.ogg" -> "winfile:sfx/ui/click.wav". A path outside
    // assets/audio/ keeps its folders; only a trailing ".ogg" becomes ".wav".
    static std::string resolve(std::string_view path);
    static bool isWindowsFileKey(std::string_view key);
    // The key without its "winfile:" prefix; any other key unchanged.
    static std::string windowsRelativePath(std::string_view key);

    // The file of a "winfile:" key below the audio folder (data/audio beside the
    // executable), built with the platform's separator. None for a bundle key, and
    // none for a key that would climb out of the folder.
    static std::optional<std::filesystem::path> fileOfKey(std::string_view key,
                                                          const std::filesystem::path& audioDir);
};

}  // namespace vorn

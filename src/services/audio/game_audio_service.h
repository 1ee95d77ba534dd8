#pragma once
// Music and sound effects for the whole application.
//
// Nothing here waits for a sound: every request returns at once and every
// failure is silent. Effects go through one queue and each starts only when the
// previous one has ended; the four effect players are taken in turn when an
// effect is requested. A failure while starting up leaves audio off for the run.
#include <cstddef>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "services/audio/audio_backend.h"
#include "services/audio/audio_preferences.h"
#include "services/audio/game_sfx.h"
#include "services/observable.h"
#include "support/asset_bundle.h"

namespace vorn {

class GameAudioService {
public:
    // Headroom: the queue lets one effect sound at a time over the music, and
    // every file peaks at -1.4 dBFS at most, about 1 dB more once the sound
    // server has resampled a 22 kHz file. At these levels an effect's peak on
    // the music's loudest still stays under -1 dBFS, and an effect sounds
    // nearly 3 dB above the music, as it did at full volume over 0.7.
    static constexpr double musicVolume = 0.38;
    static constexpr double sfxVolume = 0.52;
    static constexpr std::size_t sfxPoolSize = 4;

    // `audioDir` is the folder that holds bgm/ and sfx/ (data/audio beside the
    // executable). `bundle` serves keys without the "winfile:" prefix; may be null.
    GameAudioService(std::shared_ptr<AudioBackend> backend, std::shared_ptr<AudioPreferences> preferences,
                     std::filesystem::path audioDir, std::shared_ptr<const AssetBundle> bundle = nullptr);
    ~GameAudioService();
    GameAudioService(const GameAudioService&) = delete;
    GameAudioService& operator=(const GameAudioService&) = delete;

    static GameAudioService& instance();
    static void installInstance(std::shared_ptr<GameAudioService> service);
    // Without an installed service: one with no backend, which stays silent.
    static std::shared_ptr<GameAudioService> makeDefaultInstance();

    // Start-up: loads the switches, sets up the audio session (failure ignored),
    // makes one music player and four effect players. Runs once.
    void initialize() noexcept;

    // A new track stops the one before it, then starts from its own beginning.
    // With music off nothing sounds, but the track is kept as the screen's, and
    // switching music on again plays it at once.
    void playBgm(std::string_view assetPath, bool loop = true) noexcept;
    // Silences and forgets the playing track; the screen's track stays known.
    void stopBgm() noexcept;
    void playHomeBgm() noexcept;
    void playPrologueBgm() noexcept;
    // By map layer index: 0 surface, 1 cave, 2 tower, 3 site; other indexes play nothing.
    void playExplorationBgm(int layerIndex) noexcept;
    template <class Layer>
        requires std::is_enum_v<Layer>
    void playExplorationBgm(Layer layer) noexcept {
        playExplorationBgm(static_cast<int>(layer));
    }
    void playCombatBgm() noexcept;
    void playEndingBgm() noexcept;

    void playSfx(GameSfx sfx) noexcept;
    void playUiClick() noexcept { playSfx(GameSfx::uiClick); }
    void playUiOpenPanel() noexcept { playSfx(GameSfx::uiOpenPanel); }
    void playUiClosePanel() noexcept { playSfx(GameSfx::uiClosePanel); }

    // The first word of a typed command, trimmed and lower-cased by the caller.
    void onCommandVerb(std::string_view verb) noexcept;
    // A played-back combat step by the index of its action kind and its amount.
    void playSfxForCombatStep(int kindIndex, int amount) noexcept;
    template <class Step>
    void playSfxForCombatStep(const Step& step) noexcept {
        playSfxForCombatStep(static_cast<int>(step.kind), static_cast<int>(step.amount));
    }

    // Music volume from the switch; starts no track (the service's own listener
    // on the switches does, when music goes on).
    void refreshVolumes() noexcept;

    // The tables behind onCommandVerb and playSfxForCombatStep.
    static std::optional<GameSfx> sfxForVerb(std::string_view verb);
    static std::optional<GameSfx> sfxForCombatStep(int kindIndex, int amount);
    // The asset path of a layer's exploration track, empty for an unknown layer.
    static std::string_view explorationTrack(int layerIndex);

    bool initialized() const { return _initialized; }
    bool disabled() const { return _disabled; }
    bool isActive() const { return _initialized && !_disabled && _bgmPlayer != nullptr; }
    const std::optional<std::string>& currentBgm() const { return _currentBgm; }
    // The desktop file key of the track the screens asked for last, music on or off.
    std::optional<std::string> screenBgm() const {
        return _screenBgm ? std::optional<std::string>(_screenBgm->key) : std::nullopt;
    }
    std::size_t nextSfxIndex() const { return _nextSfxIndex; }
    // Effects waiting behind the one that sounds now.
    std::size_t queuedSfx() const { return _queue.size(); }
    const AudioPreferences& preferences() const { return *_preferences; }

private:
    struct PendingSfx {
        std::size_t player;
        GameSfx sfx;
    };
    struct Track {
        std::string key;
        bool loop = true;
    };

    std::optional<AudioSource> sourceOf(const std::string& key) const;
    void startBgm(const Track& track) noexcept;
    void switchesChanged() noexcept;
    void releasePlayers() noexcept;
    void pumpQueue() noexcept;
    void startEffect(const PendingSfx& next) noexcept;
    void effectEnded(std::uint64_t serial) noexcept;

    std::shared_ptr<AudioBackend> _backend;
    std::shared_ptr<AudioPreferences> _preferences;
    std::filesystem::path _audioDir;
    std::shared_ptr<const AssetBundle> _bundle;

    std::unique_ptr<AudioPlayer> _bgmPlayer;
    std::vector<std::unique_ptr<AudioPlayer>> _sfxPool;
    std::deque<PendingSfx> _queue;
    bool _effectSounding = false;
    bool _pumping = false;
    std::uint64_t _effectSerial = 0;
    std::size_t _nextSfxIndex = 0;
    bool _initialized = false;
    bool _disabled = false;
    std::optional<std::string> _currentBgm;
    std::optional<Track> _screenBgm;
    // The music switch as last seen, to tell "switched on" from any other change.
    bool _bgmWasEnabled = false;
    std::optional<Observable::ListenerId> _prefsListener;
    // Completion callbacks may outlive the service (a real player reports late).
    std::shared_ptr<GameAudioService*> _self;
};

}  // namespace vorn

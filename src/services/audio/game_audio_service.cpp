/*
 * Turns requests for music and effects into calls on backend players, and swallows failures so
 * callers go on in silence. A music request is remembered as the screen's track and then goes to
 * the one music player, while an effect request is bound to a pool player and queued. The queue
 * moves when an effect is requested or when the sounding one reports its end, and the two paths
 * meet in the same pump. Both paths do nothing until initialize() has succeeded. Callbacks handed
 * to players and preferences reach the service through a shared pointer cell that the destructor
 * nulls.
 */
#include "services/audio/game_audio_service.h"

#include "support/regular_file.h"

#include <array>
#include <system_error>

#include "services/audio/audio_assets.h"
#include "services/process_instance.h"

namespace vorn {

// A null preferences pointer falls back to the shared instance, so the service can dereference it
// without checks. A null backend is accepted here and makes initialize() switch audio off. No
// player is made yet.
GameAudioService::GameAudioService(std::shared_ptr<AudioBackend> backend,
                                   std::shared_ptr<AudioPreferences> preferences, std::filesystem::path audioDir,
                                   std::shared_ptr<const AssetBundle> bundle)
    : _backend(std::move(backend)),
      _preferences(preferences ? std::move(preferences) : AudioPreferences::sharedInstance()),
      _audioDir(std::move(audioDir)),
      _bundle(std::move(bundle)),
      _self(std::make_shared<GameAudioService*>(this)) {}

// The cell is nulled first because removing the listener or disposing a player may still trigger a
// callback, which must then find no service to call.
GameAudioService::~GameAudioService() {
    *_self = nullptr;
    if (_prefsListener) _preferences->removeListener(*_prefsListener);
    releasePlayers();
}

GameAudioService& GameAudioService::instance() { return *ProcessInstance<GameAudioService>::get(); }
void GameAudioService::installInstance(std::shared_ptr<GameAudioService> service) {
    ProcessInstance<GameAudioService>::install(std::move(service));
}
std::shared_ptr<GameAudioService> GameAudioService::makeDefaultInstance() {
    // With no backend, initialize() ends in the disabled state, and before that isActive() is
    // false as well, so requests are dropped either way.
    return std::make_shared<GameAudioService>(nullptr, AudioPreferences::sharedInstance(), std::filesystem::path{});
}

// ---------------------------------------------------------------------------
// Start-up

void GameAudioService::initialize() noexcept {
    // A failed start is final: once _disabled is set, later calls return here and do not try
    // again.
    if (_initialized || _disabled) return;
    try {
        // The switches are loaded before anything reads them, since the value taken for
        // _bgmWasEnabled below must be the stored one.
        _preferences->load();
        if (!_backend) throw std::runtime_error("no audio backend");
        try {
            _backend->configureSession();
        } catch (...) {
            // The session setup is a nicety; playback works without it.
        }
        _bgmPlayer = _backend->createPlayer();
        if (!_bgmPlayer) throw std::runtime_error("no music player");
        for (std::size_t i = 0; i < sfxPoolSize; ++i) {
            auto p = _backend->createPlayer();
            if (!p) throw std::runtime_error("no effect player");
            _sfxPool.push_back(std::move(p));
        }
        // The listener holds the cell weakly, so it neither keeps the service alive nor touches it
        // after destruction.
        std::weak_ptr<GameAudioService*> self = _self;
        // Recorded before listening starts, so the first notification is compared with the loaded
        // switch and not with the field's default.
        _bgmWasEnabled = _preferences->bgmEnabled();
        _prefsListener = _preferences->addListener([self] {
            if (auto s = self.lock(); s && *s) (*s)->switchesChanged();
        });
        // Set last: isActive() stays false until the music player, the whole pool and the listener
        // exist.
        _initialized = true;
    } catch (...) {
        // Any failure above lands here, for example the third effect player missing after two were
        // made; those two and the music player are then disposed.
        _disabled = true;
        releasePlayers();
    }
}

// Serves both a failed start and the destructor, so it copes with a missing music player and a
// partly filled pool. Each dispose() has its own try block, and one that throws does not keep the
// others from being disposed.
void GameAudioService::releasePlayers() noexcept {
    // Out of reach first, then disposed, so nothing plays on a half-released player.
    auto music = std::move(_bgmPlayer);
    auto pool = std::move(_sfxPool);
    _bgmPlayer.reset();
    _sfxPool.clear();
    _queue.clear();
    if (music) {
        try {
            music->dispose();
        } catch (...) {
        }
    }
    for (auto& p : pool) {
        if (!p) continue;
        try {
            p->dispose();
        } catch (...) {
        }
    }
}

// ---------------------------------------------------------------------------
// Sources

std::optional<AudioSource> GameAudioService::sourceOf(const std::string& key) const {
    // Decides whether a key can be played right now, so that callers learn of a missing sound
    // before they touch a player. Any exception counts as "no source".
    try {
        if (AudioAssets::isWindowsFileKey(key)) {
            auto file = AudioAssets::fileOfKey(key, _audioDir);
            if (!file) return std::nullopt;
            std::error_code ec;
            if (!isReadableRegularFile(*file)) return std::nullopt;
            // On an error file_size returns the largest possible value, not 0, so the error code
            // has to be tested as well as the size.
            if (std::filesystem::file_size(*file, ec) == 0 || ec) return std::nullopt;
            return AudioSource{AudioSource::Kind::file, file->string()};
        }
        if (!_bundle) return std::nullopt;
        // The content is loaded just to see that the asset exists and is not empty; the player
        // gets the key, not the bytes.
        if (_bundle->loadString(key).empty()) return std::nullopt;
        return AudioSource{AudioSource::Kind::bundleAsset, key};
    } catch (...) {
        return std::nullopt;
    }
}

// ---------------------------------------------------------------------------
// Music

void GameAudioService::playBgm(std::string_view assetPath, bool loop) noexcept {
    try {
        Track track{AudioAssets::resolve(assetPath), loop};
        // A request made before start-up or after a failed one is dropped without being
        // remembered, so it does not start later.
        if (!isActive()) return;
        // Stored before the switch is tested, so that switchesChanged() can start this track when
        // music is turned on later.
        _screenBgm = track;
        if (!_preferences->bgmEnabled()) return;
        startBgm(track);
    } catch (...) {
    }
}

// The source is looked up before the player is touched, which is why an unplayable request leaves
// the current track alone. Callers have already checked isActive(), so _bgmPlayer is not null
// here.
void GameAudioService::startBgm(const Track& track) noexcept {
    try {
        // The same track keeps going rather than restarting.
        if (_currentBgm && *_currentBgm == track.key && _bgmPlayer->isPlaying()) return;
        auto source = sourceOf(track.key);
        if (!source) return;  // the track that was playing goes on
        // Each track starts on a stopped player, so no backend carries the old
        // track's samples into the new one (read in another file's format they
        // are a burst of noise).
        try {
            _bgmPlayer->stop();
        } catch (...) {
        }
        try {
            _bgmPlayer->setLooping(track.loop);
            _bgmPlayer->setSource(*source);
            _bgmPlayer->setVolume(_preferences->bgmEnabled() ? musicVolume : 0.0);
            // Set before play() so that the handler below clears it if play() throws; otherwise
            // currentBgm() would name a track that did not start.
            _currentBgm = track.key;
            _bgmPlayer->play({});
        } catch (...) {
            _currentBgm.reset();
        }
    } catch (...) {
    }
}

void GameAudioService::stopBgm() noexcept {
    // Only the playing track is forgotten. _screenBgm stays, so turning music off and on again
    // after this call starts the screen's track.
    _currentBgm.reset();
    if (!_bgmPlayer) return;
    try {
        _bgmPlayer->stop();
    } catch (...) {
    }
}

void GameAudioService::playHomeBgm() noexcept { playBgm("assets/audio/bgm/home.ogg"); }
void GameAudioService::playPrologueBgm() noexcept { playBgm("assets/audio/bgm/prologue.ogg", false); }
void GameAudioService::playCombatBgm() noexcept { playBgm("assets/audio/bgm/combat.ogg"); }
void GameAudioService::playEndingBgm() noexcept { playBgm("assets/audio/bgm/ending.ogg", false); }

std::string_view GameAudioService::explorationTrack(int layerIndex) {
    static constexpr std::array<std::string_view, 4> tracks = {
        "assets/audio/bgm/surface.ogg", "assets/audio/bgm/cave.ogg", "assets/audio/bgm/vezaz.ogg",
        "assets/audio/bgm/site.ogg"};
    // Indexes 0 to 3 are valid; -1 and 4 give an empty view, which playExplorationBgm() takes as
    // "leave the music as it is".
    if (layerIndex < 0 || layerIndex >= static_cast<int>(tracks.size())) return {};
    return tracks[static_cast<std::size_t>(layerIndex)];
}

void GameAudioService::playExplorationBgm(int layerIndex) noexcept {
    const auto track = explorationTrack(layerIndex);
    if (!track.empty()) playBgm(track);
}

void GameAudioService::refreshVolumes() noexcept {
    if (!_initialized || _disabled || !_bgmPlayer) return;
    try {
        // Turning music off mutes the player without stopping it, so the track runs on unheard and
        // turning music on can pick it up further along.
        _bgmPlayer->setVolume(_preferences->bgmEnabled() ? musicVolume : 0.0);
    } catch (...) {
    }
}

// Runs on every preference notification, including changes that have nothing to do with music, so
// it acts on the change from off to on. If the screen's track is still running muted, startBgm()
// leaves it running and the volume alone brings it back. If the screen asked for another track
// meanwhile, or a non-looping one has ended, that track starts from its beginning.
void GameAudioService::switchesChanged() noexcept {
    refreshVolumes();
    if (!isActive()) return;
    const bool on = _preferences->bgmEnabled();
    const bool switchedOn = on && !_bgmWasEnabled;
    _bgmWasEnabled = on;
    // Music on again means the screen's music now, not at the next screen.
    if (switchedOn && _screenBgm) startBgm(*_screenBgm);
}

// ---------------------------------------------------------------------------
// Effects

void GameAudioService::playSfx(GameSfx sfx) noexcept {
    try {
        // With effects off the request is discarded here: nothing is queued and the turn in the
        // pool does not advance.
        if (!isActive() || _sfxPool.empty() || !_preferences->sfxEnabled()) return;
        // The player is fixed now, at request time.
        const std::size_t player = _nextSfxIndex;
        // With four players the index runs 0, 1, 2, 3 and then (3 + 1) % 4 = 0. It advances per
        // request, so an effect later skipped for a missing file has still used its turn.
        _nextSfxIndex = (_nextSfxIndex + 1) % _sfxPool.size();
        _queue.push_back({player, sfx});
        pumpQueue();
    } catch (...) {
    }
}

void GameAudioService::pumpQueue() noexcept {
    // A backend may report the end from inside play(); the loop below then picks
    // up the next effect instead of recursing.
    if (_pumping) return;
    _pumping = true;
    // startEffect() leaves _effectSounding false when it skips or fails, and the loop then takes
    // the next entry at once. When an effect does start, the loop ends and effectEnded() resumes
    // it later.
    while (!_effectSounding && !_queue.empty() && !_sfxPool.empty()) {
        const PendingSfx next = _queue.front();
        _queue.pop_front();
        startEffect(next);
    }
    _pumping = false;
}

void GameAudioService::startEffect(const PendingSfx& next) noexcept {
    try {
        if (next.player >= _sfxPool.size()) return;
        auto source = sourceOf(resolvedPath(next.sfx));
        if (!source) return;  // a missing file is skipped; the queue goes on
        AudioPlayer& player = *_sfxPool[next.player];
        // Stopping may make the player report its previous effect. _effectSounding is still false
        // at this point, so effectEnded() ignores that report.
        player.stop();
        player.setSource(*source);
        // The switch is read again because it may have changed while the effect waited. A queued
        // effect then plays at volume 0 and still reports its end, which keeps the queue moving.
        player.setVolume(_preferences->sfxEnabled() ? sfxVolume : 0.0);
        const std::uint64_t serial = ++_effectSerial;
        // The serial and this flag must be set before play(), since a backend may report the end
        // from inside that call, and the report would otherwise be ignored and the queue would
        // wait for good.
        _effectSounding = true;
        std::weak_ptr<GameAudioService*> self = _self;
        player.play([self, serial] {
            if (auto s = self.lock(); s && *s) (*s)->effectEnded(serial);
        });
    } catch (...) {
        // No end report can be counted on after a failure, so the flag is cleared here to let
        // pumpQueue() go on to the next entry.
        _effectSounding = false;
    }
}

// While effect 5 sounds, a late report carrying 4 fails the serial test. A second report carrying
// 5 fails the flag test, or the serial test if effect 6 has started by then.
void GameAudioService::effectEnded(std::uint64_t serial) noexcept {
    // Only the effect that sounds now may release the queue; a late or repeated
    // report from an earlier one changes nothing.
    if (serial != _effectSerial || !_effectSounding) return;
    _effectSounding = false;
    pumpQueue();
}

// ---------------------------------------------------------------------------
// Tables

std::optional<GameSfx> GameAudioService::sfxForVerb(std::string_view verb) {
    // Matching is exact and case-sensitive, so "Take" finds nothing. Unknown verbs give no effect,
    // and onCommandVerb() then stays silent.
    if (verb == "take" || verb == "get") return GameSfx::explorePickup;
    if (verb == "drop") return GameSfx::exploreDrop;
    if (verb == "use") return GameSfx::exploreUseItem;
    if (verb == "talk" || verb == "say") return GameSfx::exploreTalk;
    for (std::string_view dir : {"north", "south", "east", "west", "up", "down", "n", "s", "e", "w", "u", "d"}) {
        if (verb == dir) return GameSfx::exploreFootstep;
    }
    if (verb == "flee" || verb == "run") return GameSfx::combatFlee;
    if (verb == "attack") return GameSfx::combatAttack;
    return std::nullopt;
}

std::optional<GameSfx> GameAudioService::sfxForCombatStep(int kindIndex, int amount) {
    switch (kindIndex) {
        // The amount matters for this kind alone: 1 or more sounds as a hit, 0 or less as a miss.
        case 0: return amount >= 1 ? GameSfx::combatHit : GameSfx::combatMiss;  // attack
        case 1: return GameSfx::combatSkill;
        case 2: return GameSfx::combatHeal;
        case 4:  // flee attempt
        case 5:  // flee success
            return GameSfx::combatFlee;
        case 7: return GameSfx::combatMiss;  // miss
        case 9:   // status apply
        case 10:  // status tick
        case 11:  // status expire
        case 12:  // status resist
            return GameSfx::combatStatus;
        default:  // defend, flee fail, death, action skipped
            return std::nullopt;
    }
}

void GameAudioService::onCommandVerb(std::string_view verb) noexcept {
    if (auto sfx = sfxForVerb(verb)) playSfx(*sfx);
}

void GameAudioService::playSfxForCombatStep(int kindIndex, int amount) noexcept {
    if (auto sfx = sfxForCombatStep(kindIndex, amount)) playSfx(*sfx);
}

}  // namespace vorn

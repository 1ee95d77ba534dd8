/*
 * Plays one WAV file at a time and tells the caller when it is over. play() stores the callback
 * and arms the watchdog, then starts the effect or, while the file still loads, leaves
 * _playWhenReady for the status signal to act on. A finished sound, an error, stop(), a change of
 * file and the watchdog all meet in reportEnd(), which empties _onEnded, so the first to arrive
 * reports and the later ones find nothing.
 */
#include "platform_qt/qt_audio_backend.h"

#include <stdexcept>

#include <QCoreApplication>
#include <QAudioDevice>
#include <QMediaDevices>
#include <QSoundEffect>
#include <QString>
#include <QUrl>

#include "platform_qt/qt_platform.h"
#include "services/audio/wav_info.h"
#include "support/asset_bundle.h"

namespace vorn {

QtSoundEffectPlayer::QtSoundEffectPlayer(std::chrono::milliseconds margin, std::chrono::milliseconds fallback)
    : _margin(margin), _fallback(fallback) {
    _watchdog.setSingleShot(true);
    QObject::connect(&_watchdog, &QTimer::timeout, &_watchdog, [this] {
        // The sound should long be over; make it so and let the queue go on.
        _effect->stop();
        // stop() may already have reported through playingChanged; this call covers a sound that
        // was never seen playing.
        reportEnd();
    });
    makeEffect();
}

QtSoundEffectPlayer::~QtSoundEffectPlayer() {
    // A sound still pending is not reported: nobody is left to hear of it.
    _onEnded = nullptr;
    _watchdog.stop();
    // Cut before the delete, so no signal of the dying effect reaches handlers that use this
    // player.
    QObject::disconnect(_effect, nullptr, nullptr, nullptr);
    QObject::disconnect(&_watchdog, nullptr, nullptr, nullptr);
    delete _effect;
}

void QtSoundEffectPlayer::makeEffect() {
    _effect = new QSoundEffect();
    _effect->setLoopCount(_loop ? QSoundEffect::Infinite : 1);
    _effect->setVolume(_volume);
    // Silence counts as the end only after this sound was seen playing.
    QObject::connect(_effect, &QSoundEffect::playingChanged, _effect, [this] {
        if (_effect->isPlaying()) {
            _sawPlaying = true;
        } else if (_sawPlaying) {
            reportEnd();
        }
    });
    QObject::connect(_effect, &QSoundEffect::statusChanged, _effect, [this] {
        const auto status = _effect->status();
        if (status == QSoundEffect::Error) {
            _playWhenReady = false;
            reportEnd();
        } else if (status == QSoundEffect::Ready && _playWhenReady) {
            _playWhenReady = false;
            _effect->play();
        }
    });
}

void QtSoundEffectPlayer::setLooping(bool loop) {
    _loop = loop;
    if (_effect) _effect->setLoopCount(loop ? QSoundEffect::Infinite : 1);
}

void QtSoundEffectPlayer::setSource(const AudioSource& source) {
    if (_disposed) throw std::runtime_error("player disposed");
    std::filesystem::path file = source.location;
    if (source.kind == AudioSource::Kind::bundleAsset) file = DirectoryAssetBundle::defaultRoot() / source.location;
    const QUrl url = QUrl::fromLocalFile(toQString(file));
    // The first file, or the same file again, keeps the current effect.
    if (!_effect->source().isEmpty() && _effect->source() != url) {
        // Whatever the old effect still sounds or has pending ends with it.
        _playWhenReady = false;
        _sawPlaying = false;
        reportEnd();
        QObject::disconnect(_effect, nullptr, nullptr, nullptr);
        _effect->stop();
        delete _effect;
        makeEffect();
    }
    auto info = readWavInfo(file);
    // A header that cannot be read leaves the length unknown, and watchdogTime() then uses the
    // fallback.
    _durationMs = info ? std::optional<std::uint64_t>(info->durationMs()) : std::nullopt;
    _effect->setSource(url);
}

void QtSoundEffectPlayer::setVolume(double volume) {
    _volume = static_cast<float>(volume < 0 ? 0 : volume > 1 ? 1 : volume);
    if (_effect) _effect->setVolume(_volume);
}

bool QtSoundEffectPlayer::isPlaying() const { return _effect && !_disposed && _effect->isPlaying(); }

std::chrono::milliseconds QtSoundEffectPlayer::watchdogTime() const {
    if (!_durationMs) return _fallback;
    // With the default margin, a 1200 ms file gets 1950 ms.
    return std::chrono::milliseconds(static_cast<std::int64_t>(*_durationMs)) + _margin;
}

void QtSoundEffectPlayer::play(std::function<void()> onEnded) {
    if (_disposed) throw std::runtime_error("player disposed");
    reportEnd();  // a sound still pending counts as stopped
    _onEnded = std::move(onEnded);
    _sawPlaying = false;
    // A looping sound has no end of its own, so no watchdog may cut it off.
    if (_onEnded && !_loop) _watchdog.start(watchdogTime());
    startNow();
}

void QtSoundEffectPlayer::startNow() {
    switch (_effect->status()) {
        case QSoundEffect::Ready: _effect->play(); break;
        // The watchdog is already running, so time spent loading counts against it.
        case QSoundEffect::Loading: _playWhenReady = true; break;
        case QSoundEffect::Null:
        // Nothing can sound, so the end is reported at once and the caller does not wait out the
        // watchdog.
        case QSoundEffect::Error: reportEnd(); break;
    }
}

void QtSoundEffectPlayer::stop() {
    // Without this, a file still loading would start to play after the stop.
    _playWhenReady = false;
    if (_effect) _effect->stop();
    reportEnd();
}

void QtSoundEffectPlayer::dispose() {
    if (_disposed) return;
    // A pending callback is still delivered here, unlike in the destructor; afterwards play() and
    // setSource() throw.
    stop();
    _disposed = true;
}

void QtSoundEffectPlayer::reportEnd() {
    _watchdog.stop();
    if (!_onEnded) return;
    auto done = std::move(_onEnded);
    // A moved-from std::function may still hold something, so it is emptied explicitly for the
    // check above.
    _onEnded = nullptr;
    // Never from inside our own call stack: the listener may start the next sound.
    if (auto* app = QCoreApplication::instance()) {
        QMetaObject::invokeMethod(app, std::move(done), Qt::QueuedConnection);
    } else {
        // Without an application there is no event loop to queue on, so the listener runs
        // directly.
        done();
    }
}

std::unique_ptr<AudioPlayer> QtAudioBackend::createPlayer() {
    if (!QCoreApplication::instance()) throw std::runtime_error("audio needs a running application");
    if (QMediaDevices::audioOutputs().isEmpty()) throw std::runtime_error("no audio output");
    return std::make_unique<QtSoundEffectPlayer>();
}

std::filesystem::path QtAudioBackend::defaultAudioDir() { return executableDir() / "data" / "audio"; }

}  // namespace vorn

/*
 * Players write their calls to one log shared with the backend, so the order of calls across
 * players can be checked. The backend numbers players from 0 as it makes them, and that number
 * starts each line, as in "p1 play". The caller owns the players; the backend keeps raw pointers,
 * good only while the caller keeps them alive, through which a test sets failures or ends a sound.
 */
#pragma once
// An audio backend that records every call and lets the test decide when a
// sound ends.
#include <functional>
#include <memory>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "services/audio/audio_backend.h"

namespace vorn::testing {

struct FakeAudioLog {
    std::vector<std::string> calls;
    std::vector<std::string> take() {
        auto out = std::move(calls);
        calls.clear();
        return out;
    }
};

class FakeAudioPlayer final : public AudioPlayer {
public:
    FakeAudioPlayer(int id, std::shared_ptr<FakeAudioLog> log) : _id(id), _log(std::move(log)) {}

    void setLooping(bool loop) override { record("loop " + std::to_string(loop)); }
    void setSource(const AudioSource& source) override {
        // Throws before recording, so a failed call leaves no line in the log.
        if (failSource) throw std::runtime_error("cannot open");
        // Only the file name: the test folder differs per run.
        const auto slash = source.location.find_last_of("/\\");
        record("source " + source.location.substr(slash == std::string::npos ? 0 : slash + 1));
    }
    void setVolume(double volume) override {
        std::ostringstream s;
        // A stream drops trailing zeros: 0.5 gives "volume 0.5", where std::to_string would give
        // "0.500000".
        s << "volume " << volume;
        record(s.str());
    }
    bool isPlaying() const override { return playing; }
    void play(std::function<void()> onEnded) override {
        if (failPlay) throw std::runtime_error("device lost");
        record("play");
        playing = true;
        pending = std::move(onEnded);
        // Comes last because end() needs the callback stored; it then runs before play() returns.
        if (endInsidePlay) end();
    }
    void stop() override {
        record("stop");
        // The callback stays pending, so end() after a stop still runs it.
        playing = false;
    }
    void dispose() override { record("dispose"); }

    // The platform reports the end of the current sound.
    void end() {
        playing = false;
        // Moved out before the call, since the callback may call play() again and store a new one,
        // which clearing afterwards would lose.
        auto cb = std::move(pending);
        pending = nullptr;
        if (cb) cb();
    }

    bool playing = false;
    bool failPlay = false;
    bool failSource = false;
    bool endInsidePlay = false;
    std::function<void()> pending;

private:
    void record(const std::string& what) { _log->calls.push_back("p" + std::to_string(_id) + " " + what); }
    int _id;
    std::shared_ptr<FakeAudioLog> _log;
};

class FakeAudioBackend final : public AudioBackend {
public:
    void configureSession() override {
        if (failSession) throw std::runtime_error("no session");
    }
    std::unique_ptr<AudioPlayer> createPlayer() override {
        // With 2, players 0 and 1 are made and each later call throws, as the count stays at 2; -1
        // never matches.
        if (static_cast<int>(players.size()) == failAtPlayer) throw std::runtime_error("no more players");
        auto p = std::make_unique<FakeAudioPlayer>(static_cast<int>(players.size()), log);
        players.push_back(p.get());
        return p;
    }

    std::shared_ptr<FakeAudioLog> log = std::make_shared<FakeAudioLog>();
    std::vector<FakeAudioPlayer*> players;  // 0 is the music player
    bool failSession = false;
    int failAtPlayer = -1;
};

}  // namespace vorn::testing

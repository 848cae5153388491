/*
 * Logs playback, volume and preload requests as AudioCall entries, keeps a picture of what is
 * playing, and passes each request on to an inner backend when there is one. A request is
 * forwarded first, then applied to _state, then handed to record, which adds it to the history and
 * tells the observers. Stop calls are described before _state is cleared, since their file names
 * come from there. Without an inner backend, _state answers the playing queries and effect ids are
 * made up here.
 */
#include "engine/audio/RecordingAudio.h"

#include <algorithm>

#include "engine/audio/AudioFiles.h"
#include "engine/core/Log.h"

namespace eng {

using Kind = AudioCall::Kind;

const char* toString(AudioCall::Kind kind) {
    // There is no default case, so compilers that check enum switches can point out a Kind without
    // a name; the final return covers values outside the enum.
    switch (kind) {
        case Kind::PreloadMusic:
            return "music_preloaded";
        case Kind::PlayMusic:
            return "music_started";
        case Kind::StopMusic:
            return "music_stopped";
        case Kind::PauseMusic:
            return "music_paused";
        case Kind::ResumeMusic:
            return "music_resumed";
        case Kind::MusicVolume:
            return "music_volume";
        case Kind::EffectsVolume:
            return "effects_volume";
        case Kind::PlayEffect:
            return "effect_played";
        case Kind::StopEffect:
            return "effect_stopped";
        case Kind::StopAllEffects:
            return "effects_stopped";
        case Kind::PauseEffect:
            return "effect_paused";
        case Kind::PauseAllEffects:
            return "effects_paused";
        case Kind::ResumeEffect:
            return "effect_resumed";
        case Kind::ResumeAllEffects:
            return "effects_resumed";
        case Kind::PreloadEffect:
            return "effect_preloaded";
        case Kind::UnloadEffect:
            return "effect_unloaded";
    }
    return "unknown";
}

RecordingAudio::RecordingAudio(std::unique_ptr<AudioEngine> inner) : _inner(std::move(inner)) {}

RecordingAudio* RecordingAudio::install(std::unique_ptr<AudioEngine> inner) {
    auto recorder = std::make_unique<RecordingAudio>(std::move(inner));
    // Taken before the move empties recorder; the pointer stays valid until another backend is
    // installed.
    RecordingAudio* raw = recorder.get();
    AudioEngine::setInstance(std::move(recorder));
    return raw;
}

RecordingAudio* RecordingAudio::current() {
    return dynamic_cast<RecordingAudio*>(AudioEngine::getInstance());
}

std::vector<AudioCall> RecordingAudio::getCalls(AudioCall::Kind kind) const {
    std::vector<AudioCall> out;
    std::copy_if(_calls.begin(), _calls.end(), std::back_inserter(out),
                 [kind](const AudioCall& c) { return c.kind == kind; });
    return out;
}

// Lists names as requested, in call order and with repeats, including effects that got id 0. Calls
// already trimmed from the history are absent.
std::vector<std::string> RecordingAudio::getPlayedEffects() const {
    std::vector<std::string> out;
    for (const auto& c : _calls) {
        if (c.kind == Kind::PlayEffect) {
            out.push_back(c.file);
        }
    }
    return out;
}

// Observers, the history limit and _lastId survive, so ids made here later do not restart. The
// inner backend is not told, and effects it still plays are no longer known here.
void RecordingAudio::reset() {
    _calls.clear();
    _state = AudioState{};
    _reportedMissing.clear();
}

int RecordingAudio::addObserver(Observer observer) {
    _observers.emplace_back(++_lastObserver, std::move(observer));
    return _lastObserver;
}

void RecordingAudio::removeObserver(int handle) {
    _observers.erase(std::remove_if(_observers.begin(), _observers.end(),
                                    [handle](const auto& o) { return o.first == handle; }),
                     _observers.end());
}

// Goes through candidates because AudioFiles::resolve would log on each call. Here a missing name
// is logged once until reset(), and the caller still records its call, with an empty path.
std::string RecordingAudio::resolve(const std::string& file) {
    const auto found = AudioFiles::candidates(file);
    if (!found.empty()) {
        return found.front();
    }
    // With an inner backend, that one reports the missing file.
    if (!_inner && _reportedMissing.insert(file).second) {
        logWarning("audio: no playable file for \"%s\"", file.c_str());
    }
    return "";
}

// File, path and loop are filled in only for effects held in _state; for other ids they keep their
// defaults.
AudioCall RecordingAudio::callFor(AudioCall::Kind kind, unsigned id) const {
    AudioCall call;
    call.kind = kind;
    call.id = id;
    const auto it = _state.effects.find(id);
    if (it != _state.effects.end()) {
        call.file = it->second.file;
        call.path = it->second.path;
        call.loop = it->second.loop;
    }
    return call;
}

// A limit of 0 empties the history and stops adding to it, while observers are still told. Other
// limits may leave up to twice as many calls: with 4, ten calls shrink to four but eight stay.
void RecordingAudio::setHistoryLimit(size_t limit) {
    _historyLimit = limit;
    trimHistory();
}

void RecordingAudio::trimHistory() {
    // Dropping the older half at once keeps the cost per call constant and the memory within
    // twice the limit, however long the session runs.
    if (_calls.size() > 2 * _historyLimit) {
        // With a limit of 3, the seventh call gets here: the four oldest go and three stay.
        _calls.erase(_calls.begin(), _calls.end() - static_cast<long>(_historyLimit));
    }
}

void RecordingAudio::record(AudioCall call) {
    // Copies: an observer may add or remove observers, or make more calls, while being told.
    const auto observers = _observers;
    const AudioCall copy = call;
    if (_historyLimit > 0) {
        _calls.push_back(std::move(call));
        trimHistory();
    }
    // An observer removed during this loop is still told of this call, and one added during it is
    // not. The check below skips empty functions, which would throw when called.
    for (const auto& o : observers) {
        if (o.second) {
            o.second(copy);
        }
    }
}

void RecordingAudio::preloadBackgroundMusic(const std::string& file) {
    AudioCall call;
    call.kind = Kind::PreloadMusic;
    call.file = file;
    call.path = resolve(file);
    if (_inner) {
        _inner->preloadBackgroundMusic(file);
    }
    record(std::move(call));
}

void RecordingAudio::playBackgroundMusic(const std::string& file, bool loop) {
    AudioCall call;
    call.kind = Kind::PlayMusic;
    call.file = file;
    call.path = resolve(file);
    call.loop = loop;
    if (_inner) {
        _inner->playBackgroundMusic(file, loop);
    }
    // State is set before record(), so observers that look at it see the new music. Starting also
    // clears a pause left from the previous music.
    _state.musicFile = file;
    _state.musicPath = call.path;
    _state.musicLoop = loop;
    _state.musicStarted = true;
    _state.musicPaused = false;
    record(std::move(call));
}

AudioCall RecordingAudio::musicCall(AudioCall::Kind kind) const {
    AudioCall call;
    call.kind = kind;
    call.file = _state.musicFile;
    call.path = _state.musicPath;
    return call;
}

void RecordingAudio::stopBackgroundMusic() {
    AudioCall call = musicCall(Kind::StopMusic);
    if (_inner) {
        _inner->stopBackgroundMusic();
    }
    _state.musicFile.clear();
    _state.musicPath.clear();
    _state.musicLoop = false;
    _state.musicStarted = false;
    _state.musicPaused = false;
    record(std::move(call));
}

void RecordingAudio::pauseBackgroundMusic() {
    AudioCall call = musicCall(Kind::PauseMusic);
    if (_inner) {
        _inner->pauseBackgroundMusic();
    }
    // A pause without music is recorded but leaves no pause flag behind.
    if (_state.musicStarted) {
        _state.musicPaused = true;
    }
    record(std::move(call));
}

void RecordingAudio::resumeBackgroundMusic() {
    AudioCall call = musicCall(Kind::ResumeMusic);
    if (_inner) {
        _inner->resumeBackgroundMusic();
    }
    _state.musicPaused = false;
    record(std::move(call));
}

bool RecordingAudio::isBackgroundMusicPlaying() const {
    if (_inner) {
        return _inner->isBackgroundMusicPlaying();
    }
    // Nothing here notices music ending by itself, so music played without loop counts as playing
    // until it is stopped or paused.
    return _state.musicStarted && !_state.musicPaused;
}

void RecordingAudio::setBackgroundMusicVolume(float volume) {
    AudioCall call;
    call.kind = Kind::MusicVolume;
    // The record holds the clamped value, 1.5 becoming 1 and NaN becoming 0, while the inner
    // backend gets the raw one.
    call.volume = clampVolume(volume);
    if (_inner) {
        _inner->setBackgroundMusicVolume(volume);
    }
    _state.musicVolume = call.volume;
    record(std::move(call));
}

void RecordingAudio::setEffectsVolume(float volume) {
    AudioCall call;
    call.kind = Kind::EffectsVolume;
    call.volume = clampVolume(volume);
    if (_inner) {
        _inner->setEffectsVolume(volume);
    }
    _state.effectsVolume = call.volume;
    record(std::move(call));
}

unsigned RecordingAudio::playEffect(const std::string& file, bool loop, float pitch, float pan,
                                    float gain) {
    AudioCall call;
    call.kind = Kind::PlayEffect;
    call.file = file;
    call.path = resolve(file);
    call.loop = loop;
    call.pitch = pitch;
    call.pan = pan;
    call.gain = gain;
    if (_inner) {
        // Using the inner backend's id lets later stop and pause calls pass it on unchanged. An id
        // of 0 is recorded but not kept in _state.
        call.id = _inner->playEffect(file, loop, pitch, pan, gain);
    } else {
        call.id = ++_lastId;
        if (call.id == 0) {  // wrapped around: 0 stays "nothing started"
            call.id = ++_lastId;
        }
    }
    // Only looped effects are kept, as nothing here learns when a one-shot ends. One-shots appear
    // in the history alone, so a later stop or pause of one records its id without a file.
    if (call.id != 0 && loop) {
        RecordedEffect effect;
        effect.id = call.id;
        effect.file = file;
        effect.path = call.path;
        effect.loop = loop;
        effect.pitch = pitch;
        effect.pan = pan;
        effect.gain = gain;
        _state.effects[call.id] = effect;
    }
    const unsigned id = call.id;
    record(std::move(call));
    return id;
}

void RecordingAudio::stopEffect(unsigned id) {
    AudioCall call = callFor(Kind::StopEffect, id);
    if (_inner) {
        _inner->stopEffect(id);
    }
    _state.effects.erase(id);
    record(std::move(call));
}

void RecordingAudio::stopAllEffects() {
    AudioCall call;
    call.kind = Kind::StopAllEffects;
    for (const auto& e : _state.effects) {
        call.ids.push_back(e.first);
    }
    if (_inner) {
        _inner->stopAllEffects();
    }
    _state.effects.clear();
    record(std::move(call));
}

void RecordingAudio::pauseEffect(unsigned id) {
    if (_inner) {
        _inner->pauseEffect(id);
    }
    markPaused(Kind::PauseEffect, id, true);
}

void RecordingAudio::pauseAllEffects() {
    if (_inner) {
        _inner->pauseAllEffects();
    }
    markAllPaused(Kind::PauseAllEffects, true);
}

void RecordingAudio::resumeEffect(unsigned id) {
    if (_inner) {
        _inner->resumeEffect(id);
    }
    markPaused(Kind::ResumeEffect, id, false);
}

void RecordingAudio::resumeAllEffects() {
    if (_inner) {
        _inner->resumeAllEffects();
    }
    markAllPaused(Kind::ResumeAllEffects, false);
}

// The call is recorded even for an unknown id or an effect already in the wanted state.
void RecordingAudio::markPaused(Kind kind, unsigned id, bool paused) {
    AudioCall call = callFor(kind, id);
    const auto it = _state.effects.find(id);
    if (it != _state.effects.end()) {
        it->second.paused = paused;
    }
    record(std::move(call));
}

void RecordingAudio::markAllPaused(Kind kind, bool paused) {
    AudioCall call;
    call.kind = kind;
    // The call lists the effects it changed.
    for (auto& e : _state.effects) {
        // With looped effect 4 playing and 7 already paused, pauseAllEffects lists only 4. Nothing
        // remembers that 7 was paused singly, so resumeAllEffects then resumes and lists both.
        if (e.second.paused != paused) {
            e.second.paused = paused;
            call.ids.push_back(e.first);
        }
    }
    record(std::move(call));
}

bool RecordingAudio::isEffectPlaying(unsigned id) const {
    if (_inner) {
        return _inner->isEffectPlaying(id);
    }
    // Paused effects stay in the map and count as playing; one-shots are not in it and give false.
    return _state.effects.count(id) != 0;
}

void RecordingAudio::preloadEffect(const std::string& file) {
    AudioCall call;
    call.kind = Kind::PreloadEffect;
    call.file = file;
    call.path = resolve(file);
    if (_inner) {
        _inner->preloadEffect(file);
    }
    record(std::move(call));
}

void RecordingAudio::unloadEffect(const std::string& file) {
    AudioCall call;
    call.kind = Kind::UnloadEffect;
    call.file = file;
    call.path = resolve(file);
    if (_inner) {
        _inner->unloadEffect(file);
    }
    // Unloading stops the effect wherever it plays.
    for (auto it = _state.effects.begin(); it != _state.effects.end();) {
        // Compares names as requested, not resolved paths. The loop continues from the iterator
        // erase returns, because the erased one is no longer valid.
        if (it->second.file == file) {
            call.ids.push_back(it->first);
            it = _state.effects.erase(it);
        } else {
            ++it;
        }
    }
    record(std::move(call));
}

}  // namespace eng

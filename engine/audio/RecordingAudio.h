#pragma once

#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "engine/audio/AudioEngine.h"

namespace eng {

// One call the game made on the audio engine, as the recorder saw it.
struct AudioCall {
    enum class Kind {
        PreloadMusic,
        PlayMusic,
        StopMusic,
        PauseMusic,
        ResumeMusic,
        MusicVolume,
        EffectsVolume,
        PlayEffect,
        StopEffect,
        StopAllEffects,
        PauseEffect,
        PauseAllEffects,
        ResumeEffect,
        ResumeAllEffects,
        PreloadEffect,
        UnloadEffect,
    };
    Kind kind = Kind::PlayEffect;
    std::string file;           // the name the game used; for calls by id, that effect's name
    std::string path;           // the resolved file ("" when nothing playable was found)
    unsigned id = 0;            // the effect id given or acted on
    bool loop = false;          // music and effects
    float pitch = 1.0f;         // effects
    float pan = 0.0f;           // effects
    float gain = 1.0f;          // effects
    float volume = 0.0f;        // volume calls: the clamped value set
    std::vector<unsigned> ids;  // calls on all effects: the ids they reached
};

// A short stable name for a call kind ("music_started", "effect_played", ...), for traces.
const char* toString(AudioCall::Kind kind);

// A looping effect that is playing (or paused) right now.
struct RecordedEffect {
    unsigned id = 0;
    std::string file;
    std::string path;
    bool loop = false;
    float pitch = 1.0f;
    float pan = 0.0f;
    float gain = 1.0f;
    bool paused = false;
};

// What would be heard right now.
struct AudioState {
    std::string musicFile;  // the music last started ("" after a stop)
    std::string musicPath;
    bool musicLoop = false;
    bool musicStarted = false;  // started and not stopped (paused or not)
    bool musicPaused = false;
    float musicVolume = 1.0f;
    float effectsVolume = 1.0f;
    // Looping effects by id. The recorder has no clock, so an effect played once counts as
    // finished as soon as it started and shows only in the calls.
    std::map<unsigned, RecordedEffect> effects;
};

// The audio backend for headless runs and tests: keeps the ordered list of calls and the
// current state, and tells observers about each call. It is silent on its own; given an
// inner backend (the mixer) it forwards every call to it, so the trace works with sound too.
class RecordingAudio : public AudioEngine {
public:
    using Observer = std::function<void(const AudioCall&)>;

    // A silent recorder, or one that forwards to `inner` (its ids are then the inner ones).
    explicit RecordingAudio(std::unique_ptr<AudioEngine> inner = nullptr);

    // Installs a fresh recorder as the current backend and returns it.
    static RecordingAudio* install(std::unique_ptr<AudioEngine> inner = nullptr);
    // The current backend if it is a recorder, else nullptr.
    static RecordingAudio* current();

    // The recent calls, oldest first: at least the last getHistoryLimit() of them (all of them
    // in a test that makes fewer), never more than twice that.
    const std::vector<AudioCall>& getCalls() const { return _calls; }
    // How many recent calls are kept; 0 keeps none (observers still hear every call). A long
    // session must not grow with every sound it ever made.
    void setHistoryLimit(size_t limit);
    size_t getHistoryLimit() const { return _historyLimit; }
    static constexpr size_t kDefaultHistoryLimit = 10000;
    // The calls of one kind, oldest first.
    std::vector<AudioCall> getCalls(AudioCall::Kind kind) const;
    // The names of the effects played, oldest first.
    std::vector<std::string> getPlayedEffects() const;
    // What plays now.
    const AudioState& getState() const { return _state; }
    // Forgets the calls, keeping the state.
    void clearCalls() { _calls.clear(); }
    // Forgets the calls and the state (volumes back to 1); observers stay.
    void reset();

    // Registers an observer told after each call; returns a handle for removeObserver.
    int addObserver(Observer observer);
    // Unregisters an observer; safe from inside the observer itself.
    void removeObserver(int handle);

    void preloadBackgroundMusic(const std::string& file) override;
    void playBackgroundMusic(const std::string& file, bool loop = true) override;
    void stopBackgroundMusic() override;
    void pauseBackgroundMusic() override;
    void resumeBackgroundMusic() override;
    bool isBackgroundMusicPlaying() const override;
    float getBackgroundMusicVolume() const override { return _state.musicVolume; }
    void setBackgroundMusicVolume(float volume) override;

    float getEffectsVolume() const override { return _state.effectsVolume; }
    void setEffectsVolume(float volume) override;
    unsigned playEffect(const std::string& file, bool loop = false, float pitch = 1.0f,
                        float pan = 0.0f, float gain = 1.0f) override;
    void stopEffect(unsigned id) override;
    void stopAllEffects() override;
    void pauseEffect(unsigned id) override;
    void pauseAllEffects() override;
    void resumeEffect(unsigned id) override;
    void resumeAllEffects() override;
    bool isEffectPlaying(unsigned id) const override;
    void preloadEffect(const std::string& file) override;
    void unloadEffect(const std::string& file) override;

private:
    // Records a pause or resume of one effect / of every effect and updates the state.
    void markPaused(AudioCall::Kind kind, unsigned id, bool paused);
    void markAllPaused(AudioCall::Kind kind, bool paused);
    std::string resolve(const std::string& file);
    AudioCall callFor(AudioCall::Kind kind, unsigned id) const;
    // A call about the music that plays now (its file and resolved path).
    AudioCall musicCall(AudioCall::Kind kind) const;
    void record(AudioCall call);

    std::unique_ptr<AudioEngine> _inner;
    void trimHistory();

    std::vector<AudioCall> _calls;
    size_t _historyLimit = kDefaultHistoryLimit;
    AudioState _state;
    unsigned _lastId = 0;
    std::set<std::string> _reportedMissing;
    std::vector<std::pair<int, Observer>> _observers;
    int _lastObserver = 0;
};

}  // namespace eng

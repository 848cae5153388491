#pragma once

#include <memory>
#include <string>

namespace eng {

// The game's one way to make sound: background music and sound effects. A process-wide
// current backend is reachable through getInstance(); it starts as a silent RecordingAudio.
// Volumes are 0..1. Effect ids are never 0 and never reused; 0 means "nothing started".
class AudioEngine {
public:
    virtual ~AudioEngine() = default;

    // The current backend; never null (a silent recorder until something else is installed).
    static AudioEngine* getInstance();
    // Installs `engine` as the current backend (owned); nullptr puts a fresh silent recorder back.
    static void setInstance(std::unique_ptr<AudioEngine> engine);

    // Loads the music file ahead of time so that playing it later starts at once.
    virtual void preloadBackgroundMusic(const std::string& file) = 0;
    // Starts `file` as the background music, replacing (and restarting) whatever plays.
    virtual void playBackgroundMusic(const std::string& file, bool loop = true) = 0;
    // Stops the background music.
    virtual void stopBackgroundMusic() = 0;
    // Pauses the background music where it is.
    virtual void pauseBackgroundMusic() = 0;
    // Continues paused background music.
    virtual void resumeBackgroundMusic() = 0;
    // True while music has been started, not stopped and not paused.
    virtual bool isBackgroundMusicPlaying() const = 0;
    // Music volume, 0..1.
    virtual float getBackgroundMusicVolume() const = 0;
    // Sets the music volume (clamped to 0..1); applies to music already playing.
    virtual void setBackgroundMusicVolume(float volume) = 0;

    // Effects volume, 0..1.
    virtual float getEffectsVolume() const = 0;
    // Sets the effects volume (clamped to 0..1); applies to effects already playing.
    virtual void setEffectsVolume(float volume) = 0;
    // Plays an effect; pan -1 (left) .. 1 (right), gain 0..1 on top of the effects volume.
    // Returns the effect's id, or 0 when nothing could be started.
    virtual unsigned playEffect(const std::string& file, bool loop = false, float pitch = 1.0f,
                                float pan = 0.0f, float gain = 1.0f) = 0;
    // Stops the effect with that id; an id that no longer plays is ignored.
    virtual void stopEffect(unsigned id) = 0;
    // Stops every effect.
    virtual void stopAllEffects() = 0;
    // Pauses the effect with that id.
    virtual void pauseEffect(unsigned id) = 0;
    // Pauses every effect.
    virtual void pauseAllEffects() = 0;
    // Continues the paused effect with that id.
    virtual void resumeEffect(unsigned id) = 0;
    // Continues every paused effect.
    virtual void resumeAllEffects() = 0;
    // True while the effect with that id plays (paused counts as playing).
    virtual bool isEffectPlaying(unsigned id) const = 0;
    // Loads an effect ahead of time.
    virtual void preloadEffect(const std::string& file) = 0;
    // Drops a loaded effect, stopping it first where it plays.
    virtual void unloadEffect(const std::string& file) = 0;

protected:
    // Clamps a volume to 0..1 (NaN counts as 0).
    static float clampVolume(float volume);
};

}  // namespace eng

// Sound in a browser page through Web Audio: the page's script decodes the files the
// resources hold and plays them. Browsers keep audio off until the first touch; music asked
// for before then starts at that touch, once, and effects asked for before it are skipped.
#pragma once

#include <string>

#include "engine/audio/AudioEngine.h"

namespace eng {

class WebAudio : public AudioEngine {
public:
    WebAudio();
    ~WebAudio() override;

    void preloadBackgroundMusic(const std::string& file) override;
    void playBackgroundMusic(const std::string& file, bool loop = true) override;
    void stopBackgroundMusic() override;
    void pauseBackgroundMusic() override;
    void resumeBackgroundMusic() override;
    bool isBackgroundMusicPlaying() const override;
    float getBackgroundMusicVolume() const override { return _musicVolume; }
    void setBackgroundMusicVolume(float volume) override;
    float getEffectsVolume() const override { return _effectsVolume; }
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
    float _musicVolume = 1.f;
    float _effectsVolume = 1.f;
    bool _musicPlaying = false;
    bool _musicPaused = false;
    unsigned _nextId = 1;
};

}  // namespace eng

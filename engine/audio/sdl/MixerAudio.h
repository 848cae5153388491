#pragma once

#include <map>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/audio/AudioEngine.h"

struct Mix_Chunk;
struct _Mix_Music;

namespace eng {

// The audio engine on SDL2_mixer: music on the mixer's music stream, effects on channels.
// Without a sound device it logs once and stays silent (ids are still handed out).
// Pitch is accepted but not applied: the mixer has no resampling per channel.
class MixerAudio : public AudioEngine {
public:
    // Opens the default sound device; on failure logs one line and stays silent.
    MixerAudio();
    ~MixerAudio() override;
    MixerAudio(const MixerAudio&) = delete;
    MixerAudio& operator=(const MixerAudio&) = delete;

    // Whether a sound device was opened.
    bool isOpen() const { return _open; }
    // The mixer channel an effect plays on, or -1 when it is not playing.
    int getChannelForEffect(unsigned id) const;
    // How many mixer channels are allocated now.
    int getChannelCount() const { return static_cast<int>(_channelIds.size()); }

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
    _Mix_Music* loadMusic(const std::string& file);
    Mix_Chunk* loadEffect(const std::string& file);
    template <typename T>
    T* loadCached(const std::string& file, std::map<std::string, T*>& cache,
                  T* (*load)(const char*));
    int freeChannel();
    unsigned nextId();
    void applyChannelVolume(int channel);
    // Logs once per name; returns false when `name` was reported before.
    bool reportOnce(const std::string& name);

    bool _open = false;
    float _musicVolume = 1.0f;
    float _effectsVolume = 1.0f;
    unsigned _lastId = 0;
    std::map<std::string, _Mix_Music*> _music;  // by resolved path
    std::map<std::string, Mix_Chunk*> _chunks;  // by resolved path
    std::map<std::string, std::string> _names;  // requested name -> resolved path
    std::set<std::string> _reported;            // names already logged as unplayable
    std::unordered_map<unsigned, int> _idChannels;
    std::vector<unsigned> _channelIds;  // the id each channel last played
    std::vector<float> _channelGains;
};

}  // namespace eng

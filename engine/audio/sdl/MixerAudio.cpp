/*
 * Plays the game's music and sound effects through SDL_mixer, turning requested names into decoded
 * sounds and effect ids into mixer channels. A name goes through one shared loader, which asks for
 * candidate files, caches what decodes by path and remembers the name. Starting an effect takes a
 * free channel, sets its volume and panning, and records the id in two tables, id to channel and
 * channel to id, which later calls by id check against each other. When the device did not open,
 * the mixer is skipped but volumes and ids are still kept.
 */
#include "engine/audio/sdl/MixerAudio.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <string>

#include "engine/audio/AudioFiles.h"
#include "engine/core/FileUtils.h"
#include "engine/core/Log.h"

namespace eng {

namespace {

constexpr int kInitialChannels = 16;

int mixerVolume(float volume) {
    return static_cast<int>(std::lround(volume * MIX_MAX_VOLUME));
}

// While alive, what the sound libraries write to the standard error (a machine without a
// sound card gets a page of it) goes to a scratch file instead; afterwards each line becomes
// a debug log line, so the player reads only the game's own warning.
class QuietStandardError {
public:
    QuietStandardError() {
        std::fflush(stderr);
        _scratch = std::tmpfile();
        // The redirection works on the descriptor, not the stream, so it also catches libraries
        // that write to descriptor 2 directly. _saved ends as -1 when a step fails, and the
        // destructor then restores nothing.
        _saved = _scratch != nullptr ? ::dup(STDERR_FILENO) : -1;
        if (_saved >= 0 && ::dup2(::fileno(_scratch), STDERR_FILENO) < 0) {
            ::close(_saved);
            _saved = -1;
        }
    }
    ~QuietStandardError() {
        // Pushes buffered output into the scratch file while the descriptor still points there;
        // flushed after the restore, it would reach the player.
        std::fflush(stderr);
        if (_saved >= 0) {
            ::dup2(_saved, STDERR_FILENO);
            ::close(_saved);
        }
        if (_scratch == nullptr) {
            return;
        }
        // Both descriptors share one file offset, which the writes left at the end, so reading has
        // to go back to the start.
        std::rewind(_scratch);
        char line[512];
        while (std::fgets(line, sizeof line, _scratch) != nullptr) {
            std::string text(line);
            while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) {
                text.pop_back();
            }
            if (!text.empty()) {
                log("audio: %s", text.c_str());
            }
        }
        std::fclose(_scratch);
    }
    QuietStandardError(const QuietStandardError&) = delete;
    QuietStandardError& operator=(const QuietStandardError&) = delete;

private:
    std::FILE* _scratch = nullptr;
    int _saved = -1;
};

}  // namespace

MixerAudio::MixerAudio() {
    bool opened = false;
    std::string why;
    {
        QuietStandardError quiet;
        if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
            why = std::string("no sound (") + SDL_GetError() + ")";
        } else {
            Mix_Init(MIX_INIT_OGG | MIX_INIT_MP3);
            if (Mix_OpenAudio(44100, MIX_DEFAULT_FORMAT, 2, 1024) != 0) {
                why = std::string("cannot open the sound device (") + Mix_GetError() + ")";
                Mix_Quit();
                SDL_QuitSubSystem(SDL_INIT_AUDIO);
            } else {
                opened = true;
            }
        }
    }
    if (!opened) {
        logWarning("audio: %s; playing silently", why.c_str());
        return;
    }
    _open = true;
    const int channels = Mix_AllocateChannels(kInitialChannels);
    // Both tables have one entry per channel the mixer really granted, and getChannelCount takes
    // its answer from this one. An id of 0 means that no effect is recorded for the channel.
    _channelIds.assign(channels, 0);
    _channelGains.assign(channels, 1.0f);
    Mix_VolumeMusic(mixerVolume(_musicVolume));
}

MixerAudio::~MixerAudio() {
    if (!_open) {
        return;
    }
    // The order matters: playback reads the decoded sounds, so it halts before they are freed, and
    // they are freed before the device closes.
    Mix_HaltChannel(-1);
    Mix_HaltMusic();
    for (auto& c : _chunks) {
        Mix_FreeChunk(c.second);
    }
    for (auto& m : _music) {
        Mix_FreeMusic(m.second);
    }
    Mix_CloseAudio();
    Mix_Quit();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

bool MixerAudio::reportOnce(const std::string& name) {
    return _reported.insert(name).second;
}

unsigned MixerAudio::nextId() {
    if (++_lastId == 0) {  // 0 stays "nothing started"
        ++_lastId;
    }
    return _lastId;
}

// Finds the decoded sound for a requested name: through the name cache, then each candidate
// file in turn, so a corrupt file falls back to a sibling that decodes.
template <typename T>
T* MixerAudio::loadCached(const std::string& file, std::map<std::string, T*>& cache,
                          T* (*load)(const char*)) {
    // _names serves music and effects alike, so a remembered path may be missing from this cache;
    // the search then goes on to the candidates.
    const auto named = _names.find(file);
    if (named != _names.end()) {
        const auto cached = cache.find(named->second);
        if (cached != cache.end()) {
            return cached->second;
        }
    }
    const auto paths = AudioFiles::candidates(file);
    if (paths.empty()) {
        if (reportOnce(file)) {
            logWarning("audio: no playable file for \"%s\"", file.c_str());
        }
        return nullptr;
    }
    for (const auto& path : paths) {
        // Another name may already have loaded this path. Sharing the pointer keeps one decoded
        // copy per path, which is then freed only once.
        const auto cached = cache.find(path);
        if (cached != cache.end()) {
            _names[file] = path;
            return cached->second;
        }
        T* sound = load(path.c_str());
        if (sound) {
            cache[path] = sound;
            _names[file] = path;
            return sound;
        }
        if (reportOnce(path)) {
            logWarning("audio: cannot decode \"%s\" (%s)", path.c_str(), Mix_GetError());
        }
    }
    return nullptr;
}

namespace {
Mix_Chunk* loadChunk(const char* path) {
    return Mix_LoadWAV(path);
}
}  // namespace

Mix_Music* MixerAudio::loadMusic(const std::string& file) {
    return loadCached(file, _music, &Mix_LoadMUS);
}

Mix_Chunk* MixerAudio::loadEffect(const std::string& file) {
    return loadCached(file, _chunks, &loadChunk);
}

void MixerAudio::preloadBackgroundMusic(const std::string& file) {
    if (_open) {
        loadMusic(file);
    }
}

void MixerAudio::playBackgroundMusic(const std::string& file, bool loop) {
    if (!_open) {
        return;
    }
    Mix_Music* music = loadMusic(file);
    if (!music) {
        return;
    }
    // Playing halts whatever music was on; -1 loops for ever, 1 plays once.
    if (Mix_PlayMusic(music, loop ? -1 : 1) != 0) {
        logWarning("audio: cannot play \"%s\" (%s)", file.c_str(), Mix_GetError());
        return;
    }
    Mix_VolumeMusic(mixerVolume(_musicVolume));
}

void MixerAudio::stopBackgroundMusic() {
    if (_open) {
        Mix_HaltMusic();
    }
}

void MixerAudio::pauseBackgroundMusic() {
    if (_open) {
        Mix_PauseMusic();
    }
}

void MixerAudio::resumeBackgroundMusic() {
    if (_open) {
        Mix_ResumeMusic();
    }
}

bool MixerAudio::isBackgroundMusicPlaying() const {
    // The mixer counts paused music as playing, so a pause has to be ruled out separately.
    return _open && Mix_PlayingMusic() != 0 && Mix_PausedMusic() == 0;
}

void MixerAudio::setBackgroundMusicVolume(float volume) {
    _musicVolume = clampVolume(volume);
    if (_open) {
        Mix_VolumeMusic(mixerVolume(_musicVolume));
    }
}

void MixerAudio::applyChannelVolume(int channel) {
    // An effect's gain scales the common volume: 0.5 times 0.5 gives 0.25, or 32 of 128. Keeping
    // the gain per channel lets setEffectsVolume recompute effects that already sound.
    Mix_Volume(channel, mixerVolume(_effectsVolume * _channelGains[channel]));
}

void MixerAudio::setEffectsVolume(float volume) {
    _effectsVolume = clampVolume(volume);
    if (!_open) {
        return;
    }
    for (int ch = 0; ch < getChannelCount(); ++ch) {
        applyChannelVolume(ch);
    }
}

int MixerAudio::freeChannel() {
    for (int ch = 0; ch < getChannelCount(); ++ch) {
        // A paused channel still counts as playing, so a paused effect keeps its channel.
        if (Mix_Playing(ch) == 0) {
            return ch;
        }
    }
    // All busy: double the channels rather than cut a sound short.
    const int before = getChannelCount();
    const int after = Mix_AllocateChannels(before * 2);
    if (after <= before) {
        return -1;
    }
    _channelIds.resize(after, 0);
    _channelGains.resize(after, 1.0f);
    // The added channels are numbered from the old count: when 16 busy channels become 32, channel
    // 16 is the first free one.
    return before;
}

unsigned MixerAudio::playEffect(const std::string& file, bool loop, float pitch, float pan,
                                float gain) {
    (void)pitch;
    if (!_open) {
        // Silent: the game still gets ids so that it behaves as with sound.
        return AudioFiles::candidates(file).empty() ? 0 : nextId();
    }
    Mix_Chunk* chunk = loadEffect(file);
    if (!chunk) {
        return 0;
    }
    const int channel = freeChannel();
    if (channel < 0) {
        logWarning("audio: no free channel for \"%s\"", file.c_str());
        return 0;
    }
    // The channel's previous effect is over; forget its id so it cannot stop the new one.
    if (_channelIds[channel] != 0) {
        _idChannels.erase(_channelIds[channel]);
    }
    _channelGains[channel] = clampVolume(gain);
    applyChannelVolume(channel);
    const float p = pan < -1.0f ? -1.0f : (pan > 1.0f ? 1.0f : pan);
    // Panning only dims the far side: pan 0 gives 255 on both, while pan 0.5 leaves the right at
    // 255 and brings the left to 127.5, rounded to 128.
    const auto left = static_cast<Uint8>(std::lround(255.0f * (p > 0.0f ? 1.0f - p : 1.0f)));
    const auto right = static_cast<Uint8>(std::lround(255.0f * (p < 0.0f ? 1.0f + p : 1.0f)));
    Mix_SetPanning(channel, left, right);
    // Here the number counts extra repeats, so 0 plays the effect once, unlike the music call,
    // where 1 does.
    if (Mix_PlayChannel(channel, chunk, loop ? -1 : 0) < 0) {
        logWarning("audio: cannot play \"%s\" (%s)", file.c_str(), Mix_GetError());
        _channelIds[channel] = 0;
        return 0;
    }
    const unsigned id = nextId();
    _channelIds[channel] = id;
    _idChannels[id] = channel;
    return id;
}

int MixerAudio::getChannelForEffect(unsigned id) const {
    if (!_open || id == 0) {
        return -1;
    }
    const auto it = _idChannels.find(id);
    if (it == _idChannels.end()) {
        return -1;
    }
    const int channel = it->second;
    // An id stays in _idChannels after its effect ends, until the channel is used again. These two
    // checks turn such an id away.
    if (_channelIds[channel] != id || Mix_Playing(channel) == 0) {
        return -1;
    }
    return channel;
}

void MixerAudio::stopEffect(unsigned id) {
    const int channel = getChannelForEffect(id);
    if (channel >= 0) {
        Mix_HaltChannel(channel);
    }
}

void MixerAudio::stopAllEffects() {
    if (_open) {
        // -1 addresses every channel; music runs outside the channels and goes on. The id tables
        // need no update, since getChannelForEffect asks the mixer.
        Mix_HaltChannel(-1);
    }
}

void MixerAudio::pauseEffect(unsigned id) {
    const int channel = getChannelForEffect(id);
    if (channel >= 0) {
        Mix_Pause(channel);
    }
}

void MixerAudio::pauseAllEffects() {
    if (_open) {
        Mix_Pause(-1);
    }
}

void MixerAudio::resumeEffect(unsigned id) {
    const int channel = getChannelForEffect(id);
    if (channel >= 0) {
        Mix_Resume(channel);
    }
}

void MixerAudio::resumeAllEffects() {
    if (_open) {
        Mix_Resume(-1);
    }
}

bool MixerAudio::isEffectPlaying(unsigned id) const {
    return getChannelForEffect(id) >= 0;
}

void MixerAudio::preloadEffect(const std::string& file) {
    if (_open) {
        loadEffect(file);
    }
}

void MixerAudio::unloadEffect(const std::string& file) {
    if (!_open) {
        return;
    }
    const auto named = _names.find(file);
    if (named == _names.end()) {
        return;
    }
    // Copied because the loop at the end erases the entry that named points to while still
    // comparing against the path.
    const std::string path = named->second;
    const auto cached = _chunks.find(path);
    if (cached == _chunks.end()) {
        return;
    }
    // A chunk must not be freed while a channel still plays it.
    for (int ch = 0; ch < getChannelCount(); ++ch) {
        if (Mix_Playing(ch) != 0 && Mix_GetChunk(ch) == cached->second) {
            Mix_HaltChannel(ch);
        }
    }
    Mix_FreeChunk(cached->second);
    _chunks.erase(cached);
    // Several requested names can lead to one path; each is forgotten here, and its next request
    // searches the candidates again.
    for (auto it = _names.begin(); it != _names.end();) {
        it = it->second == path ? _names.erase(it) : std::next(it);
    }
}

}  // namespace eng

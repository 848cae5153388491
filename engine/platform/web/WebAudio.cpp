/*
 * Passes the engine's audio calls on to the page's script through the small EM_JS functions
 * declared first. File names go through AudioFiles::resolve, and an empty result ends the call
 * before the page hears of it. Whether music plays is answered from two flags kept here, while
 * whether an effect plays is asked of the page by the effect's id. Volumes are limited to 0 to 1,
 * remembered here and sent on when set.
 */
#include "engine/platform/web/WebAudio.h"

#include <emscripten.h>

#include <algorithm>

#include "engine/audio/AudioFiles.h"

// The page's script (kidsvet.js) holds the players: Module.kidsvetAudio.
EM_JS(void, kv_audio_music, (const char* path, int loop, float volume),
      { Module.kidsvetAudio.music(UTF8ToString(path), loop != 0, volume); });
// `what` is a Control value; `volume` carries a real level with kVolume, and the other requests
// send 0.
EM_JS(void, kv_audio_music_control, (int what, float volume),
      { Module.kidsvetAudio.musicControl(what, volume); });
EM_JS(void, kv_audio_effect,
      (unsigned id, const char* path, int loop, float pitch, float pan, float gain),
      { Module.kidsvetAudio.effect(id, UTF8ToString(path), loop != 0, pitch, pan, gain); });
EM_JS(void, kv_audio_effect_control, (unsigned id, int what),
      { Module.kidsvetAudio.effectControl(id, what); });
EM_JS(int, kv_audio_effect_playing, (unsigned id),
      { return Module.kidsvetAudio.effectPlaying(id) ? 1 : 0; });
EM_JS(void, kv_audio_preload, (const char* path),
      { Module.kidsvetAudio.preload(UTF8ToString(path)); });
EM_JS(void, kv_audio_effects_volume, (float volume),
      { Module.kidsvetAudio.effectsVolume(volume); });

namespace eng {

namespace {
// What kv_audio_music_control and kv_audio_effect_control are asked to do.
enum Control { kStop = 0, kPause = 1, kResume = 2, kVolume = 3 };
// The same 0 is what playEffect returns when it starts nothing. The calls for a single effect must
// therefore turn it away, or stopping a sound that never started would stop every sound.
constexpr unsigned kAllEffects = 0;
}  // namespace

WebAudio::WebAudio() = default;

WebAudio::~WebAudio() {
    // Looped sounds live in the page, so they are stopped here before the object goes.
    kv_audio_music_control(kStop, 0.f);
    kv_audio_effect_control(kAllEffects, kStop);
}

void WebAudio::preloadBackgroundMusic(const std::string& file) {
    const std::string path = AudioFiles::resolve(file);
    if (!path.empty()) {
        kv_audio_preload(path.c_str());
    }
}

void WebAudio::playBackgroundMusic(const std::string& file, bool loop) {
    const std::string path = AudioFiles::resolve(file);
    if (path.empty()) {
        return;
    }
    _musicPlaying = true;
    // A new track drops the pause left by the one before; otherwise isBackgroundMusicPlaying would
    // deny it.
    _musicPaused = false;
    // The volume goes with the track, so a level set while nothing played still applies.
    kv_audio_music(path.c_str(), loop ? 1 : 0, _musicVolume);
}

void WebAudio::stopBackgroundMusic() {
    _musicPlaying = false;
    _musicPaused = false;
    kv_audio_music_control(kStop, 0.f);
}

void WebAudio::pauseBackgroundMusic() {
    if (_musicPlaying) {
        _musicPaused = true;
        kv_audio_music_control(kPause, 0.f);
    }
}

void WebAudio::resumeBackgroundMusic() {
    // Both flags are needed: stopped music stays stopped, and music already sounding gets no
    // second resume.
    if (_musicPlaying && _musicPaused) {
        _musicPaused = false;
        kv_audio_music_control(kResume, 0.f);
    }
}

bool WebAudio::isBackgroundMusicPlaying() const {
    return _musicPlaying && !_musicPaused;
}

void WebAudio::setBackgroundMusicVolume(float volume) {
    _musicVolume = std::clamp(volume, 0.f, 1.f);
    kv_audio_music_control(kVolume, _musicVolume);
}

void WebAudio::setEffectsVolume(float volume) {
    _effectsVolume = std::clamp(volume, 0.f, 1.f);
    kv_audio_effects_volume(_effectsVolume);
}

unsigned WebAudio::playEffect(const std::string& file, bool loop, float pitch, float pan,
                              float gain) {
    const std::string path = AudioFiles::resolve(file);
    if (path.empty()) {
        return 0;
    }
    // Taken only once the path is known, so a failed request uses up no id.
    const unsigned id = _nextId++;
    // The gain is limited before the effects volume scales it: gain 2 at effects volume 0.5 is
    // sent as 0.5, not 1.
    kv_audio_effect(id, path.c_str(), loop ? 1 : 0, pitch, std::clamp(pan, -1.f, 1.f),
                    std::clamp(gain, 0.f, 1.f) * _effectsVolume);
    return id;
}

void WebAudio::stopEffect(unsigned id) {
    if (id != kAllEffects) {
        kv_audio_effect_control(id, kStop);
    }
}

void WebAudio::stopAllEffects() {
    kv_audio_effect_control(kAllEffects, kStop);
}

void WebAudio::pauseEffect(unsigned id) {
    if (id != kAllEffects) {
        kv_audio_effect_control(id, kPause);
    }
}

void WebAudio::pauseAllEffects() {
    kv_audio_effect_control(kAllEffects, kPause);
}

void WebAudio::resumeEffect(unsigned id) {
    if (id != kAllEffects) {
        kv_audio_effect_control(id, kResume);
    }
}

void WebAudio::resumeAllEffects() {
    kv_audio_effect_control(kAllEffects, kResume);
}

bool WebAudio::isEffectPlaying(unsigned id) const {
    // Id 0 is answered here without asking the page.
    return id != kAllEffects && kv_audio_effect_playing(id) != 0;
}

void WebAudio::preloadEffect(const std::string& file) {
    const std::string path = AudioFiles::resolve(file);
    if (!path.empty()) {
        kv_audio_preload(path.c_str());
    }
}

void WebAudio::unloadEffect(const std::string&) {
    // Decoded sounds stay: the page holds few, and the game asks for them again.
}

}  // namespace eng

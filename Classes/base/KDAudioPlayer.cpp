#include "Classes/base/KDAudioPlayer.h"

#include <iterator>

#include "Classes/base/ParentsSettings.h"
#include "engine/audio/Audio.h"
#include "engine/core/Core.h"

namespace {
eng::AudioEngine* audio() {
    return eng::AudioEngine::getInstance();
}
}  // namespace

KDAudioPlayer* KDAudioPlayer::getInstance() {
    static KDAudioPlayer* s_instance = new KDAudioPlayer();
    return s_instance;
}

void KDAudioPlayer::playBackGroundMusic(const std::string& file) {
    audio()->playBackgroundMusic(file, true);
}

void KDAudioPlayer::pauseBackGroundMusic() {
    audio()->pauseBackgroundMusic();
}

void KDAudioPlayer::resumeBackGroundMusic() {
    audio()->resumeBackgroundMusic();
}

void KDAudioPlayer::playEffect(const std::string& file) {
    // Effects switched off in the parents' corner still start, silently, like muted ones.
    audio()->playEffect(file, false, 1.0f, 0.0f, ParentsSettings::effectsGain());
}

unsigned int KDAudioPlayer::playEffectLoop(const std::string& file) {
    // A loop of the same name that still plays would be orphaned (looping until the game goes
    // to the background): it stops first, so a name has at most one loop.
    stopEffectLoop(file);
    unsigned int id = audio()->playEffect(file, true, 1.0f, 0.0f, ParentsSettings::effectsGain());
    m_mapLoopEffects[file] = id;
    return id;
}

void KDAudioPlayer::stopEffectLoop(unsigned int id) {
    audio()->stopEffect(id);
    for (auto it = m_mapLoopEffects.begin(); it != m_mapLoopEffects.end();) {
        it = it->second == id ? m_mapLoopEffects.erase(it) : std::next(it);
    }
}

void KDAudioPlayer::stopEffectLoop(const std::string& file) {
    auto it = m_mapLoopEffects.find(file);
    if (it == m_mapLoopEffects.end()) {
        return;
    }
    unsigned int id = it->second;
    m_mapLoopEffects.erase(it);
    audio()->stopEffect(id);
}

void KDAudioPlayer::stopAllEffects() {
    audio()->stopAllEffects();
}

void KDAudioPlayer::playEffectRandom(const std::string& file, int n) {
    if (n <= 0) {
        return;  // no variants to choose from
    }
    // The engine's one random source, so seeded runs play the same variants.
    int k = 1 + static_cast<int>(eng::Random::next() % static_cast<uint32_t>(n));
    playEffect(file + std::to_string(k) + m_strExtension);
}

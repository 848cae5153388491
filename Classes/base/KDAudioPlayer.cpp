#include "Classes/base/KDAudioPlayer.h"

#include <iterator>

#include "Classes/base/ParentsSettings.h"
#include "engine/audio/Audio.h"
#include "engine/core/Core.h"

namespace {

const char* const kDuckKey = "KDAudioPlayer.duck";

eng::AudioEngine* audio() {
    return eng::AudioEngine::getInstance();
}

eng::Scheduler* scheduler() {
    return eng::Director::getInstance()->getScheduler();
}

}  // namespace

void KDAudioPlayer::playBackGroundMusic(const std::string& file) {
    if (file == m_strMusic && audio()->isBackgroundMusicPlaying()) {
        return;  // the next screen's tune is this one: it goes on
    }
    m_strMusic = file;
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

void KDAudioPlayer::setMusicVolume(float volume) {
    m_fMusicVolume = volume;
    applyMusicVolume();
}

float KDAudioPlayer::getMusicDuck() const {
    // A duck whose timer was dropped (the director was reset) no longer holds.
    return scheduler()->isScheduled(kDuckKey, this) ? m_fDuck : 1.0f;
}

void KDAudioPlayer::duckMusic(float seconds, unsigned int effectId) {
    m_bDuckWhilePlaying = seconds < 0.0f;
    m_fDuckHold = m_bDuckWhilePlaying ? kDuckLongest : seconds;
    m_uDuckEffect = effectId;
    m_fDuck = kDuckLevel;
    scheduler()->schedule([this](float dt) { duckStep(dt); }, this, 0.0f, false, kDuckKey);
    applyMusicVolume();
}

void KDAudioPlayer::endMusicDuck() {
    m_fDuckHold = 0.0f;
    m_bDuckWhilePlaying = false;
}

void KDAudioPlayer::duckStep(float dt) {
    if (m_bDuckWhilePlaying && !audio()->isEffectPlaying(m_uDuckEffect)) {
        m_bDuckWhilePlaying = false;
        m_fDuckHold = 0.0f;
    }
    if (m_fDuckHold > 0.0f) {
        m_fDuckHold -= dt;
        return;
    }
    // A steady climb back, a little each frame, so the music swells back rather than jumps.
    m_fDuck += dt * (1.0f - kDuckLevel) / kDuckRestoreSeconds;
    if (m_fDuck >= 1.0f) {
        m_fDuck = 1.0f;
        applyMusicVolume();
        scheduler()->unschedule(kDuckKey, this);
        return;
    }
    applyMusicVolume();
}

void KDAudioPlayer::applyMusicVolume() {
    audio()->setBackgroundMusicVolume(m_fMusicVolume * getMusicDuck());
}

#include "Classes/base/KDGameControllerBase.h"

#include "Classes/base/KDAudioPlayer.h"
#include "Classes/base/ParentsSettings.h"
#include "engine/audio/Audio.h"
#include "engine/core/Core.h"

const char* const KDGameControllerBase::kMusicStateKey = "music_state";
std::function<void()> KDGameControllerBase::m_fEnterHomeScene;

void KDGameControllerBase::enterScene(eng::Scene* scene) {
    auto* director = eng::Director::getInstance();
    if (director->getRunningScene() != nullptr) {
        director->replaceScene(scene);
    } else {
        director->runWithScene(scene);
    }
}

bool KDGameControllerBase::getSoundState() {
    return eng::UserDefault::getInstance()->getBoolForKey(kMusicStateKey, true);
}

void KDGameControllerBase::setSoundState(bool on) {
    auto* settings = eng::UserDefault::getInstance();
    settings->setBoolForKey(kMusicStateKey, on);
    // A file that cannot be written is logged there; the choice still holds for this run.
    static_cast<void>(settings->flush());
    // The parents' corner can silence the music alone; the player lowers it under a voice.
    KDAudioPlayer::getInstance()->setMusicVolume(on && ParentsSettings::musicOn() ? 0.8f : 0.0f);
    eng::AudioEngine::getInstance()->setEffectsVolume(on ? 1.0f : 0.0f);
}

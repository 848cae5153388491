/*
 * Answers the switches of the parents' corner from the engine's stored user settings, read again
 * on each query, so nothing is cached here. Every setter goes through one helper that stores the
 * value and then announces it. The music and voice setters also act at once on the sound, while
 * effects and easy touch take hold when next asked for.
 */
#include "Classes/base/ParentsSettings.h"

#include "Classes/base/KDGameControllerBase.h"
#include "Classes/base/VoicePlayer.h"
#include "Classes/events/GameEvents.h"
#include "engine/core/Core.h"

namespace ParentsSettings {

const char* const kMusicKey = "parents_music";
const char* const kEffectsKey = "parents_effects";
const char* const kVoiceKey = "voice_state";
const char* const kEasyTouchKey = "easy_touch";

namespace {

bool read(const char* key, bool byDefault = true) {
    return eng::UserDefault::getInstance()->getBoolForKey(key, byDefault);
}

// The event goes out last, so a listener that reads the switch back gets the new value.
void store(const char* key, const char* setting, bool on) {
    auto* settings = eng::UserDefault::getInstance();
    settings->setBoolForKey(key, on);
    // A file that cannot be written is logged there; the choice still holds for this run.
    static_cast<void>(settings->flush());
    GameEvents::emit("setting_changed", {{"setting", setting}, {"value", on}});
}

}  // namespace

bool musicOn() {
    return read(kMusicKey);
}

bool effectsOn() {
    return read(kEffectsKey);
}

bool voiceOn() {
    return read(kVoiceKey);
}

void setMusicOn(bool on) {
    store(kMusicKey, "music", on);
    KDGameControllerBase::setSoundState(KDGameControllerBase::getSoundState());
}

void setEffectsOn(bool on) {
    store(kEffectsKey, "effects", on);
}

void setVoiceOn(bool on) {
    store(kVoiceKey, "voice", on);
    // speak() checks the switch only when a clip starts, so one already playing has to be stopped
    // here.
    if (!on) {
        VoicePlayer::getInstance()->stop();
    }
}

bool easyTouchOn() {
    return read(kEasyTouchKey, false);
}

void setEasyTouchOn(bool on) {
    store(kEasyTouchKey, "easy_touch", on);
}

float easyReach() {
    return easyTouchOn() ? kEasyReach : 0.0f;
}

int rubsPerMove() {
    return easyTouchOn() ? 2 : 1;
}

float effectsGain() {
    return effectsOn() ? 1.0f : 0.0f;
}

}  // namespace ParentsSettings

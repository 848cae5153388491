// The parents' corner's switches: music, effects and the spoken voice, each on or off on its
// own under the home screen's sound button, which still silences everything at once. Each is
// stored the moment it changes, so it holds across runs.
#pragma once

#include <string>

namespace ParentsSettings {

extern const char* const kMusicKey;
extern const char* const kEffectsKey;
extern const char* const kVoiceKey;
extern const char* const kEasyTouchKey;

// With easy touch, how far (design units) a tool may miss its target and still reach it.
constexpr float kEasyReach = 40.0f;

// On when never stored.
bool musicOn();
bool effectsOn();
bool voiceOn();
// Store, write the settings file, reapply the volumes and tell the trace ("setting_changed").
void setMusicOn(bool on);
void setEffectsOn(bool on);
void setVoiceOn(bool on);

// Easy touch, for the youngest hands: off when never stored.
bool easyTouchOn();
void setEasyTouchOn(bool on);
// How far a tool may miss its target (kEasyReach with easy touch, else 0).
float easyReach();
// How many rubs one move over a stain counts for (2 with easy touch, else 1).
int rubsPerMove();

// The effects' own gain: 1 when effects are on, 0 when a grown-up turned them off.
float effectsGain();

}  // namespace ParentsSettings

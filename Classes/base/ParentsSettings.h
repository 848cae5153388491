// The parents' corner's switches: music, effects and the spoken voice, each on or off on its
// own under the home screen's sound button, which still silences everything at once. Each is
// stored the moment it changes, so it holds across runs.
#pragma once

#include <string>

namespace ParentsSettings {

extern const char* const kMusicKey;
extern const char* const kEffectsKey;
extern const char* const kVoiceKey;

// On when never stored.
bool musicOn();
bool effectsOn();
bool voiceOn();
// Store, write the settings file, reapply the volumes and tell the trace ("setting_changed").
void setMusicOn(bool on);
void setEffectsOn(bool on);
void setVoiceOn(bool on);

// The effects' own gain: 1 when effects are on, 0 when a grown-up turned them off.
float effectsGain();

}  // namespace ParentsSettings

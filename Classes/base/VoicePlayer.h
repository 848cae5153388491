// Speaks the sentence on screen from its pre-made clip, for children who cannot read yet. One
// voice at a time: a new sentence cuts the last one short. It plays as an effect, so the home
// screen's sound button silences it with everything else; the parents' corner can turn the
// voice alone off. Dialog messages are spoken while their dialog is open.
#pragma once

#include <string>

#include "engine/core/Singleton.h"

class VoicePlayer : public eng::Singleton<VoicePlayer> {
public:
    // Listens to the game's dialogs: each message is spoken while it shows.
    void watchDialogs();
    // Speaks `shown` (a text as it is on screen) when it has a clip, the voice is on and the
    // sound is on; stops what spoke before. Returns whether a clip started.
    bool speak(const std::string& shown);
    // Stops the voice, if it speaks.
    void stop();

    // The clip speaking now ("" when none); it stays set until stop() or the next speak().
    const std::string& getCurrentClip() const { return m_clip; }

private:
    friend class eng::Singleton<VoicePlayer>;
    VoicePlayer() = default;

    std::string m_clip;
    unsigned m_id = 0;
    int m_dialogObserver = 0;
};

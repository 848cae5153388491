/*
 * Speaks the clip that belongs to a displayed text and lowers the music meanwhile. A non-empty
 * m_clip marks a voice that still has to be stopped, and m_id is its handle in the audio engine.
 * Once watchDialogs() has run, dialog events call speak() and stop().
 */
#include "Classes/base/VoicePlayer.h"

#include <vector>

#include "Classes/Depends/extend/KDDialog.h"
#include "Classes/base/GameText.h"
#include "Classes/base/KDAudioPlayer.h"
#include "Classes/base/KDGameControllerBase.h"
#include "Classes/base/ParentsSettings.h"
#include "Classes/events/GameEvents.h"
#include "engine/audio/Audio.h"

void VoicePlayer::watchDialogs() {
    // Keeps repeated calls from adding a second observer, which would start each message twice.
    if (m_dialogObserver != 0) {
        return;
    }
    m_dialogObserver =
        kids::KDDialog::addObserver([this](kids::KDDialog* dialog, kids::KDDialog::Event event) {
            // Other events stop the voice only if it is this dialog's own, so a newer sentence is
            // not cut off.
            if (event == kids::KDDialog::Event::Shown) {
                speak(dialog->getMessage());
            } else if (getCurrentClip() == GameText::getInstance()->clipFor(dialog->getMessage())) {
                stop();  // answered or gone: its question is no longer asked
            }
        });
}

bool VoicePlayer::speak(const std::string& shown) {
    // Comes before the checks, so even a text without a clip silences the last one.
    stop();
    const std::string clip = GameText::getInstance()->clipFor(shown);
    if (clip.empty() || !ParentsSettings::voiceOn() || !KDGameControllerBase::getSoundState()) {
        return false;
    }
    m_id = eng::AudioEngine::getInstance()->playEffect(clip, false, 1.0f, 0.0f, 1.0f);
    m_clip = clip;
    GameEvents::emit("voice_started", {{"clip", clip}, {"text", shown}});
    // The music steps back for as long as the clip lasts, so the doctor is heard over it.
    const std::vector<std::string> files = eng::AudioFiles::candidates(clip);
    const double seconds = files.empty() ? -1.0 : eng::AudioFiles::oggSeconds(files.front());
    KDAudioPlayer::getInstance()->duckMusic(static_cast<float>(seconds), m_id);
    return true;
}

void VoicePlayer::stop() {
    if (m_clip.empty()) {
        return;
    }
    eng::AudioEngine::getInstance()->stopEffect(m_id);
    KDAudioPlayer::getInstance()->endMusicDuck();
    // Needs m_clip before it is cleared; clearing it makes a second stop() do nothing.
    GameEvents::emit("voice_stopped", {{"clip", m_clip}});
    m_clip.clear();
    m_id = 0;
}

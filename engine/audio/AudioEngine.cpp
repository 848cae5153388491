#include "engine/audio/AudioEngine.h"

#include "engine/audio/RecordingAudio.h"

namespace eng {

namespace {

std::unique_ptr<AudioEngine>& current() {
    static std::unique_ptr<AudioEngine> instance;
    return instance;
}

}  // namespace

AudioEngine* AudioEngine::getInstance() {
    auto& instance = current();
    if (!instance) {
        instance = std::make_unique<RecordingAudio>();
    }
    return instance.get();
}

void AudioEngine::setInstance(std::unique_ptr<AudioEngine> engine) {
    // Drop the old backend first so a device it holds is free for the new one.
    current().reset();
    current() = std::move(engine);
}

float AudioEngine::clampVolume(float volume) {
    if (!(volume > 0.0f)) {
        return 0.0f;
    }
    return volume > 1.0f ? 1.0f : volume;
}

}  // namespace eng

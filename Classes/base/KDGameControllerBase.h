#pragma once

#include <functional>

#include "engine/core/Singleton.h"

namespace eng {
class Scene;
}

// Owns the game's one persistent setting, sound on or off, and applies it to the volumes.
class KDGameControllerBase : public eng::Singleton<KDGameControllerBase> {
public:
    // Settings key of the sound state.
    static const char* const kMusicStateKey;
    // Called by the base dialog answer when set; the game never sets it.
    static std::function<void()> m_fEnterHomeScene;

    virtual ~KDGameControllerBase() = default;

    // Replaces the running scene with `scene`, or runs it first when none runs.
    virtual void enterScene(eng::Scene* scene);

    // The stored sound state; on when never stored.
    static bool getSoundState();
    // Stores the state, writes the settings at once, and sets music 0.8 / effects 1.0 or 0.
    static void setSoundState(bool on);

private:
    friend class eng::Singleton<KDGameControllerBase>;
    KDGameControllerBase() = default;
};

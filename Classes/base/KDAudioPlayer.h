#pragma once

#include <map>
#include <string>

#include "engine/core/Singleton.h"

// Plays the game's music and effects; remembers looping effects by file name so a screen can
// stop them by name. It also lowers the music while the doctor speaks, so a child hears him.
class KDAudioPlayer : public eng::Singleton<KDAudioPlayer> {
public:
    // The music's share of its volume while a voice plays, and how long it takes to come back.
    static constexpr float kDuckLevel = 0.4f;
    static constexpr float kDuckRestoreSeconds = 0.6f;
    // Without a known length, a voice keeps the music down at most this long.
    static constexpr float kDuckLongest = 15.0f;

    // Starts `file` as looping background music, replacing what plays; the same music that
    // plays already goes on where it is, so screens sharing a tune do not restart it.
    void playBackGroundMusic(const std::string& file);
    void pauseBackGroundMusic();
    void resumeBackGroundMusic();
    // Plays `file` once.
    void playEffect(const std::string& file);
    // Plays `file` looping and records it under its name, stopping the loop of that name that
    // plays already; returns the effect id.
    unsigned int playEffectLoop(const std::string& file);
    // Stops the effect with that id (and forgets it as a named loop).
    void stopEffectLoop(unsigned int id);
    // Stops the looping effect recorded under `file`, if any.
    void stopEffectLoop(const std::string& file);
    // Stops every effect; the record of loops stays.
    void stopAllEffects();
    // Plays one of `file`1..n + extension at random, once.
    void playEffectRandom(const std::string& file, int n);

    // The music's volume as the settings want it (0..1); what is set on the engine is this
    // times the duck while a voice plays.
    void setMusicVolume(float volume);
    float getMusicVolume() const { return m_fMusicVolume; }
    // Lowers the music at once to kDuckLevel for `seconds`, then brings it back smoothly. With
    // a negative `seconds` it stays down while the effect `effectId` plays (kDuckLongest at
    // most). A second duck while one holds replaces it.
    void duckMusic(float seconds, unsigned int effectId = 0);
    // The voice ended early: the music comes back now, smoothly.
    void endMusicDuck();
    // The duck's factor now (1 when the music is not lowered).
    float getMusicDuck() const;

    const std::map<std::string, unsigned int>& getLoopEffects() const { return m_mapLoopEffects; }

    std::string m_strExtension = ".mp3";

private:
    friend class eng::Singleton<KDAudioPlayer>;
    KDAudioPlayer() = default;
    void duckStep(float dt);
    void applyMusicVolume();

    std::map<std::string, unsigned int> m_mapLoopEffects;
    std::string m_strMusic;
    float m_fMusicVolume = 0.8f;
    float m_fDuck = 1.0f;
    float m_fDuckHold = 0.0f;
    unsigned int m_uDuckEffect = 0;
    bool m_bDuckWhilePlaying = false;
};

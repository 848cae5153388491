#pragma once

#include <map>
#include <string>

// Plays the game's music and effects; remembers looping effects by file name so a screen can
// stop them by name.
class KDAudioPlayer {
public:
    // The one player, created on first use.
    static KDAudioPlayer* getInstance();

    // Starts `file` as looping background music, replacing what plays.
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

    const std::map<std::string, unsigned int>& getLoopEffects() const { return m_mapLoopEffects; }

    std::string m_strExtension = ".mp3";

private:
    KDAudioPlayer() = default;

    std::map<std::string, unsigned int> m_mapLoopEffects;
};

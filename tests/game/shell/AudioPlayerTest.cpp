// The game's audio player over the recording backend: named loops never orphan each other.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "Classes/base/KDAudioPlayer.h"
#include "engine/audio/Audio.h"

namespace {

// Drives the KDAudioPlayer singleton while a recording backend stands in for real sound, then
// reads which effects and music that backend believes are playing and which calls it received. The
// player keeps its own map from loop name to effect id, and the tests hold that map against the
// backend's state. Both outlive a test, so TearDown empties them.
class AudioPlayerTest : public ::testing::Test {
protected:
    void SetUp() override { audio = eng::RecordingAudio::install(); }
    void TearDown() override {
        // Loops are stopped while the recording backend is still installed; names left in the
        // player's map would carry over into the next test.
        for (const char* name : {kHum, kBeep}) {
            player->stopEffectLoop(name);
        }
        eng::AudioEngine::setInstance(nullptr);
    }

    // The files of the loops that play now.
    std::vector<std::string> playing() const {
        std::vector<std::string> files;
        for (const auto& entry : audio->getState().effects) {
            files.push_back(entry.second.file);
        }
        return files;
    }

    static constexpr const char* kHum = "xray_hum.mp3";
    static constexpr const char* kBeep = "monitor_beep.mp3";
    KDAudioPlayer* player = KDAudioPlayer::getInstance();
    eng::RecordingAudio* audio = nullptr;
};

using Files = std::vector<std::string>;

TEST_F(AudioPlayerTest, StartingANamedLoopThatPlaysStopsTheOldOneFirst) {
    unsigned first = player->playEffectLoop(kHum);
    player->playEffectLoop(kBeep);
    unsigned second = player->playEffectLoop(kHum);
    // A new id shows that the loop was really started again. Three starts leave two effects
    // playing, since the first hum was stopped.
    EXPECT_NE(first, second);
    EXPECT_FALSE(audio->isEffectPlaying(first));
    EXPECT_TRUE(audio->isEffectPlaying(second));
    EXPECT_EQ(playing().size(), 2u);
    EXPECT_EQ(player->getLoopEffects().at(kHum), second);

    // Stopping by name leaves nothing of that name playing, and the other loop alone.
    player->stopEffectLoop(kHum);
    EXPECT_EQ(playing(), (Files{kBeep}));
    EXPECT_EQ(player->getLoopEffects().count(kHum), 0u);
}

TEST_F(AudioPlayerTest, StoppingByIdForgetsTheNameSoANewStartStopsNothingElse) {
    unsigned hum = player->playEffectLoop(kHum);
    player->stopEffectLoop(hum);
    EXPECT_EQ(player->getLoopEffects().count(kHum), 0u);
    // Drops the stop made just above, so a StopEffect found later can only come from the new
    // start.
    audio->clearCalls();
    player->playEffectLoop(kHum);
    EXPECT_TRUE(audio->getCalls(eng::AudioCall::Kind::StopEffect).empty());
    EXPECT_EQ(playing(), (Files{kHum}));
}

TEST_F(AudioPlayerTest, TheNextScreensTuneGoesOnWhenItIsTheSameOne) {
    const struct {
        const char* what;
        std::function<void()> before;
        const char* next;
        bool restarts;
    } cases[] = {
        {"the same tune while it plays", [] {}, "bg/a.m4a", false},
        {"another tune", [] {}, "bg/b.m4a", true},
        {"the same tune after a stop", [this] { audio->stopBackgroundMusic(); }, "bg/a.m4a", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Brings every case to the same beginning, whatever tune the case before left playing.
        player->playBackGroundMusic("bg/a.m4a");
        // The stop goes straight to the backend, past the player, so a remembered file name alone
        // is not enough to decide that the tune still plays.
        c.before();
        audio->clearCalls();
        player->playBackGroundMusic(c.next);
        EXPECT_EQ(audio->getCalls(eng::AudioCall::Kind::PlayMusic).size(), c.restarts ? 1u : 0u);
        EXPECT_EQ(audio->getState().musicFile, c.next);
        EXPECT_TRUE(audio->isBackgroundMusicPlaying());
    }
}

}  // namespace

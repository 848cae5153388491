// The doctor heard over the music: while a spoken clip plays the music is at most half as
// loud, and it swells back smoothly once he has finished (or been cut short).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Classes/base/GameText.h"
#include "Classes/base/KDAudioPlayer.h"
#include "Classes/base/KDGameControllerBase.h"
#include "Classes/base/VoicePlayer.h"
#include "Classes/views/DoctorTipLayer.h"
#include "engine/audio/Audio.h"
#include "tests/support/ShellFixture.h"

namespace shelltest {
namespace {

class VoiceDuckTest : public ShellTest {
protected:
    void SetUp() override {
        ShellTest::SetUp();
        launch(1136, 640);
        driver->advance(0.5f);
        full = audio->getBackgroundMusicVolume();
        ASSERT_FLOAT_EQ(full, 0.8f) << "the music at its default volume";
    }
    void TearDown() override {
        VoicePlayer::getInstance()->stop();
        ShellTest::TearDown();
    }
    // The seconds the clip of `line` lasts.
    double clipSeconds(const std::string& line) const {
        const std::vector<std::string> files =
            eng::AudioFiles::candidates(GameText::getInstance()->clipFor(line));
        return files.empty() ? -1.0 : eng::AudioFiles::oggSeconds(files.front());
    }
    // Music volumes set since the last clearCalls(), oldest first.
    std::vector<float> volumes() const {
        std::vector<float> out;
        for (const auto& call : audio->getCalls(eng::AudioCall::Kind::MusicVolume)) {
            out.push_back(call.volume);
        }
        return out;
    }
    // Steps frames until the music is back at full volume (at most `seconds`); the volumes
    // it went through on the way.
    std::vector<float> untilRestored(float seconds) {
        audio->clearCalls();
        for (int i = 0;
             i < static_cast<int>(seconds * 60) && audio->getBackgroundMusicVolume() < full; ++i) {
            driver->stepFrame();
        }
        return volumes();
    }
    // A smooth climb: many small steps, never down, ending at full volume.
    void expectSmoothRestore(const std::vector<float>& path) {
        ASSERT_GE(path.size(), 10u) << "a jump, not a swell";
        for (size_t i = 1; i < path.size(); ++i) {
            EXPECT_GE(path[i], path[i - 1]);
            EXPECT_LE(path[i] - path[i - 1], 0.05f);
        }
        EXPECT_FLOAT_EQ(path.back(), full);
    }

    float full = 0;
    const std::string healed = DoctorTipLayer::getTipText(TIP_HEALED, MODEL_DOG2);
    const std::string recovering = DoctorTipLayer::getTipText(TIP_RECOVERING, MODEL_DOG2);
};

TEST_F(VoiceDuckTest, TheMusicStaysDownWhileTheClipPlaysThenSwellsBack) {
    const double seconds = clipSeconds(healed);
    ASSERT_GT(seconds, 1.0);
    audio->clearCalls();
    ASSERT_TRUE(VoicePlayer::getInstance()->speak(healed));
    EXPECT_LE(audio->getBackgroundMusicVolume(), full / 2) << "down as the voice starts";
    for (int i = 0; i < static_cast<int>((seconds - 0.05) * 60); ++i) {
        driver->stepFrame();
        ASSERT_LE(audio->getBackgroundMusicVolume(), full / 2) << "frame " << i;
    }
    const std::vector<float> path = untilRestored(KDAudioPlayer::kDuckRestoreSeconds + 0.3f);
    expectSmoothRestore(path);
    // Once back, the volume is left alone.
    audio->clearCalls();
    driver->advance(1.0f);
    EXPECT_TRUE(volumes().empty());
}

TEST_F(VoiceDuckTest, ASecondVoiceKeepsItDownAndOneCutShortLetsItBackAtOnce) {
    ASSERT_TRUE(VoicePlayer::getInstance()->speak(healed));
    driver->advance(0.3f);
    ASSERT_TRUE(VoicePlayer::getInstance()->speak(recovering));
    // Well past the first clip's end, the second one still holds the music down.
    driver->advance(static_cast<float>(clipSeconds(healed)));
    EXPECT_LE(audio->getBackgroundMusicVolume(), full / 2);

    VoicePlayer::getInstance()->stop();
    expectSmoothRestore(untilRestored(KDAudioPlayer::kDuckRestoreSeconds + 0.3f));
}

TEST_F(VoiceDuckTest, SoundSwitchedOffUnderAVoiceStaysOffAndComesBackAtItsOwnVolume) {
    ASSERT_TRUE(VoicePlayer::getInstance()->speak(healed));
    KDGameControllerBase::getInstance()->setSoundState(false);
    EXPECT_EQ(audio->getBackgroundMusicVolume(), 0.0f);
    driver->advance(static_cast<float>(clipSeconds(healed)) + 1.0f);
    EXPECT_EQ(audio->getBackgroundMusicVolume(), 0.0f) << "the swell back does not switch it on";
    KDGameControllerBase::getInstance()->setSoundState(true);
    EXPECT_FLOAT_EQ(audio->getBackgroundMusicVolume(), full);
}

}  // namespace
}  // namespace shelltest

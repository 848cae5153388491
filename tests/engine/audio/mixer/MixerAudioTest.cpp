/*
 * Drives a real MixerAudio through its public calls and checks the outcome both through its own
 * getters and through SDL_mixer's channel state. The fixture opens a mixer on the dummy driver for
 * each of its tests, while AudioFixtureScope lets a test count the log lines that failures leave.
 * The id returned by playEffect is the key to the later calls; getChannelForEffect turns it into a
 * channel number that Mix_Volume and Mix_Paused accept. The two tests at the end build their own
 * mixer on drivers that cannot open, so they change process-wide environment variables and must
 * put the dummy driver back.
 */
#include <gtest/gtest.h>

#include <SDL.h>
#include <SDL_mixer.h>

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <set>

#include "engine/audio/Audio.h"
#include "engine/audio/sdl/MixerAudio.h"
#include "tests/engine/audio/AudioTestSupport.h"

namespace {

using eng::MixerAudio;
using kvtest::AudioFixtureScope;

// Every test gets its own mixer on SDL's dummy driver: no sound card needed, same mixing.
class MixerAudioTest : public ::testing::Test {
protected:
    void SetUp() override {
        // SDL reads the driver name while it initialises audio, so the variable has to be set
        // before the mixer is constructed.
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        audio = std::make_unique<MixerAudio>();
        ASSERT_TRUE(audio->isOpen()) << SDL_GetError();
        // The mixer marks a paused channel with the tick count, so a pause at tick 0 (the
        // first millisecond after SDL started) would not register.
        while (SDL_GetTicks() == 0) {
            SDL_Delay(1);
        }
    }
    void TearDown() override { audio.reset(); }

    // Declared before the mixer so that it is destroyed after it, even if TearDown did not run.
    AudioFixtureScope scope;
    std::unique_ptr<MixerAudio> audio;
};

TEST_F(MixerAudioTest, LoopsGetUniqueIdsAndStopOnlyByTheirOwnId) {
    const unsigned a = audio->playEffect("sfx/beep.wav", true);
    const unsigned b = audio->playEffect("sfx/beep.wav", true);
    ASSERT_NE(a, 0u);
    ASSERT_NE(b, 0u);
    EXPECT_NE(a, b);
    EXPECT_NE(audio->getChannelForEffect(a), audio->getChannelForEffect(b));

    audio->stopEffect(a);
    EXPECT_FALSE(audio->isEffectPlaying(a));
    EXPECT_TRUE(audio->isEffectPlaying(b));

    // The freed channel goes to the next effect; the old id must not reach it.
    const unsigned c = audio->playEffect("sfx/only.wav", true);
    // Ids are not recycled with the channel: stopping a again must find nothing, although its old
    // channel may now carry c.
    EXPECT_NE(c, a);
    audio->stopEffect(a);
    EXPECT_TRUE(audio->isEffectPlaying(c));

    audio->stopAllEffects();
    EXPECT_FALSE(audio->isEffectPlaying(b));
    EXPECT_FALSE(audio->isEffectPlaying(c));
}

TEST_F(MixerAudioTest, AllocatesMoreChannelsWhenAllAreBusy) {
    const int start = audio->getChannelCount();
    std::set<unsigned> ids;
    std::set<int> channels;
    // The effects loop, so none ends by itself and frees a channel; starting three more than the
    // initial count forces the mixer to grow.
    for (int i = 0; i < start + 3; ++i) {
        const unsigned id = audio->playEffect("sfx/beep.ogg", true);
        ASSERT_NE(id, 0u);
        ids.insert(id);
        channels.insert(audio->getChannelForEffect(id));
    }
    EXPECT_GT(audio->getChannelCount(), start);
    EXPECT_EQ(ids.size(), static_cast<size_t>(start + 3));
    // Equal set sizes mean one channel per id: had two sounds shared a channel, the channel set
    // would be smaller.
    EXPECT_EQ(channels.size(), ids.size());
    for (unsigned id : ids) {
        EXPECT_TRUE(audio->isEffectPlaying(id));
    }
}

TEST_F(MixerAudioTest, VolumesScaleToTheMixerRangeAndReachPlayingSounds) {
    audio->setEffectsVolume(0.5f);
    const unsigned id = audio->playEffect("sfx/beep.wav", true, 1.0f, 0.0f, 0.5f);
    const int channel = audio->getChannelForEffect(id);
    ASSERT_GE(channel, 0);
    // The master volume 0.5 times the gain 0.5 is 0.25, and 0.25 x 128 gives 32. Passing -1 to
    // Mix_Volume only queries the value.
    EXPECT_EQ(Mix_Volume(channel, -1), MIX_MAX_VOLUME / 4);  // effects volume x gain
    audio->setEffectsVolume(1.0f);
    // The gain of the sound is kept apart from the master volume, so raising the master to 1.0
    // gives 0.5 x 128 = 64 on a channel that is already playing.
    EXPECT_EQ(Mix_Volume(channel, -1), MIX_MAX_VOLUME / 2);
    audio->setEffectsVolume(0.0f);  // muted, still playing
    EXPECT_EQ(Mix_Volume(channel, -1), 0);
    EXPECT_TRUE(audio->isEffectPlaying(id));

    audio->playBackgroundMusic("bg/tune.m4a");
    audio->setBackgroundMusicVolume(0.8f);
    // 0.8 x 128 is 102.4, which becomes the whole number 102. The 7.0 below is clamped to full
    // volume instead of being scaled to 896.
    EXPECT_EQ(Mix_VolumeMusic(-1), 102);
    audio->setBackgroundMusicVolume(7.0f);
    EXPECT_EQ(Mix_VolumeMusic(-1), MIX_MAX_VOLUME);
}

TEST_F(MixerAudioTest, MusicNamedM4aPlaysItsOggSiblingAndPausesAndResumes) {
    audio->playBackgroundMusic("bg/tune.m4a");
    EXPECT_TRUE(audio->isBackgroundMusicPlaying());
    // Taking the sibling file is normal operation, so it must not leave a warning.
    EXPECT_EQ(scope.lines().size(), 0u);
    audio->pauseBackgroundMusic();
    EXPECT_FALSE(audio->isBackgroundMusicPlaying());
    audio->resumeBackgroundMusic();
    EXPECT_TRUE(audio->isBackgroundMusicPlaying());
    audio->stopBackgroundMusic();
    EXPECT_FALSE(audio->isBackgroundMusicPlaying());
}

TEST_F(MixerAudioTest, PausesAndResumesEffectsByIdAndAll) {
    const unsigned a = audio->playEffect("sfx/beep.wav", true);
    const unsigned b = audio->playEffect("sfx/only.wav", true);
    const int ca = audio->getChannelForEffect(a);
    const int cb = audio->getChannelForEffect(b);
    audio->pauseEffect(a);
    EXPECT_EQ(Mix_Paused(ca), 1);
    EXPECT_EQ(Mix_Paused(cb), 0);
    EXPECT_TRUE(audio->isEffectPlaying(a));  // paused still counts as playing
    audio->resumeEffect(a);
    EXPECT_EQ(Mix_Paused(ca), 0);
    audio->pauseAllEffects();
    // Mix_Paused gives 1 or 0 for a single channel, so a sum of 2 means both are paused and 0
    // means neither is.
    EXPECT_EQ(Mix_Paused(ca) + Mix_Paused(cb), 2);
    audio->resumeAllEffects();
    EXPECT_EQ(Mix_Paused(ca) + Mix_Paused(cb), 0);
}

TEST_F(MixerAudioTest, BadFilesGiveIdZeroAndOneLogLine) {
    const struct {
        const char* file;
        const char* logged;
    } cases[] = {
        {"sfx/broken.wav", "sfx/broken.wav"},  // corrupt
        {"sfx/none.mp3", "sfx/none.mp3"},      // missing
    };
    // Each file is played twice, looped and once, yet only one line may mention it: a failure is
    // reported the first time and not repeated on later attempts.
    for (const auto& c : cases) {
        EXPECT_EQ(audio->playEffect(c.file, true), 0u) << c.file;
        EXPECT_EQ(audio->playEffect(c.file), 0u) << c.file;
        EXPECT_EQ(scope.linesWith(c.logged), 1) << c.file;
    }
    audio->playBackgroundMusic("bg/none.m4a");
    EXPECT_FALSE(audio->isBackgroundMusicPlaying());
    EXPECT_EQ(scope.linesWith("bg/none.m4a"), 1);
}

TEST_F(MixerAudioTest, CorruptFileFallsBackToADecodableSibling) {
    const unsigned id = audio->playEffect("sfx/bad.mp3", true);
    EXPECT_NE(id, 0u);
    EXPECT_TRUE(audio->isEffectPlaying(id));
    EXPECT_EQ(scope.linesWith("sfx/bad.mp3"), 1);  // the corrupt one is still reported
}

TEST_F(MixerAudioTest, UnloadStopsTheEffectAndAReplayLoadsItAgain) {
    audio->preloadEffect("sfx/beep.wav");
    const unsigned a = audio->playEffect("sfx/beep.wav", true);
    const unsigned other = audio->playEffect("sfx/only.wav", true);
    audio->unloadEffect("sfx/beep.wav");
    EXPECT_FALSE(audio->isEffectPlaying(a));
    EXPECT_TRUE(audio->isEffectPlaying(other));
    const unsigned again = audio->playEffect("sfx/beep.wav", true);
    EXPECT_TRUE(audio->isEffectPlaying(again));
}

TEST_F(MixerAudioTest, WorksBehindTheRecorder) {
    // Ownership moves to the recorder, leaving the fixture's pointer null; the reset in TearDown
    // then does nothing, which is why this test has to drop the instance itself.
    auto* recorder = eng::RecordingAudio::install(std::move(audio));
    const unsigned id = recorder->playEffect("sfx/beep.wav", true);
    EXPECT_TRUE(recorder->isEffectPlaying(id));
    EXPECT_EQ(recorder->getState().effects.count(id), 1u);
    recorder->stopEffect(id);
    EXPECT_FALSE(recorder->isEffectPlaying(id));
    eng::AudioEngine::setInstance(nullptr);  // closes the device before the next test
}

TEST(MixerAudioNoDeviceTest, StaysSilentAndKeepsHandingOutIds) {
    AudioFixtureScope scope;
    setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
    MixerAudio audio;
    EXPECT_FALSE(audio.isOpen());
    // Failing to open costs exactly one log line, written during construction.
    EXPECT_EQ(scope.lines().size(), 1u);
    audio.playBackgroundMusic("bg/tune.m4a");
    EXPECT_FALSE(audio.isBackgroundMusicPlaying());
    const unsigned id = audio.playEffect("sfx/beep.wav", true);
    // Without a device a playable file still gets a nonzero id, so callers can store it and stop
    // it as usual. A missing file still gives 0, as the last check shows.
    EXPECT_NE(id, 0u);
    audio.setEffectsVolume(0.5f);
    audio.stopEffect(id);
    audio.pauseAllEffects();
    audio.stopAllEffects();
    EXPECT_FLOAT_EQ(audio.getEffectsVolume(), 0.5f);
    EXPECT_EQ(audio.playEffect("sfx/none.mp3"), 0u);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
}

TEST(MixerAudioNoDeviceTest, TheSoundLibrariesNoiseBecomesDebugLinesBehindOneWarning) {
    // A device that does not exist: the sound library writes its complaints to the standard
    // error, which the player must not see. Ours is caught here at the descriptor.
    AudioFixtureScope scope;
    setenv("SDL_AUDIODRIVER", "alsa", 1);
    setenv("AUDIODEV", "kidsvet-no-such-device", 1);
    // Flushed before the descriptor is swapped, so that text written earlier does not land in the
    // capture file.
    std::fflush(stderr);
    std::FILE* caught = std::tmpfile();
    ASSERT_NE(caught, nullptr);
    // A copy of the real standard error, needed to put the descriptor back afterwards.
    const int saved = ::dup(STDERR_FILENO);
    ::dup2(::fileno(caught), STDERR_FILENO);
    bool open = true;
    {
        // The mixer lives in its own block so that its destructor also runs while standard error
        // is redirected, and anything printed on closing is caught too.
        MixerAudio audio;
        open = audio.isOpen();
    }
    std::fflush(stderr);
    ::dup2(saved, STDERR_FILENO);
    ::close(saved);
    // The duplicated descriptor shares its offset with the file, which now stands after the
    // written text; reading from there would find nothing.
    std::rewind(caught);
    std::string written;
    char buffer[256];
    // A line longer than the buffer arrives in several pieces. They are joined again, and the
    // check counts newlines, so the split does not matter.
    while (std::fgets(buffer, sizeof buffer, caught) != nullptr) {
        written += buffer;
    }
    std::fclose(caught);
    unsetenv("AUDIODEV");
    setenv("SDL_AUDIODRIVER", "dummy", 1);

    EXPECT_FALSE(open);
    // The log's own warning is the one line left.
    EXPECT_EQ(std::count(written.begin(), written.end(), '\n'), 1) << written;
    EXPECT_NE(written.find("playing silently"), std::string::npos) << written;
    EXPECT_EQ(scope.linesWith("playing silently"), 1);
}

}  // namespace

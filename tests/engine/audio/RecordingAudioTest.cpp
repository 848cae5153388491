/*
 * Checks RecordingAudio, an audio backend that writes down each call, keeps a model of what would
 * be playing and can pass calls on to an inner backend. Tests install a recorder, make calls
 * through it, then compare the call history with the state, which changes as loops and music
 * start, pause and stop. Files are resolved against the test fixtures, and a scope object collects
 * the log lines. The last test makes a million calls to check that memory stays bounded.
 */
#include <gtest/gtest.h>

#include <malloc.h>

#include <cmath>
#include <memory>
#include <set>

#include "engine/audio/Audio.h"
#include "tests/engine/audio/AudioTestSupport.h"

namespace {

using eng::AudioCall;
using eng::AudioEngine;
using eng::RecordingAudio;
using kvtest::AudioFixtureScope;
using Kind = AudioCall::Kind;

// Bytes the allocator has handed out, or 0 where that cannot be read (sanitizer builds).
size_t residentHeapBytes() {
#if defined(__SANITIZE_ADDRESS__)
    return 0;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
    // This check is nested because a compiler without __has_feature could not parse it in the
    // #elif line.
    return 0;
#else
    return mallinfo2().uordblks;
#endif
#else
    return mallinfo2().uordblks;
#endif
}

class RecordingAudioTest : public ::testing::Test {
protected:
    // TearDown runs before `scope` is destroyed, so the backend is swapped while the fixture paths
    // and the log sink are still in place. The next test then starts without this test's calls or
    // loops.
    void TearDown() override { AudioEngine::setInstance(nullptr); }
    AudioFixtureScope scope;
};

TEST_F(RecordingAudioTest, DefaultBackendIsASilentRecorderAndNullRestoresAFreshOne) {
    AudioEngine::setInstance(nullptr);
    auto* first = RecordingAudio::current();
    ASSERT_NE(first, nullptr);
    first->playEffect("sfx/beep.wav");
    AudioEngine::setInstance(nullptr);
    auto* second = RecordingAudio::current();
    ASSERT_NE(second, nullptr);
    // An empty history shows that the beep played on the first recorder did not carry over.
    EXPECT_TRUE(second->getCalls().empty());
    EXPECT_EQ(AudioEngine::getInstance(), second);
}

TEST_F(RecordingAudioTest, RecordsCallsInOrderWithTheAskedNameAndTheResolvedFile) {
    auto* audio = RecordingAudio::install();
    audio->playBackgroundMusic("bg/tune.m4a");
    // The arguments after the name are loop, pitch, pan and gain. Looping matters here, because
    // the stop below can name the file only while the effect still counts as playing.
    const unsigned id = audio->playEffect("sfx/beep.mp3", true, 1.5f, -0.5f, 0.25f);
    audio->setEffectsVolume(3.0f);
    audio->stopEffect(id);

    const auto& calls = audio->getCalls();
    ASSERT_EQ(calls.size(), 4u);
    EXPECT_EQ(calls[0].kind, Kind::PlayMusic);
    EXPECT_EQ(calls[0].file, "bg/tune.m4a");
    // `file` keeps the name the game asked for and `path` the file picked for it, here the .ogg
    // beside an undecodable .m4a.
    EXPECT_EQ(calls[0].path, AudioFixtureScope::fixture("bg/tune.ogg"));
    EXPECT_TRUE(calls[0].loop);
    EXPECT_EQ(calls[1].kind, Kind::PlayEffect);
    EXPECT_EQ(calls[1].path, AudioFixtureScope::fixture("sfx/beep.ogg"));
    EXPECT_EQ(calls[1].id, id);
    EXPECT_FLOAT_EQ(calls[1].pitch, 1.5f);
    EXPECT_FLOAT_EQ(calls[1].pan, -0.5f);
    EXPECT_FLOAT_EQ(calls[1].gain, 0.25f);
    EXPECT_EQ(calls[2].kind, Kind::EffectsVolume);
    EXPECT_FLOAT_EQ(calls[2].volume, 1.0f);  // clamped
    // A stop by id names the effect it stopped, for the trace.
    EXPECT_EQ(calls[3].kind, Kind::StopEffect);
    // stopEffect was given an id alone, so the recorder looked the name up among the running
    // loops.
    EXPECT_EQ(calls[3].file, "sfx/beep.mp3");
    EXPECT_STREQ(eng::toString(calls[3].kind), "effect_stopped");
}

TEST_F(RecordingAudioTest, StateTracksLoopsByIdThroughStopPauseAndResume) {
    auto* audio = RecordingAudio::install();
    const unsigned a = audio->playEffect("sfx/beep.wav", true);
    const unsigned b = audio->playEffect("sfx/beep.wav", true);  // same file, second loop
    const unsigned once = audio->playEffect("sfx/only.wav");
    // Ids are distinct even for two plays of the same file, and for the one-shot, which is not
    // kept in the state.
    EXPECT_EQ((std::set<unsigned>{a, b, once}).size(), 3u);
    EXPECT_NE(a, 0u);

    // This reference is read again after later calls and must show their results, so it has to
    // refer to the live state, not a snapshot.
    const auto& effects = audio->getState().effects;
    EXPECT_EQ(effects.size(), 2u);  // the one-shot is over at once
    EXPECT_FALSE(audio->isEffectPlaying(once));

    audio->stopEffect(b);
    EXPECT_TRUE(audio->isEffectPlaying(a));
    EXPECT_FALSE(audio->isEffectPlaying(b));

    audio->pauseEffect(a);
    // Started after `a` was paused, so it is the one loop still running when all are paused.
    const unsigned c = audio->playEffect("sfx/only.wav", true);
    audio->pauseAllEffects();
    EXPECT_EQ(audio->getCalls().back().ids, std::vector<unsigned>{c});  // a was paused already
    audio->resumeAllEffects();
    // Resuming all also wakes `a`, although it was paused by its own id and not by
    // pauseAllEffects.
    EXPECT_EQ(audio->getCalls().back().ids, (std::vector<unsigned>{a, c}));
    EXPECT_FALSE(effects.at(a).paused);

    audio->stopAllEffects();
    EXPECT_EQ(audio->getCalls().back().ids, (std::vector<unsigned>{a, c}));
    EXPECT_TRUE(effects.empty());
    // Stopping an id that no longer plays is recorded and harmless.
    audio->stopEffect(a);
    // The stop is still recorded, but with an empty name, since the id no longer leads to a loop.
    EXPECT_EQ(audio->getCalls().back().file, "");
}

TEST_F(RecordingAudioTest, MusicStateFollowsPlayPauseResumeStop) {
    auto* audio = RecordingAudio::install();
    const auto& state = audio->getState();
    audio->pauseBackgroundMusic();  // nothing plays: nothing to pause
    EXPECT_FALSE(state.musicPaused);

    audio->playBackgroundMusic("bg/tune.m4a", false);
    EXPECT_TRUE(audio->isBackgroundMusicPlaying());
    EXPECT_FALSE(state.musicLoop);
    audio->pauseBackgroundMusic();
    EXPECT_FALSE(audio->isBackgroundMusicPlaying());
    // Paused music does not count as playing but is still started; that difference tells a pause
    // from a stop.
    EXPECT_TRUE(state.musicStarted);
    // Muting keeps the music going; resuming picks it up.
    audio->setBackgroundMusicVolume(0.0f);
    audio->resumeBackgroundMusic();
    EXPECT_TRUE(audio->isBackgroundMusicPlaying());
    EXPECT_FLOAT_EQ(state.musicVolume, 0.0f);
    // Playing again while paused replaces it and plays.
    audio->pauseBackgroundMusic();
    audio->playBackgroundMusic("bg/tune.m4a");
    EXPECT_TRUE(audio->isBackgroundMusicPlaying());
    audio->stopBackgroundMusic();
    EXPECT_FALSE(audio->isBackgroundMusicPlaying());
    // Stopping clears the file in the state, while the recorded call still names the tune that was
    // stopped.
    EXPECT_EQ(state.musicFile, "");
    EXPECT_EQ(audio->getCalls().back().file, "bg/tune.m4a");
}

TEST_F(RecordingAudioTest, VolumesClampToZeroOne) {
    auto* audio = RecordingAudio::install();
    // NAN needs its own row: comparisons with it are false, so a plain range check could let it
    // through. It must end as 0.
    const struct {
        float given, kept;
    } cases[] = {{0.8f, 0.8f}, {-1.0f, 0.0f}, {2.0f, 1.0f}, {NAN, 0.0f}};
    for (const auto& c : cases) {
        audio->setBackgroundMusicVolume(c.given);
        audio->setEffectsVolume(c.given);
        EXPECT_FLOAT_EQ(audio->getBackgroundMusicVolume(), c.kept) << c.given;
        EXPECT_FLOAT_EQ(audio->getEffectsVolume(), c.kept) << c.given;
    }
}

TEST_F(RecordingAudioTest, UnloadStopsTheLoopsOfThatFile) {
    auto* audio = RecordingAudio::install();
    const unsigned a = audio->playEffect("sfx/beep.wav", true);
    const unsigned b = audio->playEffect("sfx/only.wav", true);
    audio->unloadEffect("sfx/beep.wav");
    // Unloading goes by file name: the loop of the unloaded file ends and the loop of the other
    // one plays on.
    EXPECT_FALSE(audio->isEffectPlaying(a));
    EXPECT_TRUE(audio->isEffectPlaying(b));
}

TEST_F(RecordingAudioTest, MissingFileIsRecordedWithNoPathAndLoggedOnce) {
    auto* audio = RecordingAudio::install();
    const unsigned first = audio->playEffect("sfx/none.mp3", true);
    audio->playEffect("sfx/none.mp3");
    // A missing file still gets a real id, unlike a refusal by an inner backend, which returns 0.
    EXPECT_NE(first, 0u);  // silent anyway: the game behaves the same
    EXPECT_EQ(audio->getCalls()[0].path, "");
    EXPECT_EQ(audio->getPlayedEffects(),
              (std::vector<std::string>{"sfx/none.mp3", "sfx/none.mp3"}));
    // Both plays are recorded, but the missing name is logged for the first one alone.
    EXPECT_EQ(scope.linesWith("sfx/none.mp3"), 1);
}

TEST_F(RecordingAudioTest, ObserversSeeEachCallAndMayRemoveThemselves) {
    auto* audio = RecordingAudio::install();
    std::vector<std::string> seen;
    // Declared before the observer because the lambda needs its own id, which is known only when
    // addObserver returns. Capturing it by reference lets the lambda read the value set later.
    int self = 0;
    self = audio->addObserver([&](const AudioCall& c) {
        seen.push_back(std::string(eng::toString(c.kind)) + " " + c.file);
        if (c.kind == Kind::PauseMusic) {
            // Removal happens while the recorder is notifying its observers. The other observer
            // must still hear this call, and this one must miss the resume that follows.
            audio->removeObserver(self);
        }
    });
    int other = 0;
    audio->addObserver([&](const AudioCall&) { ++other; });
    audio->playBackgroundMusic("bg/tune.m4a");
    audio->playEffect("sfx/beep.wav");
    audio->pauseBackgroundMusic();
    audio->resumeBackgroundMusic();
    EXPECT_EQ(seen,
              (std::vector<std::string>{"music_started bg/tune.m4a", "effect_played sfx/beep.wav",
                                        "music_paused bg/tune.m4a"}));
    // Play, effect, pause and resume: the second observer hears all four, one more than the first.
    EXPECT_EQ(other, 4);
}

// An inner backend that hands out its own ids and can refuse.
class FakeInner : public RecordingAudio {
public:
    unsigned playEffect(const std::string& file, bool loop, float pitch, float pan,
                        float gain) override {
        // Refuses before recording, so the call leaves no trace in this backend's history.
        if (file == "sfx/refused.wav") {
            return 0;
        }
        RecordingAudio::playEffect(file, loop, pitch, pan, gain);
        // The base call has already added itself to the history, so the first effect gets 1000 + 1
        // = 1001. Such ids are easy to tell from numbers the outer recorder might make up itself.
        return 1000 + static_cast<unsigned>(getCalls().size());
    }
};

TEST_F(RecordingAudioTest, ForwardsToAnInnerBackendAndKeepsItsIds) {
    auto inner = std::make_unique<FakeInner>();
    // Taken before the move, since `inner` is empty afterwards. The recorder owns the backend from
    // then on, so the pointer is good while that recorder is installed.
    FakeInner* fake = inner.get();
    auto* audio = RecordingAudio::install(std::move(inner));
    const unsigned id = audio->playEffect("sfx/beep.wav", true);
    EXPECT_EQ(id, 1001u);
    EXPECT_EQ(audio->playEffect("sfx/refused.wav", true), 0u);
    EXPECT_EQ(audio->getState().effects.size(), 1u);  // a refused effect plays nowhere
    audio->setBackgroundMusicVolume(0.5f);
    audio->stopEffect(id);
    EXPECT_FLOAT_EQ(fake->getBackgroundMusicVolume(), 0.5f);
    EXPECT_EQ(fake->getCalls().back().kind, Kind::StopEffect);
    // The stop has to reach the inner backend with the id it handed out, or it could not find its
    // own loop.
    EXPECT_EQ(fake->getCalls().back().id, id);
    // The inner backend reports missing files; the recorder does not add its own line.
    audio->playEffect("sfx/none.mp3");
    EXPECT_EQ(scope.linesWith("sfx/none.mp3"), 1);
}

}  // namespace

// A long session (here a million background/foreground switches) must not grow with every
// sound call: the history keeps only recent calls, or none when only observers listen.
TEST_F(RecordingAudioTest, HistoryStaysBoundedOverAMillionCalls) {
    // Covers no history at all, a small limit and the default one.
    for (size_t limit : {size_t(0), size_t(100), RecordingAudio::kDefaultHistoryLimit}) {
        SCOPED_TRACE(limit);
        auto* audio = RecordingAudio::install();
        audio->setHistoryLimit(limit);
        unsigned heard = 0;
        audio->addObserver([&](const AudioCall&) { ++heard; });
        auto churn = [&](int n) {
            // Each round makes two calls, so 50000 rounds are 100,000 calls and the 450000 below
            // bring the total to 1,000,000.
            for (int i = 0; i < n; ++i) {
                audio->pauseAllEffects();
                audio->resumeAllEffects();
            }
        };
        churn(50000);
        // The first reading comes after 100,000 calls, so that start-up allocations do not count
        // as growth.
        const size_t after1e5 = residentHeapBytes();
        churn(450000);
        const size_t after1e6 = residentHeapBytes();
        EXPECT_EQ(heard, 1000000u) << "observers still hear every call";
        // The history may grow to twice the limit, which leaves room to drop old calls in batches.
        // With limit 0 the two bounds meet and it must be empty.
        EXPECT_LE(audio->getCalls().size(), 2 * limit);
        EXPECT_GE(audio->getCalls().size(), limit);
        // With limit 0 the history is empty, and back() must not be called on it.
        if (limit > 0) {
            EXPECT_EQ(audio->getCalls().back().kind, Kind::ResumeAllEffects);
        }
        if (after1e5 > 0) {  // heap figures are not available under the sanitizers
            // One MiB of slack covers allocator noise; over the 900,000 calls in between, even two
            // bytes kept per call would exceed it.
            EXPECT_LT(after1e6, after1e5 + 1024 * 1024);
        }
    }
}

/*
 * Checks when the director acts on scene requests, and which callbacks run in what order as it
 * does. Requests such as replaceScene only note what is wanted; the switch happens in the next
 * step. LoggingScene writes its enter, exit, cleanup and destruction to the shared g_log, which
 * the tests compare as one list. Scene observers are checked against the same log, and the plain
 * tests near the end cover creation, random numbers, the clock and logging without the director.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "CoreTestSupport.h"

using namespace eng;

namespace {

// At namespace scope because scenes may be destroyed as late as TearDown, when a test's own locals
// are gone and their destructors still write here.
std::vector<std::string> g_log;

class LoggingScene : public Scene {
public:
    // The scene is returned autoreleased: unless the director takes it over, it goes away when the
    // pool drains at the end of a frame.
    static LoggingScene* make(const std::string& name) {
        auto* s = new LoggingScene();
        s->init();
        s->setName(name);
        s->autorelease();
        return s;
    }
    void onEnter() override {
        // Logged before the base call, here and in the two overrides below, so an entry comes
        // ahead of whatever the base class triggers.
        g_log.push_back(getName() + ".enter");
        Scene::onEnter();
    }
    void onExit() override {
        g_log.push_back(getName() + ".exit");
        Scene::onExit();
    }
    void cleanup() override {
        g_log.push_back(getName() + ".cleanup");
        Scene::cleanup();
    }
    ~LoggingScene() override { g_log.push_back(getName() + ".destroyed"); }
};

class DirectorTest : public ::testing::Test {
protected:
    void SetUp() override {
        Director::getInstance()->reset();
        // Cleared after the reset, since resetting can destroy leftover scenes and so add entries.
        g_log.clear();
    }
    void TearDown() override { Director::getInstance()->reset(); }
    void step() { Director::getInstance()->step(kvtest::kFrame); }
};

}  // namespace

TEST_F(DirectorTest, SceneStackSwitchesAtTheStep) {
    Director* d = Director::getInstance();
    d->runWithScene(LoggingScene::make("home"));
    EXPECT_EQ(d->getRunningScene(), nullptr);
    step();
    ASSERT_NE(d->getRunningScene(), nullptr);
    EXPECT_EQ(d->getRunningScene()->getName(), "home");

    d->replaceScene(LoggingScene::make("select"));
    EXPECT_EQ(d->getRunningScene()->getName(), "home");
    step();
    d->pushScene(LoggingScene::make("game"));
    step();
    EXPECT_EQ(d->getSceneCount(), 2u);
    d->popScene();
    step();
    EXPECT_EQ(d->getRunningScene()->getName(), "select");
    // The old scene is destroyed only after the new one has entered. A push makes select exit
    // without cleanup, because it stays on the stack and enters again after the pop.
    EXPECT_EQ(g_log,
              (std::vector<std::string>{"home.enter", "home.exit", "home.cleanup", "select.enter",
                                        "home.destroyed", "select.exit", "game.enter", "game.exit",
                                        "game.cleanup", "select.enter", "game.destroyed"}));
}

TEST_F(DirectorTest, ReplaceRequestedDuringAnUpdateHappensAfterActionsInThatFrame) {
    Director* d = Director::getInstance();
    auto* first = LoggingScene::make("first");
    d->runWithScene(first);
    step();
    Node* n = Node::create();
    first->addChild(n);
    // The request is made from an action, in the middle of a frame. That requested comes before
    // first.exit proves that replaceScene returned without switching.
    n->runAction(CallFunc::create([&] {
        g_log.push_back("call");
        d->replaceScene(LoggingScene::make("second"));
        g_log.push_back("requested");
    }));
    // Drops the entry left by starting the first scene, so that the list holds this one frame
    // only.
    g_log.clear();
    step();
    EXPECT_EQ(g_log, (std::vector<std::string>{"call", "requested", "first.exit", "first.cleanup",
                                               "second.enter", "first.destroyed"}));
}

TEST_F(DirectorTest, StoppedAnimationStepsNothingAndPurgeCallsCaches) {
    Director* d = Director::getInstance();
    d->runWithScene(LoggingScene::make("s"));
    step();
    unsigned frames = d->getTotalFrames();
    d->stopAnimation();
    step();
    // A step while the animation is stopped is not even counted as a frame.
    EXPECT_EQ(d->getTotalFrames(), frames);
    d->startAnimation();
    step();
    EXPECT_EQ(d->getTotalFrames(), frames + 1);

    int purged = 0;
    int id = d->addPurgeCallback([&] { ++purged; });
    d->purgeCachedData();
    d->removePurgeCallback(id);
    d->purgeCachedData();
    // Two purges, but the callback was removed between them through its id, so it ran once.
    EXPECT_EQ(purged, 1);
}

TEST_F(DirectorTest, AutoreleasedObjectsLiveUntilTheEndOfTheFrame) {
    Node* n = Node::create();
    n->retain();
    // One reference belongs to the autorelease pool and one to the retain above. The step drains
    // the pool, and the last release then destroys the node.
    EXPECT_EQ(n->getReferenceCount(), 2u);
    step();
    EXPECT_EQ(n->getReferenceCount(), 1u);
    n->release();
}

// Every request, heard once when it takes effect, with the scene that went still alive.
TEST_F(DirectorTest, SceneObserversHearEachSwitchOnceWhenItTakesEffect) {
    Director* d = Director::getInstance();
    std::vector<std::string> heard;
    auto name = [](Scene* s) { return s ? s->getName() : std::string("-"); };
    int handle = d->addSceneObserver(
        [&](Director::SceneEvent kind, Scene* scene, Scene* previous, size_t depth) {
            // Indexed by the numeric value of the event, so the order of these words has to follow
            // the order of SceneEvent.
            static const char* kinds[] = {"run", "replaced", "pushed", "popped", "ended"};
            // The scene that went has exited but is not destroyed yet.
            bool alive = !previous || std::find(g_log.begin(), g_log.end(),
                                                previous->getName() + ".destroyed") == g_log.end();
            // Gives lines such as "pushed exam select 2": kind, new scene, previous scene, stack
            // depth. A dash stands for no scene, and dead is added if the previous scene was
            // already destroyed.
            heard.push_back(std::string(kinds[static_cast<int>(kind)]) + " " + name(scene) + " " +
                            name(previous) + " " + std::to_string(depth) + (alive ? "" : " dead"));
        });

    struct Case {
        std::function<void()> request;
        std::vector<std::string> expected;
    };
    // The cases run in order on one director, each starting from the stack the one before it left.
    // After three scenes, popToRootScene is heard as one switch from cure to select, with no word
    // of exam between them. The last pop empties the stack, hence no scene and depth 0.
    const Case cases[] = {
        {[d] { d->runWithScene(LoggingScene::make("home")); }, {"run home - 1"}},
        {[d] { d->replaceScene(LoggingScene::make("select")); }, {"replaced select home 1"}},
        {[d] { d->pushScene(LoggingScene::make("exam")); }, {"pushed exam select 2"}},
        {[d] { d->pushScene(LoggingScene::make("cure")); }, {"pushed cure exam 3"}},
        {[d] { d->popToRootScene(); }, {"popped select cure 1"}},
        // Requests that cancel out within one frame are no switch.
        {[d] {
             d->pushScene(LoggingScene::make("gone"));
             d->popScene();
         },
         {}},
        {[] {}, {}},
        {[d] { d->pushScene(LoggingScene::make("exam")); }, {"pushed exam select 2"}},
        {[d] { d->popScene(); }, {"popped select exam 1"}},
        {[d] { d->popScene(); }, {"ended - select 0"}},
    };
    for (const Case& c : cases) {
        heard.clear();
        // Scene names come back in later cases. An old exam.destroyed entry would make a new exam
        // look dead.
        g_log.clear();
        c.request();
        step();
        EXPECT_EQ(heard, c.expected);
    }

    // Removed, it hears nothing more.
    d->removeSceneObserver(handle);
    heard.clear();
    d->runWithScene(LoggingScene::make("home"));
    step();
    EXPECT_TRUE(heard.empty());
}

TEST_F(DirectorTest, SceneObserverMayRemoveItselfOrAnotherWhileBeingTold) {
    Director* d = Director::getInstance();
    int calls = 0, otherCalls = 0;
    // Both handles exist before the lambda because it captures them by reference; their real
    // values are filled in before the first switch.
    int other = 0;
    int self = 0;
    self = d->addSceneObserver([&](Director::SceneEvent, Scene*, Scene*, size_t) {
        ++calls;
        d->removeSceneObserver(self);
        // The second observer is removed before its turn in the same round, so it must not hear
        // even the first switch.
        d->removeSceneObserver(other);
    });
    other =
        d->addSceneObserver([&](Director::SceneEvent, Scene*, Scene*, size_t) { ++otherCalls; });
    d->runWithScene(LoggingScene::make("home"));
    step();
    d->replaceScene(LoggingScene::make("select"));
    step();
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(otherCalls, 0);

    // reset() drops observers: tearing down is not a switch.
    int afterReset = 0;
    d->addSceneObserver([&](Director::SceneEvent, Scene*, Scene*, size_t) { ++afterReset; });
    d->reset();
    d->runWithScene(LoggingScene::make("home"));
    step();
    EXPECT_EQ(afterReset, 0);
}

TEST(CreateFunc, FailingInitGivesNull) {
    struct Failing : Node {
        KV_CREATE_FUNC(Failing)
        bool init() override { return false; }
    };
    // When init reports failure the generated create returns null instead of a half-built node, so
    // callers have to check the result.
    EXPECT_EQ(Failing::create(), nullptr);
}

TEST(RandomAndClock, SeededSequencesRepeatAndTheClockCanBeReplaced) {
    Random::seed(42);
    uint32_t a = Random::next(), b = Random::next();
    Random::seed(42);
    EXPECT_EQ(Random::next(), a);
    EXPECT_EQ(Random::next(), b);
    for (int i = 0; i < 200; ++i) {
        // Both ends of randomInt are included, while random01 can give 0 but not 1.
        int v = Random::randomInt(-2, 3);
        EXPECT_GE(v, -2);
        EXPECT_LE(v, 3);
        float f = Random::random01();
        EXPECT_GE(f, 0.f);
        EXPECT_LT(f, 1.f);
    }
    Clock::setSource([] { return int64_t(1234567890); });
    // The source counts microseconds: 1234567890 / 1000 is 1234567, and the remainder is dropped.
    EXPECT_EQ(Clock::nowMilliseconds(), 1234567);
    Clock::setSource(nullptr);
    // A null source brings the real clock back. The bound is far too large for time since
    // start-up, so the clock has to count from the epoch.
    EXPECT_GT(Clock::nowMilliseconds(), 1600000000000LL);
}

TEST(LogTest, QuietByDefaultAndSinkSeesFormattedLines) {
    EXPECT_EQ(Log::getLevel(), LogLevel::WARNING);
    std::vector<std::string> lines;
    Log::setSink([&](LogLevel, const std::string& s) { lines.push_back(s); });
    eng::log("%s,%s %d", "File.cpp", "op", 3);
    // The sink holds a reference to the local vector and must be removed before that vector goes
    // out of scope.
    Log::setSink(nullptr);
    EXPECT_EQ(lines, (std::vector<std::string>{"File.cpp,op 3"}));
}

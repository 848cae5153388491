#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "CoreTestSupport.h"

using namespace eng;

namespace {

std::vector<std::string> g_log;

class LoggingScene : public Scene {
public:
    static LoggingScene* make(const std::string& name) {
        auto* s = new LoggingScene();
        s->init();
        s->setName(name);
        s->autorelease();
        return s;
    }
    void onEnter() override {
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
    n->runAction(CallFunc::create([&] {
        g_log.push_back("call");
        d->replaceScene(LoggingScene::make("second"));
        g_log.push_back("requested");
    }));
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
    EXPECT_EQ(d->getTotalFrames(), frames);
    d->startAnimation();
    step();
    EXPECT_EQ(d->getTotalFrames(), frames + 1);

    int purged = 0;
    int id = d->addPurgeCallback([&] { ++purged; });
    d->purgeCachedData();
    d->removePurgeCallback(id);
    d->purgeCachedData();
    EXPECT_EQ(purged, 1);
}

TEST_F(DirectorTest, AutoreleasedObjectsLiveUntilTheEndOfTheFrame) {
    Node* n = Node::create();
    n->retain();
    EXPECT_EQ(n->getReferenceCount(), 2u);
    step();
    EXPECT_EQ(n->getReferenceCount(), 1u);
    n->release();
}

TEST(CreateFunc, FailingInitGivesNull) {
    struct Failing : Node {
        KV_CREATE_FUNC(Failing)
        bool init() override { return false; }
    };
    EXPECT_EQ(Failing::create(), nullptr);
}

TEST(RandomAndClock, SeededSequencesRepeatAndTheClockCanBeReplaced) {
    Random::seed(42);
    uint32_t a = Random::next(), b = Random::next();
    Random::seed(42);
    EXPECT_EQ(Random::next(), a);
    EXPECT_EQ(Random::next(), b);
    for (int i = 0; i < 200; ++i) {
        int v = Random::randomInt(-2, 3);
        EXPECT_GE(v, -2);
        EXPECT_LE(v, 3);
        float f = Random::random01();
        EXPECT_GE(f, 0.f);
        EXPECT_LT(f, 1.f);
    }
    Clock::setSource([] { return int64_t(1234567890); });
    EXPECT_EQ(Clock::nowMilliseconds(), 1234567);
    Clock::setSource(nullptr);
    EXPECT_GT(Clock::nowMilliseconds(), 1600000000000LL);
}

TEST(LogTest, QuietByDefaultAndSinkSeesFormattedLines) {
    EXPECT_EQ(Log::getLevel(), LogLevel::WARNING);
    std::vector<std::string> lines;
    Log::setSink([&](LogLevel, const std::string& s) { lines.push_back(s); });
    eng::log("%s,%s %d", "File.cpp", "op", 3);
    Log::setSink(nullptr);
    EXPECT_EQ(lines, (std::vector<std::string>{"File.cpp,op 3"}));
}

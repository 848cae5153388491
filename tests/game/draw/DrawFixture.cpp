/*
 * Reads render textures back as pixels, and builds and tears down the scene that the canvas tests
 * draw in. Log lines and game events are collected in the fixture's own lists, which countLog()
 * and told() search, so a test can check what was reported as well as what was painted. The
 * collecting callbacks point at the fixture, so TearDown() has to unhook them.
 */
#include "tests/game/draw/DrawFixture.h"

namespace drawtest {

Picture::Picture(eng::RenderTexture* target) : m_image(target->newImage(false)) {}

Picture::~Picture() {
    m_image->release();
}

// Red is in the top byte and alpha in the lowest: 0xC82828FF becomes {200, 40, 40, 255}.
Pixel Picture::at(int x, int y) const {
    const uint32_t p = m_image->getPixel(x, y);
    return {int(p >> 24), int((p >> 16) & 0xff), int((p >> 8) & 0xff), int(p & 0xff)};
}

int Picture::painted() const {
    int n = 0;
    for (int y = 0; y < m_image->getHeight(); ++y) {
        for (int x = 0; x < m_image->getWidth(); ++x) {
            n += at(x, y).a > 0 ? 1 : 0;
        }
    }
    return n;
}

int Picture::paintedInColumn(int x) const {
    int n = 0;
    for (int y = 0; y < m_image->getHeight(); ++y) {
        n += at(x, y).a > 0 ? 1 : 0;
    }
    return n;
}

std::string Picture::row(int y, int x0, int x1) const {
    std::string s;
    for (int x = x0; x < x1; ++x) {
        s += at(x, y).a > 0 ? '#' : '.';
    }
    return s;
}

void DrawTest::SetUp() {
    eng::Log::setSink([this](eng::LogLevel, const std::string& line) { logLines.push_back(line); });
    eng::FileUtils::getInstance()->setResourceRoot(KV_SOURCE_RESOURCE_DIR);
    eng::FileUtils::getInstance()->setSearchPaths({"res-normal"});
    // A fixed seed makes random choices repeat from run to run.
    eng::Random::seed(7);
    observer =
        GameEvents::addObserver([this](const std::string& event, const GameEvents::Fields& f) {
            events.push_back({event, f});
        });
    driver = std::make_unique<eng::HeadlessDriver>(kWidth, kHeight);
    scene = eng::Scene::create();
    // The fixture's own reference, given back in TearDown() after the director's reset.
    scene->retain();
    canvas = WriteTouchNode::create(eng::Size(kWidth, kHeight));
    ASSERT_NE(canvas, nullptr);
    scene->addChild(canvas);
    eng::Director::getInstance()->runWithScene(scene);
    driver->stepFrame();
}

void DrawTest::TearDown() {
    GameEvents::removeObserver(observer);
    eng::Director::getInstance()->reset();
    driver.reset();
    scene->release();
    eng::AutoreleasePool::getInstance()->clear();
    // Last, so that lines logged during the teardown still reach logLines.
    eng::Log::setSink(nullptr);
}

int DrawTest::countLog(const std::string& text) const {
    int n = 0;
    for (const std::string& line : logLines) {
        n += line.find(text) != std::string::npos ? 1 : 0;
    }
    return n;
}

std::vector<Told> DrawTest::told(const std::string& event) const {
    std::vector<Told> out;
    for (const Told& t : events) {
        if (t.event == event) {
            out.push_back(t);
        }
    }
    return out;
}

}  // namespace drawtest

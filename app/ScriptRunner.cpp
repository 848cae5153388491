#include "app/ScriptRunner.h"

#include <cmath>

#include "engine/core/Vec2.h"
#include "engine/platform/HeadlessDriver.h"

namespace kv {

ScriptRunner::ScriptRunner(eng::HeadlessDriver& driver, std::string screenshotDir)
    : m_driver(driver), m_dir(std::move(screenshotDir)) {}

std::string ScriptRunner::shotPath(const std::string& name) const {
    std::string dir = m_dir.empty() ? "." : m_dir;
    if (dir.back() != '/') {
        dir.push_back('/');
    }
    return dir + name + ".png";
}

bool ScriptRunner::run(const std::vector<ScriptCommand>& commands, const std::string& fileName,
                       std::string* error) {
    using Kind = ScriptCommand::Kind;
    auto stopped = [this] { return m_stop && m_stop(); };
    for (const ScriptCommand& c : commands) {
        if (stopped()) {
            return true;
        }
        if (m_onCommand) {
            m_onCommand(c);
        }
        const std::vector<double>& n = c.numbers;
        switch (c.kind) {
            case Kind::Tap:
                m_driver.tap(n[0], n[1]);
                break;
            case Kind::Drag:
                m_driver.drag(eng::Vec2(n[0], n[1]), eng::Vec2(n[2], n[3]),
                              static_cast<int>(std::lround(n[4])));
                break;
            case Kind::Down:
                m_driver.touchDown(eng::Vec2(n[0], n[1]));
                m_driver.stepFrame();
                break;
            case Kind::Move:
                m_driver.touchMove(eng::Vec2(n[0], n[1]));
                m_driver.stepFrame();
                break;
            case Kind::Up:
                m_driver.touchUp(eng::Vec2(n[0], n[1]));
                m_driver.stepFrame();
                break;
            case Kind::Wait: {
                // Frame by frame, so that an exit in the middle ends the wait.
                long frames = std::lround(n[0] / eng::HeadlessDriver::FRAME_DT);
                for (long i = 0; i < frames && !stopped(); ++i) {
                    m_driver.stepFrame();
                }
                break;
            }
            case Kind::Back:
                m_driver.pressBack();
                break;
            case Kind::Background:
                m_driver.enterBackground();
                break;
            case Kind::Foreground:
                m_driver.enterForeground();
                break;
            case Kind::Shot:
                if (!m_driver.screenshot(shotPath(c.name))) {
                    if (error) {
                        *error = fileName + ":" + std::to_string(c.line) + ": cannot write " +
                                 shotPath(c.name);
                    }
                    return false;
                }
                break;
        }
    }
    return true;
}

}  // namespace kv

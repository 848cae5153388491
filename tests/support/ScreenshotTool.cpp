/*
 * Renders the running scene on demand. A shot goes through the driver, which calls back the
 * function set in the constructor to render and save; a grab skips the driver and reads the frame
 * straight from the same renderer.
 */
#include "tests/support/ScreenshotTool.h"

#include <filesystem>

#include "engine/core/Core.h"
#include "engine/platform/HeadlessDriver.h"
#include "engine/render/CairoRenderer.h"

namespace shelltest {

ScreenshotTool::ScreenshotTool(eng::HeadlessDriver& driver, const std::string& folder)
    : m_driver(driver), m_folder(folder), m_renderer(std::make_unique<eng::CairoRenderer>()) {
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    m_driver.setScreenshotFunction([this](const std::string& path) {
        eng::Scene* scene = eng::Director::getInstance()->getRunningScene();
        if (scene == nullptr) {
            return false;
        }
        // Only the shots are rendered; the frames in between stay cheap.
        m_renderer->setFrameFromView();
        m_renderer->renderScene(scene);
        return m_renderer->saveFrame(path);
    });
}

ScreenshotTool::~ScreenshotTool() {
    // The function holds `this`, so it must be gone from the driver before the object is; the
    // driver must therefore outlive this tool.
    m_driver.setScreenshotFunction(nullptr);
}

eng::Image* ScreenshotTool::grab() {
    m_renderer->setFrameFromView();
    m_renderer->renderScene(eng::Director::getInstance()->getRunningScene());
    return m_renderer->readFrame();
}

bool ScreenshotTool::shoot(const std::string& name) {
    return m_driver.screenshot(m_folder + "/" + name + ".png");
}

}  // namespace shelltest

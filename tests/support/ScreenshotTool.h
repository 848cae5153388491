// Renders the running scene into PNG files with the software renderer, for review.
#pragma once

#include <memory>
#include <string>

namespace eng {
class CairoRenderer;
class HeadlessDriver;
class Image;
}  // namespace eng

namespace shelltest {

class ScreenshotTool {
public:
    // Hooks into the driver's screenshot(); pictures go into `folder` (created).
    ScreenshotTool(eng::HeadlessDriver& driver, const std::string& folder);
    ~ScreenshotTool();
    // Writes <folder>/<name>.png of the running scene; false when nothing could be written.
    bool shoot(const std::string& name);
    // The running scene as a new picture (first row = top); the caller releases it.
    eng::Image* grab();
    // The folder the pictures go to.
    const std::string& folder() const { return m_folder; }

private:
    eng::HeadlessDriver& m_driver;
    std::string m_folder;
    std::unique_ptr<eng::CairoRenderer> m_renderer;
};

}  // namespace shelltest

/*
 * Composes the ordered list of resource folders and hands it to the engine's file lookup. The list
 * depends on the view's frame, RESOLUTION_TYPE and the application's language code, so these must
 * be set before the singleton is first used, and the list must be rebuilt when one of them
 * changes. m_vSearchPaths keeps the base list that setSearchPaths() expands.
 */
#include "Classes/Localization.h"

#include "Classes/DesignSpace.h"
#include "engine/core/Core.h"

Localization::Localization() {
    _initSearchPath();
}

// Leaves the base list as it is, so a second call starts from the same folders instead of
// stacking. A subfolder needs its own leading slash: "res-normal" and "/ui" give "res-normal/ui".
void Localization::setSearchPaths(const std::vector<std::string>& subfolders) {
    std::vector<std::string> paths;
    for (const std::string& folder : m_vSearchPaths) {
        for (const std::string& sub : subfolders) {
            std::string path = folder + sub;
            eng::log("Localization::_initSearchPath() paths = %s", path.c_str());
            paths.push_back(path);
        }
    }
    eng::FileUtils::getInstance()->setSearchPaths(paths);
}

void Localization::_initSearchPath() {
    m_sSearchPath = "res";
    m_sDefaultPath = "res-normal";
    m_vSearchPaths.clear();

    const eng::Size& frame = eng::Director::getInstance()->getView()->getFrameSize();
    std::string hdDefaultPath;
    std::string normalLanguagePath;
    // With language code "fr", this branch leads to res-hd-fr, res-hd, res-normal-fr, res-normal;
    // the other one leads to res-normal-fr, res-normal.
    if ((frame.width >= 2048 || frame.height >= 2048) && RESOLUTION_TYPE == 1) {
        m_sSearchPath += "-hd";
        hdDefaultPath = m_sSearchPath;
        normalLanguagePath = m_sDefaultPath;
    } else {
        m_sSearchPath += "-normal";
    }

    eng::Application* app = eng::Application::getInstance();
    std::string code = app != nullptr ? app->getCurrentLanguageCode() : std::string();
    eng::log("Localization::_initSearchPath() pLanuageCode =  %s", code.c_str());
    if (!code.empty()) {
        m_sSearchPath += "-" + code;
        m_vSearchPaths.push_back(m_sSearchPath);
    }
    eng::log("Localization::_initSearchPath() searchPath =  %s", m_sSearchPath.c_str());
    if (!normalLanguagePath.empty()) {
        normalLanguagePath += "-" + code;
    }
    if (!hdDefaultPath.empty()) {
        eng::log("Localization::_initSearchPath() hdDefaultLanuagePath = %s",
                 hdDefaultPath.c_str());
        m_vSearchPaths.push_back(hdDefaultPath);
    }
    if (!normalLanguagePath.empty()) {
        eng::log("Localization::_initSearchPath() normalSpecialLanguagePath = %s",
                 normalLanguagePath.c_str());
        m_vSearchPaths.push_back(normalLanguagePath);
    }
    eng::log("Localization::_initSearchPath() m_sDefaultPath = %s", m_sDefaultPath.c_str());
    m_vSearchPaths.push_back(m_sDefaultPath);
    eng::FileUtils::getInstance()->setSearchPaths(m_vSearchPaths);
}

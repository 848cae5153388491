/*
 * Runs the app headless for a test inside a fresh temporary folder. Setup points the process-wide
 * log, settings, audio and exit hooks at the test, which records what reaches them; teardown drops
 * the scenes and app, then puts neutral hooks back. Launching builds a new driver and app, and may
 * be done repeatedly within one test.
 */
#include <unistd.h>
#include "tests/support/ShellFixture.h"

#include <atomic>
#include <chrono>

#include "Classes/Depends/extend/KDDialog.h"
#include "Classes/base/LayerBase.h"
#include "Classes/layers/HomeLayer.h"
#include "Classes/layers/SelectLayer.h"
#include "engine/ui/Helper.h"

namespace shelltest {

TempDir::TempDir() {
    static std::atomic<int> s_counter{0};
    auto stamp = std::chrono::steady_clock::now().time_since_epoch().count();
    // Process id, clock and counter together keep names apart, even for two folders made in the
    // same clock tick.
    m_path = std::filesystem::temp_directory_path() /
             ("kv_shell_" + std::to_string(::getpid()) + "_" + std::to_string(stamp) + "_" +
              std::to_string(s_counter++));
    std::filesystem::create_directories(m_path);
}

TempDir::~TempDir() {
    std::error_code ec;
    // A test may have taken rights away from the folder; without them its entries could not be
    // removed. The error code keeps the destructor from throwing.
    std::filesystem::permissions(m_path, std::filesystem::perms::owner_all,
                                 std::filesystem::perm_options::add, ec);
    std::filesystem::remove_all(m_path, ec);
}

std::string TempDir::str(const std::string& child) const {
    // Joining an empty child would add a trailing separator, so the folder is returned as it is.
    return child.empty() ? m_path.string() : (m_path / child).string();
}

eng::Vec2 worldCentre(const eng::Node* node) {
    const eng::Size& s = node->getContentSize();
    return node->convertToWorldSpace(eng::Vec2(s.width * 0.5f, s.height * 0.5f));
}

void ShellTest::SetUp() {
    tmp = std::make_unique<TempDir>();
    eng::Log::setSink([this](eng::LogLevel, const std::string& line) { logLines.push_back(line); });
    eng::FileUtils::getInstance()->setResourceRoot(KV_SOURCE_RESOURCE_DIR);
    eng::UserDefault::getInstance()->setFilePath(tmp->str("settings.json"));
    audio = eng::RecordingAudio::install();
    HomeLayer::setFirstEntry(true);
    HomeLayerBase::s_fExitProcess = [this](int status) { exitStatuses.push_back(status); };
    SelectLayer::s_fOpenExamination = [this](ModelName model) {
        chosenModels.push_back(static_cast<int>(model));
    };
}

void ShellTest::TearDown() {
    // Scenes go first, while the hooks they might call still point at this test.
    eng::Director::getInstance()->reset();
    driver.reset();
    app.reset();
    // These hooks are static and outlive the test, so the lambdas holding `this` must be replaced.
    HomeLayerBase::s_fExitProcess = [](int status) { std::exit(status); };
    SelectLayer::s_fOpenExamination = [](ModelName model) {
        eng::log("SelectLayer: chose model %d", static_cast<int>(model));
    };
    eng::Log::setSink(nullptr);
    eng::AudioEngine::setInstance(nullptr);
    tmp.reset();
}

void ShellTest::launch(float frameWidth, float frameHeight, const std::string& language) {
    eng::Director::getInstance()->reset();
    app.reset();
    driver = std::make_unique<eng::HeadlessDriver>(frameWidth, frameHeight);
    app = std::make_unique<AppDelegate>();
    // Set before the launch, so that the app's startup code already runs with this language.
    app->setCurrentLanguageCode(language);
    ASSERT_TRUE(driver->launch(*app));
}

// Starts the app again over the same temporary folder, so saved settings carry over. Recorded
// audio is cleared, but log lines, exit statuses and chosen models keep adding up.
void ShellTest::restart(float frameWidth, float frameHeight) {
    eng::Director::getInstance()->reset();
    eng::UserDefault::getInstance()->reload();
    audio->reset();
    launch(frameWidth, frameHeight);
}

int ShellTest::countLog(const std::string& text) const {
    int n = 0;
    for (const std::string& line : logLines) {
        // Counts lines, not occurrences: a line holding the text twice adds one.
        if (line.find(text) != std::string::npos) {
            ++n;
        }
    }
    return n;
}

std::vector<std::string> ShellTest::musicStarts() const {
    std::vector<std::string> files;
    for (const eng::AudioCall& call : audio->getCalls(eng::AudioCall::Kind::PlayMusic)) {
        files.push_back(call.file);
    }
    return files;
}

void ShellTest::tapWidget(eng::Node* root, const std::string& name) {
    auto* widget = eng::ui::Helper::seekWidgetByName(dynamic_cast<eng::ui::Widget*>(root), name);
    // A failed assert leaves only this method; the calling test goes on.
    ASSERT_NE(widget, nullptr) << name;
    driver->tap(worldCentre(widget));
}

}  // namespace shelltest

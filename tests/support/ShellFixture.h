// What every shell test needs: the real resources, a private settings file, the recording
// audio backend, the log lines, the exit and examination hooks, and a launched game.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "Classes/AppDelegate.h"
#include "engine/audio/Audio.h"
#include "engine/core/Core.h"
#include "engine/platform/HeadlessDriver.h"
#include "engine/ui/Widget.h"

namespace shelltest {

// A fresh temporary folder, removed with the object.
class TempDir {
public:
    TempDir();
    ~TempDir();
    const std::filesystem::path& path() const { return m_path; }
    std::string str(const std::string& child = "") const;

private:
    std::filesystem::path m_path;
};

// Centre of a node's rectangle in world coordinates.
eng::Vec2 worldCentre(const eng::Node* node);

class ShellTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // A new driver with this frame (in pixels) and a launched AppDelegate.
    void launch(float frameWidth, float frameHeight, const std::string& language = "en");
    // Throws the running game away and starts it again in the same process, settings reread
    // from disk (as after a restart).
    void restart(float frameWidth, float frameHeight);

    // Lines logged since SetUp that contain `text`.
    int countLog(const std::string& text) const;
    // Effects played since the last clearCalls().
    std::vector<std::string> effects() const { return audio->getPlayedEffects(); }
    // Background music started since the last clearCalls().
    std::vector<std::string> musicStarts() const;

    // The first node of type T under the running scene (depth-first), or null.
    template <typename T>
    T* find(eng::Node* root = nullptr) const {
        if (root == nullptr) {
            root = eng::Director::getInstance()->getRunningScene();
        }
        if (root == nullptr) {
            return nullptr;
        }
        if (auto* hit = dynamic_cast<T*>(root)) {
            return hit;
        }
        for (eng::Node* child : root->getChildren()) {
            if (T* hit = find<T>(child)) {
                return hit;
            }
        }
        return nullptr;
    }
    // How many nodes of type T are under `root`.
    template <typename T>
    int count(eng::Node* root) const {
        int n = dynamic_cast<T*>(root) != nullptr ? 1 : 0;
        for (eng::Node* child : root->getChildren()) {
            n += count<T>(child);
        }
        return n;
    }
    // Taps the centre of a widget found by name under `root`; fails the test if absent.
    void tapWidget(eng::Node* root, const std::string& name);

    std::unique_ptr<TempDir> tmp;
    std::unique_ptr<eng::HeadlessDriver> driver;
    std::unique_ptr<AppDelegate> app;
    eng::RecordingAudio* audio = nullptr;
    std::vector<std::string> logLines;
    std::vector<int> exitStatuses;
    std::vector<int> chosenModels;
};

}  // namespace shelltest

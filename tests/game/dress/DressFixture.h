// What the dress-up and design tests share: the real resources, a private settings file and
// album folder, the recording audio backend, the log and the game's events, a launched game,
// and helpers that act as a player would (taps on widgets, drags, picking from the pickers).
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "Classes/AppDelegate.h"
#include "Classes/ModelName.h"
#include "engine/audio/Audio.h"
#include "engine/core/Core.h"
#include "engine/platform/HeadlessDriver.h"
#include "engine/render/Image.h"
#include "engine/ui/Widget.h"

class DressLayer;
class DesignLayer;

namespace kids {
class KDDialog;
}

namespace dresstest {

namespace fs = std::filesystem;

// Centre of a node's rectangle in world coordinates.
eng::Vec2 worldCentre(const eng::Node* node);

// One game event as the trace would write it.
struct Event {
    std::string name;
    nlohmann::ordered_json fields;
};

class DressTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // A new driver with this frame (in pixels) and a launched game.
    void launch(float frameWidth, float frameHeight, const std::string& language = "en");
    // Puts the dress-up screen of `model` on the stage; fails the test when it is not built.
    DressLayer* openDress(ModelName model);
    // The dress-up screen, then the photo button: the design screen.
    DesignLayer* openDesign(ModelName model);

    // The running screen of type T (a child of the running scene), or null.
    template <typename T>
    T* screen() const {
        eng::Scene* scene = eng::Director::getInstance()->getRunningScene();
        if (scene == nullptr) {
            return nullptr;
        }
        for (eng::Node* child : scene->getChildren()) {
            if (auto* hit = dynamic_cast<T*>(child)) {
                return hit;
            }
        }
        return nullptr;
    }
    // Every node of type T under `root`, depth first.
    template <typename T>
    std::vector<T*> all(eng::Node* root) const {
        std::vector<T*> out;
        collect<T>(root, out);
        return out;
    }

    // Taps the centre of the layout widget `name` of a screen; fails the test if absent.
    void tapWidget(eng::Node* root, const std::string& name);
    // The answer button ("popup_btn_yes" / "popup_btn_no") of a dialog, tapped.
    void answer(kids::KDDialog* dialog, const std::string& button);
    // Taps item `index` of the open dress-up picker, scrolling the list first when the item is
    // out of sight.
    void pickDressItem(DressLayer* dress, int index);
    // Opens the pen picker with the pen button `button` and taps icon `index` of it.
    void pickPen(DesignLayer* design, const std::string& button, int index);

    // Log lines since SetUp containing `text`.
    int countLog(const std::string& text) const;
    // Effects played since the last audio reset.
    std::vector<std::string> effects() const { return audio->getPlayedEffects(); }
    // Events named `name` since SetUp.
    std::vector<Event> eventsNamed(const std::string& name) const;

    // The running scene drawn into a new picture of the frame's size (first row = top).
    eng::Image* grab();
    // Writes <screenshot dir>/<name>_<W>x<H>.png of the running scene; fails the test if not.
    void shoot(const std::string& name);
    std::string sizeTag() const;

    // The album folder pictures go into.
    fs::path albumDir() const { return tmpDir / "pictures" / "Mellowby"; }
    std::vector<fs::path> albumFiles() const;

    fs::path tmpDir;
    std::unique_ptr<eng::HeadlessDriver> driver;
    std::unique_ptr<AppDelegate> app;
    eng::RecordingAudio* audio = nullptr;
    std::vector<std::string> logLines;
    std::vector<Event> events;
    int eventObserver = 0;
    eng::Size frame{1136, 640};

private:
    template <typename T>
    void collect(eng::Node* node, std::vector<T*>& out) const {
        if (node == nullptr) {
            return;
        }
        if (auto* hit = dynamic_cast<T*>(node)) {
            out.push_back(hit);
        }
        for (eng::Node* child : node->getChildren()) {
            collect<T>(child, out);
        }
    }
};

// A pixel of an RGBA image (first row = top), as r, g, b, a.
struct Pixel {
    int r = 0, g = 0, b = 0, a = 0;
};
Pixel pixelAt(const eng::Image& image, int x, int y);
// Largest channel difference of two pixels.
int colourDistance(const Pixel& p, const Pixel& q);
// A world design point in the pixels of a picture of the whole screen `picture` wide
// (first row = top).
eng::Vec2 toPicture(const eng::Vec2& world, const eng::Image& picture);

}  // namespace dresstest

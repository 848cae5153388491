// A small examination stage on the real resources: the pet with its body areas recorded, the
// x-ray plate with its viewer, the magnifying glass with its view and the thermometer, set up
// with the examination screen's numbers, and the three instrument handlers. Events and
// sounds are recorded; touches drive the tools as a child would.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "Classes/Depends/sprites/KDTargetRectSprite.h"
#include "Classes/ModelName.h"
#include "Classes/events/GameEvents.h"
#include "Classes/handler/MandifingGlassHandler.h"
#include "Classes/handler/Thernineterhandler.h"
#include "Classes/handler/XrayHandler.h"
#include "Classes/model/InjureInfo.h"
#include "tests/support/ScreenshotTool.h"
#include "tests/support/ShellFixture.h"

class ModelLayer;
class Magnify;
class Xray;

namespace eng {
class Sprite;
}

namespace instrumenttest {

// One game event as it was told.
struct SeenEvent {
    std::string name;
    GameEvents::Fields fields;
};

class InstrumentTest : public shelltest::ShellTest {
protected:
    void SetUp() override;
    void TearDown() override;

    // Launches at this frame size and builds the stage for `model` with the hidden ailment
    // `kind` (a fracture of bone `boneIndex`).
    void buildStage(ModelName model, int kind, int boneIndex = 0, float frameWidth = 1136,
                    float frameHeight = 640);

    // Sets the hidden ailment.
    static void setAilment(int kind, int boneIndex = 0);

    // The tool's collision rectangle in world coordinates and its centre.
    static eng::Rect collisionWorld(kids::KDTargetRectSprite* tool);
    // A point on screen where a touch grabs the tool (the middle of its visible part).
    static eng::Vec2 grabPoint(kids::KDTargetRectSprite* tool);
    // Presses the tool and drags it in `steps` frames so that its collision rectangle's
    // centre ends on `target`; the finger stays down.
    void pressAndDragTo(kids::KDTargetRectSprite* tool, const eng::Vec2& target, int steps = 12);
    // Moves the held finger by `delta` in `steps` frames.
    void moveBy(const eng::Vec2& delta, int steps = 8);
    // Lifts the held finger where it is.
    void lift();
    // Drag to `target`, lift, and let the glide back finish.
    void dropOn(kids::KDTargetRectSprite* tool, const eng::Vec2& target);

    // Centre of a recorded body area.
    static eng::Vec2 areaCentre(const std::string& name);

    // Events named `name` told since SetUp.
    std::vector<SeenEvent> events(const std::string& name) const;
    // Looping effects of that file playing now.
    int loopsPlaying(const std::string& file) const;
    // Times the effect `file` was started since SetUp (clearCalls resets).
    int timesPlayed(const std::string& file) const;

    // Writes <screenshots>/<name>.png and returns its path ("" when nothing was written).
    std::string shoot(const std::string& name);

    eng::Layer* m_pStage = nullptr;
    ModelLayer* m_pPet = nullptr;
    eng::Layer* m_pToolLayer = nullptr;
    eng::Layer* m_pViewLayer = nullptr;
    kids::KDTargetRectSprite* m_pXrayTool = nullptr;
    Xray* m_pXray = nullptr;
    ModelLayer* m_pXrayPet = nullptr;
    eng::Sprite* m_pXrayMask = nullptr;
    kids::KDTargetRectSprite* m_pMagnifierTool = nullptr;
    Magnify* m_pMagnify = nullptr;
    ModelLayer* m_pMagnifyPet = nullptr;
    kids::KDTargetRectSprite* m_pThermometerTool = nullptr;

    // Fresh handlers for every stage, as every examination screen has its own.
    std::unique_ptr<XrayHandler> m_xrayHandler;
    std::unique_ptr<MandifingGlassHandler> m_magnifyHandler;
    std::unique_ptr<Thernineterhandler> m_thermometerHandler;
    int m_iXrayFound = 0;
    int m_iMagnifyFound = 0;
    int m_iThermometerFound = 0;

    eng::Vec2 m_finger;
    std::unique_ptr<shelltest::ScreenshotTool> m_pShots;
    std::vector<SeenEvent> m_vEvents;
    int m_iObserver = -1;
};

}  // namespace instrumenttest

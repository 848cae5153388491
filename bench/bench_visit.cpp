// One full frame of the examination's looking stage through the software renderer, beside
// the time to copy one frame of the same size in memory, measured in the same run.
//
// Scene: the real examination screen with the real resources: background, the pet idling,
// its two outer injuries, the layout, the x-ray plate held over the pet with the skeleton showing
// through its window, and the magnifying glass held over the neck with the magnified copy of
// the pet inside the lens. Counters: frame_ms, memcpy_ms and ratio = frame_ms / memcpy_ms.

#include <benchmark/benchmark.h>

#include "bench/BenchSupport.h"

#include <cstring>
#include <vector>

#include "Classes/AppDelegate.h"
#include "Classes/DesignSpace.h"
#include "Classes/Depends/sprites/KDTargetRectSprite.h"
#include "Classes/layers/GameLayer.h"
#include "Classes/model/InjureManger.h"
#include "Classes/views/DoctorTipLayer.h"
#include "engine/audio/Audio.h"
#include "engine/core/Core.h"
#include "engine/platform/HeadlessDriver.h"
#include "engine/render/CairoRenderer.h"
#include "engine/render/Render.h"

namespace {

void BM_LookingStageFrame(benchmark::State& state) {
    const int width = static_cast<int>(state.range(0));
    const int height = static_cast<int>(state.range(1));
    eng::Log::setSink([](eng::LogLevel, const std::string&) {});
    eng::FileUtils::getInstance()->setResourceRoot(KV_SOURCE_RESOURCE_DIR);
    eng::RecordingAudio::install();
    eng::Random::seed(1);
    {
        eng::HeadlessDriver driver(static_cast<float>(width), static_cast<float>(height));
        AppDelegate app;
        app.setCurrentLanguageCode("en");
        driver.launch(app);

        GameLayer* game = GameLayer::create();
        game->buildModelByIndex(MODEL_DOG1);
        eng::Director::getInstance()->replaceScene(game->createScene());
        driver.stepFrame();
        // Straight to the looking stage: the tip away, the outer injuries done.
        for (eng::Node* child : game->getChildren()) {
            if (auto* tip = dynamic_cast<DoctorTipLayer*>(child)) {
                tip->removeFromParent();
                break;
            }
        }
        game->didExternalInjureCure();
        auto* manager = InjureManger::getInstance();
        const eng::Rect body = manager->getBoneRect("rash");
        const eng::Rect neck = manager->getBoneRect("neck");
        game->getXrayTool()->setPosition(eng::Vec2(body.getMidX(), body.getMidY() + 200));
        game->getMagnifierTool()->setPosition(eng::Vec2(neck.getMidX(), neck.getMidY()));
        driver.advance(0.5f);
        eng::Scene* scene = eng::Director::getInstance()->getRunningScene();

        eng::CairoRenderer renderer;
        renderer.setFrameFromView();
        // Every frame whole: the stage stands still, and a partial frame would draw nothing.
        renderer.setPartialRedraw(false);
        benchsupport::timeAgainstCopy(state, "frame_ms", static_cast<size_t>(width) * height * 4,
                                      [&] { renderer.renderScene(scene); });
        eng::Director::getInstance()->reset();
    }
    eng::AudioEngine::setInstance(nullptr);
    eng::Log::setSink(nullptr);
}

BENCHMARK(BM_LookingStageFrame)
    ->Args({1136, 640})
    ->Args({1920, 1080})
    ->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();

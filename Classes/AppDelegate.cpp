#include "Classes/AppDelegate.h"

#include "Classes/DesignSpace.h"
#include "Classes/Depends/extend/KDDialog.h"
#include "Classes/base/GameText.h"
#include "Classes/base/KDAudioPlayer.h"
#include "Classes/base/LayerBase.h"
#include "Classes/base/VoicePlayer.h"
#include "Classes/bridge/PlatformBridge.h"
#include "Classes/layers/DesignLayer.h"
#include "Classes/layers/HomeLayer.h"
#include "engine/audio/Audio.h"

bool AppDelegate::applicationDidFinishLaunching() {
    LaunchDelegate::applicationDidFinishLaunching();

    auto* files = eng::FileUtils::getInstance();
    files->addSearchPath("audio");
    files->addSearchPath("fonts");
    GameText::getInstance()->applyStoredLanguage();
    VoicePlayer::getInstance()->watchDialogs();
    DeviceServices::getInstance()->removeStaleTemporaries(DesignLayer::kAlbumName);

    eng::Scene* scene = HomeLayer::createScene();
    if (scene == nullptr) {
        // Nothing to show but a black screen: the game cannot start. The layout's reader has
        // said which file and what is wrong.
        return false;
    }
    eng::Director::getInstance()->runWithScene(scene);

    kids::KDDialog::m_strStudioJsonPath = "config/popup.json";
    kids::KDDialog::DefaultInitType = kids::KDDialog::kInitTypeStudio;
    return true;
}

void AppDelegate::applicationDidEnterBackground() {
    auto* director = eng::Director::getInstance();
    director->stopAnimation();
    director->pause();
    KDAudioPlayer::getInstance()->pauseBackGroundMusic();
    // Effects are stopped, not paused, so only the music has to be resumed on return.
    KDAudioPlayer::getInstance()->stopAllEffects();
}

void AppDelegate::applicationWillEnterForeground() {
    auto* director = eng::Director::getInstance();
    director->resume();
    director->startAnimation();
    KDAudioPlayer::getInstance()->resumeBackGroundMusic();
}

eng::Size AppDelegate::initDesignSize() {
    return eng::Size(960.0f, 640.0f);
}

bool AppDelegate::isEnableHDDisplay() {
    return false;
}

void AppDelegate::onFrameResized() {
    const eng::Size old = SCREEN_SIZE;
    _initialResolution();
    // The screen's pieces follow the centred design frame (relayout); a finger held through
    // the resize goes along with them, so the next move carries on from where the tool is.
    const eng::Vec2 frameMove((SCREEN_SIZE.width - old.width) * 0.5f,
                              (SCREEN_SIZE.height - old.height) * 0.5f);
    auto* director = eng::Director::getInstance();
    director->getEventDispatcher()->carryActiveTouches(frameMove);
    if (eng::View* view = director->getView()) {
        view->carryQueuedTouches(frameMove);
    }
    LayerBase::relayoutRunningScene();
}

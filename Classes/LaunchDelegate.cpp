/*
 * Brings the game up: makes sure a view exists, derives the design-space globals from its frame,
 * sets the frame rate, then builds the search paths and applies the stored sound state. The order
 * matters, because Localization reads the view's frame and RESOLUTION_TYPE, so both must be
 * settled before it builds its list. LayerBase later lays screens out by the SCREEN_SIZE written
 * here.
 */
#include "Classes/LaunchDelegate.h"

#include <cmath>
#include <memory>

#include "Classes/DesignSpace.h"
#include "Classes/Localization.h"
#include "Classes/base/KDGameControllerBase.h"

bool LaunchDelegate::applicationDidFinishLaunching() {
    auto* director = eng::Director::getInstance();
    if (director->getView() == nullptr) {
        director->setView(std::make_unique<eng::View>("CF"));
    }
    _initialResolution();
    director->setAnimationInterval(1.0 / 60.0);
    // A later launch in the same process (a test, a recreated window) rebuilds the paths
    // the first one set, for the frame and language of now.
    static bool s_bLaunchedBefore = false;
    if (s_bLaunchedBefore) {
        Localization::getInstance()->_initSearchPath();
    } else {
        Localization::getInstance();
        s_bLaunchedBefore = true;
    }
    // Setting the value just read is what applies the music and effect volumes at launch.
    KDGameControllerBase::setSoundState(KDGameControllerBase::getSoundState());
    return true;
}

void LaunchDelegate::_initialResolution() {
    eng::View* view = eng::Director::getInstance()->getView();
    const eng::Size frame = view->getFrameSize();
    if (frame.width <= 0.0f || frame.height <= 0.0f) {
        // Nothing sensible can be derived; keep the previous values.
        eng::logWarning("LaunchDelegate::_initialResolution: frame size %.0f x %.0f ignored",
                        frame.width, frame.height);
        return;
    }

    if (isEnableHDDisplay()) {
        if (isIPad()) {
            if (frame.width >= 2048 || frame.height >= 2048) {
                RESOLUTION_TYPE = 1;
            }
        } else {
            RESOLUTION_TYPE = 0;
        }
    }

    DESIGN_SIZE = initDesignSize();
    eng::Size d = CFSize(DESIGN_SIZE);
    float sx = frame.width / d.width;
    float sy = frame.height / d.height;
    // The smaller ratio leaves the visible screen at least as large as d on both axes. With d 960
    // x 640 and a frame of 1920 x 1080 the ratios are 2 and 1.6875, so SCREEN_SIZE becomes about
    // 1137.8 x 640 and DESIGN_OFFSET about 88.9 x 0.
    DESIGN_SCALE = sx < sy ? sx : sy;
    SCREEN_SIZE = eng::Size(frame.width / DESIGN_SCALE, frame.height / DESIGN_SCALE);
    view->setDesignResolutionSize(SCREEN_SIZE.width, SCREEN_SIZE.height,
                                  eng::ResolutionPolicy::NO_BORDER);
    DESIGN_OFFSET = eng::Size(std::fabs((SCREEN_SIZE.width - d.width) * 0.5f),
                              std::fabs((SCREEN_SIZE.height - d.height) * 0.5f));
    if (RESOLUTION_TYPE == 1) {
        // Halved last, since the view and DESIGN_OFFSET take the undivided size.
        SCREEN_SIZE = eng::Size(SCREEN_SIZE.width * 0.5f, SCREEN_SIZE.height * 0.5f);
    }
}

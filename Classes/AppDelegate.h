#pragma once

#include "Classes/LaunchDelegate.h"

// The game's application entry: starts on the home screen with a 960 x 640 design frame.
class AppDelegate : public LaunchDelegate {
public:
    AppDelegate() = default;

    // Start-up: resolution, search paths, sound state, the home screen, dialog defaults.
    bool applicationDidFinishLaunching() override;
    // Stops the frame loop, pauses the engine and the music, stops the effects.
    void applicationDidEnterBackground() override;
    // Resumes the engine, the frame loop and the music.
    void applicationWillEnterForeground() override;

    // 960 x 640.
    eng::Size initDesignSize() override;
    // false: the game always runs in plain design units.
    bool isEnableHDDisplay() override;

    // Recomputes the design-space globals and the design resolution after the window's
    // frame size changed, then lays the running screen and its pop-ups out again for them
    // (screens beneath it do so when they come back).
    void onFrameResized();
};

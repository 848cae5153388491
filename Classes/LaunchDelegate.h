#pragma once

#include "engine/core/Core.h"

// The launch framework under the game's application entry: design resolution, frame rate,
// resource search paths and the stored sound state.
class LaunchDelegate : public eng::Application {
public:
    // The design frame every screen is laid out in.
    virtual eng::Size initDesignSize() = 0;
    // Whether HD resolution (all design numbers doubled) may be used.
    virtual bool isEnableHDDisplay() = 0;

    // The framework's part of start-up; subclasses run it first.
    bool applicationDidFinishLaunching() override;

protected:
    // Fills the design-space globals from the view's frame size and sets the engine's
    // design resolution to the whole visible screen.
    void _initialResolution();
    // Whether the platform is a tablet whose HD frames use doubled design numbers.
    virtual bool isIPad() { return false; }
};

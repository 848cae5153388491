// Base of the program's application object: the backend calls these hooks when the program
// has launched and when it goes to the background or comes back.
#pragma once

#include <string>

namespace eng {

// Names under which the engine announces background and foreground, both as a custom event
// (EventDispatcher) and as a notification (NotificationCenter).
extern const char* const EVENT_COME_TO_BACKGROUND;
extern const char* const EVENT_COME_TO_FOREGROUND;

class Application {
public:
    Application();
    virtual ~Application();
    // The current application, or null.
    static Application* getInstance();

    // Set up and run the first scene; false ends the program.
    virtual bool applicationDidFinishLaunching() = 0;
    // The program went to the background.
    virtual void applicationDidEnterBackground() {}
    // The program is coming back.
    virtual void applicationWillEnterForeground() {}

    // What a backend calls when the program leaves: the hook, then the announcements.
    void enterBackground();
    // What a backend calls when the program comes back: the hook, then the announcements.
    void enterForeground();

    // Two-letter language code of the device ("en" unless set; may be empty).
    std::string getCurrentLanguageCode() const { return _language; }
    void setCurrentLanguageCode(const std::string& code) { _language = code; }

private:
    std::string _language = "en";
};

}  // namespace eng

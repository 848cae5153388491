/*
 * Keeps one process-wide pointer to the application object and announces its moves to and from the
 * background. Each move runs the subclass hook first, then sends the same name as a custom event
 * through the director's dispatcher and as a notification, so listeners find whatever the hook
 * prepared.
 */
#include "engine/core/Application.h"

#include <cctype>
#include <cstdlib>

#include "engine/core/Director.h"
#include "engine/core/EventDispatcher.h"
#include "engine/core/NotificationCenter.h"

namespace eng {

const char* const EVENT_COME_TO_BACKGROUND = "event_come_to_background";
const char* const EVENT_COME_TO_FOREGROUND = "event_come_to_foreground";

namespace {
Application* s_app = nullptr;

// The first two letters of LANG (e.g. "de_DE.UTF-8" -> "de"); "en" for C/POSIX or unset.
std::string languageFromEnvironment() {
    const char* lang = std::getenv("LANG");
    // The second character is read only after the first proved to be a letter, so an empty value
    // is not read past its end. "C" fails on its terminator and gives "en".
    if (!lang || !std::isalpha(static_cast<unsigned char>(lang[0])) ||
        !std::isalpha(static_cast<unsigned char>(lang[1]))) {
        return "en";
    }
    std::string code{static_cast<char>(std::tolower(static_cast<unsigned char>(lang[0]))),
                     static_cast<char>(std::tolower(static_cast<unsigned char>(lang[1])))};
    return code;
}
}  // namespace

Application::Application() : _language(languageFromEnvironment()) {
    s_app = this;
}

Application::~Application() {
    // A newer application may have taken over the pointer; destroying the older one then leaves it
    // in place.
    if (s_app == this) {
        s_app = nullptr;
    }
}

Application* Application::getInstance() {
    return s_app;
}

void Application::enterBackground() {
    applicationDidEnterBackground();
    Director::getInstance()->getEventDispatcher()->dispatchCustomEvent(EVENT_COME_TO_BACKGROUND);
    NotificationCenter::getInstance()->postNotification(EVENT_COME_TO_BACKGROUND);
}

void Application::enterForeground() {
    applicationWillEnterForeground();
    Director::getInstance()->getEventDispatcher()->dispatchCustomEvent(EVENT_COME_TO_FOREGROUND);
    NotificationCenter::getInstance()->postNotification(EVENT_COME_TO_FOREGROUND);
}

}  // namespace eng

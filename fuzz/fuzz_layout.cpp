// Layout files: any bytes give a widget tree or null with one log line, never a crash.
#include "engine/core/Core.h"
#include "engine/ui/UI.h"
#include "fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::quietLog();
    eng::ui::Widget* root =
        eng::GUIReader::getInstance()->widgetFromJsonString(fuzz::text(data, size), "fuzz.json");
    if (root != nullptr) {
        root->retain();
        root->release();
    }
    eng::AutoreleasePool::getInstance()->clear();
    return 0;
}

// The settings file: every readable key kept, the rest refused, never a crash.
#include "engine/core/SettingsFile.h"
#include "fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::quietLog();
    eng::SettingsFileContents contents = eng::readSettingsText(fuzz::text(data, size));
    (void)contents;
    return 0;
}

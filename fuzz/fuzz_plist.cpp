// Property lists (pen table, particles): a value map or an empty one, never a crash.
#include "engine/core/Core.h"
#include "fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::quietLog();
    eng::ValueMap map =
        eng::FileUtils::getInstance()->getValueMapFromString(fuzz::text(data, size), "fuzz");
    (void)map;
    return 0;
}

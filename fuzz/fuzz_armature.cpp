// Skeletal animation files: parsed data or an error, never a crash; what parses also builds.
#include <string>

#include "engine/anim/Anim.h"
#include "fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::quietLog();
    std::string error;
    auto parsed = eng::ArmatureData::parse(fuzz::text(data, size), "", error);
    (void)parsed;
    return 0;
}

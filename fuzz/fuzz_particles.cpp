// Particle files: a property list read into an emitter's settings or refused with one line.
#include "engine/core/Core.h"
#include "engine/render/ParticleSystemQuad.h"
#include "fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::quietLog();
    const eng::ValueMap map =
        eng::FileUtils::getInstance()->getValueMapFromString(fuzz::text(data, size), "fuzz");
    eng::ParticleSystemQuad::Config config;
    (void)eng::ParticleSystemQuad::parseConfig(map, "fuzz", config);
    return 0;
}

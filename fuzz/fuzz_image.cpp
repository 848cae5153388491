// Pictures: PNG and JPEG decoding of any bytes, bounded in memory, never a crash.
#include "engine/render/Render.h"
#include "fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::quietLog();
    eng::Image image;
    if (image.initWithImageData(data, size, "fuzz")) {
        (void)image.getPixel(0, 0);
    }
    return 0;
}

// Scripts: commands or "FILE:LINE: message", never a crash.
#include "app/Script.h"
#include "fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::quietLog();
    kv::ParsedScript script = kv::parseScript(fuzz::text(data, size), "fuzz.script");
    (void)script;
    return 0;
}

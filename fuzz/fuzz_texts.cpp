// Texts tables: every member of any type, any placeholders; never a crash or a throw, and a
// kept translation is safe to show with a name.
#include "Classes/base/TextTable.h"
#include "fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::quietLog();
    TextTable table = readTextTable(fuzz::text(data, size), "fuzz");
    for (const auto& [english, shown] : table.texts) {
        (void)textWithName(shown, english);
    }
    return 0;
}

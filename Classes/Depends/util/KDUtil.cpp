#include "Classes/Depends/util/KDUtil.h"

#include <cstdlib>
#include <vector>

namespace kids {

int32_t KDUtil::currentMilliSecond() {
    // seconds * 1000 + microseconds / 1000, kept in 32 bits; the wrap is done on unsigned
    // values so it is well defined.
    int64_t ms = eng::Clock::nowMilliseconds();
    return static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(ms)));
}

int32_t KDUtil::elapsedMilliSeconds(int32_t earlier, int32_t later) {
    // Modular subtraction: a wrap between the two readings still gives the short span.
    return static_cast<int32_t>(static_cast<uint32_t>(later) - static_cast<uint32_t>(earlier));
}

eng::Color4B KDUtil::changeStringToColor4B(const std::string& text) {
    if (text.size() <= 4) {
        return eng::Color4B(255, 255, 255, 255);
    }
    std::string body = text;
    if (body[0] == '{') {
        body = body.substr(1, body.size() - 2);
    }
    std::vector<std::string> pieces;
    size_t start = 0;
    while (true) {
        size_t comma = body.find(',', start);
        pieces.push_back(
            body.substr(start, comma == std::string::npos ? std::string::npos : comma - start));
        if (comma == std::string::npos) {
            break;
        }
        start = comma + 1;
    }
    uint8_t rgba[4] = {0, 0, 0, 0};
    for (size_t i = 0; i < pieces.size(); ++i) {
        // The C library's leading-integer rule; the low 8 bits are kept.
        long v = std::strtol(pieces[i].c_str(), nullptr, 10);
        rgba[i % 4] = static_cast<uint8_t>(static_cast<unsigned long>(v) & 0xFFu);
    }
    return eng::Color4B(rgba[0], rgba[1], rgba[2], rgba[3]);
}

}  // namespace kids

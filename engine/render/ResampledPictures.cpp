#include "engine/render/ResampledPictures.h"

#include <algorithm>

namespace eng {

namespace {

// Requests remembered while waiting for a second one: a screen's pictures and then some.
constexpr size_t kAsked = 256;

}  // namespace

bool ResampledPictures::seenBefore(const Key& key) {
    const auto it = std::find(_asked.begin(), _asked.end(), key);
    if (it != _asked.end()) {
        _asked.erase(it);
        return true;
    }
    if (_asked.size() >= kAsked) {
        _asked.erase(_asked.begin());
    }
    _asked.push_back(key);
    return false;
}

void ResampledPictures::makeRoom(size_t size) {
    while (!_pictures.empty() && _bytes + size > _budget) {
        const auto oldest =
            std::min_element(_pictures.begin(), _pictures.end(),
                             [](const auto& l, const auto& r) { return l->lastUse < r->lastUse; });
        _bytes -= (*oldest)->pixels.size() * 4;
        _pictures.erase(oldest);
    }
}

void ResampledPictures::nextFrame(uint64_t idleFrames) {
    ++_frame;
    const auto idle = [&](const std::unique_ptr<Picture>& p) {
        return p->lastFrame + idleFrames < _frame;
    };
    for (const auto& p : _pictures) {
        if (idle(p)) {
            _bytes -= p->pixels.size() * 4;
        }
    }
    _pictures.erase(std::remove_if(_pictures.begin(), _pictures.end(), idle), _pictures.end());
    if (_pictures.empty()) {
        _pictures.shrink_to_fit();
    }
}

void ResampledPictures::clear() {
    _pictures.clear();
    _asked.clear();
    _bytes = 0;
}

void ResampledPictures::findSpans(Picture& picture) {
    const int w = picture.key.width;
    const int h = picture.key.height;
    picture.spans.assign(static_cast<size_t>(h) * 4, 0);
    for (int y = 0; y < h; ++y) {
        const uint32_t* row = picture.pixels.data() + static_cast<size_t>(y) * w;
        int* span = &picture.spans[static_cast<size_t>(y) * 4];
        if (picture.opaque) {
            span[0] = span[1] = 0;
            span[2] = span[3] = w;
            continue;
        }
        int first = 0;
        int last = w;
        while (first < w && row[first] == 0) {
            ++first;
        }
        while (last > first && row[last - 1] == 0) {
            --last;
        }
        // The longest run of opaque pixels in between.
        int bestFrom = first, bestTo = first;
        for (int x = first; x < last;) {
            if ((row[x] >> 24) != 0xff) {
                ++x;
                continue;
            }
            const int from = x;
            while (x < last && (row[x] >> 24) == 0xff) {
                ++x;
            }
            if (x - from > bestTo - bestFrom) {
                bestFrom = from;
                bestTo = x;
            }
        }
        span[0] = first;
        span[1] = bestFrom;
        span[2] = bestTo;
        span[3] = last;
    }
}

}  // namespace eng

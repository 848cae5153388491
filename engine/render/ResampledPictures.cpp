/*
 * Decides which resampled pictures are worth keeping, which ones make way for others, and which
 * stretches of each row have to be drawn. The header's find() drives it: a miss passes through
 * seenBefore() and makeRoom(), the caller fills the pixels, and findRuns() indexes them. find()
 * adds width × height × 4 to the byte count, and removals here take the same amount off.
 * nextFrame() advances the frame number that makeRoom() and the idle test compare against.
 */
#include "engine/render/ResampledPictures.h"

#include <algorithm>

namespace eng {

namespace {

// Requests remembered while waiting for a second one: a screen's pictures and then some.
constexpr size_t kAsked = 256;

}  // namespace

// A hit also uses the key up. If find() then gets no room for the picture, the next request for it
// counts as a first one again.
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

bool ResampledPictures::makeRoom(size_t size) {
    // setBudget() can leave the budget below the bytes held, where the unsigned difference would
    // wrap to a huge value.
    size_t spare = _budget >= _bytes ? _budget - _bytes : 0;
    for (const auto& p : _pictures) {
        if (spare >= size) {
            break;
        }
        if (p->lastFrame != _frame) {
            spare += p->pixels.size() * 4;
        }
    }
    if (spare < size) {
        return false;
    }
    while (!_pictures.empty() && _bytes + size > _budget) {
        const auto oldest =
            std::min_element(_pictures.begin(), _pictures.end(), [&](const auto& l, const auto& r) {
                // This frame's pictures go last (never, as the count above shows).
                const bool lNow = l->lastFrame == _frame, rNow = r->lastFrame == _frame;
                return lNow != rNow ? rNow : l->lastUse < r->lastUse;
            });
        _bytes -= (*oldest)->pixels.size() * 4;
        _pictures.erase(oldest);
    }
    return true;
}

void ResampledPictures::nextFrame(uint64_t idleFrames) {
    ++_frame;
    const auto idle = [&](const std::unique_ptr<Picture>& p) {
        // With idleFrames 2, a picture last used in frame 10 stays through frame 12 and goes in
        // frame 13.
        return p->lastFrame + idleFrames < _frame;
    };
    // The bytes are taken off before remove_if, which leaves moved-from, possibly null pointers at
    // the tail.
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

void ResampledPictures::findRuns(Picture& picture) {
    // Transparent gaps shorter than kLeastGap are blended through, and opaque stretches
    // shorter than kLeastOpaque too: a run costs more than blending a few pixels.
    constexpr int kLeastGap = 32;
    constexpr int kLeastOpaque = 16;
    const int w = picture.key.width;
    const int h = picture.key.height;
    picture.runs.clear();
    picture.rows.assign(static_cast<size_t>(h) + 1, 0);
    for (int y = 0; y < h; ++y) {
        picture.rows[static_cast<size_t>(y)] = static_cast<uint32_t>(picture.runs.size());
        if (picture.opaque) {
            picture.runs.push_back({0, w, true});
            continue;
        }
        const uint32_t* row = picture.pixels.data() + static_cast<size_t>(y) * w;
        int x = 0;
        while (x < w) {
            while (x < w && row[x] == 0) {
                ++x;
            }
            if (x == w) {
                break;
            }
            // A stretch of paint up to the next long enough gap.
            const int from = x;
            int to = x;
            while (x < w) {
                if (row[x] != 0) {
                    to = ++x;
                    continue;
                }
                int gap = x;
                while (gap < w && row[gap] == 0) {
                    ++gap;
                }
                // A gap reaching the row's end closes the stretch whatever its length, so trailing
                // clear pixels are not drawn.
                if (gap == w || gap - x >= kLeastGap) {
                    break;
                }
                x = gap;
            }
            x = to;
            // Its long opaque stretches apart.
            int pending = from;
            // Pixels from `pending` on have no run yet. A stretch of 5 translucent, 20 opaque and
            // 3 translucent pixels gives 0-5 blended, 5-25 opaque, 25-28 blended; with only 10
            // opaque pixels it stays one blended run, 0-18.
            for (int i = from; i < to;) {
                if ((row[i] >> 24) != 0xff) {
                    ++i;
                    continue;
                }
                const int start = i;
                while (i < to && (row[i] >> 24) == 0xff) {
                    ++i;
                }
                if (i - start >= kLeastOpaque) {
                    if (pending < start) {
                        picture.runs.push_back({pending, start, false});
                    }
                    picture.runs.push_back({start, i, true});
                    pending = i;
                }
            }
            if (pending < to) {
                picture.runs.push_back({pending, to, false});
            }
        }
    }
    // The extra last entry lets the bottom row find its end as the others do.
    picture.rows[static_cast<size_t>(h)] = static_cast<uint32_t>(picture.runs.size());
}

}  // namespace eng

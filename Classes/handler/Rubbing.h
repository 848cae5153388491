// One move of a swab, a cotton ball or a brush over a stain: the stain fades by `step` per rub
// while it is above `last`, and a rub that finds it at or below `last` wipes it away. With easy
// touch one move counts for two rubs, so a treatment needs half the movement.
#pragma once

#include "Classes/base/ParentsSettings.h"

namespace Rubbing {

// The stain's opacity after one move, or -1 once it is wiped away.
inline int afterMove(int opacity, int step, int last, int rubs = ParentsSettings::rubsPerMove()) {
    for (int i = 0; i < rubs; ++i) {
        if (opacity <= last) {
            return -1;
        }
        opacity -= step;
    }
    return opacity;
}

}  // namespace Rubbing

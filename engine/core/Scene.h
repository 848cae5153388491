// The root of a screen's node tree. Its content size is the visible size.
#pragma once

#include "engine/core/Node.h"

namespace eng {

class Scene : public Node {
public:
    KV_CREATE_FUNC(Scene)
    bool init() override;
};

}  // namespace eng

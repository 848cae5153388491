// Everything of the engine's platform layer that is independent of a window system.
#pragma once

#include "engine/core/Application.h"
#include "engine/platform/HeadlessDriver.h"

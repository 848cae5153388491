#pragma once

// The audio module: the engine interface, the recorder used headless and in tests, and the
// name resolution every backend shares. The SDL2_mixer backend is in engine/audio/sdl/.
#include "engine/audio/AudioEngine.h"
#include "engine/audio/AudioFiles.h"
#include "engine/audio/RecordingAudio.h"

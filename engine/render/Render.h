#pragma once
// Everything the game draws: pictures and their codecs, textures and sprite frames with their
// caches, sprites, colour layers, labels, off-screen pictures, clipping, particles, the lens
// grid. Depends on engine/core. The game draws through the Renderer interface only: the
// software renderer behind it (CairoRenderer.h) is for the program and the engine's backends.

#include "engine/render/ClippingNode.h"
#include "engine/render/Image.h"
#include "engine/render/Label.h"
#include "engine/render/LayerColor.h"
#include "engine/render/Lens3D.h"
#include "engine/render/NodeGrid.h"
#include "engine/render/ParticleSystemQuad.h"
#include "engine/render/RenderTexture.h"
#include "engine/core/Renderer.h"
#include "engine/render/Sprite.h"
#include "engine/render/SpriteFrame.h"
#include "engine/render/SpriteFrameCache.h"
#include "engine/render/Texture2D.h"
#include "engine/render/TextureCache.h"

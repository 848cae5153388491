#pragma once
// Skeletal animation: armature files (docs/armature-format.md), the data cache, armatures,
// bones and the movement player. Depends on core and render.

#include "engine/anim/Armature.h"
#include "engine/anim/ArmatureAnimation.h"
#include "engine/anim/ArmatureData.h"
#include "engine/anim/ArmatureDataManager.h"
#include "engine/anim/Bone.h"

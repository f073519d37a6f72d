#pragma once
// Throwing items into the world: a shown, unrotated, top-level copy of an item template, optionally
// thrown up with a random sideways push, as broken blocks and chests scatter what they held.
#include <cstdint>

#include "platform/objects/math_types.h"

class Controller;
class Engine;
class Object;

// Copies item template `index` to `at`, standing for `count` items (its ItemInfo.itemCount);
// pushed: a force of (h, 240) once, h a whole number from -59 to 60 drawn anew. Returns the copy,
// or none when the index names no template.
Object* DropItemAt(Engine& e, const Controller& c, int32_t index, Vec3 at, bool pushed,
                   int32_t count = 1);

#pragma once
// Box2D's settings for this game, read by Box2D's own b2_settings.h (the build defines
// B2_USER_SETTINGS). The same as Box2D's defaults but for the largest polygon: every collider in
// the game is a box or a circle, and a polygon of at most four vertices keeps each block's copy
// of its shape in 96 bytes instead of 160. Boxes are made with the same four vertices as before,
// so every contact and query gives the same numbers.
#include <stdarg.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>

#define b2_lengthUnitsPerMeter 1.0f
#define b2_maxPolygonVertices 4

struct B2_API b2BodyUserData {
  uintptr_t pointer = 0;
};

struct B2_API b2FixtureUserData {
  uintptr_t pointer = 0;
};

struct B2_API b2JointUserData {
  uintptr_t pointer = 0;
};

B2_API void* b2Alloc_Default(int32 size);
B2_API void b2Free_Default(void* mem);
B2_API void b2Log_Default(const char* string, va_list args);

inline void* b2Alloc(int32 size) {
  return b2Alloc_Default(size);
}
inline void b2Free(void* mem) {
  b2Free_Default(mem);
}
inline void b2Log(const char* string, ...) {
  va_list args;
  va_start(args, string);
  b2Log_Default(string, args);
  va_end(args);
}

#pragma once
// The scenes as the game builds them, with taps and keys sent through the real input path;
// LevelButtons starts in an empty "Level".
#include <string>

#include "platform/objects/input.h"
#include "platform/ui/ui.h"
#include "support/real_level_fixture.h"

struct SceneTaps : RealLevelFixture {
  Input& in() { return engine->input(); }
  Vec2 CentreOf(const std::string& name) {
    Object* o = engine->ui().FindByName(name);
    EXPECT_NE(o, nullptr) << name;
    return o ? engine->ui().ScreenCenterOf(*o) : Vec2{};
  }
  // A mouse press and, a frame later, its release at a screen point.
  void Tap(Vec2 screen) {
    in().SetMousePosition(screen);
    in().SetMouseButton(true);
    Frames(1);
    in().SetMouseButton(false);
    Frames(1);
  }
  void Tap(const std::string& name) { Tap(CentreOf(name)); }
  // A key pressed in one frame and let go in the next.
  void PressKey(Key k) {
    in().SetKey(k, true);
    Frames(1);
    in().SetKey(k, false);
    Frames(1);
  }
  bool Shown(const ObjRef& o) const { return o && o->activeInHierarchy(); }
};

struct LevelButtons : SceneTaps {
  LevelButtons() { LoadEmptyLevel({0, 0}); }
  size_t Notes(const std::string& message) const {
    size_t n = 0;
    for (const auto& note : c->notifications()) n += note.message == message ? 1 : 0;
    return n;
  }
};

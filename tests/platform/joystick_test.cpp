// The on-screen joystick: pointer offset to axes, clamping, dead zone, knob, release to the gamepad
// stick; driven by direct pointer events and through the UI's pointer dispatch.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "platform/objects/engine.h"
#include "platform/objects/input.h"
#include "platform/objects/object.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/virtual_joystick.h"

namespace {

// A 200 x 200 pad (reference pixels) in the lower left, with a 60 x 60 knob, on a screen twice the
// reference size: the pad is 400 pixels wide, radius 200 pixels, centred at (300, 1140).
struct Stick {
  explicit Stick(PlatformKind platform = PlatformKind::Desktop)
      : engine([&] {
          EngineOptions o;
          o.screenWidth = 2560;
          o.screenHeight = 1440;
          o.platform = platform;
          return o;
        }()) {
    pad = engine.CreateObject("Joystick");
    Anchor(*pad->AddComponent<RectTransform>(), {0, 1}, {150, -150}, {200, 200});
    joystick = pad->AddComponent<VirtualJoystick>();
    knob = engine.CreateObject("Knob", pad)->AddComponent<RectTransform>();
    Anchor(*knob, {0.5f, 0.5f}, {0, 0}, {60, 60});
  }
  PointerEvent At(Vec2 offset, int pointerId = -1) const {
    return {pointerId, centre.x + offset.x, centre.y + offset.y};
  }
  Vec2 knobCentre() const {
    const Rect r = knob->ScreenRect();
    return {r.x + r.w / 2 - centre.x, r.y + r.h / 2 - centre.y};
  }

  Engine engine;
  Object* pad = nullptr;
  VirtualJoystick* joystick = nullptr;
  RectTransform* knob = nullptr;
  const Vec2 centre{300, 1140};
  static constexpr float kRadius = 200;
};

void ExpectVec(Vec2 got, Vec2 want, const std::string& what) {
  EXPECT_NEAR(got.x, want.x, 1e-4) << what;
  EXPECT_NEAR(got.y, want.y, 1e-4) << what;
}

TEST(VirtualJoystick, MapsThePointerOffsetToAxesWithYUpClampedAndADeadZone) {
  constexpr float r = Stick::kRadius;
  struct Case {
    const char* name;
    Vec2 offset;  // screen pixels from the pad's centre, y down
    Vec2 axes;
    Vec2 knob;  // where the knob's centre sits, screen pixels from the pad's centre
  };
  const std::vector<Case> cases = {
      {"centre", {0, 0}, {0, 0}, {0, 0}},
      {"full right", {r, 0}, {1, 0}, {r, 0}},
      {"full left", {-r, 0}, {-1, 0}, {-r, 0}},
      {"up", {0, -r}, {0, 1}, {0, -r}},
      {"down", {0, r}, {0, -1}, {0, r}},
      {"halfway", {0.3f * r, -0.4f * r}, {0.3f, 0.4f}, {0.3f * r, -0.4f * r}},
      {"beyond the rim", {2 * r, 0}, {1, 0}, {r, 0}},
      {"beyond diagonally", {3 * r, 4 * r}, {0.6f, -0.8f}, {0.6f * r, 0.8f * r}},
      {"inside the dead zone", {0.06f * r, -0.05f * r}, {0, 0}, {0.06f * r, -0.05f * r}},
      {"just outside it", {0.12f * r, 0}, {0.12f, 0}, {0.12f * r, 0}},
  };
  for (const Case& c : cases) {
    // Pressed at the point.
    {
      Stick s;
      s.engine.input().SetGamepadStick({0.5f, 0.5f});
      s.joystick->OnPointerDown(s.At(c.offset));
      ExpectVec(s.joystick->axes(), c.axes, std::string(c.name) + " on press");
      ExpectVec(s.engine.input().joystick(), c.axes, std::string(c.name) + " input on press");
      ExpectVec(s.knobCentre(), c.knob, std::string(c.name) + " knob");
      ExpectVec(s.knob->offset, c.knob * 0.5f, std::string(c.name) + " knob offset (reference)");
    }
    // Pressed at the centre, then dragged there with the mouse.
    {
      Stick s;
      s.engine.input().SetMouseButton(true);
      s.engine.input().SetMousePosition(s.centre);
      s.joystick->OnPointerDown(s.At({0, 0}));
      s.engine.input().SetMousePosition(s.centre + c.offset);
      s.engine.Frame(1.0 / 60);
      ExpectVec(s.joystick->axes(), c.axes, std::string(c.name) + " dragged");
      ExpectVec(s.engine.input().joystick(), c.axes, std::string(c.name) + " input dragged");
      ExpectVec(s.knobCentre(), c.knob, std::string(c.name) + " knob dragged");
    }
  }
}

TEST(VirtualJoystick, LettingGoCentresTheKnobAndHandsBackToTheGamepad) {
  const Vec2 gamepad{-0.25f, 0.75f};
  struct Case {
    const char* name;
    int pointer;
    void (*release)(Stick&);
  };
  const std::vector<Case> cases = {
      {"mouse release event", -1, [](Stick& s) { s.joystick->OnPointerUp(s.At({}, -1)); }},
      {"mouse button up", -1, [](Stick& s) { s.engine.input().SetMouseButton(false); }},
      {"finger release event", 4, [](Stick& s) { s.joystick->OnPointerUp(s.At({}, 4)); }},
      {"finger lifted", 4,
       [](Stick& s) {
         s.engine.input().SetTouch({4, TouchPhase::Ended, s.centre});
       }},
      {"touch cancelled", 4,
       [](Stick& s) {
         s.engine.input().SetTouch({4, TouchPhase::Canceled, s.centre});
       }},
      {"stick hidden", -1, [](Stick& s) { s.pad->SetActive(false); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Stick s;
    Input& in = s.engine.input();
    in.SetGamepadStick(gamepad);
    ExpectVec(in.joystick(), gamepad, "before the press");
    const Vec2 right{Stick::kRadius, 0};
    if (c.pointer < 0) {
      // The button goes down away from the pad, so the UI sends the stick no release of its own:
      // the stick must notice the button by itself.
      in.SetMousePosition({2000, 100});
      in.SetMouseButton(true);
      s.engine.Frame(1.0 / 60);
      in.SetMousePosition(s.centre + right);
    } else {
      in.SetTouch({c.pointer, TouchPhase::Began, s.centre + right});
    }
    s.joystick->OnPointerDown(s.At(right, c.pointer));
    s.engine.Frame(1.0 / 60);
    ASSERT_TRUE(s.joystick->held());
    EXPECT_EQ(s.joystick->pointerId(), c.pointer);
    ExpectVec(in.joystick(), {1, 0}, "held");

    // Other pointers neither take the stick nor let it go.
    s.joystick->OnPointerDown(s.At({0, -Stick::kRadius}, 9));
    s.joystick->OnPointerUp(s.At({}, 9));
    ExpectVec(in.joystick(), {1, 0}, "another pointer");

    c.release(s);
    s.engine.Frame(1.0 / 60);
    EXPECT_FALSE(s.joystick->held());
    ExpectVec(s.joystick->axes(), {0, 0}, "axes after release");
    ExpectVec(in.joystick(), gamepad, "joystick after release");
    ExpectVec(s.knob->offset, {0, 0}, "knob after release");
  }
}

TEST(VirtualJoystick, FollowsItsOwnFingerOnly) {
  Stick s(PlatformKind::Android);
  Input& in = s.engine.input();
  in.SetTouch({2, TouchPhase::Began, s.centre});
  s.joystick->OnPointerDown(s.At({}, 2));
  in.SetTouch({7, TouchPhase::Began, s.centre + Vec2{0, Stick::kRadius}});  // another finger
  s.engine.Frame(1.0 / 60);
  ExpectVec(in.joystick(), {0, 0}, "at the centre");
  in.SetTouch({2, TouchPhase::Moved, s.centre + Vec2{-Stick::kRadius / 2, 0}});
  in.SetTouch({7, TouchPhase::Moved, s.centre + Vec2{Stick::kRadius, 0}});
  s.engine.Frame(1.0 / 60);
  ExpectVec(in.joystick(), {-0.5f, 0}, "moved");
  s.engine.Frame(1.0 / 60);  // the finger rests (stationary): the value holds
  ExpectVec(in.joystick(), {-0.5f, 0}, "stationary");
  // The finger disappears without an end phase: the stick lets go.
  Stick gone(PlatformKind::Android);
  gone.joystick->OnPointerDown(gone.At({Stick::kRadius, 0}, 3));
  ExpectVec(gone.engine.input().joystick(), {1, 0}, "pressed");
  gone.engine.Frame(1.0 / 60);
  EXPECT_FALSE(gone.joystick->held());
  ExpectVec(gone.engine.input().joystick(), {0, 0}, "gone");
}

// Reads the joystick in its own Update, as the player does.
class StickReader : public Behaviour {
 public:
  COMPONENT_CLONE(StickReader)
  void Update() override { seen.push_back(engine().input().joystick()); }
  std::vector<Vec2> seen;
};

// Through the UI's pointer dispatch: a real mouse press on desktop, a real touch on a phone.
TEST(VirtualJoystick, WorksThroughThePointerDispatchAndIsReadTheSameFrame) {
  for (PlatformKind platform : {PlatformKind::Desktop, PlatformKind::Android}) {
    const bool touch = IsPhone(platform);
    SCOPED_TRACE(touch ? "touch" : "mouse");
    Stick s(platform);
    auto* reader = s.engine.CreateObject("Reader")->AddComponent<StickReader>();
    Input& in = s.engine.input();
    in.SetGamepadStick({0, -1});
    auto pointer = [&](std::optional<TouchPhase> phase, Vec2 offset) {
      const Vec2 at = s.centre + offset;
      if (touch) {
        in.SetTouch({1, phase.value_or(TouchPhase::Moved), at});
      } else {
        in.SetMousePosition(at);
        if (phase == TouchPhase::Began) in.SetMouseButton(true);
        if (phase == TouchPhase::Ended) in.SetMouseButton(false);
      }
    };
    pointer(TouchPhase::Began, {Stick::kRadius * 0.5f, 0});
    s.engine.Frame(1.0 / 60);
    ASSERT_TRUE(s.joystick->held()) << "the press did not reach the stick";
    EXPECT_EQ(s.joystick->pointerId(), touch ? 1 : -1);
    pointer(std::nullopt, {0, -Stick::kRadius * 2});  // dragged far up, off the pad
    s.engine.Frame(1.0 / 60);
    pointer(TouchPhase::Ended, {0, -Stick::kRadius * 2});
    s.engine.Frame(1.0 / 60);
    EXPECT_FALSE(s.joystick->held());
    ASSERT_EQ(reader->seen.size(), 3u);
    ExpectVec(reader->seen[0], {0.5f, 0}, "press frame");
    ExpectVec(reader->seen[1], {0, 1}, "drag frame");
    ExpectVec(reader->seen[2], {0, -1}, "release frame: the gamepad");
  }
}

}  // namespace

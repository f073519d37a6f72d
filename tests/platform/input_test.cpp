// Per-frame input: what the game reads of fingers whose events arrive within one frame.
#include "platform/objects/input.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// "id:phase@x" for every touch the game reads this frame.
std::vector<std::string> Read(const Input& in) {
  // Indexed by the numeric value of the phase, so these names must stay in the order of the
  // TouchPhase enumerators.
  static const char* const kPhases[] = {"began", "moved", "stationary", "ended", "cancelled"};
  std::vector<std::string> out;
  for (const Touch& t : in.touches()) {
    // Only x is printed, cut to a whole number; the cases therefore leave y at 0 and use whole x
    // values.
    out.push_back(std::to_string(t.fingerId) + ":" + kPhases[static_cast<int>(t.phase)] + "@" +
                  std::to_string(static_cast<int>(t.position.x)));
  }
  return out;
}

TEST(Input, AFingerThatComesDownReadsSoEvenIfItMovesOrLiftsInTheSameFrame) {
  struct Case {
    const char* name;
    std::vector<Touch> events;                   // all within the first frame
    // One entry for each frame; an empty list means that no touch is left to read. The order of
    // the touches within a frame is compared too.
    std::vector<std::vector<std::string>> read;  // frame by frame
  };
  const Case cases[] = {
      {"down and moved: one press, at the latest place",
       {{0, TouchPhase::Began, {10, 0}}, {0, TouchPhase::Moved, {30, 0}}},
       {{"1:stationary@40", "0:began@30"}, {"1:stationary@40", "0:stationary@30"}}},
      {"down and lifted: the press, then the lift",
       {{0, TouchPhase::Began, {10, 0}}, {0, TouchPhase::Ended, {12, 0}}},
       {{"1:stationary@40", "0:began@12"}, {"1:stationary@40", "0:ended@12"}, {"1:stationary@40"}}},
      {"down, moved and cancelled",
       {{3, TouchPhase::Began, {10, 0}},
        {3, TouchPhase::Moved, {20, 0}},
        {3, TouchPhase::Canceled, {25, 0}}},
       {{"1:stationary@40", "3:began@25"},
        {"1:stationary@40", "3:cancelled@25"},
        {"1:stationary@40"}}},
      {"a held finger that moves and lifts in a frame lifts in it",
       {{1, TouchPhase::Moved, {40, 0}}, {1, TouchPhase::Ended, {45, 0}}},
       {{"1:ended@45"}, {}}},
      {"two fingers, each its own",
       {{0, TouchPhase::Began, {10, 0}},
        {1, TouchPhase::Ended, {50, 0}},
        {0, TouchPhase::Ended, {11, 0}}},
       {{"1:ended@50", "0:began@11"}, {"0:ended@11"}, {}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Input in;
    // EndFrame closes the frame in which finger 1 came down, so the first tested frame reads it as
    // stationary at 40, not as began.
    in.SetTouch({1, TouchPhase::Began, {40, 0}});  // finger 1 is already down, at rest
    in.EndFrame();
    for (const Touch& t : c.events) in.SetTouch(t);
    // Each pass reads before EndFrame moves the touches on. For finger 0 that is down and lifted,
    // pass 0 reads began@12 (already the place of the lift), pass 1 ended@12, and pass 2 no longer
    // lists it.
    for (size_t frame = 0; frame < c.read.size(); ++frame) {
      SCOPED_TRACE(frame);
      EXPECT_EQ(Read(in), c.read[frame]);
      in.EndFrame();
    }
  }
}

// The right button and the wheel read in the frame they came, never on the left button's reads;
// under a full-screen ad (withheld) a press and a turn read as nothing, while a lift still reads.
TEST(Input, TheRightButtonAndTheWheelReadInTheirFrameAndNotUnderAnAd) {
  Input in;
  in.SetRightMouseButton(true);
  in.AddWheel(2);
  in.AddWheel(-3);
  EXPECT_TRUE(in.rightMouseDown());
  EXPECT_FALSE(in.mouseDown());
  EXPECT_FALSE(in.mouseHeld());
  EXPECT_EQ(in.wheel(), -1);
  in.Withhold();
  EXPECT_FALSE(in.rightMouseDown());
  EXPECT_EQ(in.wheel(), 0);
  in.EndFrame();
  EXPECT_FALSE(in.rightMouseDown());  // held, not pressed again
  EXPECT_EQ(in.wheel(), 0);
  in.SetRightMouseButton(false);
  in.Withhold();
  EXPECT_TRUE(in.rightMouseUp());
  in.EndFrame();
  EXPECT_FALSE(in.rightMouseUp());
  // A turn past any real frame's stays within its bounds instead of overflowing.
  for (int i = 0; i < 3; ++i) in.AddWheel(2'000'000'000);
  EXPECT_EQ(in.wheel(), 1000);
}

}  // namespace

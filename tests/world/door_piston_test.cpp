// Doors (look, passage, sound; opened and closed by the figure walking through) and the piston's
// moving head.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/audio/audio.h"
#include "platform/audio/audio_source.h"
#include "platform/physics/collider.h"
#include "platform/physics/rigidbody.h"
#include "platform/render/sprite_renderer.h"
#include "support/real_level_fixture.h"
#include "world/door.h"
#include "world/piston.h"

namespace {

struct Doors : RealLevelFixture {
  Doors() {
    LoadEmptyLevel({-4, 0});
    engine->audio().ClearHistory();
  }
  // A door whose cell covers the figure's height at y = 0 (its colliders sit 0.8 above it).
  Object* PlaceDoor(float x) { return Place(38, x, -0.8f); }
  static Door& door(Object* o) { return *o->GetComponent<Door>(); }
  static std::string look(Object* o) { return o->GetComponent<SpriteRenderer>()->sprite().name(); }
  static Collider& solid(Object* o) { return *o->GetComponents<Collider>()[0]; }
  static Collider& sensor(Object* o) { return *o->GetComponents<Collider>()[1]; }
  size_t DoorSounds() const {
    size_t n = 0;
    for (const SoundPlay& s : engine->audio().history())
      n += s.clip == "door" && s.object == c->object().name ? 1 : 0;
    return n;
  }
  // Walks the figure right at `speed` until it passes x (or the frames run out).
  void WalkRightTo(float x, float speed = 5, int maxFrames = 240) {
    for (int i = 0; i < maxFrames && player()->position().x < x; ++i) {
      player()->GetComponent<Rigidbody>()->SetVelocity({speed, 0});
      Frames(1);
    }
  }
};

TEST(DoorBlock, OpeningAndClosingSwitchTheLookAndTheSolidColliderWithTheDoorSound) {
  for (bool sound : {true, false}) {
    Doors f;
    f.state.globalSound = sound;
    Object* d = f.PlaceDoor(3);
    ASSERT_EQ(Doors::look(d), "door1");

    Doors::door(d).OpenDoor();
    EXPECT_TRUE(Doors::door(d).openned);
    EXPECT_EQ(Doors::look(d), "door0");
    EXPECT_FALSE(Doors::solid(d).enabled());
    EXPECT_TRUE(Doors::sensor(d).enabled());
    EXPECT_EQ(f.DoorSounds(), sound ? 1u : 0u);

    Doors::door(d).CloseDoor();
    EXPECT_FALSE(Doors::door(d).openned);
    EXPECT_EQ(Doors::look(d), "door1");
    EXPECT_TRUE(Doors::solid(d).enabled());
    EXPECT_TRUE(Doors::sensor(d).enabled());
    EXPECT_EQ(f.DoorSounds(), sound ? 2u : 0u);
    // The camera's fourth source plays doors.
    EXPECT_EQ(f.c->object().GetComponents<AudioSource>()[3]->isPlaying(), sound);
  }
}

// One passage, either way and at any pace, is one opening and one closing, each with its sound.
TEST(DoorBlock, TheFigureWalksThroughAClosedDoorThatClosesBehindIt) {
  const struct {
    float direction;  // 1 to the right, -1 to the left
    float speed;
  } cases[] = {{1, 5}, {-1, 5}, {1, Player::kWalkSpeed}, {-1, Player::kWalkSpeed}, {1, 2}, {-1, 2}};
  for (const auto& k : cases) {
    SCOPED_TRACE(testing::Message() << "direction " << k.direction << ", speed " << k.speed);
    Doors f;
    f.SetPlayer({-4 * k.direction, 0});
    Object* d = f.PlaceDoor(0);
    // The door's trigger spans x -0.8..0.8; the figure's widest collider is 0.76 across. At the
    // end of every frame the door must be open while the figure is well inside the doorway and
    // closed once it is clear (contacts are found at the start of a step, so they lag a step).
    int openFrames = 0, opens = 0, closes = 0;
    bool wasOpen = false;
    for (int i = 0; i < 600 && f.player()->position().x * k.direction < 3; ++i) {
      f.player()->GetComponent<Rigidbody>()->SetVelocity({k.speed * k.direction, 0});
      f.Frames(1);
      const float x = f.player()->position().x * k.direction;  // along the way
      const bool open = Doors::door(d).openned;
      openFrames += open ? 1 : 0;
      opens += open && !wasOpen ? 1 : 0;
      closes += !open && wasOpen ? 1 : 0;
      wasOpen = open;
      if (x > -0.9f && x < 1.0f) {
        EXPECT_TRUE(open) << x;
      } else if (x > 1.5f || x < -1.5f) {
        EXPECT_FALSE(open) << x;
      }
      EXPECT_EQ(Doors::look(d), open ? "door0" : "door1") << x;
      EXPECT_EQ(Doors::solid(d).enabled(), !open) << x;
    }
    EXPECT_GT(openFrames, 0);
    EXPECT_GE(f.player()->position().x * k.direction, 3);  // not held up by the door
    EXPECT_FALSE(Doors::door(d).openned);
    EXPECT_EQ(opens, 1);
    EXPECT_EQ(closes, 1);
    EXPECT_EQ(f.DoorSounds(), 2u);  // no closing and opening again between frames either
  }
}

TEST(DoorBlock, StandingInTheDoorwayKeepsItOpenWithoutReopening) {
  Doors f;
  Object* d = f.PlaceDoor(0);
  f.WalkRightTo(0);
  f.Frames(60);
  EXPECT_TRUE(Doors::door(d).openned);
  EXPECT_FALSE(Doors::solid(d).enabled());
  EXPECT_EQ(f.DoorSounds(), 1u);
}

TEST(DoorBlock, AClosedDoorStopsNothingThatDoesNotTouchIt) {
  Doors f;
  Object* d = f.PlaceDoor(4);
  f.Frames(30);
  EXPECT_FALSE(Doors::door(d).openned);
  EXPECT_EQ(f.DoorSounds(), 0u);
}

TEST(PistonBlock, TheHeadRisesAndComesBackAfterAFixedTimeThatALaterBounceDoesNotPostpone) {
  RealLevelFixture f;
  f.LoadEmptyLevel({-10, 0});
  Object* piston = f.Place(60, 0, 0);
  Object* head = piston->child(0);
  ASSERT_EQ(head->localPosition(), (Vec3{0, 0, 0}));
  auto& p = *piston->GetComponent<Piston>();

  p.ChangeSprite();
  EXPECT_EQ(head->localPosition(), (Vec3{0, 0.06f, 0}));
  f.Frames(18);  // 0.3 s: still up; a second bounce
  EXPECT_FLOAT_EQ(head->localPosition().y, 0.06f);
  p.ChangeSprite();
  f.Frames(8);  // 0.433 s after the first: its reset has come
  EXPECT_EQ(head->localPosition(), (Vec3{0, 0, 0}));
  // Raised again, the head is brought down by the second bounce's own reset at 0.7 s.
  head->SetLocalPosition({0, 0.06f, 0});
  f.Frames(14);  // 0.667 s
  EXPECT_FLOAT_EQ(head->localPosition().y, 0.06f);
  f.Frames(4);  // 0.733 s
  EXPECT_FLOAT_EQ(head->localPosition().y, 0);
}

}  // namespace

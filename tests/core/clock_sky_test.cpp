// The clock's effects in the real scenes: sleeping through the night, the sky's tint, the camera
// following the figure, and the sun and the moon.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "platform/physics/collider.h"
#include "platform/physics/rigidbody.h"
#include "platform/render/camera.h"
#include "platform/render/sprite_renderer.h"
#include "platform/ui/animator.h"
#include "platform/ui/ui_text.h"
#include "player/sleep_button.h"
#include "support/real_level_fixture.h"

namespace {

constexpr const char* kDaytime = "YOU CAN'T SLEEP WHEN IT'S DAYTIME";

struct ClockSky : RealLevelFixture {
  Object* bed = nullptr;

  // An empty level with the figure at rest at (0, 0); with a bed right under its feet (its top
  // inside the figure's trigger sensor, clear of the solid feet) touched for a few steps.
  explicit ClockSky(bool withBed = true) {
    LoadEmptyLevel({0, 0});
    if (!withBed) return;
    bed = Place(59, 0, 0);
    const Rect b = bed->GetComponent<Collider>()->Bounds();
    bed->SetPosition({0, -1.6f - (b.y + b.h), 0});
    Frames(3);
  }
  void PressSleep() { c->buttonsUI[4]->GetComponent<SleepButton>()->ButtonSleep(); }
  size_t Refusals() const {
    size_t n = 0;
    for (const auto& note : c->notifications())
      n += note.message == kDaytime && note.fontSize == 28 ? 1 : 0;
    return n;
  }
  std::vector<std::string> TriggersSince(uint64_t frame) const {
    std::vector<std::string> out;
    for (const auto& t : player()->GetComponent<Animator>()->triggerHistory())
      if (t.frame >= frame) out.push_back(t.name);
    return out;
  }
  bool sleepCover() const { return c->sleepUI->activeSelf(); }
};

// The sky sprite behind the world: child 0 of the main camera's object.
SpriteRenderer& SkyArt(Engine& e) {
  return *e.mainCamera()->object().child(0)->GetComponent<SpriteRenderer>();
}

void Settle(RealLevelFixture& f, float time, int frames) {
  f.state.time = time;
  f.Frames(frames);
}

// ---------------------------------------------------------------- sleeping

TEST(Sleep, RefusedOutsideTheNightOrWithoutABedOrWhenAlreadyAsleep) {
  const struct {
    const char* name;
    float time;
    bool bed;
    bool asleep;
  } cases[] = {{"at 18 exactly", 18, true, false},
               {"at 5 exactly", 5, true, false},
               {"at noon", 12, true, false},
               {"no bed", 20, false, false},
               {"already asleep", 20, true, true}};
  for (const auto& k : cases) {
    SCOPED_TRACE(k.name);
    ClockSky f(k.bed);
    Player& p = f.playerState();
    p.sleep = k.asleep;
    const Vec3 before = f.player()->position();
    f.state.time = k.time;
    f.PressSleep();
    EXPECT_EQ(f.Refusals(), 1u);
    EXPECT_EQ(p.sleep, k.asleep);
    EXPECT_FALSE(f.sleepCover());
    EXPECT_EQ(f.player()->position(), before);
    EXPECT_TRUE(f.TriggersSince(f.engine->frameCount()).empty());
    // No night passes: the clock only ticks on.
    f.Frames(200);
    EXPECT_NEAR(f.state.time, k.time, 0.2f);
    EXPECT_EQ(p.sleep, k.asleep);
  }
}

TEST(Sleep, WakesAtSevenOnTheNextDayOnlyWhenTheNightWasBeforeMidnight) {
  const struct {
    float time;
    int32_t day;
    int32_t wakeDay;
  } cases[] = {
      {20, 3, 4},
      {3, 4, 4},
      // The clock turns midnight while asleep and counts that day itself; waking adds none.
      {23.995f, 3, 4},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.time);
    ClockSky f;
    f.state.dayCount = k.day;
    f.c->dayCountText->text = "DAY " + std::to_string(k.day);
    f.state.time = k.time;
    f.PressSleep();
    EXPECT_EQ(f.Refusals(), 0u);
    f.Frames(125);  // past the 2 s before the clock is set
    EXPECT_EQ(f.state.dayCount, k.wakeDay);
    EXPECT_EQ(f.c->dayCountText->text, "DAY " + std::to_string(k.wakeDay));
    EXPECT_GE(f.state.time, 7.0f);
    EXPECT_LT(f.state.time, 7.01f);
    EXPECT_EQ(f.c->timeCountText->text, "7:00 AM");
  }
}

TEST(Sleep, TheFigureLiesOnTheBedTurnedAwayFromTheWayItFaces) {
  const struct {
    float bedFacing;
    float figureScaleBefore;
    float scaleX;
    float offsetX;
  } cases[] = {{1, 1, -1, 0.4f}, {-1, -1, 1, -0.4f}};
  for (const auto& k : cases) {
    SCOPED_TRACE(k.bedFacing);
    ClockSky f;
    f.bed->SetPosition({3.2f, f.bed->position().y, 0});
    f.bed->SetLocalScale({k.bedFacing, 1, 1});
    f.SetPlayer({3.2f, 0});
    f.Frames(3);
    ASSERT_EQ(f.playerState().bedCol, ObjRef(f.bed));
    f.player()->SetLocalScale({k.figureScaleBefore, 1.3f, 1});
    f.state.time = 22;
    f.PressSleep();
    const Vec3 at = f.player()->position();
    const Vec3 b = f.bed->position();
    EXPECT_FLOAT_EQ(at.x, b.x + k.offsetX);
    EXPECT_FLOAT_EQ(at.y, b.y + 0.8f);
    EXPECT_FLOAT_EQ(f.player()->localScale().x, k.scaleX);
    EXPECT_FLOAT_EQ(f.player()->localScale().y, 1.3f);
    // It stays there through the night, though its upright body overlaps the bed, and falls
    // and walks again once awake.
    f.player()->GetComponent<Rigidbody>()->SetGravityScale(1);
    f.Frames(120);
    EXPECT_FLOAT_EQ(f.player()->position().x, at.x);
    EXPECT_FLOAT_EQ(f.player()->position().y, at.y);
    f.Frames(120);
    EXPECT_FALSE(f.playerState().sleep);
    EXPECT_NE(f.player()->position().y, at.y);
  }
}

TEST(Sleep, LastsThreeAndAHalfSecondsUnderACoverOfThreeEvenWhenTheButtonHides) {
  ClockSky f;
  Player& p = f.playerState();
  f.state.time = 21;
  const uint64_t pressed = f.engine->frameCount();
  f.PressSleep();
  // Leaving the bed hides the sleep button; the night must go on regardless.
  f.c->buttonsUI[4]->SetActive(false);
  EXPECT_TRUE(p.sleep);
  EXPECT_TRUE(f.sleepCover());
  ASSERT_EQ(f.TriggersSince(pressed), std::vector<std::string>{"sleep"});

  const double t0 = f.engine->time();
  double coverOff = -1, awake = -1;
  while (f.engine->time() - t0 < 5 && awake < 0) {
    f.Frames(1);
    const double t = f.engine->time() - t0;
    if (coverOff < 0 && !f.sleepCover()) coverOff = t;
    if (awake < 0 && !p.sleep) awake = t;
  }
  EXPECT_NEAR(coverOff, 3.0, 1.5 / 60);
  EXPECT_NEAR(awake, 3.5, 1.5 / 60);
  const std::vector<std::string> triggers = f.TriggersSince(pressed);
  ASSERT_FALSE(triggers.empty());
  EXPECT_EQ(triggers.back(), "stay");
}

// ---------------------------------------------------------------- sky

float SkyBrightness(Engine& e) {
  return RGBToHSV(SkyArt(e).color).v;
}

TEST(Sky, BrightAtNoonAndDarkAtMidnightInBothScenes) {
  const struct {
    const char* scene;
    float time;
    float minV, maxV;
  } cases[] = {{"Level", 12, 0.95f, 1.0f},
               {"Level", 0, 0.15f, 0.2f},
               {"Menu", 12, 0.95f, 1.0f},
               {"Menu", 0, 0.15f, 0.2f}};
  for (const auto& k : cases) {
    SCOPED_TRACE(std::string(k.scene) + " at " + std::to_string(k.time));
    RealLevelFixture f;
    f.Load(k.scene);
    Settle(f, k.time, 600);
    const Color tint = SkyArt(*f.engine).color;
    const Hsv hsv = RGBToHSV(tint);
    EXPECT_GE(hsv.v, k.minV);
    EXPECT_LE(hsv.v, k.maxV);
    // Blue at noon, greyer at midnight.
    EXPECT_NEAR(hsv.h, k.time == 12 ? 0.56f : 0.584f, 0.005f);
    EXPECT_NEAR(hsv.s, k.time == 12 ? 0.79f : 0.55f, 0.01f);
    EXPECT_EQ(tint.a, 1.0f);
    EXPECT_EQ(f.engine->mainCamera()->backgroundColor, tint);
  }
}

TEST(Sky, AfterAJumpFromNightToSevenTheSkyBrightensGradually) {
  ClockSky f(false);
  Settle(f, 0, 600);
  const float dark = SkyBrightness(*f.engine);
  ASSERT_LT(dark, 0.2f);
  f.state.time = 7;
  float last = dark;
  for (int i = 0; i < 300; ++i) {
    f.Frames(1);
    const float v = SkyBrightness(*f.engine);
    ASSERT_GT(v, last) << "frame " << i;
    if (i == 0) {
      EXPECT_LT(v, dark + 0.02f);
    }
    if (i == 59) {
      EXPECT_LT(v, 0.7f);
    }
    last = v;
  }
  EXPECT_GT(last, 0.9f);
}

// ---------------------------------------------------------------- camera, sun and moon

TEST(FollowCamera, SettlesWithTheFigureCentredAndThreeQuartersBelowTheMiddle) {
  for (Vec2 at : {Vec2{30, 12}, Vec2{-45, -20}}) {
    SCOPED_TRACE(at.x);
    ClockSky f(false);
    f.SetPlayer(at);
    f.Frames(600);
    const Vec3 cam = f.engine->mainCamera()->object().position();
    const Vec3 figure = f.player()->position();
    EXPECT_NEAR(cam.x, figure.x, 0.01f);
    EXPECT_NEAR(cam.y - figure.y, 0.75f, 0.01f);
    EXPECT_EQ(cam.z, -10.0f);
    // The clouds trail at 0.8 of the camera's position.
    const Vec3 clouds = f.engine->FindByName("Clouds")->position();
    EXPECT_NEAR(clouds.x, cam.x * 0.8f, 0.01f);
    EXPECT_NEAR(clouds.y, cam.y * 0.8f, 0.01f);
  }
}

TEST(SunMoon, TheSunIsHighAtNoonAndTheMoonAtMidnightRisingOppositeEachOther) {
  const struct {
    float time;
    float sunAboveMoon;  // sun y - moon y
    float sunRightOfMoon;
  } cases[] = {{12, 34, 0}, {0, -34, 0}, {6, 0, 20}, {18, 0, -20}};
  for (const auto& k : cases) {
    SCOPED_TRACE(k.time);
    ClockSky f(false);
    f.Frames(600);  // the camera settles on the figure
    Settle(f, k.time, 60);
    const Vec3 sun = f.engine->FindByName("Sun")->position();
    const Vec3 moon = f.engine->FindByName("Moon")->position();
    EXPECT_NEAR(sun.y - moon.y, k.sunAboveMoon, 0.5f);
    EXPECT_NEAR(sun.x - moon.x, k.sunRightOfMoon, 0.5f);
    // Both circle a point 8 below the camera, drifting at 0.8 of its pace.
    const Vec3 cam = f.engine->mainCamera()->object().position();
    EXPECT_NEAR((sun.x + moon.x) / 2, cam.x * 0.8f, 0.05f);
    EXPECT_NEAR((sun.y + moon.y) / 2, cam.y - 8, 0.05f);
    EXPECT_EQ(sun.z, 0.0f);
  }
}

}  // namespace

// Animator: trigger history, keyframe clips on child paths, looping, chaining, alpha, time base.
#include "platform/ui/animator.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/objects/engine.h"
#include "platform/objects/object.h"
#include "platform/render/sprite_renderer.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/ui_image.h"
#include "platform/ui/ui_text.h"

namespace {

// Ten frames make one second, so Frames(n) advances n / 10 s at time scale 1. The sum of such
// steps is not exact, hence EXPECT_NEAR on values sampled mid-clip.
constexpr double kDt = 0.1;  // frame time of these tests

// The path leads from the animator's object to the animated one. An empty path means the object
// itself; a step is a child's name or its index.
AnimationTrack Track(std::string path, AnimProperty p, std::vector<Keyframe> keys) {
  return {std::move(path), p, std::move(keys)};
}

// Leaving `next` empty makes a clip that chains to nothing: a one-shot then holds its last pose.
AnimationClip Clip(std::string name, bool loop, std::vector<AnimationTrack> tracks,
                   std::string next = "") {
  AnimationClip c;
  c.name = std::move(name);
  c.loop = loop;
  c.next = std::move(next);
  c.tracks = std::move(tracks);
  return c;
}

TEST(Animator, SampleTrackInterpolatesAndHolds) {
  // Rises, stays flat from 1 to 2, then falls through zero, so one track covers interpolation, a
  // hold between equal keys and a negative slope.
  const AnimationTrack t = Track("", AnimProperty::PosX, {{0, 0}, {1, 10}, {2, 10}, {3, -20}});
  struct Case {
    float time, value;
  };
  // At 2.5 the value is halfway from 10 to -20, which is -5. Times before the first key or after
  // the last give that key's value, without extrapolation.
  const Case cases[] = {{-1, 0},    {0, 0},     {0.25f, 2.5f}, {1, 10},
                        {1.5f, 10}, {2.5f, -5}, {3, -20},      {99, -20}};
  for (const Case& c : cases) EXPECT_FLOAT_EQ(SampleTrack(t, c.time), c.value) << c.time;
  // A single key applies at any time, even before its own time of 5. The next check fixes 0 as the
  // value of a track without keys.
  EXPECT_FLOAT_EQ(SampleTrack(Track("", AnimProperty::PosX, {{5, 7}}), 0), 7);
  EXPECT_FLOAT_EQ(SampleTrack(Track("", AnimProperty::PosX, {}), 1), 0);

  EXPECT_EQ(AnimPropertyFromName("scaleY"), AnimProperty::ScaleY);
  EXPECT_EQ(AnimPropertyName(AnimProperty::Alpha), "alpha");
  // An unknown name gives an empty result rather than falling back to some property.
  EXPECT_FALSE(AnimPropertyFromName("colour"));
}

// A chain of three objects, figure, Body and Arm, in which each child is child 0 of its parent, so
// both index and name paths can reach it.
class AnimatorScene : public testing::Test {
 protected:
  AnimatorScene() {
    figure_ = engine_.CreateObject("MAN1");
    body_ = engine_.CreateObject("Body", figure_);
    arm_ = engine_.CreateObject("Arm", body_);
    arm_->SetLocalPosition({0, 0, 0});
  }
  // Adds an animator set up before its first OnEnable, as a scene build does.
  template <class F>
  Animator* AddAnimator(Object* o, F setup) {
    // Between BeginBuild and EndBuild the new component is not enabled yet, so `setup` can fill in
    // the clips and defaultClip that OnEnable needs to start playing. A plain AddComponent would
    // enable it before it has any clip.
    engine_.BeginBuild();
    Animator* a = o->AddComponent<Animator>();
    setup(*a);
    engine_.EndBuild();
    return a;
  }
  void Frames(int n) {
    for (int i = 0; i < n; ++i) engine_.Frame(kDt);
  }
  Engine engine_;
  Object* figure_;
  Object* body_;
  Object* arm_;
};

TEST_F(AnimatorScene, TriggersAreRecordedWithFramesAndPlayTheirClip) {
  Animator* anim = figure_->AddComponent<Animator>();
  // "0/Arm" here and "Body/0" in the next clip mix indices and names in opposite order, yet both
  // must reach the same arm.
  anim->clips.push_back(Clip("run", true, {Track("0/Arm", AnimProperty::PosX, {{0, 0}, {1, 2}})}));
  anim->clips.push_back(Clip("stay", false, {Track("Body/0", AnimProperty::PosX, {{0, -1}})}));
  Frames(2);
  anim->SetTrigger("run");
  // The track runs from 0 to 2 in one second, so 0.3 s gives 0.6.
  Frames(3);  // 0.3 s into "run"
  EXPECT_EQ(anim->currentClip(), "run");
  EXPECT_NEAR(arm_->localPosition().x, 0.6f, 1e-4);
  anim->SetTrigger("jump1");  // no clip: recorded only
  EXPECT_EQ(anim->currentClip(), "run");
  Frames(1);
  // No frame runs before the check below, so SetTrigger itself must apply the pose at time 0.
  anim->SetTrigger("stay");
  EXPECT_FLOAT_EQ(arm_->localPosition().x, -1);  // a clip's first pose shows at once

  ASSERT_EQ(anim->triggerHistory().size(), 3u);
  // The frame is the number of frames finished when the trigger was set: 2, then 2 + 3 = 5, then 5
  // + 1 = 6.
  const std::vector<std::pair<std::string, uint64_t>> expected = {
      {"run", 2}, {"jump1", 5}, {"stay", 6}};
  for (size_t i = 0; i < expected.size(); ++i) {
    EXPECT_EQ(anim->triggerHistory()[i].name, expected[i].first);
    EXPECT_EQ(anim->triggerHistory()[i].frame, expected[i].second);
  }
}

TEST_F(AnimatorScene, LoopsWrapAndOneShotsHoldOrChainToNext) {
  Animator* anim = AddAnimator(figure_, [](Animator& a) {
    a.clips.push_back(Clip("swing", true, {Track("0", AnimProperty::Rotation, {{0, 0}, {1, 90}})}));
    a.clips.push_back(
        Clip("jump", false, {Track("0", AnimProperty::PosY, {{0, 0}, {0.45f, 1}})}, "land"));
    a.clips.push_back(
        Clip("land", false, {Track("0", AnimProperty::ScaleY, {{0, 0.5f}, {0.15f, 1}})}));
    a.defaultClip = "swing";
  });
  // At 0.3 s into the loop the rotation is 0.3 * 90 = 27 degrees; without wrapping it would hold
  // at 90.
  Frames(13);  // the default clip started at creation; 1.3 s wraps to 0.3 s
  EXPECT_NEAR(body_->localRotation(), 27, 1e-3);
  EXPECT_TRUE(anim->playing());

  anim->SetTrigger("jump");
  // The clip ends 0.05 s before the fifth frame does. "land" still shows its first pose, 0.5, so
  // that remainder is not carried over; carried over, it would give a scale of about 0.67.
  Frames(5);  // passes 0.45: last pose, then "land" starts
  EXPECT_FLOAT_EQ(body_->localPosition().y, 1);
  EXPECT_EQ(anim->currentClip(), "land");
  EXPECT_FLOAT_EQ(body_->localScale().y, 0.5f);
  Frames(3);  // "land" ends and holds its last pose
  EXPECT_EQ(anim->currentClip(), "land");
  // A finished one-shot stays the current clip, so only playing() tells that it has ended.
  EXPECT_FALSE(anim->playing());
  EXPECT_FLOAT_EQ(body_->localScale().y, 1);
  EXPECT_NEAR(body_->localRotation(), 27, 1e-3);  // other clips' properties stay as they were
}

TEST_F(AnimatorScene, AlphaFadesTheTargetAndItsChildrenKeepingTheirColours) {
  Object* banner = engine_.CreateObject("Banner");
  Stretch(*banner->AddComponent<RectTransform>());
  UiImage* bg = banner->AddComponent<UiImage>();
  bg->color = {1, 1, 1, 0.8f};
  Object* label = engine_.CreateObject("Text", banner);
  UiText* text = label->AddComponent<UiText>("GAME SAVED");
  // Sits on the arm, which is not below the banner, to show that the fade stays within the
  // banner's own objects.
  SpriteRenderer* sprite = arm_->AddComponent<SpriteRenderer>();

  Animator* anim = AddAnimator(banner, [](Animator& a) {
    a.clips.push_back(Clip("idle", false, {Track("", AnimProperty::Alpha, {{0, 0}})}));
    // Holds full alpha for one second, fades out during the next, then chains to "idle", which
    // keeps the banner invisible.
    a.clips.push_back(
        Clip("fade", false, {Track("", AnimProperty::Alpha, {{0, 1}, {1, 1}, {2, 0}})}, "idle"));
    a.defaultClip = "idle";
  });
  Frames(1);
  EXPECT_FLOAT_EQ(bg->EffectiveColor().a, 0);
  EXPECT_FLOAT_EQ(text->EffectiveColor().a, 0);

  anim->SetTrigger("fade");
  // The animated alpha is 0.5 here. It multiplies the component's own colour, so the background
  // shows 0.8 * 0.5 = 0.4 while its stored alpha stays 0.8.
  Frames(15);  // 1.5 s: half way down
  EXPECT_NEAR(text->animatedAlpha, 0.5f, 1e-4);
  EXPECT_NEAR(bg->EffectiveColor().a, 0.4f, 1e-4);
  EXPECT_FLOAT_EQ(bg->color.a, 0.8f);         // the game's colour is untouched
  EXPECT_FLOAT_EQ(sprite->animatedAlpha, 1);  // outside the banner

  // A new message during the fade restarts it at full alpha.
  anim->SetTrigger("fade");
  // Read without running a frame, so the restart must take effect inside SetTrigger.
  EXPECT_FLOAT_EQ(text->EffectiveColor().a, 1);
}

TEST_F(AnimatorScene, UnscaledTimeRunsDuringPauseAndDisabledAnimatorsStandStill) {
  const AnimationClip slide =
      Clip("slide", false, {Track("", AnimProperty::PosX, {{0, 0}, {1, 1}})});
  Animator* game = AddAnimator(body_, [&](Animator& a) {
    a.clips.push_back(slide);
    a.defaultClip = "slide";
  });
  // The same clip on unscaled time. The arm is a child of the body, but the checks read local
  // positions, so the two animators do not disturb each other's results.
  AddAnimator(arm_, [&](Animator& a) {
    a.clips.push_back(slide);
    a.defaultClip = "slide";
    a.unscaledTime = true;
  });

  engine_.SetTimeScale(0);  // paused
  // Four paused frames add 0 s of scaled time and 0.4 s of unscaled time.
  Frames(4);
  EXPECT_FLOAT_EQ(body_->localPosition().x, 0);
  EXPECT_NEAR(arm_->localPosition().x, 0.4f, 1e-4);

  engine_.SetTimeScale(1);
  game->SetEnabled(false);  // like TNT switching its animator off
  Frames(3);
  EXPECT_FLOAT_EQ(body_->localPosition().x, 0);
  game->SetTrigger("slide");  // recorded, but a disabled animator does not move
  Frames(2);
  EXPECT_FLOAT_EQ(body_->localPosition().x, 0);
  EXPECT_EQ(game->triggerHistory().size(), 1u);
  game->SetEnabled(true);
  // Only these two frames count, giving 0.2. If the five frames spent disabled had counted as
  // well, x would be 0.7.
  Frames(2);
  EXPECT_NEAR(body_->localPosition().x, 0.2f, 1e-4);
}

TEST_F(AnimatorScene, CopiesKeepClipsButNotHistory) {
  Animator* anim = figure_->AddComponent<Animator>();
  anim->clips.push_back(Clip("wave", true, {Track("0/0", AnimProperty::ScaleX, {{0, 1}, {1, 3}})}));
  // Gives the original a history entry and a running clip, so an empty history on the copy means
  // something.
  anim->SetTrigger("wave");
  // Stops the original, so its arm keeps scale 1 during the frames below. The copy is then
  // activated on its own.
  figure_->SetActive(false);
  Object* copy = engine_.Instantiate(*figure_, Vec3{5, 0, 0});
  copy->SetActive(true);
  Animator* copied = copy->GetComponent<Animator>();
  ASSERT_NE(copied, nullptr);
  EXPECT_TRUE(copied->triggerHistory().empty());
  ASSERT_EQ(copied->clips.size(), 1u);
  copied->SetTrigger("wave");
  // Half a second takes the scale halfway from 1 to 3. The index path must resolve from the copy's
  // own root, or the template's arm would move instead.
  Frames(5);
  EXPECT_NEAR(copy->ChildAt({0, 0})->localScale().x, 2, 1e-4);
  EXPECT_FLOAT_EQ(arm_->localScale().x, 1);  // the template's child is not animated
}

}  // namespace

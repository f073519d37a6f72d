#pragma once
// Keyframe animation and named triggers.
//
// SetTrigger(name) records the trigger (name and frame number) in the animator's history, which the
// state dump reads, and plays the clip of that name when the animator has one (restarting it when
// it is already playing). Triggers with no clip are only recorded.
//
// A clip is plain data: tracks, each animating one property of one object found by a path from the
// animator's object, with keyframes interpolated linearly and held before the first and after the
// last. At its end a clip loops, or holds its last pose and then plays `next` when it names a clip.
// When the animator is enabled (at start, and after being switched on again) the default clip
// plays, unless a trigger chose a clip while it was off; a disabled animator stands still and
// forgets its clip. Time is game time unless `unscaledTime` is set (a banner that must keep fading
// during pause).
//
// Properties: posX, posY (local position), rotation (local, degrees), scaleX, scaleY (local),
// alpha. Alpha sets the `animatedAlpha` factor of every SpriteRenderer, UiImage and UiText on the
// target and its descendants; it multiplies their colour's alpha when drawn, so the colours the
// game sets are kept.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/objects/component.h"
#include "platform/objects/object.h"

enum class AnimProperty { PosX, PosY, Rotation, ScaleX, ScaleY, Alpha };

// "posX", "posY", "rotation", "scaleX", "scaleY", "alpha".
std::optional<AnimProperty> AnimPropertyFromName(std::string_view name);
std::string_view AnimPropertyName(AnimProperty p);

struct Keyframe {
  float time = 0;  // seconds from the clip's start
  float value = 0;
};

struct AnimationTrack {
  // Child steps from the animator's object separated by '/': a step of digits only is a child
  // index, any other a child name; "" is the animator's object itself. Example: "0/Arm/1".
  std::string path;
  AnimProperty property = AnimProperty::PosX;
  std::vector<Keyframe> keys;  // in time order
};

struct AnimationClip {
  std::string name;
  bool loop = false;
  std::string next;  // played when a non-looping clip ends; "" holds the last pose
  // Seconds; 0 means the time of the last keyframe of any track.
  float length = 0;
  std::vector<AnimationTrack> tracks;

  float Duration() const;
};

// The value of a track at a time (linear between keys, held outside them); 0 without keys.
float SampleTrack(const AnimationTrack& track, float time);

class Animator : public Behaviour {
 public:
  COMPONENT_CLONE(Animator)
  static constexpr size_t kHistoryLimit = 4096;

  struct TriggerRecord {
    std::string name;
    uint64_t frame = 0;  // Engine::frameCount() when it was set
  };

  Animator() = default;
  // A copy has the clips and settings, not the history or the playing state.
  Animator(const Animator& other);

  std::vector<AnimationClip> clips;
  std::string defaultClip;
  bool unscaledTime = false;
  float speed = 1;

  void SetTrigger(const std::string& name);
  // Plays the named clip from its start; false (and nothing changes) when there is none.
  bool Play(std::string_view name);
  void Stop();
  const AnimationClip* FindClip(std::string_view name) const;

  // The most recent triggers, oldest first (at most kHistoryLimit; triggerCount counts them all).
  const std::vector<TriggerRecord>& triggerHistory() const { return history_; }
  uint64_t triggerCount() const { return triggerCount_; }
  // The clip playing or holding its last pose; "" when none.
  const std::string& currentClip() const { return current_; }
  float clipTime() const { return time_; }
  // A clip is advancing (not stopped, not holding the end of a clip without `next`).
  bool playing() const { return !current_.empty() && !finished_; }

  // Runs after the game's own Update steps, so a trigger set this frame shows this frame.
  int ExecutionOrder() const override { return 1000; }
  void OnEnable() override;
  void OnDisable() override;
  void Update() override;

 private:
  void Apply(const AnimationClip& clip, float time);
  Object* Resolve(const std::string& path) const;

  std::vector<TriggerRecord> history_;
  uint64_t triggerCount_ = 0;
  std::string current_;
  float time_ = 0;
  bool finished_ = false;
};

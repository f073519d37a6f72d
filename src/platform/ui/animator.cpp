/*
 * Poses objects from keyframed clips and records named triggers. Play chooses a clip by name and
 * resets the clock; each Update then advances time_, and Apply samples every track that has keys
 * and writes the value to the object that Resolve finds from its path. current_, time_ and
 * finished_ are the playing state shared by these steps. current_ holds a name, not a pointer, so
 * the clip is looked up again each frame and `clips` may change in between.
 */
#include "platform/ui/animator.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>

#include "platform/objects/engine.h"
#include "platform/render/sprite_renderer.h"
#include "platform/ui/ui_image.h"
#include "platform/ui/ui_text.h"

namespace {

constexpr std::array<std::pair<AnimProperty, std::string_view>, 6> kPropertyNames = {{
    {AnimProperty::PosX, "posX"},
    {AnimProperty::PosY, "posY"},
    {AnimProperty::Rotation, "rotation"},
    {AnimProperty::ScaleX, "scaleX"},
    {AnimProperty::ScaleY, "scaleY"},
    {AnimProperty::Alpha, "alpha"},
}};

// Every descendant gets the same factor; nothing is multiplied down the tree. When two alpha
// tracks of a clip cover one object, the later track overwrites the earlier.
void SetAlpha(Object& o, float alpha) {
  for (const auto& c : o.components()) {
    if (auto* s = dynamic_cast<SpriteRenderer*>(c.get())) s->animatedAlpha = alpha;
    if (auto* i = dynamic_cast<UiImage*>(c.get())) i->animatedAlpha = alpha;
    if (auto* t = dynamic_cast<UiText*>(c.get())) t->animatedAlpha = alpha;
  }
  for (Object* child : o.children()) SetAlpha(*child, alpha);
}

}  // namespace

std::optional<AnimProperty> AnimPropertyFromName(std::string_view name) {
  for (const auto& [p, n] : kPropertyNames) {
    if (n == name) return p;
  }
  return std::nullopt;
}

std::string_view AnimPropertyName(AnimProperty p) {
  for (const auto& [q, n] : kPropertyNames) {
    if (q == p) return n;
  }
  return "";
}

// A set length wins even when keys lie beyond it: with length 1, a key at 2 s is never reached.
// Otherwise only the last key of each track is read, which relies on keys being in time order;
// without keys the result is 0.
float AnimationClip::Duration() const {
  if (length > 0) return length;
  float last = 0;
  for (const AnimationTrack& t : tracks) {
    if (!t.keys.empty()) last = std::max(last, t.keys.back().time);
  }
  return last;
}

// With keys (0 s, 10) and (2 s, 20), time 0.5 gives f = 0.25 and the value 12.5. Two keys at one
// time make a jump: at that time the later one's value is taken.
float SampleTrack(const AnimationTrack& track, float time) {
  const std::vector<Keyframe>& k = track.keys;
  if (k.empty()) return 0;
  if (!(time > k.front().time)) return k.front().value;  // also NaN
  if (time >= k.back().time) return k.back().value;
  // First key after `time`; the one before it exists because time > the first key's time.
  auto after = std::upper_bound(k.begin(), k.end(), time,
                                [](float t, const Keyframe& key) { return t < key.time; });
  const Keyframe& b = *after;
  const Keyframe& a = *(after - 1);
  const float span = b.time - a.time;
  // Guards the division against keys that are out of time order.
  if (!(span > 0)) return b.value;
  const float f = (time - a.time) / span;
  return a.value + (b.value - a.value) * f;
}

Animator::Animator(const Animator& other)
    : Behaviour(other),
      clips(other.clips),
      defaultClip(other.defaultClip),
      unscaledTime(other.unscaledTime),
      speed(other.speed) {}

const AnimationClip* Animator::FindClip(std::string_view name) const {
  for (const AnimationClip& c : clips) {
    if (c.name == name) return &c;
  }
  return nullptr;
}

void Animator::SetTrigger(const std::string& name) {
  // Without an object there is no engine to ask, so the frame is recorded as 0.
  const uint64_t frame = gameObject() ? engine().frameCount() : 0;
  ++triggerCount_;
  // Drops the oldest record, while triggerCount_ goes on: after 4097 triggers the history holds
  // 4096 and the count is 4097.
  if (history_.size() >= kHistoryLimit) history_.erase(history_.begin());
  history_.push_back({name, frame});
  Play(name);
}

bool Animator::Play(std::string_view name) {
  const AnimationClip* clip = FindClip(name);
  if (!clip) return false;
  current_ = clip->name;
  time_ = 0;
  finished_ = false;
  // Shows the first pose now rather than at the next Update. While off, only the state is set, and
  // OnEnable applies the pose.
  if (isActiveAndEnabled()) Apply(*clip, 0);
  return true;
}

void Animator::Stop() {
  current_.clear();
  time_ = 0;
  finished_ = false;
}

void Animator::OnEnable() {
  // A clip triggered before the animator was first shown keeps playing; else the default starts.
  if (current_.empty()) {
    if (!Play(defaultClip)) Stop();
  } else if (const AnimationClip* clip = FindClip(current_)) {
    Apply(*clip, time_);
  }
}

void Animator::OnDisable() {
  // Clearing the clip here is what makes the next OnEnable start the default clip, unless Play is
  // called in between.
  Stop();
}

void Animator::Update() {
  if (current_.empty() || finished_) return;
  const AnimationClip* clip = FindClip(current_);
  if (!clip) {  // the clip list changed under it
    Stop();
    return;
  }
  const float dt = unscaledTime ? engine().unscaledDeltaTime() : engine().deltaTime();
  const float step = dt * speed;
  // A NaN added once would stay in time_ for the rest of the clip, so such a step is dropped.
  if (std::isfinite(step)) time_ += step;
  const float duration = clip->Duration();
  if (time_ < duration) {
    Apply(*clip, time_);
    return;
  }
  if (clip->loop) {
    // Keeps the overshoot so loops stay in step: at 4.5 s of a 2 s clip, time becomes 0.5. The
    // zero case is separate because fmod by 0 gives NaN.
    time_ = duration > 0 ? std::fmod(time_, duration) : 0;
    Apply(*clip, time_);
    return;
  }
  // Lands exactly on the end pose before `next` starts, since `next` may not animate the same
  // properties. The overshoot is not carried over: `next` starts at 0. If no clip has that name,
  // this one holds its end.
  time_ = duration;
  Apply(*clip, duration);
  if (!clip->next.empty() && Play(clip->next)) return;
  finished_ = true;
}

// Walks one step at a time: "0/Arm/1" takes child 0, then its child named Arm, then that one's
// child 1. Empty steps are skipped, and a name that is not found gives nullptr.
Object* Animator::Resolve(const std::string& path) const {
  Object* o = gameObject();
  std::string_view rest = path;
  while (o && !rest.empty()) {
    const size_t slash = rest.find('/');
    const std::string_view step = rest.substr(0, slash);
    rest = slash == std::string_view::npos ? std::string_view{} : rest.substr(slash + 1);
    if (step.empty()) continue;
    size_t index = 0;
    const auto [end, ec] = std::from_chars(step.data(), step.data() + step.size(), index);
    // The whole step must be a number that fits: "1a" is looked up as a name, while a child named
    // "12" cannot be reached by its name.
    if (ec == std::errc() && end == step.data() + step.size()) {
      o = o->child(index);
      continue;
    }
    Object* next = nullptr;
    for (Object* c : o->children()) {
      if (c->name == step) {
        next = c;
        break;
      }
    }
    o = next;
  }
  return o;
}

void Animator::Apply(const AnimationClip& clip, float time) {
  for (const AnimationTrack& track : clip.tracks) {
    // SampleTrack gives 0 without keys, which would move or hide the target.
    if (track.keys.empty()) continue;
    Object* o = Resolve(track.path);
    if (!o) continue;
    const float v = SampleTrack(track, time);
    // Read afresh for each track, so that a posY track keeps the x a posX track has just written.
    Vec3 p = o->localPosition();
    Vec3 s = o->localScale();
    // Only real changes are written: each write re-files the object's sprites.
    switch (track.property) {
      case AnimProperty::PosX:
        if (p.x != v) o->SetLocalPosition({v, p.y, p.z});
        break;
      case AnimProperty::PosY:
        if (p.y != v) o->SetLocalPosition({p.x, v, p.z});
        break;
      case AnimProperty::Rotation:
        if (o->localRotation() != v) o->SetLocalRotation(v);
        break;
      case AnimProperty::ScaleX:
        if (s.x != v) o->SetLocalScale({v, s.y, s.z});
        break;
      case AnimProperty::ScaleY:
        if (s.y != v) o->SetLocalScale({s.x, v, s.z});
        break;
      case AnimProperty::Alpha:
        SetAlpha(*o, v);
        break;
    }
  }
}

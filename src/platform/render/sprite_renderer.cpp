/*
 * Works out where a sprite lands in the world and keeps its renderer registered with the
 * RenderWorld while enabled. OnEnable registers it; later changes of sprite, dynamic flag or
 * transform only mark it moved, and the world reads WorldBounds afresh at its next query. A null
 * world_ means unregistered, when there is nothing to report.
 */
#include "platform/render/sprite_renderer.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <numbers>

#include "platform/objects/engine.h"
#include "platform/objects/object.h"
#include "platform/render/render_world.h"

namespace {
std::atomic<uint64_t> g_nextSerial{1};

Vec2 Rotate(Vec2 p, Vec2 about, float degrees) {
  const float r = degrees * std::numbers::pi_v<float> / 180.0f;
  const float c = std::cos(r), s = std::sin(r);
  const Vec2 d = p - about;
  return {about.x + d.x * c - d.y * s, about.y + d.x * s + d.y * c};
}
}  // namespace

SpriteRenderer::SpriteRenderer() : serial_(g_nextSerial.fetch_add(1)) {}

SpriteRenderer::SpriteRenderer(Sprite sprite, Color c)
    : color(c), sprite_(std::move(sprite)), serial_(g_nextSerial.fetch_add(1)) {}

// The registration fields keep their defaults: the entry belongs to the other renderer, and a
// copied one would let this destructor unlink it.
SpriteRenderer::SpriteRenderer(const SpriteRenderer& other)
    : Component(other),
      dynamic_(other.dynamic_),
      overUi(other.overUi),
      unlit(other.unlit),
      flipX(other.flipX),
      flipY(other.flipY),
      color(other.color),
      sortingOrder(other.sortingOrder),
      animatedAlpha(other.animatedAlpha),
      sprite_(other.sprite_),
      serial_(g_nextSerial.fetch_add(1)) {}

SpriteRenderer::~SpriteRenderer() {
  // The world's entry holds a raw pointer to this renderer, so it must go first.
  if (world_) world_->Remove(*this);
}

void SpriteRenderer::SetSprite(Sprite sprite) {
  if (sprite == sprite_) return;
  sprite_ = std::move(sprite);
  if (world_) world_->MarkMoved(*this);  // its size may have changed
}

void SpriteRenderer::SetDynamic(bool dynamic) {
  if (dynamic_ == dynamic) return;
  dynamic_ = dynamic;
  // The flag is read only when pending sprites are sorted, so without this the sprite would stay
  // in its old list.
  if (world_) world_->MarkMoved(*this);
}

bool SpriteRenderer::visible() const {
  return world_ && sprite_ && sprite_.width() > 0 && sprite_.height() > 0 &&
         color.a * animatedAlpha > 0;
}

SpriteQuad SpriteRenderer::Quad() const {
  const Object& o = object();
  const Vec3 pos = o.position();
  const Vec3 scale = o.lossyScale();
  SpriteQuad q;
  q.z = pos.z;
  q.pivot = pos.xy();
  q.rotation = o.rotation();
  // A negative scale and a flip cancel out.
  q.mirrorX = (scale.x < 0) != flipX;
  q.mirrorY = (scale.y < 0) != flipY;
  const Vec2 size = sprite_.worldSize();
  const float w = size.x * std::fabs(scale.x);
  const float h = size.y * std::fabs(scale.y);
  Vec2 pv = sprite_.pivot();
  // The pivot mirrors with the image: at x = 10, width 4 and pivot 0.25, the left edge moves from
  // 9 to 7.
  if (q.mirrorX) pv.x = 1 - pv.x;
  if (q.mirrorY) pv.y = 1 - pv.y;
  q.rect = {pos.x - pv.x * w, pos.y - pv.y * h, w, h};
  return q;
}

Rect SpriteRenderer::WorldBounds() const {
  const SpriteQuad q = Quad();
  if (q.rotation == 0) return q.rect;
  const Vec2 corners[4] = {{q.rect.x, q.rect.y},
                           {q.rect.x + q.rect.w, q.rect.y},
                           {q.rect.x, q.rect.y + q.rect.h},
                           {q.rect.x + q.rect.w, q.rect.y + q.rect.h}};
  // Starts from a real corner, as a zero box would always take in the origin. A 4 x 2 quad turned
  // 90 degrees about its centre gives a 2 x 4 box.
  Vec2 lo = Rotate(corners[0], q.pivot, q.rotation), hi = lo;
  for (int i = 1; i < 4; ++i) {
    const Vec2 p = Rotate(corners[i], q.pivot, q.rotation);
    lo = {std::min(lo.x, p.x), std::min(lo.y, p.y)};
    hi = {std::max(hi.x, p.x), std::max(hi.y, p.y)};
  }
  return {lo.x, lo.y, hi.x - lo.x, hi.y - lo.y};
}

void SpriteRenderer::OnEnable() {
  engine().renderWorld().Add(*this);
}

void SpriteRenderer::OnDisable() {
  if (world_) world_->Remove(*this);
}

void SpriteRenderer::OnTransformChanged() {
  // Repeated moves before a query cost one re-sort, since MarkMoved skips sprites already pending.
  if (world_) world_->MarkMoved(*this);
}

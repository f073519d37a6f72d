#include "platform/render/render_world.h"

#include <algorithm>
#include <cmath>

#include "platform/objects/engine.h"
#include "platform/objects/object.h"
#include "platform/render/camera.h"
#include "platform/render/sprite_renderer.h"

namespace {

// Cell coordinate of a world coordinate; far-away and non-finite values land in the outermost
// cells instead of overflowing the conversion.
int32_t CellOf(float v) {
  constexpr float kLimit = 1e9f;
  float c = std::floor(v / RenderWorld::kCellSize);
  if (!(c > -kLimit)) c = -kLimit;  // also NaN
  if (c > kLimit) c = kLimit;
  return static_cast<int32_t>(c);
}

int64_t CellKey(int32_t cx, int32_t cy) {
  return static_cast<int64_t>((static_cast<uint64_t>(static_cast<uint32_t>(cx)) << 32) |
                              static_cast<uint32_t>(cy));
}

bool Overlaps(const Rect& a, const Rect& b) {
  return a.x < b.x + b.w && b.x < a.x + a.w && a.y < b.y + b.h && b.y < a.y + a.h;
}

// Whether something may move the object without OnTransformChanged: a physics body on it or an
// ancestor (block colliders without a body sit on the physics' own static chunk bodies and never
// move).
bool MovedWithoutTelling(const Object& o) {
  for (const Object* p = &o; p; p = p->parent()) {
    for (const auto& c : p->components()) {
      if (c->MovesItsObject()) return true;
    }
  }
  return false;
}

struct DrawKey {
  float z;
  int order;
  uint64_t creation;
  uint64_t serial;
  SpriteRenderer* sprite;
};

}  // namespace

RenderWorld::RenderWorld(Engine&) {}

RenderWorld::~RenderWorld() {
  for (Entry& e : entries_) {
    if (e.sprite) e.sprite->world_ = nullptr;
  }
}

std::vector<uint32_t>& RenderWorld::ListOf(const Entry& e) {
  switch (e.where) {
    case Where::Cell:
      return cells_[e.cell];
    case Where::Always:
      return always_;
    case Where::Pending:
      break;
  }
  return pending_;
}

void RenderWorld::Link(uint32_t entry, Where where, int64_t cell) {
  Entry& e = entries_[entry];
  e.where = where;
  e.cell = cell;
  std::vector<uint32_t>& list = ListOf(e);
  e.slot = static_cast<uint32_t>(list.size());
  list.push_back(entry);
  if (where == Where::Cell) ++bucketed_;
}

void RenderWorld::Unlink(uint32_t entry) {
  Entry& e = entries_[entry];
  std::vector<uint32_t>& list = ListOf(e);
  const uint32_t last = list.back();
  list[e.slot] = last;
  entries_[last].slot = e.slot;
  list.pop_back();
  if (e.where == Where::Cell) {
    --bucketed_;
    if (list.empty()) cells_.erase(e.cell);
  }
}

void RenderWorld::Add(SpriteRenderer& s) {
  if (s.world_) return;
  uint32_t index;
  if (!freeEntries_.empty()) {
    index = freeEntries_.back();
    freeEntries_.pop_back();
  } else {
    index = static_cast<uint32_t>(entries_.size());
    entries_.emplace_back();
  }
  entries_[index].sprite = &s;
  s.world_ = this;
  s.entry_ = index;
  s.worldGeneration_ = generation_;
  Link(index, Where::Pending, 0);
}

void RenderWorld::Remove(SpriteRenderer& s) {
  if (s.world_ != this) return;
  if (s.worldGeneration_ != generation_) {  // dropped by a Rebuild already
    s.world_ = nullptr;
    return;
  }
  Unlink(s.entry_);
  entries_[s.entry_].sprite = nullptr;
  freeEntries_.push_back(s.entry_);
  s.world_ = nullptr;
  // A sprite removed since the last query must not be handed out by a stale result.
  std::erase(visible_, &s);
}

void RenderWorld::MarkMoved(SpriteRenderer& s) {
  if (s.world_ != this || s.worldGeneration_ != generation_) return;
  if (entries_[s.entry_].where == Where::Pending) return;
  Unlink(s.entry_);
  Link(s.entry_, Where::Pending, 0);
}

void RenderWorld::Rebuild(const std::vector<Object*>& roots) {
  std::vector<SpriteRenderer*> kept;
  std::vector<Object*> stack(roots.begin(), roots.end());
  while (!stack.empty()) {
    Object* o = stack.back();
    stack.pop_back();
    for (SpriteRenderer* s : o->GetComponents<SpriteRenderer>()) {
      if (s->world_ == this && s->worldGeneration_ == generation_) kept.push_back(s);
    }
    for (Object* c : o->children()) stack.push_back(c);
  }
  ++generation_;
  entries_.clear();
  freeEntries_.clear();
  cells_.clear();
  always_.clear();
  pending_.clear();
  visible_.clear();
  bucketed_ = 0;
  // In the order they were added, so entries come back as they were numbered.
  std::sort(kept.begin(), kept.end(),
            [](const SpriteRenderer* a, const SpriteRenderer* b) { return a->entry_ < b->entry_; });
  for (SpriteRenderer* s : kept) {
    s->world_ = nullptr;
    Add(*s);
  }
}

void RenderWorld::AddCamera(Camera& camera) {
  if (std::find(cameras_.begin(), cameras_.end(), &camera) == cameras_.end()) {
    cameras_.push_back(&camera);
  }
}

void RenderWorld::RemoveCamera(Camera& camera) {
  std::erase(cameras_, &camera);
}

Camera* RenderWorld::mainCamera() const {
  Camera* best = nullptr;
  for (Camera* c : cameras_) {
    const Object& o = c->object();
    if (!o.activeInHierarchy() || o.tag != "MainCamera") continue;
    if (!best || o.creationOrder() < best->object().creationOrder()) best = c;
  }
  return best;
}

void RenderWorld::Reclassify(Object& root) {
  for (SpriteRenderer* s : root.GetComponents<SpriteRenderer>()) MarkMoved(*s);
  for (Object* c : root.children()) Reclassify(*c);
}

void RenderWorld::SortPending() {
  // Link() does not touch pending_ for the grid and the list, so take the whole batch first.
  std::vector<uint32_t> batch;
  batch.swap(pending_);
  for (uint32_t index : batch) {
    Entry& e = entries_[index];
    SpriteRenderer& s = *e.sprite;
    const Rect b = s.WorldBounds();
    const bool big = !(b.w <= kMaxBucketedSize && b.h <= kMaxBucketedSize);  // NaN: big
    if (s.dynamic() || big || MovedWithoutTelling(s.object())) {
      Link(index, Where::Always, 0);
      continue;
    }
    maxBucketedHalf_ = std::max(maxBucketedHalf_, std::max(b.w, b.h) * 0.5f);
    Link(index, Where::Cell, CellKey(CellOf(b.x + b.w * 0.5f), CellOf(b.y + b.h * 0.5f)));
  }
}

void RenderWorld::Consider(SpriteRenderer* s, Rect view) {
  ++stats_.considered;
  if (s->visible() && Overlaps(s->WorldBounds(), view)) visible_.push_back(s);
}

const std::vector<SpriteRenderer*>& RenderWorld::CollectVisible(Rect view) {
  SortPending();
  visible_.clear();
  stats_.cellsVisited = stats_.considered = 0;

  // A sprite is filed by the centre of its bounds, so one reaching into the view may sit in a cell
  // up to half its size outside it.
  const float m = maxBucketedHalf_;
  const int32_t x0 = CellOf(view.x - m), x1 = CellOf(view.x + view.w + m);
  const int32_t y0 = CellOf(view.y - m), y1 = CellOf(view.y + view.h + m);
  const uint64_t span =
      (static_cast<uint64_t>(int64_t(x1) - x0) + 1) * (static_cast<uint64_t>(int64_t(y1) - y0) + 1);
  auto visit = [&](const std::vector<uint32_t>& list) {
    ++stats_.cellsVisited;
    for (uint32_t index : list) Consider(entries_[index].sprite, view);
  };
  if (span <= cells_.size()) {
    for (int32_t cx = x0; cx <= x1; ++cx) {
      for (int32_t cy = y0; cy <= y1; ++cy) {
        auto it = cells_.find(CellKey(cx, cy));
        if (it != cells_.end()) visit(it->second);
      }
    }
  } else {
    // A view wider than the world: every cell is a candidate anyway.
    for (const auto& [key, list] : cells_) visit(list);
  }
  for (uint32_t index : always_) Consider(entries_[index].sprite, view);

  std::vector<DrawKey> keys;
  keys.reserve(visible_.size());
  for (SpriteRenderer* s : visible_) {
    float z = s->object().position().z;
    if (std::isnan(z)) z = 0;  // keeps the order strict
    keys.push_back({z, s->sortingOrder, s->object().creationOrder(), s->serial(), s});
  }
  std::sort(keys.begin(), keys.end(), [](const DrawKey& a, const DrawKey& b) {
    if (a.z != b.z) return a.z > b.z;  // farther first
    if (a.order != b.order) return a.order < b.order;
    if (a.creation != b.creation) return a.creation < b.creation;
    return a.serial < b.serial;
  });
  for (size_t i = 0; i < keys.size(); ++i) visible_[i] = keys[i].sprite;

  stats_.registered = entries_.size() - freeEntries_.size();
  stats_.bucketed = bucketed_;
  stats_.alwaysChecked = always_.size();
  stats_.visible = visible_.size();
  return visible_;
}

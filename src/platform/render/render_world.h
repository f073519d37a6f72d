#pragma once
// What the world layer draws: the sprite assets, and every shown SpriteRenderer kept in a spatial
// grid so a frame looks only at the cells around the camera's view and its cost does not grow with
// the size of the world.
//
// Static sprites sit in square cells of kCellSize world units, by the centre of their bounds; they
// are put back in the right cell when their transform or sprite changes (OnTransformChanged,
// SetSprite). Some sprites move without telling: physics writes body poses without
// OnTransformChanged. Sprites on or under a Rigidbody, sprites marked SetDynamic(true), and sprites
// too big for a cell are kept in a short list checked every frame instead.
//
// Newly shown or moved sprites are sorted into the grid or the list at the next query, so a
// component added just after the sprite (a Rigidbody) is seen, and an object moved many times in a
// frame is re-bucketed once.
#include <cstdint>
#include <unordered_map>
#include <vector>

#include "platform/objects/math_types.h"
#include "platform/render/sprite.h"

class Camera;
class Engine;
class Object;
class SpriteRenderer;

class RenderWorld {
 public:
  static constexpr float kCellSize = 16;
  // Sprites whose bounds are larger than this on a side go to the always-checked list.
  static constexpr float kMaxBucketedSize = 16;

  struct Stats {
    size_t registered = 0;     // shown sprite renderers
    size_t bucketed = 0;       // of which in the grid
    size_t alwaysChecked = 0;  // of which in the every-frame list
    size_t cellsVisited = 0;   // by the last query
    size_t considered = 0;     // sprites whose bounds the last query tested
    size_t visible = 0;        // sprites the last query returned
  };

  explicit RenderWorld(Engine& engine);
  ~RenderWorld();
  RenderWorld(const RenderWorld&) = delete;
  RenderWorld& operator=(const RenderWorld&) = delete;

  Sprites& sprites() { return sprites_; }
  const Sprites& sprites() const { return sprites_; }

  // The shown sprites whose bounds meet `view`, in draw order (see SpriteRenderer). The result
  // stays valid until the next call or the next change to the sprites.
  const std::vector<SpriteRenderer*>& CollectVisible(Rect view);
  const Stats& stats() const { return stats_; }

  // The camera of the first active object tagged "MainCamera" (as Engine::mainCamera), found
  // among the cameras alone; nullptr when there is none.
  Camera* mainCamera() const;

  // Sorts the sprites of `root` and its descendants again at the next query (for a Rigidbody added
  // to an object whose sprites were already sorted in an earlier frame).
  void Reclassify(Object& root);

  // --- used by SpriteRenderer ---
  // Drops the last query's result (a scene change: most of it is about to go), so removing the
  // sprites one by one need not search it.
  void ForgetLastQuery() { visible_.clear(); }
  // Drops every sprite at once and adds back those of the live objects under `roots`: after a
  // scene went as a whole without its sprites leaving one by one. The sprites dropped are never
  // touched (they may be freed later; their removal then does nothing).
  void Rebuild(const std::vector<Object*>& roots);
  void Add(SpriteRenderer& sprite);
  void Remove(SpriteRenderer& sprite);
  void MarkMoved(SpriteRenderer& sprite);
  void AddCamera(Camera& camera);
  void RemoveCamera(Camera& camera);

 private:
  enum class Where : uint8_t { Pending, Cell, Always };
  struct Entry {                       // 24 bytes: one per sprite in the world
    SpriteRenderer* sprite = nullptr;  // nullptr: free entry
    int64_t cell = 0;
    uint32_t slot = 0;  // index in the list it sits in
    Where where = Where::Pending;
  };

  std::vector<uint32_t>& ListOf(const Entry& e);
  void Unlink(uint32_t entry);
  void Link(uint32_t entry, Where where, int64_t cell);
  void SortPending();
  void Consider(SpriteRenderer* s, Rect view);

  Sprites sprites_;
  std::vector<Entry> entries_;
  std::vector<uint32_t> freeEntries_;
  std::unordered_map<int64_t, std::vector<uint32_t>> cells_;
  std::vector<uint32_t> always_;
  std::vector<uint32_t> pending_;
  float maxBucketedHalf_ = 0;  // largest half side of any sprite ever put in the grid
  size_t bucketed_ = 0;
  uint32_t generation_ = 0;  // Rebuild counts up: a sprite of an earlier one is no longer here
  std::vector<Camera*> cameras_;
  std::vector<SpriteRenderer*> visible_;
  Stats stats_;
};

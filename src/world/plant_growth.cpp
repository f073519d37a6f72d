#include "world/plant_growth.h"

#include <cstdlib>
#include <string>

#include "core/controller.h"
#include "platform/objects/engine.h"
#include "platform/objects/object.h"
#include "platform/objects/random.h"
#include "platform/objects/require.h"
#include "platform/physics/collider.h"
#include "platform/physics/physics.h"

namespace {

constexpr float kCell = 1.6f;
constexpr float kProbeRadius = 0.1f;       // probing a cell: a small circle at its centre
constexpr float kCrownBottom = 2 * kCell;  // above the two stem cells
constexpr int kCrownHalfWidth = 2;

bool HoldsBlockOrItem(const Physics& physics, Vec2 cell) {
  for (const Collider* c : physics.OverlapCircle(cell, kProbeRadius)) {
    const std::string& tag = c->gameObject()->tag;
    if (tag == "block" || tag == "item") return true;
  }
  return false;
}

// A shown copy of the kind's block under the world container; a passable one is grey, as a saved
// passable block is restored.
void AddBlock(Controller& c, Kind kind, Vec2 at, bool passable) {
  Object* templ = c.blocksOri ? c.blocksOri->child(Index(kind)) : nullptr;
  if (!REQUIRE(templ)) return;
  c.CopyForRecord(*templ, kind, at.x, at.y, passable ? 1 : 0, 1)->SetActive(true);
}

}  // namespace

float SaplingWait(Component& sapling) {
  return sapling.engine().random().Range(kSaplingWaitMin, kSaplingWaitMax);
}

GrowOutcome GrowSapling(Component& sapling, const PlantShape& shape) {
  Object& o = sapling.object();
  if (o.destroyPending()) return GrowOutcome::Grown;
  Engine& e = sapling.engine();
  const Vec3 p = o.position();
  if (!e.physics().OverlapCircle({p.x, p.y + kCell}, kProbeRadius).empty()) {
    return GrowOutcome::Blocked;
  }
  Controller* c = Controller::Of(e);
  if (!REQUIRE(c)) return GrowOutcome::Grown;
  AddBlock(*c, shape.stem, {p.x, p.y}, true);  // in the sapling's own cell
  AddBlock(*c, shape.stem, {p.x, p.y + kCell}, true);
  const int topRow = shape.crownRows - 1;
  for (int i = -kCrownHalfWidth; i <= kCrownHalfWidth; ++i) {
    for (int j = 0; j <= topRow; ++j) {
      const Vec2 cell{p.x + kCell * static_cast<float>(i),
                      p.y + kCrownBottom + kCell * static_cast<float>(j)};
      if (HoldsBlockOrItem(e.physics(), cell)) continue;
      if (std::abs(i) == kCrownHalfWidth && j == topRow) continue;  // the top corners
      AddBlock(*c, shape.crown, cell, false);
    }
  }
  e.Destroy(&o);
  return GrowOutcome::Grown;
}

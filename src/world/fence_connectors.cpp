/*
 * Destroys the connectors beside a fence post by probing a low box centred on it and keeping only
 * hits named as copies of that post kind's connector.
 */
#include "world/fence_connectors.h"

#include <vector>

#include "platform/objects/engine.h"
#include "platform/objects/object.h"
#include "platform/physics/collider.h"
#include "platform/physics/physics.h"

namespace {

constexpr float kConnectorProbeHeight = 0.3f;

}  // namespace

void RemoveConnectors(Engine& engine, Object& post, Kind postKind) {
  if (!IsFencePost(postKind)) return;
  const Kind connector = ConnectorOf(postKind);
  // The probe reaches the connector on either side of the post.
  const float boxWidth = postKind == Kind::WoodFence ? 0.8f : 1.4f;
  const Vec3 at = post.position();
  const std::vector<Collider*> hits =
      engine.physics().OverlapBox({at.x, at.y}, {boxWidth, kConnectorProbeHeight});
  std::vector<ObjRef> found;
  found.reserve(hits.size());
  for (const Collider* col : hits) found.emplace_back(col->gameObject());
  // The probe can also catch other objects, so the name decides; a connector listed twice through
  // two colliders is skipped once its destruction is pending.
  for (const ObjRef& ref : found) {
    Object* o = ref.get();
    if (o && !o->destroyPending() && IsCopyOf(o->name, connector)) engine.Destroy(o);
  }
}

#include "world/tnt.h"

#include <vector>

#include "core/controller.h"
#include "core/figure.h"
#include "core/kinds.h"
#include "platform/audio/audio_source.h"
#include "platform/objects/engine.h"
#include "platform/objects/object.h"
#include "platform/physics/collider.h"
#include "platform/physics/physics.h"
#include "platform/render/sprite_renderer.h"
#include "platform/ui/animator.h"
#include "world/fence_connectors.h"

namespace {

// What a blast may destroy: the world object (child of the world container) that the collider
// belongs to, or a loose item; none for anything else (the scene's own objects, the figure).
Object* BlastTarget(Object& hit, const Object* world) {
  for (Object* o = &hit; o; o = o->parent()) {
    if (world && o->parent() == world) return o;
  }
  if (!hit.parent() && hit.tag == "item") return &hit;
  return nullptr;
}

// Whether the object is the figure or one of its parts.
bool PartOfFigure(const Object& hit, const Object* figure) {
  for (const Object* o = &hit; o; o = o->parent()) {
    if (o == figure) return true;
  }
  return false;
}

}  // namespace

void Tnt::Awake() {
  lit = true;
  StartRoutine(ExplodeEnum());
}

Routine Tnt::ExplodeEnum() {
  co_await Wait{kFuse};
  // Blown away by another blast this frame: removed without exploding.
  if (object().destroyPending()) co_return;
  Explode();
}

void Tnt::Explode() {
  if (!lit) return;
  lit = false;
  Controller* c = Controller::Of(engine());
  const Object* world = c ? c->blocksCreated.get() : nullptr;
  const Object* figure = c ? c->player.get() : nullptr;
  Object& self = object();
  const Vec3 at = self.position();
  const std::vector<Collider*> hits = engine().physics().OverlapCircle({at.x, at.y}, kRadius);
  // Held by handle: hurting the figure may end the game, which hides it.
  std::vector<Ref<Collider>> found(hits.begin(), hits.end());
  bool hurt = false;
  for (const Ref<Collider>& ref : found) {
    Collider* coll = ref.get();
    if (!coll) continue;
    Object& o = coll->object();
    if (&o == &self) continue;
    if (figure && PartOfFigure(o, figure)) {
      // The figure's solid body takes the blast once; nothing of it is destroyed.
      if (o.name == "MAN1" && !coll->isTrigger() && !hurt) {
        if (auto* player = o.GetComponent<Figure>()) {
          hurt = true;
          player->MinusHealthWithJump(kDamage, kThrow, self);
        }
      }
      continue;
    }
    Object* target = BlastTarget(o, world);
    if (!target || target->destroyPending()) continue;
    // A fence post takes its connectors with it, as breaking it does.
    if (const auto kind = KindOfCloneName(target->name); kind && IsFencePost(*kind))
      RemoveConnectors(engine(), *target, *kind);
    engine().Destroy(target);
  }

  if (c && c->explosion) {
    Object* effect = engine().Instantiate(*c->explosion, at);
    effect->SetActive(true);
    engine().Destroy(effect, kAfterglow);
  }
  if (c && c->state().globalSound) {
    if (auto* sound = self.GetComponent<AudioSource>()) sound->Play();
  }
  // Spent: unseen, untouchable, and no longer part of the world that is saved.
  if (auto* fuse = self.GetComponent<Animator>()) fuse->SetEnabled(false);
  if (auto* art = self.GetComponent<SpriteRenderer>()) art->SetEnabled(false);
  for (Collider* coll : self.GetComponents<Collider>()) coll->SetEnabled(false);
  const std::vector<Object*> parts = self.children();
  for (Object* part : parts) part->SetActive(false);
  self.SetParent(nullptr);
  engine().Destroy(&self, kAfterglow);
}

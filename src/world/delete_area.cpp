#include "world/delete_area.h"

#include "core/controller.h"
#include "platform/objects/engine.h"
#include "platform/objects/object.h"
#include "platform/physics/collider.h"

void DeleteArea::OnCollisionEnter(const Collision& collision) {
  Object* other = collision.gameObject();
  if (!other) return;
  Controller* c = Controller::Of(engine());
  const Object* figure = c ? c->player.get() : nullptr;
  // The figure's feet are "Stick"; no part of the figure is removed.
  if (other->name == "Stick") {
    if (c) c->GameEnd();
    return;
  }
  for (const Object* o = other; o; o = o->parent()) {
    if (o == figure) return;
  }
  // The object that fell, not one of its parts.
  Object* fallen = other;
  while (Object* up = fallen->parent()) {
    if (c && up == c->blocksCreated.get()) break;
    fallen = up;
  }
  if (!fallen->destroyPending()) engine().Destroy(fallen);
}

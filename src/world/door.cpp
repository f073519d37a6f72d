#include "world/door.h"

#include <vector>

#include "core/controller.h"
#include "platform/objects/object.h"
#include "platform/physics/collider.h"
#include "platform/render/sprite_renderer.h"

namespace {

constexpr size_t kOpenLook = 0;  // in Controller::doorSprite
constexpr size_t kClosedLook = 1;

// Shows the look, lets bodies through or not (the first collider is the solid one; the second,
// the trigger, stays on either way) and plays the door sound.
void SetDoor(Door& door, size_t look, bool solid) {
  Controller* c = Controller::Of(door.engine());
  Object& o = door.object();
  if (c && look < c->doorSprite.size()) {
    if (auto* art = o.GetComponent<SpriteRenderer>()) art->SetSprite(c->doorSprite[look]);
  }
  if (auto* collider = o.GetComponent<Collider>()) collider->SetEnabled(solid);
  if (c && c->state().globalSound) c->PlaySound(Source::Door, Sound::Door);
}

}  // namespace

void Door::OpenDoor() {
  SetDoor(*this, kOpenLook, false);
  openned = true;
}

void Door::CloseDoor() {
  SetDoor(*this, kClosedLook, true);
  openned = false;
}

#include "world/egg.h"

#include <cstdint>

#include "core/controller.h"
#include "core/kinds.h"
#include "platform/objects/engine.h"
#include "platform/objects/object.h"
#include "platform/physics/collider.h"
#include "world/item_info.h"

void Egg::OnCollisionEnter(const Collision& collision) {
  const Object* other = collision.gameObject();
  if (!other || other->tag != "block" || triedCrack || !dropped) return;
  // An egg picked up in this step (the figure's contact came first) is in the inventory now; a
  // cracked one must not be picked up by a later contact of the same step.
  auto* info = object().GetComponent<ItemInfo>();
  if (info && info->collected) return;
  if (info) info->collected = true;
  const int32_t roll = engine().random().Range(0, kHatchOdds);
  triedCrack = true;
  if (roll == 1) {
    Controller* c = Controller::Of(engine());
    Object* animals = c ? c->animalsFolder.get() : nullptr;
    Object* chicken = animals ? animals->child(kinds::kChickenTemplate) : nullptr;
    if (chicken) {
      engine().Instantiate(*chicken, object().position(), c->blocksCreated.get())->SetActive(true);
    }
  }
  engine().Destroy(gameObject());
}

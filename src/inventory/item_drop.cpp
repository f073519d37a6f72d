/*
 * Puts a copy of an item template into the world, with its count set and, if asked, a push.
 * Nothing is created for an unknown index or a count below 1.
 */
#include "inventory/item_drop.h"

#include "core/controller.h"
#include "inventory/slot_drawing.h"
#include "platform/objects/engine.h"
#include "platform/objects/object.h"
#include "platform/objects/random.h"
#include "platform/objects/require.h"
#include "platform/physics/rigidbody.h"
#include "world/item_info.h"

Object* DropItemAt(Engine& e, const Controller& c, int32_t index, Vec3 at, bool pushed,
                   int32_t count) {
  constexpr float kPushUp = 240;
  Object* templ = ItemTemplate(c, index);
  if (!templ || count < 1) return nullptr;
  Object* copy = e.Instantiate(*templ, at, nullptr);
  copy->SetLocalRotation(0);
  copy->SetActive(true);
  // A count of 1 leaves the template's own itemCount untouched.
  if (count != 1) {
    // Every item template carries its ItemInfo (the content loader gives it one).
    auto* info = copy->GetComponent<ItemInfo>();
    if (REQUIRE(info)) info->itemCount = count;
  }
  if (pushed) {
    // A roll of 0 gives 60 and a roll of 119 gives -59, so the push goes either way.
    const auto sideways = static_cast<float>(60 - e.random().Range(0, 120));
    if (auto* body = copy->GetComponent<Rigidbody>()) {
      body->AddForce({sideways, kPushUp}, ForceMode::Force);
    }
  }
  return copy;
}

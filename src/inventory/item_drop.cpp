#include "inventory/item_drop.h"

#include "core/controller.h"
#include "inventory/slot_drawing.h"
#include "platform/engine.h"
#include "platform/object.h"
#include "platform/random.h"
#include "platform/rigidbody.h"

Object* DropItemAt(Engine& e, const Controller& c, int32_t index, Vec3 at, bool pushed) {
  constexpr float kPushUp = 240;
  Object* templ = ItemTemplate(c, index);
  if (!templ) return nullptr;
  Object* copy = e.Instantiate(*templ, at, nullptr);
  copy->SetLocalRotation(0);
  copy->SetActive(true);
  if (pushed) {
    const auto sideways = static_cast<float>(60 - e.random().Range(0, 120));
    if (auto* body = copy->GetComponent<Rigidbody>()) {
      body->AddForce({sideways, kPushUp}, ForceMode::Force);
    }
  }
  return copy;
}

#include "world/grow_item.h"

#include <cstddef>
#include <vector>

#include "core/controller.h"
#include "core/kinds.h"
#include "platform/objects/engine.h"
#include "platform/objects/object.h"
#include "platform/objects/random.h"
#include "platform/render/sprite_renderer.h"

namespace {

constexpr size_t kGrowingLook = 0;  // in a crop's sprite list
constexpr size_t kRipeLook = 1;

// The crop's sprite list, by the object's exact name; none for any other object.
const std::vector<Sprite>* CropLooks(const Controller& c, const Object& o) {
  if (IsCopyOf(o.name, Kind::Wheat)) return &c.wheatSprite;
  if (IsCopyOf(o.name, Kind::Carrot)) return &c.carrotSprite;
  if (IsCopyOf(o.name, Kind::Melon)) return &c.melonSprite;
  return nullptr;
}

void ShowLook(const GrowItem& crop, size_t look) {
  const Controller* c = Controller::Of(crop.engine());
  const std::vector<Sprite>* looks = c ? CropLooks(*c, crop.object()) : nullptr;
  auto* art = crop.object().GetComponent<SpriteRenderer>();
  if (looks && art && look < looks->size()) art->SetSprite((*looks)[look]);
}

}  // namespace

void GrowItem::Start() {
  // A crop restored ripe keeps the ripe look the loader gave it.
  if (!loaded) ShowLook(*this, kGrowingLook);
  StartRoutine(GrowPlant());
}

Routine GrowItem::GrowPlant() {
  co_await Wait{engine().random().Range(kGrowMin, kGrowMax)};
  GrowFinish();
}

void GrowItem::GrowFinish() {
  ShowLook(*this, kRipeLook);
  grow = true;
}

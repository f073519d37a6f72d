/*
 * Moves the drag icon with the pointer. FollowMouse or FollowTouch starts it and shows the sprite,
 * then Update places it each frame from the input.
 */
#include "inventory/mover_inventory.h"

#include "platform/objects/engine.h"
#include "platform/objects/object.h"
#include "platform/render/sprite_renderer.h"

void MoverInventory::PlaceAt(Vec2 screen) {
  const Vec2 w = engine().ScreenToWorld(screen);
  object().SetPosition({w.x, w.y, 0});
}

void MoverInventory::ShowSprite(bool shown) {
  if (auto* art = object().GetComponent<SpriteRenderer>()) art->SetEnabled(shown);
}

void MoverInventory::FollowMouse(Vec2 setPos) {
  // An older touchInfo may remain; Update tests followMouse first and never reads it then.
  follow = followMouse = true;
  PlaceAt(setPos);
  ShowSprite(true);
}

void MoverInventory::FollowTouch(const Touch& touch, Vec2 setPos) {
  followMouse = false;
  follow = true;
  touchInfo = touch;
  PlaceAt(setPos);
  ShowSprite(true);
}

void MoverInventory::Update() {
  if (!follow) return;
  const Input& in = engine().input();
  if (followMouse) {
    PlaceAt(in.mousePosition());
    return;
  }
  if (!touchInfo) return;
  // Only the finger that started the drag moves the icon; without it the icon stays put.
  for (const Touch& t : in.touches()) {
    if (t.fingerId == touchInfo->fingerId) PlaceAt(t.position);
  }
}

void MoverInventory::OnDisable() {
  // Only the sprite is hidden and follow stays set; the next FollowMouse or FollowTouch shows it
  // again.
  ShowSprite(false);
}

/*
 * Hides station panels; the chest's closing sound needs a panel still showing, so closing it twice
 * plays it once.
 */
#include "inventory/station_panels.h"

#include "core/controller.h"

void CloseChestPanel(Controller& c) {
  Object* panel = c.chestInventory.get();
  if (!panel || !panel->activeSelf()) return;
  if (c.state().globalSound) c.PlaySound(Source::Eat, Sound::ChestClose);
  panel->SetActive(false);
}

void CloseStationPanel(const ObjRef& panel) {
  if (Object* o = panel.get()) o->SetActive(false);
}

/*
 * Toggles the long inventory page and keeps the station panels in step with it. The page's own
 * active flag is the only record of whether it is open, so a press reads that flag and takes the
 * closing or the opening path. Opening asks the player which station it touches, fills that
 * station's panel and shows it. Each path ends by offering an ad.
 */
#include "frontend/more_button.h"

#include <vector>

#include "ads/admob.h"
#include "core/controller.h"
#include "core/first_game_hints.h"
#include "inventory/chest.h"
#include "inventory/inventory.h"
#include "inventory/station_panels.h"
#include "platform/objects/engine.h"
#include "platform/objects/object.h"
#include "platform/objects/require.h"
#include "player/player.h"

namespace {

void PlayChestSound(Controller& c, Sound sound) {
  if (c.state().globalSound) c.PlaySound(Source::Eat, sound);
}

bool Shown(const ObjRef& o) {
  return o && o->activeSelf();
}

void Show(const ObjRef& o, bool shown) {
  if (Object* panel = o.get()) panel->SetActive(shown);
}

}  // namespace

void MoreButton::ButtonMore() {
  Controller* c = Controller::Of(engine());
  Object* page = c ? c->longInventory.get() : nullptr;
  if (!REQUIRE(page)) return;

  if (Shown(page)) {
    // At most one station panel is open at a time.
    if (Shown(c->chestInventory)) {
      // The chest has a closing call of its own. Otherwise the other two panels are both closed,
      // without asking which one is open.
      CloseChestPanel(*c);
    } else {
      CloseStationPanel(c->craftingInventory);
      CloseStationPanel(c->furnaceInventory);
    }
    OfferInterstitial();
    page->SetActive(false);
    return;
  }

  page->SetActive(true);
  FirstGameHints::Done(engine(), HintStep::OpenPage);
  Player* player = Player::Of(*c);
  Inventory* inv = Inventory::Of(*c);
  // Without a player there is no station to ask about, so the page opens alone.
  if (!player) {
    OfferInterstitial();
    return;
  }
  player->StopGo("both");
  // A station is opened in this order when the player touches several.
  if (Object* chestObj = player->chestCol.get()) {
    PlayChestSound(*c, Sound::ChestOpen);
    // Slots are drawn from the touched chest on each opening, since the one panel serves whichever
    // chest the player stands at.
    if (auto* chest = chestObj->GetComponent<Chest>()) chest->LoadItemsOnInventory();
    Show(c->chestInventory, true);
  } else if (player->craftingCol) {
    Show(c->craftingInventory, true);
    if (inv) inv->LoadCraftingItems();
    FirstGameHints::Done(engine(), HintStep::Craft);
  } else if (player->furnaceCol) {
    Show(c->furnaceInventory, true);
    if (inv) inv->LoadFurnaceItems();
  }
  OfferInterstitial();
}

void MoreButton::OfferInterstitial() {
  // The development editor asks for no ads.
  if (engine().platform() == PlatformKind::Editor) return;
  if (Admob* ads = Admob::Find(engine())) ads->ShowInterstitialTimer();
}

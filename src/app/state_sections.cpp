/*
 * Registers two sections, "game" and "ads", with the engine's diagnostics. Each is a callback that
 * captures nothing and looks up its controller afresh whenever it runs, so it reports the objects
 * present at that moment and adds no fields when the controller is missing. The game section
 * starts from the controller's shared state and follows its references to the panels, the cursor,
 * the player and the world container, then searches by tag for loose items. References and
 * components are checked before use, so a missing one leaves out a key or gives a default.
 */
#include "app/state_sections.h"

#include <nlohmann/json.hpp>
#include <string>
#include <type_traits>
#include <utility>

#include "ads/admob.h"
#include "core/controller.h"
#include "core/layout.h"
#include "core/world_records.h"
#include "editing/block_cursor.h"
#include "inventory/chest.h"
#include "inventory/inventory.h"
#include "inventory/inventory_mover.h"
#include "platform/objects/diagnostics.h"
#include "platform/objects/engine.h"
#include "platform/physics/collider.h"
#include "platform/physics/rigidbody.h"
#include "platform/store/json_float.h"
#include "platform/ui/animator.h"
#include "player/player.h"
#include "world/chicken.h"
#include "world/door.h"
#include "world/egg.h"
#include "world/grow_item.h"
#include "world/item_info.h"
#include "world/tnt.h"

namespace {

// Reads three parallel arrays at the same index. No slot is skipped, so an entry's position in the
// output is its slot number. Serves both the player's inventory and chests.
nlohmann::json Slots(const SlotArrays& s) {
  nlohmann::json out = nlohmann::json::array();
  for (size_t i = 0; i < s.size(); ++i) {
    out.push_back({{"name", s.invName[i]}, {"size", s.invSize[i]}, {"index", s.invIndex[i]}});
  }
  return out;
}

}  // namespace

void AddGameStateSections(Engine& engine) {
  engine.diagnostics().Add("game", [](Engine& e, nlohmann::json& out) {
    const Controller* c = Controller::Of(e);
    if (!c) return;
    const GameState& s = c->state();
    out["globalSound"] = s.globalSound;
    out["globalAutoSave"] = s.globalAutoSave;
    out["globalCoins"] = s.globalCoins;
    out["globalScore"] = s.globalScore;
    out["globalColor"] = s.globalColor;
    out["globalLoaded"] = s.globalLoaded;
    out["globalFinish"] = s.globalFinish;
    out["globalStarted"] = s.globalStarted;
    out["globalInvSelect"] = s.globalInvSelect;
    out["time"] = JsonFloat(s.time);
    out["dayCount"] = s.dayCount;
    nlohmann::json notes = nlohmann::json::array();
    for (const auto& n : c->notifications()) {
      notes.push_back({{"frame", n.frame}, {"message", n.message}, {"fontSize", n.fontSize}});
    }
    out["notifications"] = std::move(notes);
    out["loadStoppedAt"] = c->lastLoadStoppedAt();
    // Which panels and context buttons are shown (those the scene has).
    nlohmann::json panels = nlohmann::json::object();
    // The callback receives references of several types. The `if constexpr` discards the body for
    // those that are not ObjRef, for which it might not compile; decay_t first strips the const
    // and the reference from the type. A panel whose reference is empty gets no key, which differs
    // from false, the value for a hidden one.
    c->ForEachSceneReference([&panels](const char* name, SceneRefKind kind, const auto& ref) {
      if constexpr (std::is_same_v<std::decay_t<decltype(ref)>, ObjRef>) {
        if (const Object* o = ref.get(); o && kind == SceneRefKind::Panel)
          panels[name] = o->activeInHierarchy();
      }
    });
    // Matched to buttonsUI by position alone, so the two must keep the same order: index 2 is
    // reported as "ladderButton". The loop stops at the shorter of the two lengths.
    const char* buttonNames[layout::kContextButtons] = {"jump", "eat", "ladder", "drop", "sleep"};
    for (size_t i = 0; i < c->buttonsUI.size() && i < layout::kContextButtons; ++i) {
      if (const Object* o = c->buttonsUI[i].get())
        panels[std::string(buttonNames[i]) + "Button"] = o->activeInHierarchy();
    }
    if (const Object* end = c->gameEndUI.get()) {
      // Reads the button's own switch, not its visibility: it can be true while the end panel
      // around it is hidden.
      if (const Object* revive = end->child(layout::game_end::kReviveButton))
        panels["reviveButton"] = revive->activeSelf();
    }
    out["panels"] = std::move(panels);
    // The block cursor (armed: shown on the cell it marks) and the drag record.
    if (const Object* cursor = c->blockCursor.get()) {
      const auto* bc = cursor->GetComponent<BlockCursor>();
      // `follow` is false when the cursor object has no BlockCursor; the position is reported
      // either way.
      out["cursor"] = {{"follow", bc && bc->follow},
                       {"x", JsonFloat(cursor->position().x)},
                       {"y", JsonFloat(cursor->position().y)}};
    }
    if (const Object* p = c->player.get()) {
      const auto* inv = p->GetComponent<Inventory>();
      // The drag record is reached through the player's inventory. If the player, the inventory,
      // the record or its InventoryMover is missing, "drag" is left out; an empty invObj alone
      // gives a null inside it.
      const Object* record = inv ? inv->globalMover.get() : nullptr;
      if (const auto* m = record ? record->GetComponent<InventoryMover>() : nullptr) {
        const Object* from = m->invObj.get();
        out["drag"] = {{"invName", m->invName},
                       {"invSize", m->invSize},
                       {"invIndex", m->invIndex},
                       {"invObj", from ? nlohmann::json(from->name) : nlohmann::json(nullptr)}};
      }
    }
    const Object* p = c->player.get();
    if (p) {
      const Vec3 pos = p->position();
      const Player* pl = p->GetComponent<Player>();
      // These fields need only the player's object. Without a Player component health reads 0 and
      // the detailed fields below are absent, so check for one of those before taking 0 as a real
      // value.
      out["player"] = {{"x", JsonFloat(pos.x)},
                       {"y", JsonFloat(pos.y)},
                       {"scaleX", JsonFloat(p->localScale().x)},
                       {"scaleY", JsonFloat(p->localScale().y)},
                       {"health", JsonFloat(pl ? pl->health : 0)},
                       {"active", p->activeSelf()}};
      if (pl) {
        nlohmann::json& j = out["player"];
        j["move"] = pl->move;
        j["left"] = pl->left;
        j["right"] = pl->right;
        j["grounded"] = pl->grounded;
        j["groundedCounter"] = pl->groundedCounter;
        j["sleep"] = pl->sleep;
        if (const auto* body = p->GetComponent<Rigidbody>()) {
          j["velocity"] = {JsonFloat(body->velocity().x), JsonFloat(body->velocity().y)};
        }
        // The station or ladder touched: its object's name, or null.
        const std::pair<const char*, const ObjRef*> stations[] = {{"chestCol", &pl->chestCol},
                                                                  {"craftingCol", &pl->craftingCol},
                                                                  {"furnaceCol", &pl->furnaceCol},
                                                                  {"bedCol", &pl->bedCol},
                                                                  {"ladderCol", &pl->ladderCol}};
        for (const auto& [name, ref] : stations) {
          const Object* o = ref->get();
          j[name] = o ? nlohmann::json(o->name) : nlohmann::json(nullptr);
        }
        if (const auto* anim = p->GetComponent<Animator>()) {
          nlohmann::json fired = nlohmann::json::array();
          for (const auto& t : anim->triggerHistory())
            fired.push_back({{"frame", t.frame}, {"trigger", t.name}});
          j["animationTriggers"] = std::move(fired);
        }
      }
      // Depends only on the Inventory component, so it stands outside the block that needs Player.
      if (const Inventory* inv = p->GetComponent<Inventory>()) out["inventory"] = Slots(*inv);
    }
    // Made before the container is looked up, so "world" is an empty array, not a missing key,
    // when there is no container.
    nlohmann::json world = nlohmann::json::array();
    if (const Object* w = c->blocksCreated.get()) {
      // Counts chests only, in child order: a block, a chest, a block and a chest give the chests
      // 0 and 1. The number belongs to this dump, so removing an earlier chest shifts the later
      // ones.
      int chestNumber = 0;
      for (const Object* o : w->children()) {
        const Vec3 pos = o->position();
        const Collider* col = o->GetComponent<Collider>();
        // Fields common to every child. The code is looked up from the object's name, and
        // `trigger` is false both for a solid collider and for none at all.
        nlohmann::json rec = {{"name", o->name},
                              {"code", RecordKindOf(o->name).code},
                              {"x", JsonFloat(pos.x)},
                              {"y", JsonFloat(pos.y)},
                              {"z", JsonFloat(pos.z)},
                              {"scaleX", JsonFloat(o->localScale().x)},
                              {"trigger", col && col->isTrigger()}};
        // From here on a key appears only when the child has the matching component, so a missing
        // "ripe" means it is no GrowItem, while false means it has not grown.
        if (const GrowItem* g = o->GetComponent<GrowItem>()) rec["ripe"] = g->grow;
        if (const Door* d = o->GetComponent<Door>()) rec["open"] = d->openned;
        if (const Chicken* ch = o->GetComponent<Chicken>()) {
          rec["go"] = ch->go;
          rec["dir"] = ch->dir;
        }
        if (const Tnt* t = o->GetComponent<Tnt>()) rec["lit"] = t->lit;
        if (const Chest* ch = o->GetComponent<Chest>()) {
          rec["chest"] = chestNumber++;
          rec["slots"] = Slots(*ch);
        }
        world.push_back(std::move(rec));
      }
    }
    out["world"] = std::move(world);
    nlohmann::json items = nlohmann::json::array();
    for (const Object* o : e.FindObjectsWithTag("item")) {
      if (o->parent()) continue;  // templates sit under the template container
      const ItemInfo* info = o->GetComponent<ItemInfo>();
      const Vec3 pos = o->position();
      // An object tagged as an item but without ItemInfo is still listed, with an empty item name,
      // index 0 and a count of 1.
      nlohmann::json item = {{"name", o->name},
                             {"itemName", info ? info->itemName : ""},
                             {"itemIndex", info ? info->itemIndex : 0},
                             {"itemCount", info ? info->itemCount : 1},  // a chest's stack: all
                             {"x", JsonFloat(pos.x)},
                             {"y", JsonFloat(pos.y)}};
      if (const Egg* egg = o->GetComponent<Egg>()) {
        item["dropped"] = egg->dropped;
        item["triedCrack"] = egg->triedCrack;
      }
      items.push_back(std::move(item));
    }
    out["looseItems"] = std::move(items);
  });
  // The ads controller: its units' states, the flags the game reads, the banner, and every ad it
  // has shown and every reward that reached it.
  engine.diagnostics().Add("ads", [](Engine& e, nlohmann::json& out) {
    const Admob* a = Admob::Find(e);
    if (!a) return;
    out["next"] = a->next;
    out["rewardedLoaded"] = a->rewardedLoaded;
    out["timer"] = a->timer;
    nlohmann::json units = nlohmann::json::object();
    // The kinds are listed by hand, so a new one shows up in the dump only once it is added here.
    for (Admob::Kind k : {Admob::Kind::Interstitial, Admob::Kind::Rewarded, Admob::Kind::Banner}) {
      units[Admob::KindName(k)] = {{"state", Admob::StateName(a->unitState(k))},
                                   {"failuresInARow", a->failuresInARow(k)}};
    }
    out["units"] = std::move(units);
    // Two separate facts: a banner can exist without being shown.
    out["banner"] = {{"exists", a->banner != nullptr}, {"shown", a->bannerShown()}};
    nlohmann::json shown = nlohmann::json::array();
    for (const auto& s : a->shownAds()) {
      shown.push_back({{"frame", s.frame}, {"kind", Admob::KindName(s.kind)}, {"scene", s.scene}});
    }
    out["shown"] = std::move(shown);
    // Kept apart from the shown ads, each with its own frame, so a rewarded ad that was shown but
    // gave no reward can be told from one that did.
    nlohmann::json rewards = nlohmann::json::array();
    for (const auto& r : a->rewards())
      rewards.push_back({{"frame", r.frame}, {"revived", r.revived}});
    out["rewards"] = std::move(rewards);
  });
}

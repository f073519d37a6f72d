// Saving and loading the world: Controller::SaveGame, LoadGame and DeleteSaved. The texts
// themselves are written and read in core/saved_game.h; here they meet the engine.
#include <array>
#include <cmath>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/controller.h"
#include "core/figure.h"
#include "core/first_game_hints.h"
#include "core/layout.h"
#include "core/load_limits.h"
#include "core/loose_item.h"
#include "core/player_items.h"
#include "core/ripeness.h"
#include "core/save_check.h"
#include "core/saved_game.h"
#include "core/world_records.h"
#include "platform/objects/engine.h"
#include "platform/physics/collider.h"
#include "platform/physics/physics.h"
#include "platform/render/sprite_renderer.h"
#include "platform/store/number_text.h"
#include "platform/store/settings_store.h"
#include "platform/system/web_page.h"
#include "platform/ui/ui_image.h"
#include "platform/ui/ui_text.h"

namespace {

// The settings the save does not own, carried over a batch's DeleteAll: sound, autosave, the hints
// and the hint steps done, full screen, the coins and the skin colour.
void KeepSettings(const GameState& s, const SettingsStore& store, SettingsStore::Batch& b) {
  b.SetInt("globalSound", s.globalSound ? 1 : 0);
  b.SetInt("globalAutoSave", s.globalAutoSave ? 1 : 0);
  b.SetInt("globalHints", s.globalHints ? 1 : 0);
  for (const char* key : {FirstGameHints::kDoneKey, GameState::kFullscreenKey}) {
    if (const auto kept = store.Get(key); kept && kept->type == StoreType::Int)
      b.SetInt(key, kept->i);
  }
  b.SetInt("globalCoins", s.globalCoins);
  b.SetInt("globalColor", s.globalColor);
}

// Sets the key to the value, of its type.
void Put(SettingsStore::Batch& b, std::string_view key, StoreValue&& value) {
  switch (value.type) {
    case StoreType::Int:
      b.SetInt(key, value.i);
      break;
    case StoreType::Float:
      b.SetFloat(key, value.f);
      break;
    case StoreType::Text:
      b.TakeString(key, std::move(value.text));
      break;
  }
}

}  // namespace

void Controller::SaveGame(bool announce, bool settleNow) {
  SettingsStore* store = engine().store();
  Object* world = blocksCreated.get();
  Object* p = player.get();
  SettleSave();  // the last one's message first
  if (!store) {
    lastSaveOk_ = false;
    return;
  }
  if (savingOff_) {
    lastSaveOk_ = false;
    if (announce) PushNotification("GAME NOT SAVED - SAVING IS OFF", 28);
    return;
  }
  KeepBrowserStorage();  // a browser may otherwise clear the saves when its space runs short
  announceSave_ = announce;
  // The whole save is one atomic batch: a crash midway leaves the previous save and settings.
  SettingsStore::Batch b;
  b.DeleteAll();
  KeepSettings(state(), *store, b);
  b.SetInt("globalScore", state().globalScore);
  b.SetInt("day", state().dayCount);
  b.SetFloat("time", state().time);
  const Figure* pl = figure();
  b.SetFloat("playerHealth", pl ? pl->Health() : 0);
  b.SetFloat("playerSide", p ? p->localScale().x : 0);

  size_t chests = 0;
  // The world's own list, not a copy: nothing below adds or removes a child.
  const std::vector<Object*> none;
  const std::vector<Object*>& children = world ? world->children() : none;
  // The frame keeps only what the save needs of each object; the texts are built and committed
  // on the store's background thread, from this copy of the world as it is now.
  // Sized once and written by index: a count kept in a register, where adding one record at a time
  // reloads and stores the vector's end for each.
  std::vector<RecordValues> records(children.size());
  size_t recordCount = 0;
  // Neighbours are mostly of one kind: the last name's kind is kept, so a run of stone is looked
  // up once.
  const InternedString* lastName = nullptr;
  RecordKind kind{kinds::kSkippedCode, RecordForm::Plain};
  constexpr size_t kAhead = 8;  // objects whose memory is fetched while earlier ones are read
  for (size_t i = 0; i < children.size(); ++i) {
    const Object* o = children[i];
    if (i + kAhead < children.size()) children[i + kAhead]->Prefetch();
    // An object destroyed this frame is gone from the world the player will load: a sapling that
    // grew this frame would otherwise come back under its own trunk and never grow again.
    if (o->destroyPending()) continue;
    if (!lastName || o->name != *lastName) {
      kind = RecordKindOf(o->name);
      lastName = &o->name;
    }
    const Vec2 pos = o->positionXY();
    RecordValues& record = records[recordCount++];
    record = RecordValues{kind.code, pos.x, pos.y, 0, 1};
    switch (kind.form) {
      case RecordForm::Passable: {
        const Collider* c = o->GetComponent<Collider>();
        record.flag = c && c->isTrigger() ? 1 : 0;
        break;
      }
      case RecordForm::Ripe: {
        const Ripeness* g = o->GetComponent<Ripeness>();
        record.flag = g && g->ripe() ? 1 : 0;
        break;
      }
      case RecordForm::Facing:
        record.facing = o->localScale().x;
        break;
      case RecordForm::Chest: {
        // A chest keeps its slots in its slot record (Chest, inventory/chest.h).
        const SlotArrays* chest = o->GetComponent<SlotArrays>();
        b.SetString(ChestKey(chests++), chest ? ChestText(*chest) : std::string());
        break;
      }
      case RecordForm::Plain:
        break;
    }
  }
  records.resize(recordCount);
  // The loose items lying in the world (top-level objects tagged "item"; the templates sit under
  // their container), as they are now.
  std::vector<SavedItem> items;
  for (const Object* o : engine().FindObjectsWithTag("item")) {
    if (o->parent() || o->destroyPending()) continue;
    const LooseItem* item = o->GetComponent<LooseItem>();
    if (!item || item->taken()) continue;
    const Vec2 pos = o->positionXY();
    items.push_back({item->itemKind(), item->itemStack(), pos.x, pos.y});
  }
  const PlayerItems* inv = playerItems();
  const Vec3 pp = p ? p->position() : Vec3{};
  std::string playerText = PlayerText(pp.x, pp.y);
  std::string inventoryText = inv ? InventoryText(*inv) : std::string();
  savePending_ = true;
  saveFrame_ = engine().frameCount();
  store->CommitInBackground([b = std::move(b), records = std::move(records),
                             items = std::move(items), playerText = std::move(playerText),
                             inventoryText = std::move(inventoryText)]() mutable {
    std::string saveData = WorldText(records);
    b.SetString("savePlayer", playerText);
    b.TakeString("saveData", std::move(saveData));
    // A save without loose items writes no key for them, as every save before they were kept.
    if (!items.empty()) b.TakeString(kSaveItemsKey, ItemsText(items));
    b.SetString("saveInventory", inventoryText);
    b.SetString(SaveChecksumKey(ChecksumForm::Xxh3), SaveChecksum(b.TextsSet()));
    return std::move(b);
  });
  // The player who pressed save hears whether it reached the disk in that same frame.
  if (announce && settleNow) SettleSave();
}

void Controller::SettleSave() {
  if (!savePending_) return;
  SettingsStore* store = engine().store();
  const std::optional<bool> ok = store ? store->TakeBackgroundResult(/*wait=*/true) : false;
  if (!ok) return;
  savePending_ = false;
  lastSaveOk_ = *ok;
  // A save that did not reach the disk must not pass for one; the previous save is intact.
  if (!lastSaveOk_) {
    PushNotification("GAME NOT SAVED", 28);
  } else if (announceSave_) {
    PushNotification("GAME SAVED", 46);
  }
  announceSave_ = false;
}

void Controller::DeleteSaved() {
  SettingsStore* store = engine().store();
  if (!store) return;
  SettingsStore::Batch b;
  b.DeleteAll();
  b.SetInt("globalLoaded", 0);
  KeepSettings(state(), *store, b);
  store->Commit(std::move(b));
}

std::optional<std::string> Controller::SavedWorldJson() const {
  const SettingsStore* store = engine().store();
  if (!store || store->GetString("saveData", "").empty()) return std::nullopt;
  return store->ExportJson();
}

Controller::ImportResult Controller::ImportSavedWorld(std::string_view json) {
  ImportResult r;
  auto refuse = [&r](const char* message, std::string detail = {}) {
    r.message = message;
    r.detail = std::move(detail);
    return r;
  };
  SettingsStore* store = engine().store();
  if (!store || store->readOnly() || !BrowserStorageProblem().empty())
    return refuse("NOT IMPORTED - SAVING IS OFF");
  const auto file = SettingsStore::OpenInMemory();
  std::string error;
  if (!file || !file->ImportJson(json, &error))
    return refuse("NOT IMPORTED - NOT A SAVE FILE", error);
  if (file->GetString("saveData", "").empty()) return refuse("NOT IMPORTED - NO SAVED WORLD IN IT");
  if (const auto stop = SaveStopsAt(*file, saveTemplates))
    return refuse("NOT IMPORTED - ITS WORLD IS DAMAGED",
                  "the load would stop at record " + FormatInt(static_cast<int32_t>(*stop)));
  // The world it replaces goes aside first; without a copy, nothing is replaced.
  if (!store->GetString("saveData", "").empty()) {
    const auto kept = store->WriteBackupBeside("replaced-save", &error);
    if (!kept) return refuse("NOT IMPORTED - COULD NOT KEEP THE OLD WORLD", error);
    r.setAside = *kept;
  }
  SettingsStore::Batch b;
  b.DeleteAll();
  for (auto& [key, value] : file->List()) Put(b, key, std::move(value));
  // This device's settings stay as they are (those it has: an export here and an import back
  // give the very same store).
  for (const std::string_view key : {"globalSound", "globalAutoSave", "globalHints",
                                     FirstGameHints::kDoneKey, "globalCoins", "globalColor"}) {
    if (auto kept = store->Get(key)) Put(b, key, std::move(*kept));
  }
  if (!store->Commit(std::move(b), &error))
    return refuse("NOT IMPORTED - THE STORE COULD NOT BE WRITTEN", error);
  r.ok = true;
  r.message = "SAVED WORLD IMPORTED - LOAD PLAYS IT";
  return r;
}

bool Controller::RestoreFencePost(Kind post, float x, float y) {
  Physics& physics = engine().physics();
  Object* templates = blocksOri.get();
  const std::string_view neighbourName = CloneName(post);
  const auto along = physics.OverlapArea({x - 1.6f, y}, {x + 1.6f, y});
  const bool occupied = physics.OverlapCircleFirst({x, y}, 0.2f) != nullptr;
  const Collider* below = physics.PointQueryFirst({x, y - 1.6f});
  if (!below || below->gameObject()->tag != "block") return true;  // no support: skip the post
  bool right = false, left = false;
  for (const Collider* c : along) {
    const Object* o = c->gameObject();
    if (o->name != neighbourName) continue;
    if (o->position().x > x + 0.3f) {
      right = true;
    } else if (o->position().x < x - 0.3f) {
      left = true;
    }
  }
  if (occupied) return true;
  Object* postTemplate = templates ? templates->child(Index(post)) : nullptr;
  Object* connTemplate = templates ? templates->child(Index(ConnectorOf(post))) : nullptr;
  if (!postTemplate) return false;
  engine().Instantiate(*postTemplate, Vec3{x, y, -5}, blocksCreated.get())->SetActive(true);
  if (connTemplate && right) {
    engine().Instantiate(*connTemplate, Vec3{x + 0.8f, y, 0}, blocksCreated.get())->SetActive(true);
  }
  if (connTemplate && left) {
    engine().Instantiate(*connTemplate, Vec3{x - 0.8f, y, 0}, blocksCreated.get())->SetActive(true);
  }
  return true;
}

Object* Controller::CopyForRecord(const Object& templ, std::optional<Kind> kind, float x, float y,
                                  int32_t flag, float facing) {
  Object* copy = engine().Instantiate(templ, Vec3{x, y, 0}, blocksCreated.get());
  copy->SetLocalRotation(0);
  switch (kind ? FormOf(*kind) : RecordForm::Plain) {
    case RecordForm::Passable: {
      const bool passable = flag == 1;
      if (auto* c = copy->GetComponent<Collider>()) c->SetTrigger(passable);
      if (passable) {
        if (auto* s = copy->GetComponent<SpriteRenderer>()) s->color = {0.7f, 0.7f, 0.7f, 1};
      }
      break;
    }
    case RecordForm::Ripe: {
      auto* g = copy->GetComponent<Ripeness>();
      if (g) g->RestoreRipeness(flag == 1);
      if (g && g->ripe()) {
        const auto& ripe = *kind == Kind::Wheat    ? wheatSprite
                           : *kind == Kind::Carrot ? carrotSprite
                                                   : melonSprite;
        auto* s = copy->GetComponent<SpriteRenderer>();
        if (s && ripe.size() > 1) s->SetSprite(ripe[1]);
      }
      break;
    }
    case RecordForm::Facing:
      copy->SetLocalScale({facing, copy->localScale().y, copy->localScale().z});
      break;
    case RecordForm::Chest:
    case RecordForm::Plain:
      break;
  }
  return copy;
}

bool Controller::RestoreRecord(const SavedRecord& record) {
  if (record.code == kinds::kSkippedCode) return true;
  const std::optional<Kind> kind = KindOfCode(record.code);
  if (kind && IsFencePost(*kind)) return RestoreFencePost(*kind, record.x, record.y);
  Object* templates = blocksOri.get();
  Object* templ = nullptr;
  if (record.code == kinds::kChickenCode) {
    templ = animalsFolder ? animalsFolder->child(kinds::kChickenTemplate) : nullptr;
  } else if (record.code >= 0 && templates) {
    templ = templates->child(static_cast<size_t>(record.code));
  }
  if (!templ) return false;
  Object* copy = CopyForRecord(*templ, kind, record.x, record.y, record.flag, record.facing);
  if (kind == Kind::Chest) {
    if (auto* chest = copy->GetComponent<SlotArrays>()) {
      for (size_t k = 0; k < record.slots.size() && k < chest->size(); ++k) {
        const SavedSlot& slot = record.slots[k];
        if (!slot.name.empty()) chest->Set(k, slot.name, slot.size, slot.index);
      }
    }
  }
  copy->SetActive(true);
  return true;
}

bool Controller::RestoreItem(const SavedItem& item) {
  Object* templates = itemsOri.get();
  Object* templ =
      templates && item.index >= 0 ? templates->child(static_cast<size_t>(item.index)) : nullptr;
  LooseItem* info = templ ? templ->GetComponent<LooseItem>() : nullptr;
  if (!info) return false;
  // At rest where it lay: no push, not thrown (an egg in flight lies down as a laid one).
  Object* copy = engine().Instantiate(*templ, Vec3{item.x, item.y, 0});
  copy->SetLocalRotation(0);
  if (auto* restored = copy->GetComponent<LooseItem>()) restored->RestoreStack(item.count);
  copy->SetActive(true);
  return true;
}

void Controller::RestoreInventory(PlayerItems& inv, const SavedInventory& saved) {
  Object* items = itemsOri.get();
  for (size_t j = 0; j < saved.slots.size() && j < inv.size(); ++j) {
    const SavedSlot& slot = saved.slots[j];
    if (slot.name.empty()) continue;
    inv.Set(j, slot.name, slot.size, slot.index);
    Object* button = j < invButtons.size() ? invButtons[j].get() : nullptr;
    if (!button) continue;
    Object* templ =
        items && slot.index >= 0 ? items->child(static_cast<size_t>(slot.index)) : nullptr;
    Object* icon = button->child(layout::slot_button::kIcon);
    Object* count = button->child(layout::slot_button::kCount);
    auto* art = templ ? templ->GetComponent<SpriteRenderer>() : nullptr;
    if (auto* img = icon ? icon->GetComponent<UiImage>() : nullptr) {
      img->sprite = art ? art->sprite() : transparentSprite;
    }
    if (auto* t = count ? count->GetComponent<UiText>() : nullptr) t->text = FormatInt(slot.size);
  }
  if (saved.complete) inv.SetSelectedForButtonUI();
}

void Controller::RestorePlayerPosition(float x, float y) {
  if (Object* p = player.get()) p->SetPosition({x, y, 0});
  object().SetPosition({x, y, -10});  // the controller sits on the main camera
}

void Controller::KeepDamagedSave(const SettingsStore& store) {
  // The next save replaces every saved key, so the whole saved game is copied to a file of its
  // own before anything can be written; the player hears of it once the loading cover has gone.
  std::string error;
  const std::optional<std::string> kept = store.WriteBackupBeside("damaged-save", &error);
  if (kept) {
    loadNotice_ = "SAVED WORLD DAMAGED - KEPT IN ";
    loadNotice_ += std::filesystem::path(*kept).filename().string();
  } else if (!store.path().empty()) {
    // The store's file holds the only copy of the save: nothing may be saved over it.
    savingOff_ = true;
    loadNotice_ = "SAVED WORLD DAMAGED - COULD NOT KEEP A COPY, SO SAVING IS OFF";
  } else {
    loadNotice_ = "SAVED WORLD DAMAGED - COULD NOT KEEP A COPY";  // a store in memory keeps none
  }
  keptDamagedSave_ = kept.value_or("");
}

void Controller::LoadGame() {
  SettingsStore* store = engine().store();
  loadStoppedAt_ = -1;
  if (!store) return;
  const std::string saveData = store->GetString("saveData", "");
  if (saveData.empty()) return;
  Object* p = player.get();
  Object* world = blocksCreated.get();
  state().dayCount = store->GetInt("day", 1);
  if (UiText* t = dayCountText.get()) {
    t->text = "DAY ";
    t->text += FormatInt(state().dayCount);
  }
  // Values a hand-made or damaged save may lack or hold wrongly read soundly: a time that is not
  // finite as midnight, a facing of 0 (an invisible figure) as facing right, a missing health as
  // full.
  const float savedTime = store->GetFloat("time", 0);
  state().time = std::isfinite(savedTime) ? savedTime : 0;
  RefreshTime();
  Figure* pl = figure();
  const float side = store->GetFloat("playerSide", 1);
  if (p) p->SetLocalScale({side < 0 ? -1.0f : 1.0f, p->localScale().y, 0});
  if (pl) {
    const float health = store->GetFloat("playerHealth", 100);
    pl->SetHealth(std::isfinite(health) ? health : 100);
    pl->CalculateHealth();
  }

  // The texts are read whole first; the world is then restored record by record, so a load that
  // stops at a record keeps the records before it and makes none after it.
  const SavedWorld saved = ParseSavedWorld(
      saveData, [store](size_t chest) { return store->GetString(ChestKey(chest), ""); });
  if (world) {
    for (Object* child : world->children()) engine().Destroy(child);
  }
  for (Object* o : engine().FindObjectsWithTag("item")) {
    if (!o->parent()) engine().Destroy(o);  // loose items, not the templates
  }
  auto stop = [this, store](size_t record) {
    loadStoppedAt_ = static_cast<int>(record);
    KeepDamagedSave(*store);
  };
  // A save that does not match its checksum was damaged where SQLite cannot see: it is kept and
  // none of its records are restored. A save from before checksums has none and loads as it is.
  if (!SaveMatchesChecksum(*store)) return stop(0);
  // A solid block: its template's collider stops the figure, and a passable record does not
  // make it a trigger.
  // Whether each template is solid is asked once per kind, not once per record.
  Object* templates = blocksOri.get();
  auto solidKind = [templates](int32_t code) {
    const Object* templ = templates->child(static_cast<size_t>(code));
    const Collider* c = templ ? templ->GetComponent<Collider>() : nullptr;
    return c && !c->isTrigger() && templ->tag == "block";
  };
  std::array<signed char, 256> solidTemplate;
  solidTemplate.fill(-1);
  auto solid = [&](const SavedRecord& record) {
    if (record.code < 0 || !templates) return false;
    const bool passable = FormOfCode(record.code) == RecordForm::Passable && record.flag == 1;
    if (passable) return false;
    if (static_cast<size_t>(record.code) >= solidTemplate.size()) return solidKind(record.code);
    signed char& known = solidTemplate[static_cast<size_t>(record.code)];
    if (known < 0) known = solidKind(record.code) ? 1 : 0;
    return known == 1;
  };
  WorldCensus census(saved.records.size());
  for (size_t r = 0; r < saved.records.size(); ++r) {
    const SavedRecord& record = saved.records[r];
    // A chicken outside the world is gone, as one that fell into the kill zone.
    if (record.code == kinds::kChickenCode && !CreatureInWorld(record.x, record.y)) continue;
    if (!census.Admit(record.code, record.x, record.y, solid(record))) return stop(r);
    if (!RestoreRecord(record)) return stop(r);
  }
  if (saved.stoppedAt) return stop(*saved.stoppedAt);

  // The loose items, numbered on from the world's records, as a stop names them.
  const SavedItems items = ParseSavedItems(store->GetString(kSaveItemsKey, ""));
  for (size_t k = 0; k < items.items.size(); ++k) {
    if (!RestoreItem(items.items[k])) return stop(saved.records.size() + k);
  }
  if (items.stoppedAt) return stop(saved.records.size() + *items.stoppedAt);

  // A stop after the world and its items names the first record past them.
  const size_t stopAt = saved.records.size() + items.items.size();
  if (PlayerItems* inv = playerItems()) {
    const SavedInventory slots = ParseInventory(store->GetString("saveInventory", ""), inv->size());
    RestoreInventory(*inv, slots);
    if (!slots.complete) return stop(stopAt);
  }
  const auto where = ParsePlayerPosition(store->GetString("savePlayer", ""));
  if (!where) return stop(stopAt);
  RestorePlayerPosition(where->x, where->y);
}

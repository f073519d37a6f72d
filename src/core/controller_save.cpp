// Saving and loading the world: Controller::SaveGame, LoadGame and DeleteSaved.
#include <string>
#include <string_view>
#include <vector>

#include "core/controller.h"
#include "core/world_records.h"
#include "inventory/chest.h"
#include "inventory/inventory.h"
#include "platform/collider.h"
#include "platform/engine.h"
#include "platform/number_text.h"
#include "platform/physics.h"
#include "platform/settings_store.h"
#include "platform/sprite_renderer.h"
#include "platform/ui_image.h"
#include "platform/ui_text.h"
#include "player/player.h"
#include "world/grow_item.h"

namespace {

std::vector<std::string_view> Split(std::string_view text, char sep) {
  std::vector<std::string_view> out;
  size_t start = 0;
  while (true) {
    const size_t at = text.find(sep, start);
    if (at == std::string_view::npos) {
      out.push_back(text.substr(start));
      return out;
    }
    out.push_back(text.substr(start, at - start));
    start = at + 1;
  }
}

std::string SlotEntry(const SlotArrays& s, size_t k) {
  return s.invName[k] + "|" + FormatInt(s.invSize[k]) + "|" + FormatInt(s.invIndex[k]);
}

// One "name|size|index" entry; nullopt when it has too few fields or a size or index that is not
// a number.
struct SlotText {
  std::string name;
  int32_t size;
  int32_t index;
};
std::optional<SlotText> ReadSlot(std::string_view entry) {
  const auto f = Split(entry, '|');
  if (f.size() < 3) return std::nullopt;
  const auto size = ParseInt(f[1]);
  const auto index = ParseInt(f[2]);
  if (!size || !index) return std::nullopt;
  return SlotText{std::string(f[0]), *size, *index};
}

}  // namespace

void Controller::SaveGame() {
  SettingsStore* store = engine().store();
  Object* world = blocksCreated.get();
  Object* p = player.get();
  if (!store) return;
  // The whole save is one atomic batch: a crash midway leaves the previous save and settings.
  SettingsStore::Batch b;
  b.DeleteAll();
  b.SetInt("globalSound", globalSound ? 1 : 0);
  b.SetInt("globalAutoSave", globalAutoSave ? 1 : 0);
  b.SetInt("globalCoins", globalCoins);
  b.SetInt("globalScore", globalScore);
  b.SetInt("globalColor", globalColor);
  b.SetInt("day", dayCount);
  b.SetFloat("time", time);
  const Player* pl = p ? p->GetComponent<Player>() : nullptr;
  b.SetFloat("playerHealth", pl ? pl->health : 0);
  b.SetFloat("playerSide", p ? p->localScale().x : 0);

  std::string saveData;
  int chests = 0;
  const std::vector<Object*> children = world ? world->children() : std::vector<Object*>{};
  for (size_t i = 0; i < children.size(); ++i) {
    const Object* o = children[i];
    const RecordKind kind = RecordKindOf(o->name);
    const Vec3 pos = o->position();
    saveData += FormatInt(kind.code) + "|" + FormatFloat(pos.x) + "|" + FormatFloat(pos.y);
    switch (kind.form) {
      case RecordForm::Passable: {
        const Collider* c = o->GetComponent<Collider>();
        saveData += c && c->isTrigger() ? "|1" : "|0";
        break;
      }
      case RecordForm::Ripe: {
        const GrowItem* g = o->GetComponent<GrowItem>();
        saveData += g && g->grow ? "|1" : "|0";
        break;
      }
      case RecordForm::Facing:
        saveData += "|" + FormatFloat(o->localScale().x);
        break;
      case RecordForm::Chest: {
        std::string text;
        if (const Chest* chest = o->GetComponent<Chest>()) {
          // Every slot but the last, each followed by "/".
          for (size_t k = 0; k + 1 < chest->size(); ++k) text += SlotEntry(*chest, k) + "/";
        }
        b.SetString("chestInventory" + FormatInt(chests++), text);
        break;
      }
      case RecordForm::Plain:
        break;
    }
    if (i + 1 < children.size()) saveData += "/";
  }
  std::string inventoryText;
  if (const Inventory* inv = p ? p->GetComponent<Inventory>() : nullptr) {
    for (size_t k = 0; k < inv->size(); ++k) {
      if (k > 0) inventoryText += "/";
      inventoryText += SlotEntry(*inv, k);
    }
  }
  const Vec3 pp = p ? p->position() : Vec3{};
  b.SetString("savePlayer", FormatFloat(pp.x) + "|" + FormatFloat(pp.y));
  b.SetString("saveData", saveData);
  b.SetString("saveInventory", inventoryText);
  lastSaveOk_ = store->Commit(std::move(b));
  // A save that did not reach the disk must not pass for one; the previous save is intact.
  if (!lastSaveOk_) PushNotification("GAME NOT SAVED", 28);
}

void Controller::DeleteSaved() {
  SettingsStore* store = engine().store();
  if (!store) return;
  SettingsStore::Batch b;
  b.DeleteAll();
  b.SetInt("globalLoaded", 0);
  b.SetInt("globalSound", globalSound ? 1 : 0);
  b.SetInt("globalAutoSave", globalAutoSave ? 1 : 0);
  b.SetInt("globalCoins", globalCoins);
  b.SetInt("globalColor", globalColor);
  store->Commit(std::move(b));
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
      auto* g = copy->GetComponent<GrowItem>();
      if (g) g->grow = flag == 1;
      if (g && g->grow) {
        g->loaded = true;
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

void Controller::LoadGame() {
  SettingsStore* store = engine().store();
  loadStoppedAt_ = -1;
  if (!store) return;
  const std::string saveData = store->GetString("saveData", "");
  if (saveData.empty()) return;
  Object* p = player.get();
  Object* world = blocksCreated.get();
  Object* templates = blocksOri.get();

  dayCount = store->GetInt("day", 1);
  if (UiText* t = dayCountText.get()) t->text = "DAY " + FormatInt(dayCount);
  time = store->GetFloat("time", 0);
  RefreshTime();
  Player* pl = p ? p->GetComponent<Player>() : nullptr;
  if (p) p->SetLocalScale({store->GetFloat("playerSide", 0), p->localScale().y, 0});
  if (pl) {
    pl->health = store->GetFloat("playerHealth", 0);
    pl->CalculateHealth();
  }

  const auto records = Split(saveData, '/');
  if (world) {
    for (Object* child : world->children()) engine().Destroy(child);
  }
  int chestNumber = 0;
  auto stop = [this](size_t record) { loadStoppedAt_ = static_cast<int>(record); };
  for (size_t r = 0; r < records.size(); ++r) {
    const auto f = Split(records[r], '|');
    const auto code = f.size() >= 3 ? ParseInt(f[0]) : std::nullopt;
    const auto x = f.size() >= 3 ? ParseFloat(f[1]) : std::nullopt;
    const auto y = f.size() >= 3 ? ParseFloat(f[2]) : std::nullopt;
    if (!code || !x || !y) return stop(r);
    if (*code == kinds::kSkippedCode) continue;
    const std::optional<Kind> kind = KindOfCode(*code);
    if (kind && IsFencePost(*kind)) {
      if (!RestoreFencePost(*kind, *x, *y)) return stop(r);
      continue;
    }
    Object* templ = nullptr;
    if (*code == kinds::kChickenCode) {
      templ = animalsFolder ? animalsFolder->child(0) : nullptr;
    } else if (*code >= 0 && templates) {
      templ = templates->child(static_cast<size_t>(*code));
    }
    if (!templ) return stop(r);
    // Fourth fields are read before anything is created, so a short record leaves no half object.
    std::optional<int32_t> flag;
    std::optional<float> facing;
    std::vector<SlotText> chestSlots;
    std::vector<size_t> chestSlotNumbers;
    switch (kind ? FormOf(*kind) : RecordForm::Plain) {
      case RecordForm::Passable:
      case RecordForm::Ripe:
        flag = f.size() >= 4 ? ParseInt(f[3]) : std::nullopt;
        if (!flag) return stop(r);
        break;
      case RecordForm::Facing:
        facing = f.size() >= 4 ? ParseFloat(f[3]) : std::nullopt;
        if (!facing) return stop(r);
        break;
      case RecordForm::Chest: {
        const std::string text = store->GetString("chestInventory" + FormatInt(chestNumber++), "");
        const auto entries = Split(text, '/');
        if (entries.size() - 1 > Chest::kSlots) return stop(r);  // more entries than slots
        for (size_t k = 0; k + 1 < entries.size(); ++k) {
          auto slot = ReadSlot(entries[k]);
          if (!slot) return stop(r);
          if (!slot->name.empty()) {
            chestSlots.push_back(std::move(*slot));
            chestSlotNumbers.push_back(k);
          }
        }
        break;
      }
      case RecordForm::Plain:
        break;
    }
    Object* copy = CopyForRecord(*templ, kind, *x, *y, flag.value_or(0), facing.value_or(1));
    if (kind == Kind::Chest) {
      if (auto* chest = copy->GetComponent<Chest>()) {
        for (size_t i = 0; i < chestSlots.size(); ++i) {
          chest->Set(chestSlotNumbers[i], chestSlots[i].name, chestSlots[i].size,
                     chestSlots[i].index);
        }
      }
    }
    copy->SetActive(true);
  }

  Inventory* inv = p ? p->GetComponent<Inventory>() : nullptr;
  const std::string inventoryText = store->GetString("saveInventory", "");
  const auto entries = Split(inventoryText, '/');
  const size_t stopAt = records.size();  // a stop after the world names the first record past it
  if (inv) {
    for (size_t j = 0; j < inv->size(); ++j) {
      if (j >= entries.size()) return stop(stopAt);
      auto slot = ReadSlot(entries[j]);
      if (!slot) return stop(stopAt);
      if (slot->name.empty()) continue;
      inv->Set(j, slot->name, slot->size, slot->index);
      Object* button = j < invButtons.size() ? invButtons[j].get() : nullptr;
      Object* items = itemsOri.get();
      Object* templ =
          items && slot->index >= 0 ? items->child(static_cast<size_t>(slot->index)) : nullptr;
      if (button) {
        Object* icon = button->child(0);
        Object* count = button->child(1);
        auto* art = templ ? templ->GetComponent<SpriteRenderer>() : nullptr;
        if (auto* img = icon ? icon->GetComponent<UiImage>() : nullptr) {
          img->sprite = art ? art->sprite() : transparentSprite;
        }
        if (auto* t = count ? count->GetComponent<UiText>() : nullptr)
          t->text = FormatInt(slot->size);
      }
    }
    inv->SetSelectedForButtonUI();
  }
  const std::string playerText = store->GetString("savePlayer", "");
  const auto where = Split(playerText, '|');
  const auto px = where.size() >= 2 ? ParseFloat(where[0]) : std::nullopt;
  const auto py = where.size() >= 2 ? ParseFloat(where[1]) : std::nullopt;
  if (!px || !py) return stop(stopAt);
  if (p) p->SetPosition({*px, *py, 0});
  object().SetPosition({*px, *py, -10});  // the controller sits on the main camera
}

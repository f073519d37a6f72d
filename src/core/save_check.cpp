/*
 * Walks a stored save in loading order and reports the first place that would stop it, without
 * making objects. SaveStopsAt begins with the checksums, then takes the world's records through a
 * WorldCensus and the template list, then the loose items, the inventory and the player. Each
 * stage's numbers continue from the one before, so the order of the checks is part of the result.
 */
#include "core/save_check.h"

#include <string>
#include <string_view>
#include <utility>

#include "core/kinds.h"
#include "core/load_limits.h"
#include "core/saved_game.h"
#include "platform/store/settings_store.h"

bool SaveMatchesChecksum(const SettingsStore& store) {
  std::vector<std::pair<std::string, StoreValue>> all;  // read once, when there is a checksum
  std::vector<std::pair<std::string_view, std::string_view>> texts;
  for (const ChecksumForm form : {ChecksumForm::Xxh3, ChecksumForm::Fnv1a}) {
    const auto checksum = store.Get(SaveChecksumKey(form));
    if (!checksum) continue;
    if (checksum->type != StoreType::Text) return false;
    // Filled once for both forms: `texts` holds views into the strings of `all`, so `all` must
    // stay unchanged while they are in use.
    if (all.empty()) {
      all = store.List();
      for (const auto& [key, value] : all)
        if (IsSaveText(key) && value.type == StoreType::Text) texts.emplace_back(key, value.text);
    }
    if (checksum->text != SaveChecksum(texts, form)) return false;
  }
  return true;
}

std::optional<size_t> SaveStopsAt(const SettingsStore& store, const SaveTemplates& templates) {
  const std::string saveData = store.GetString("saveData", "");
  if (saveData.empty()) return std::nullopt;
  if (!SaveMatchesChecksum(store)) return 0;
  const SavedWorld saved = ParseSavedWorld(
      saveData, [&store](size_t chest) { return store.GetString(ChestKey(chest), ""); });
  const auto& blocks = templates.solidBlocks;
  auto known = [&](int32_t code) { return code >= 0 && static_cast<size_t>(code) < blocks.size(); };
  WorldCensus census(saved.records.size());
  for (size_t r = 0; r < saved.records.size(); ++r) {
    const SavedRecord& record = saved.records[r];
    const bool chicken = record.code == kinds::kChickenCode;
    // Skipped before the census, so a chicken outside the world takes no place in the chicken
    // limits.
    if (chicken && !CreatureInWorld(record.x, record.y)) continue;
    const bool passable = FormOfCode(record.code) == RecordForm::Passable && record.flag == 1;
    // `known` comes first because it guards the index into `blocks`.
    const bool solid = known(record.code) && !passable && blocks[static_cast<size_t>(record.code)];
    if (!census.Admit(record.code, record.x, record.y, solid)) return r;
    // A record is made from its kind's template (a chicken from the creature's).
    if (record.code != kinds::kSkippedCode && !chicken && !known(record.code)) return r;
  }
  // Looked at after the parsed records, so one that breaks a limit is reported under its own
  // number.
  if (saved.stoppedAt) return saved.stoppedAt;
  const SavedItems items = ParseSavedItems(store.GetString(kSaveItemsKey, ""));
  const auto& loose = templates.looseItems;
  for (size_t k = 0; k < items.items.size(); ++k) {
    const int32_t index = items.items[k].index;
    if (index < 0 || static_cast<size_t>(index) >= loose.size() ||
        !loose[static_cast<size_t>(index)])
      return saved.records.size() + k;
  }
  if (items.stoppedAt) return saved.records.size() + *items.stoppedAt;
  // With 40 records and 3 items, a bad third item gives 42, and the inventory or the player gives
  // 43.
  const size_t stopAt = saved.records.size() + items.items.size();
  if (!ParseInventory(store.GetString("saveInventory", ""), templates.inventorySlots).complete)
    return stopAt;
  if (!ParsePlayerPosition(store.GetString("savePlayer", ""))) return stopAt;
  return std::nullopt;
}

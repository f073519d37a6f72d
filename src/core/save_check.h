#pragma once
// Whether a saved game would load whole, without making any of it: what LoadGame checks before and
// while it makes the world (the checksum, the records' texts, the load limits, a kind without a
// template), for a save that is about to replace the player's (the menu's IMPORT).
#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

class SettingsStore;

// What a load needs to know of the world's templates.
struct SaveTemplates {
  std::vector<bool> solidBlocks;  // by code: a block template that stops the figure (a "block"
                                  // with a collider that is not a trigger); its size is the count
  std::vector<bool> looseItems;   // by item index: an item template that can lie loose
  size_t inventorySlots = 0;
};

// Every checksum the save carries, of either form, matches its texts (a save with none is from
// before checksums, and matches).
bool SaveMatchesChecksum(const SettingsStore& store);

// The record a load of the store's saved game would stop at, numbered as LoadGame numbers them
// (Controller::loadStoppedAt: the world's records, then the loose items, then the inventory and
// the player as one past them; 0 for a checksum that does not match); none when it loads whole.
// A store without a saved world ("saveData" empty) loads nothing and stops nowhere.
std::optional<size_t> SaveStopsAt(const SettingsStore& store, const SaveTemplates& templates);

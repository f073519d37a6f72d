#pragma once
// The texts of a saved game and what they hold, without the engine: the world ("saveData"), each
// chest's slots ("chestInventory<N>"), the loose items ("saveItems"), the inventory
// ("saveInventory") and the player's position ("savePlayer"). SaveGame writes the texts with the
// functions below and LoadGame reads them with the parse functions, so the two share one format.
//
// saveData:       records separated by "/", each "code|x|y" plus the fourth field of its form
//                 ("|flag" for passable wood and crops, "|scale" for a bed); codes as in kinds.h.
// chestInventory: the N-th chest record's slots, each "name|size|index" followed by "/".
// saveItems:      the loose items lying in the world, records "index|count|x|y" separated by "/":
//                 the item's kind (its code), how many it stands for, where it lies. A save
//                 without loose items (and every save from before they were kept) has no such key.
// saveInventory:  the inventory's slots, "name|size|index" separated by "/".
// savePlayer:     "x|y".
// saveChecksumXxh3: SaveChecksum of the texts above, written in the same batch (saves from before
//                 it carry the FNV-1a form under "saveChecksum").
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/slot_arrays.h"
#include "core/world_records.h"

// The most slots a chest text may hold: a chest's slot count (Chest::kSlots). A save writes one
// fewer, the last slot is never saved.
inline constexpr size_t kSavedChestSlots = 22;

// One "name|size|index" slot entry; an empty name is a free slot.
struct SavedSlot {
  std::string name;
  int32_t size = 0;
  int32_t index = 0;
  bool operator==(const SavedSlot&) const = default;
};

// One record of the saved world and the fourth field its form carries (FormOfCode).
struct SavedRecord {
  int32_t code = 0;
  float x = 0;
  float y = 0;
  int32_t flag = 0;              // passable or ripe records: 1 = passable, ripe
  float facing = 1;              // a bed: its horizontal scale, 1 or -1
  std::vector<SavedSlot> slots;  // a chest: the entries of its text, by slot number
};

// The form of a record with that code: FormOf its kind, plain for a chicken, a skipped record and
// a code of no kind.
RecordForm FormOfCode(int32_t code);

// The records of a saved world, read up to the first one that cannot be read.
struct SavedWorld {
  std::vector<SavedRecord> records;  // in text order, skipped records included
  std::optional<size_t> stoppedAt;   // the record that stopped the reading; none when all were read
};

// A record stops the reading when it has fewer than three fields, a code, x or y that is not a
// number (or not finite, or farther than 10,000 from the origin), a fourth field its form needs
// that is missing or not a number (a bed's facing: not finite either; a finite one reads as its
// sign, 1 or -1, and 0 as 1), or, for a chest, a text with more entries than a chest has slots or
// an entry that is not a slot; the reading also stops at record kMostSavedRecords
// (core/load_limits.h), past what a world holds. `chestText(n)` gives the n-th chest record's text
// (n counts from 0 in record order); it is asked once per chest record reached. The world decides
// the rest (a code without a template, a fence post that cannot be made): the parse reads such
// records as any other.
SavedWorld ParseSavedWorld(std::string_view saveData,
                           const std::function<std::string(size_t chest)>& chestText);

// One loose item of the saved game.
struct SavedItem {
  int32_t index = 0;  // the kind's code: the item template's place
  int32_t count = 1;
  float x = 0;
  float y = 0;
  bool operator==(const SavedItem&) const = default;
};

// The loose items of a save, read up to the first one that cannot be read: one with fewer than
// four fields, an index or count that is not a number (a count below 1), or an x or y that is not
// a coordinate (as a world record's). An empty text holds no item. The world decides the rest (an
// index without an item template).
struct SavedItems {
  std::vector<SavedItem> items;     // in text order
  std::optional<size_t> stoppedAt;  // the item that stopped the reading; none when all were read
};
SavedItems ParseSavedItems(std::string_view saveItems);

// The inventory's slots, read into `slotCount` slots up to the first entry that is missing or not
// a slot; entries past `slotCount` are ignored.
struct SavedInventory {
  std::vector<SavedSlot> slots;  // by slot number
  bool complete = false;         // all `slotCount` slots were read
};
SavedInventory ParseInventory(std::string_view saveInventory, size_t slotCount);

// The player's position; none when there are fewer than two fields or one is not a number that
// a coordinate may be.
struct SavedPosition {
  float x = 0;
  float y = 0;
};
std::optional<SavedPosition> ParsePlayerPosition(std::string_view savePlayer);

// --- writing the same texts ---

// What the world text needs of one record, kept small: a save copies one per object in its frame.
struct RecordValues {
  int32_t code;
  float x, y;
  int32_t flag;
  float facing;
};
// Appends "code|x|y" and the fourth field of the code's form.
void AppendRecord(std::string& out, const RecordValues& record);
void AppendRecord(std::string& out, const SavedRecord& record);
// The world text ("saveData") of these records: each as AppendRecord writes it, separated by "/".
std::string WorldText(const std::vector<RecordValues>& records);
// The loose items' text ("saveItems"): each "index|count|x|y", separated by "/".
std::string ItemsText(const std::vector<SavedItem>& items);
// Appends "name|size|index".
void AppendSlot(std::string& out, std::string_view name, int32_t size, int32_t index);
// A chest's text: every slot but the last, each followed by "/".
std::string ChestText(const SlotArrays& chest);
// The inventory's text: every slot, separated by "/".
std::string InventoryText(const SlotArrays& inventory);
// "x|y".
std::string PlayerText(float x, float y);
// The store key of the n-th chest's text: "chestInventory<n>".
std::string ChestKey(size_t chest);

// The key of the loose items' text, written only when some lie in the world.
inline constexpr std::string_view kSaveItemsKey = "saveItems";
// Whether the key is one of the texts a save writes (and the checksum covers).
bool IsSaveText(std::string_view key);

// A checksum of the save's texts as (key, text) pairs in any order: the form's prefix and 16 hex
// digits of its hash over each key and text, sorted by key, each after its length (8 bytes, least
// significant first). It catches the damage SQLite cannot see (a changed byte in a page that
// still reads). Saves write the XXH3 form (XXH3_64bits, "xxh3:"); the FNV-1a form ("fnv1a64:",
// a byte at a time, so a quarter of a large save's cost) is that of the saves before it, which
// still load.
enum class ChecksumForm { Xxh3, Fnv1a };
std::string SaveChecksum(std::vector<std::pair<std::string_view, std::string_view>> texts,
                         ChecksumForm form = ChecksumForm::Xxh3);
// The key each form's checksum is kept under: a new key for the new form, so a game from before
// it finds no checksum it knows in a newer save, and loads it as a save from before checksums.
constexpr std::string_view SaveChecksumKey(ChecksumForm form) {
  return form == ChecksumForm::Xxh3 ? "saveChecksumXxh3" : "saveChecksum";
}

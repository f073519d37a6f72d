// libFuzzer target: reading the saved texts without the engine. For any input the parse stops
// within the text and keeps only well-formed records before the stop; writing those records back
// with the save's own functions and reading the result again gives the same records, each number
// exactly as its written text reads.
// The input is split at newlines like load_game_fuzz's (the corpus is shared): "saveData",
// "chestInventory0", "chestInventory1", "saveInventory", "savePlayer" and "saveItems".
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "core/saved_game.h"
#include "platform/objects/float_bits.h"
#include "platform/store/number_text.h"

namespace {

constexpr size_t kInventorySlots = 29;  // the player's inventory

void Check(bool ok, const char* what) {
  if (ok) return;
  std::fprintf(stderr, "parse_save_fuzz: %s\n", what);
  std::abort();
}

// The value a float reads as once written: what the save's number text keeps of it.
float Written(float v) {
  const auto back = ParseFloat(FormatFloat(v));
  Check(back.has_value(), "a written float does not read back");
  return *back;
}

bool SameBits(float a, float b) {
  return FloatBits(a) == FloatBits(b);
}

SlotArrays ArraysOf(const std::vector<SavedSlot>& slots, size_t count) {
  SlotArrays out(count);
  for (size_t k = 0; k < slots.size(); ++k)
    out.Set(k, slots[k].name, slots[k].size, slots[k].index);
  return out;
}

void CheckWorld(std::string_view saveData, const std::vector<std::string>& chestTexts) {
  const auto chestText = [&chestTexts](size_t n) {
    return n < chestTexts.size() ? chestTexts[n] : std::string();
  };
  const SavedWorld world = ParseSavedWorld(saveData, chestText);
  const size_t recordCount =
      static_cast<size_t>(std::count(saveData.begin(), saveData.end(), '/')) + 1;
  Check(!world.stoppedAt || *world.stoppedAt < recordCount, "the stop lies past the last record");
  Check(world.records.size() == world.stoppedAt.value_or(recordCount),
        "the records read are not exactly those before the stop");
  for (const SavedRecord& r : world.records) {
    const RecordForm form = FormOfCode(r.code);
    Check(form == RecordForm::Chest || r.slots.empty(), "slots on a record that is not a chest");
    Check(r.slots.size() <= kSavedChestSlots, "more chest slots than a chest has");
    Check(form == RecordForm::Passable || form == RecordForm::Ripe || r.flag == 0,
          "a flag on a record without one");
    Check(form == RecordForm::Facing || r.facing == 1, "a facing on a record without one");
  }
  if (world.records.empty()) return;  // an empty saveData is no saved game

  // Write the records back as a save does, then read them again.
  std::string written;
  std::vector<std::string> writtenChests;
  for (const SavedRecord& r : world.records) {
    if (!written.empty()) written += '/';
    AppendRecord(written, r);
    // A save writes every chest slot but the last one.
    if (FormOfCode(r.code) == RecordForm::Chest)
      writtenChests.push_back(ChestText(ArraysOf(r.slots, r.slots.size() + 1)));
  }
  const SavedWorld again = ParseSavedWorld(written, [&writtenChests](size_t n) {
    Check(n < writtenChests.size(), "more chest texts asked for than chests written");
    return writtenChests[n];
  });
  Check(!again.stoppedAt, "written records do not read back");
  Check(again.records.size() == world.records.size(), "written records read back as another count");
  for (size_t i = 0; i < world.records.size(); ++i) {
    const SavedRecord& a = world.records[i];
    const SavedRecord& b = again.records[i];
    Check(a.code == b.code && a.flag == b.flag && a.slots == b.slots,
          "a written record reads back different");
    Check(SameBits(Written(a.x), b.x) && SameBits(Written(a.y), b.y) &&
              SameBits(Written(a.facing), b.facing),
          "a written number reads back different");
  }
}

void CheckInventory(std::string_view saveInventory) {
  const SavedInventory inv = ParseInventory(saveInventory, kInventorySlots);
  Check(inv.slots.size() <= kInventorySlots, "more inventory slots than asked for");
  Check(inv.complete == (inv.slots.size() == kInventorySlots), "complete without every slot");
  const SavedInventory again =
      ParseInventory(InventoryText(ArraysOf(inv.slots, inv.slots.size())), kInventorySlots);
  Check(again.complete == inv.complete && again.slots == inv.slots,
        "written inventory reads back different");
}

void CheckPlayer(std::string_view savePlayer) {
  const auto where = ParsePlayerPosition(savePlayer);
  if (!where) return;
  const auto again = ParsePlayerPosition(PlayerText(where->x, where->y));
  Check(again.has_value(), "a written position does not read back");
  Check(SameBits(Written(where->x), again->x) && SameBits(Written(where->y), again->y),
        "a written position reads back different");
}

void CheckItems(std::string_view saveItems) {
  const SavedItems read = ParseSavedItems(saveItems);
  const size_t itemCount =
      saveItems.empty()
          ? 0
          : static_cast<size_t>(std::count(saveItems.begin(), saveItems.end(), '/')) + 1;
  Check(!read.stoppedAt || *read.stoppedAt < itemCount, "the stop lies past the last item");
  Check(read.items.size() == read.stoppedAt.value_or(itemCount),
        "the items read are not exactly those before the stop");
  for (const SavedItem& i : read.items) Check(i.count >= 1, "an item standing for none");
  const SavedItems again = ParseSavedItems(ItemsText(read.items));
  Check(!again.stoppedAt, "written items do not read back");
  Check(again.items.size() == read.items.size(), "written items read back as another count");
  for (size_t k = 0; k < read.items.size(); ++k) {
    const SavedItem& a = read.items[k];
    const SavedItem& b = again.items[k];
    Check(a.index == b.index && a.count == b.count, "a written item reads back different");
    Check(SameBits(Written(a.x), b.x) && SameBits(Written(a.y), b.y),
          "a written item's place reads back different");
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  std::string_view texts[6];
  size_t start = 0;
  for (std::string_view& text : texts) {
    if (start > input.size()) break;
    const size_t end = std::min(input.find('\n', start), input.size());
    text = input.substr(start, end - start);
    start = end + 1;
  }
  CheckWorld(texts[0], {std::string(texts[1]), std::string(texts[2])});
  CheckInventory(texts[3]);
  CheckPlayer(texts[4]);
  CheckItems(texts[5]);
  return 0;
}

#include "core/saved_game.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstring>

#include "core/load_limits.h"
#include "platform/objects/float_bits.h"
#include "platform/store/number_text.h"

// xxHash as inline functions of this file alone: no library to link, in the browser build too.
#define XXH_INLINE_ALL
#include <xxhash.h>

namespace {

// The world lies within a few hundred units of the origin. A coordinate far beyond anything the
// world holds, or one that is not finite, is a damaged field: it must never reach the physics.
constexpr float kFarthestCoordinate = 10000;

std::optional<float> ReadCoordinate(std::string_view text) {
  const auto v = ParseFloat(text);
  if (!v || !std::isfinite(*v) || std::fabs(*v) > kFarthestCoordinate) return std::nullopt;
  return v;
}

// A bed's facing is its horizontal scale, saved as 1 or -1. It is a scale, not a position: any
// finite value reads as its sign (0 and -0 as right, as the player's facing), so no zero or huge
// scale reaches the physics; one that is not finite is a damaged field.
std::optional<float> ReadFacing(std::string_view text) {
  const auto v = ParseFloat(text);
  if (!v || !std::isfinite(*v)) return std::nullopt;
  return *v < 0 ? -1.0f : 1.0f;
}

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

// The first N fields of a text split at `sep`, and how many fields it has in all: a record or a
// slot is read without a vector of its own.
template <size_t N>
struct LeadingFields {
  std::array<std::string_view, N> field;
  size_t count = 0;
  std::string_view operator[](size_t i) const { return field[i]; }
  size_t size() const { return count; }
};

template <size_t N>
LeadingFields<N> SplitLeading(std::string_view text, char sep) {
  LeadingFields<N> out;
  size_t start = 0;
  while (true) {
    const size_t at = text.find(sep, start);
    const std::string_view piece =
        text.substr(start, at == std::string_view::npos ? std::string_view::npos : at - start);
    if (out.count < N) out.field[out.count] = piece;
    ++out.count;
    if (at == std::string_view::npos) return out;
    start = at + 1;
  }
}

// One "name|size|index" entry; nullopt when it has too few fields or a size or index that is not
// a number. Fields past the third are ignored.
std::optional<SavedSlot> ReadSlot(std::string_view entry) {
  const auto f = SplitLeading<3>(entry, '|');
  if (f.size() < 3) return std::nullopt;
  const auto size = ParseInt(f[1]);
  const auto index = ParseInt(f[2]);
  if (!size || !index) return std::nullopt;
  return SavedSlot{std::string(f[0]), *size, *index};
}

// A chest text's slots: every entry before the last "/"; whatever follows it is not read.
std::optional<std::vector<SavedSlot>> ReadChestSlots(std::string_view text) {
  const auto entries = Split(text, '/');
  if (entries.size() - 1 > kSavedChestSlots) return std::nullopt;  // more entries than slots
  std::vector<SavedSlot> slots;
  slots.reserve(entries.size() - 1);
  for (size_t k = 0; k + 1 < entries.size(); ++k) {
    auto slot = ReadSlot(entries[k]);
    if (!slot) return std::nullopt;
    slots.push_back(std::move(*slot));
  }
  return slots;
}

// One record of saveData; `chests` counts the chest records read so far.
std::optional<SavedRecord> ReadRecord(std::string_view text,
                                      const std::function<std::string(size_t)>& chestText,
                                      size_t& chests) {
  const auto f = SplitLeading<4>(text, '|');
  if (f.size() < 3) return std::nullopt;
  const auto code = ParseInt(f[0]);
  const auto x = ReadCoordinate(f[1]);
  const auto y = ReadCoordinate(f[2]);
  if (!code || !x || !y) return std::nullopt;
  SavedRecord record;
  record.code = *code;
  record.x = *x;
  record.y = *y;
  switch (FormOfCode(*code)) {
    case RecordForm::Passable:
    case RecordForm::Ripe: {
      const auto flag = f.size() >= 4 ? ParseInt(f[3]) : std::nullopt;
      if (!flag) return std::nullopt;
      record.flag = *flag;
      break;
    }
    case RecordForm::Facing: {
      const auto facing = f.size() >= 4 ? ReadFacing(f[3]) : std::nullopt;
      if (!facing) return std::nullopt;
      record.facing = *facing;
      break;
    }
    case RecordForm::Chest: {
      auto slots = ReadChestSlots(chestText(chests++));
      if (!slots) return std::nullopt;
      record.slots = std::move(*slots);
      break;
    }
    case RecordForm::Plain:
      break;
  }
  return record;
}

}  // namespace

RecordForm FormOfCode(int32_t code) {
  const std::optional<Kind> kind = KindOfCode(code);
  return kind ? FormOf(*kind) : RecordForm::Plain;
}

SavedWorld ParseSavedWorld(std::string_view saveData,
                           const std::function<std::string(size_t chest)>& chestText) {
  SavedWorld world;
  size_t chests = 0;
  const size_t count = static_cast<size_t>(std::count(saveData.begin(), saveData.end(), '/')) + 1;
  world.records.reserve(std::min(count, kMostSavedRecords));
  size_t start = 0;
  for (size_t r = 0;; ++r) {
    // More records than a world can hold: the rest are never read.
    if (r == kMostSavedRecords) {
      world.stoppedAt = r;
      return world;
    }
    const size_t at = saveData.find('/', start);
    const std::string_view text =
        saveData.substr(start, at == std::string_view::npos ? std::string_view::npos : at - start);
    auto record = ReadRecord(text, chestText, chests);
    if (!record) {
      world.stoppedAt = r;
      return world;
    }
    world.records.push_back(std::move(*record));
    if (at == std::string_view::npos) return world;
    start = at + 1;
  }
}

SavedItems ParseSavedItems(std::string_view saveItems) {
  SavedItems out;
  if (saveItems.empty()) return out;
  const auto entries = Split(saveItems, '/');
  for (size_t k = 0; k < entries.size(); ++k) {
    if (k == kMostSavedItems) {  // past what a world holds: a crafted save
      out.stoppedAt = k;
      return out;
    }
    const auto f = SplitLeading<4>(entries[k], '|');
    const auto index = f.size() >= 4 ? ParseInt(f[0]) : std::nullopt;
    const auto count = f.size() >= 4 ? ParseInt(f[1]) : std::nullopt;
    const auto x = f.size() >= 4 ? ReadCoordinate(f[2]) : std::nullopt;
    const auto y = f.size() >= 4 ? ReadCoordinate(f[3]) : std::nullopt;
    if (!index || !count || *count < 1 || !x || !y) {
      out.stoppedAt = k;
      return out;
    }
    out.items.push_back({*index, *count, *x, *y});
  }
  return out;
}

SavedInventory ParseInventory(std::string_view saveInventory, size_t slotCount) {
  SavedInventory inventory;
  const auto entries = Split(saveInventory, '/');
  for (size_t j = 0; j < slotCount; ++j) {
    if (j >= entries.size()) return inventory;
    auto slot = ReadSlot(entries[j]);
    if (!slot) return inventory;
    inventory.slots.push_back(std::move(*slot));
  }
  inventory.complete = true;
  return inventory;
}

std::optional<SavedPosition> ParsePlayerPosition(std::string_view savePlayer) {
  const auto where = Split(savePlayer, '|');
  if (where.size() < 2) return std::nullopt;
  const auto x = ReadCoordinate(where[0]);
  const auto y = ReadCoordinate(where[1]);
  if (!x || !y) return std::nullopt;
  return SavedPosition{*x, *y};
}

namespace {

// The texts of recent floats (AppendFloat), kept by bit pattern so a value that comes back is
// copied instead of formatted again: the coordinates of a world's blocks repeat row after row.
class FloatTexts {
 public:
  // Each text is copied as one block of this many bytes, so a write needs that much room.
  static constexpr size_t kRoom = 16;

  // Writes the text of v at `at` and returns its end; nullptr, with nothing written, for a text
  // longer than kRoom (AppendFloat writes at most 13 characters: sign, 7 digits, point, "E+dd").
  char* Write(char* at, float v) {
    const uint32_t bits = FloatBits(v);
    Entry& e = entries_[(bits * 0x9E3779B1u) >> (32 - kIndexBits)];
    if ((e.size == 0 || e.bits != bits) && !Fill(e, bits, v)) return nullptr;
    std::memcpy(at, e.text, kRoom);
    return at + e.size;
  }

 private:
  static constexpr int kIndexBits = 10;
  static constexpr size_t kEntries = size_t{1} << kIndexBits;
  struct Entry {
    char text[kRoom] = {};
    uint32_t bits = 0;
    uint8_t size = 0;  // 0: empty (every float's text has at least one character)
  };

  static bool Fill(Entry& e, uint32_t bits, float v) {
    std::string text;
    AppendFloat(text, v);
    if (text.size() > kRoom) return false;
    std::memcpy(e.text, text.data(), text.size());
    e.bits = bits;
    e.size = static_cast<uint8_t>(text.size());
    return true;
  }

  std::vector<Entry> entries_ = std::vector<Entry>(kEntries);
};

// Writes decimal digits of v at `at` (at most 11 characters) and returns their end.
char* WriteInt(char* at, int32_t v) {
  return std::to_chars(at, at + 11, v).ptr;
}

// WorldText, written a few hundred records at a time into a buffer on the stack, so the string
// grows by one append per buffer instead of several per record. False, with `out` unfinished,
// when a float's text does not fit FloatTexts' copies (never: see FloatTexts::Write).
bool WriteWorldText(const std::vector<RecordValues>& records, std::string& out) {
  // The most one record takes: "/", the code's copy, and three fields each after a "|".
  constexpr size_t kRecordMost = 1 + FloatTexts::kRoom + 3 * (1 + FloatTexts::kRoom);
  char buffer[8192];
  char* const bufferEnd = buffer + sizeof buffer;
  char* p = buffer;
  FloatTexts floats;
  // Neighbours are mostly of one kind: the code's text and form are found once per run of it.
  struct {
    int32_t value = 0;
    RecordForm form = RecordForm::Plain;
    char text[FloatTexts::kRoom] = {};
    size_t size = 0;
  } code;
  for (size_t i = 0; i < records.size(); ++i) {
    const RecordValues& r = records[i];
    if (static_cast<size_t>(bufferEnd - p) < kRecordMost) {
      out.append(buffer, p);
      p = buffer;
    }
    if (i > 0) *p++ = '/';
    if (code.size == 0 || r.code != code.value) {
      code.value = r.code;
      code.form = FormOfCode(r.code);
      code.size = static_cast<size_t>(WriteInt(code.text, r.code) - code.text);
    }
    std::memcpy(p, code.text, sizeof code.text);
    p += code.size;
    *p++ = '|';
    p = floats.Write(p, r.x);
    if (!p) return false;
    *p++ = '|';
    p = floats.Write(p, r.y);
    if (!p) return false;
    switch (code.form) {
      case RecordForm::Passable:
      case RecordForm::Ripe:
        *p++ = '|';
        p = WriteInt(p, r.flag);
        break;
      case RecordForm::Facing:
        *p++ = '|';
        p = floats.Write(p, r.facing);
        if (!p) return false;
        break;
      case RecordForm::Chest:  // the slots are kept under their own key
      case RecordForm::Plain:
        break;
    }
  }
  out.append(buffer, p);
  return true;
}

}  // namespace

void AppendRecord(std::string& out, const RecordValues& record) {
  AppendInt(out, record.code);
  out += '|';
  AppendFloat(out, record.x);
  out += '|';
  AppendFloat(out, record.y);
  switch (FormOfCode(record.code)) {
    case RecordForm::Passable:
    case RecordForm::Ripe:
      out += '|';
      AppendInt(out, record.flag);
      break;
    case RecordForm::Facing:
      out += '|';
      AppendFloat(out, record.facing);
      break;
    case RecordForm::Chest:  // the slots are kept under their own key
    case RecordForm::Plain:
      break;
  }
}

void AppendRecord(std::string& out, const SavedRecord& record) {
  AppendRecord(out, RecordValues{record.code, record.x, record.y, record.flag, record.facing});
}

std::string WorldText(const std::vector<RecordValues>& records) {
  std::string out;
  // About 13 characters a record for blocks in view of the origin: one reserve spares the copies
  // of a growing text.
  out.reserve(records.size() * 16);
  if (WriteWorldText(records, out)) return out;
  out.clear();  // the slow way, for a float text FloatTexts cannot hold
  for (size_t i = 0; i < records.size(); ++i) {
    if (i > 0) out += '/';
    AppendRecord(out, records[i]);
  }
  return out;
}

std::string ItemsText(const std::vector<SavedItem>& items) {
  std::string out;
  for (size_t k = 0; k < items.size(); ++k) {
    if (k > 0) out += '/';
    const SavedItem& i = items[k];
    AppendInt(out, i.index);
    out += '|';
    AppendInt(out, i.count);
    out += '|';
    AppendFloat(out, i.x);
    out += '|';
    AppendFloat(out, i.y);
  }
  return out;
}

void AppendSlot(std::string& out, std::string_view name, int32_t size, int32_t index) {
  out += name;
  out += '|';
  AppendInt(out, size);
  out += '|';
  AppendInt(out, index);
}

std::string ChestText(const SlotArrays& chest) {
  std::string text;
  for (size_t k = 0; k + 1 < chest.size(); ++k) {
    AppendSlot(text, chest.invName[k], chest.invSize[k], chest.invIndex[k]);
    text += '/';
  }
  return text;
}

std::string InventoryText(const SlotArrays& inventory) {
  std::string text;
  for (size_t k = 0; k < inventory.size(); ++k) {
    if (k > 0) text += '/';
    AppendSlot(text, inventory.invName[k], inventory.invSize[k], inventory.invIndex[k]);
  }
  return text;
}

std::string PlayerText(float x, float y) {
  std::string text;
  AppendFloat(text, x);
  text += '|';
  AppendFloat(text, y);
  return text;
}

std::string ChestKey(size_t chest) {
  std::string key = "chestInventory";
  key += std::to_string(chest);
  return key;
}

bool IsSaveText(std::string_view key) {
  if (key == "saveData" || key == kSaveItemsKey || key == "saveInventory" || key == "savePlayer")
    return true;
  constexpr std::string_view kChest = "chestInventory";
  if (!key.starts_with(kChest) || key.size() == kChest.size()) return false;
  return std::all_of(key.begin() + static_cast<std::ptrdiff_t>(kChest.size()), key.end(),
                     [](char c) { return c >= '0' && c <= '9'; });
}

namespace {

// FNV-1a, 64 bits, as the saves before XXH3 were checked.
class Fnv1a {
 public:
  void Add(std::string_view bytes) {
    for (const char c : bytes) {
      h_ ^= static_cast<unsigned char>(c);
      h_ *= 1099511628211ull;
    }
  }
  uint64_t Digest() const { return h_; }

 private:
  uint64_t h_ = 14695981039346656037ull;
};

class Xxh3 {
 public:
  Xxh3() { XXH3_64bits_reset(&state_); }
  void Add(std::string_view bytes) { XXH3_64bits_update(&state_, bytes.data(), bytes.size()); }
  uint64_t Digest() const { return XXH3_64bits_digest(&state_); }

 private:
  XXH3_state_t state_;
};

template <typename Hash>
uint64_t HashOfTexts(const std::vector<std::pair<std::string_view, std::string_view>>& texts) {
  Hash hash;
  // Each field goes in after its length, so no two ways of cutting the same bytes agree.
  auto field = [&hash](std::string_view bytes) {
    char length[8];
    for (int i = 0; i < 8; ++i) length[i] = static_cast<char>(uint64_t{bytes.size()} >> (8 * i));
    hash.Add(std::string_view(length, sizeof length));
    hash.Add(bytes);
  };
  for (const auto& [key, text] : texts) {
    field(key);
    field(text);
  }
  return hash.Digest();
}

}  // namespace

std::string SaveChecksum(std::vector<std::pair<std::string_view, std::string_view>> texts,
                         ChecksumForm form) {
  std::sort(texts.begin(), texts.end());
  const uint64_t h =
      form == ChecksumForm::Xxh3 ? HashOfTexts<Xxh3>(texts) : HashOfTexts<Fnv1a>(texts);
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string out = form == ChecksumForm::Xxh3 ? "xxh3:" : "fnv1a64:";
  for (int shift = 60; shift >= 0; shift -= 4) out.push_back(kDigits[(h >> shift) & 15]);
  return out;
}

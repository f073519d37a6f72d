#include "core/saved_game.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>

#include "platform/number_text.h"

namespace {

// The world lies within a few hundred units of the origin. A coordinate far beyond anything the
// world holds, or one that is not finite, is a damaged field: it must never reach the physics.
constexpr float kFarthestCoordinate = 10000;
// A bed's facing is its horizontal scale, saved as 1 or -1. Zero, a huge or a non-finite scale
// would make a collider the physics cannot hold.
constexpr float kSmallestFacing = 0.01f;
constexpr float kLargestFacing = 16;

std::optional<float> ReadCoordinate(std::string_view text) {
  const auto v = ParseFloat(text);
  if (!v || !std::isfinite(*v) || std::fabs(*v) > kFarthestCoordinate) return std::nullopt;
  return v;
}

std::optional<float> ReadFacing(std::string_view text) {
  const auto v = ParseFloat(text);
  if (!v || !std::isfinite(*v)) return std::nullopt;
  const float size = std::fabs(*v);
  if (size < kSmallestFacing || size > kLargestFacing) return std::nullopt;
  return v;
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
  world.records.reserve(static_cast<size_t>(std::count(saveData.begin(), saveData.end(), '/')) + 1);
  size_t start = 0;
  for (size_t r = 0;; ++r) {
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

void FloatTexts::Append(std::string& out, float v) {
  uint32_t bits;
  std::memcpy(&bits, &v, sizeof bits);
  Entry& e = entries_[(bits * 0x9E3779B1u) >> (32 - kIndexBits)];
  if (e.size != 0 && e.bits == bits) {
    out.append(e.text, e.size);
    return;
  }
  const size_t at = out.size();
  AppendFloat(out, v);
  const size_t size = out.size() - at;
  if (size > sizeof e.text) return;  // never: 7 digits, sign, point and exponent fit
  e.bits = bits;
  e.size = static_cast<uint8_t>(size);
  std::memcpy(e.text, out.data() + at, size);
}

namespace {

template <typename Floats>
void AppendRecordWith(std::string& out, const SavedRecord& record, Floats&& appendFloat) {
  AppendInt(out, record.code);
  out += '|';
  appendFloat(out, record.x);
  out += '|';
  appendFloat(out, record.y);
  switch (FormOfCode(record.code)) {
    case RecordForm::Passable:
    case RecordForm::Ripe:
      out += '|';
      AppendInt(out, record.flag);
      break;
    case RecordForm::Facing:
      out += '|';
      appendFloat(out, record.facing);
      break;
    case RecordForm::Chest:  // the slots are kept under their own key
    case RecordForm::Plain:
      break;
  }
}

}  // namespace

void AppendRecord(std::string& out, const SavedRecord& record) {
  AppendRecordWith(out, record, [](std::string& o, float v) { AppendFloat(o, v); });
}

void AppendRecord(std::string& out, const SavedRecord& record, FloatTexts& floats) {
  AppendRecordWith(out, record, [&floats](std::string& o, float v) { floats.Append(o, v); });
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
  if (key == "saveData" || key == "saveInventory" || key == "savePlayer") return true;
  constexpr std::string_view kChest = "chestInventory";
  if (!key.starts_with(kChest) || key.size() == kChest.size()) return false;
  return std::all_of(key.begin() + static_cast<std::ptrdiff_t>(kChest.size()), key.end(),
                     [](char c) { return c >= '0' && c <= '9'; });
}

std::string SaveChecksum(std::vector<std::pair<std::string_view, std::string_view>> texts) {
  std::sort(texts.begin(), texts.end());
  uint64_t h = 14695981039346656037ull;
  auto byte = [&h](unsigned char b) {
    h ^= b;
    h *= 1099511628211ull;
  };
  // Each field goes in after its length, so no two ways of cutting the same bytes agree.
  auto mix = [&byte](std::string_view bytes) {
    for (int shift = 0; shift < 64; shift += 8)
      byte(static_cast<unsigned char>(bytes.size() >> shift));
    for (const char c : bytes) byte(static_cast<unsigned char>(c));
  };
  for (const auto& [key, text] : texts) {
    mix(key);
    mix(text);
  }
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string out = "fnv1a64:";
  for (int shift = 60; shift >= 0; shift -= 4) out.push_back(kDigits[(h >> shift) & 15]);
  return out;
}

// Reading and writing the texts of a saved game, without an engine.
#include "core/saved_game.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <iterator>
#include <limits>
#include <optional>
#include <random>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/load_limits.h"

namespace {

// A checksum's text is what every save on a player's disk holds: a writer and a reader that agree
// with each other but not with what an earlier version wrote would set every old save aside. Each
// form's checksum of fixed texts, worked out apart from the game (FNV-1a by hand and in Python,
// XXH3_64bits in one call over the fields one after another): a save written by any build checks
// in every other. The fields go in sorted by key, each after its length.
TEST(SaveChecksum, EachFormGivesItsKnownText) {
  using Texts = std::vector<std::pair<std::string_view, std::string_view>>;
  const Texts texts = {{"savePlayer", "4.8|6.4"}, {"saveData", "0|0|0/9|-1.6|0"}};
  const struct {
    ChecksumForm form;
    Texts texts;
    const char* expected;
  } cases[] = {
      {ChecksumForm::Xxh3, {}, "xxh3:2d06800538d394c2"},      // XXH3 of no bytes
      {ChecksumForm::Fnv1a, {}, "fnv1a64:cbf29ce484222325"},  // FNV-1a's offset basis
      {ChecksumForm::Xxh3, texts, "xxh3:1b74fd5cac852e20"},
      {ChecksumForm::Fnv1a, texts, "fnv1a64:265341def4f50ebd"},
      {ChecksumForm::Fnv1a, {{"saveData", "0|0|0"}}, "fnv1a64:88ca015c7ac9e917"},
      // Sorted by key whatever the order given.
      {ChecksumForm::Fnv1a,
       {{"savePlayer", "4.8|6.4"}, {"saveData", "0|0|0"}},
       "fnv1a64:bcc09f02d957dbb8"},
      {ChecksumForm::Fnv1a,
       {{"saveData", "0|0|0"}, {"savePlayer", "4.8|6.4"}},
       "fnv1a64:bcc09f02d957dbb8"},
      {ChecksumForm::Fnv1a, {{"saveData", ""}, {"savePlayer", ""}}, "fnv1a64:ae52c168fa7465be"},
      // A leading zero digit is written: sixteen digits always.
      {ChecksumForm::Fnv1a,
       {{"saveData", "0|0|0"},
        {"saveInventory",
         "|0|0/|0|0/|0|0/|0|0/|0|0/|0|0/|0|0/|0|0/|0|0/|0|0/|0|0/|0|0/|0|0/|0|0/"
         "|0|0/|0|0/|0|0/|0|0/|0|0/|0|0/|0|0/|0|0/|0|0/|0|0/|0|0/|0|0/|0|0/|0|0/"
         "|0|0"},
        {"savePlayer", "0|2"}},
       "fnv1a64:092a217087b104aa"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.expected);
    EXPECT_EQ(SaveChecksum(c.texts, c.form), c.expected);
  }
  // The same bytes cut another way are other texts.
  const Texts recut = {{"saveData", "0|0|0/9|-1.6|04"}, {"savePlayer", ".8|6.4"}};
  for (const ChecksumForm form : {ChecksumForm::Xxh3, ChecksumForm::Fnv1a})
    EXPECT_NE(SaveChecksum(recut, form), SaveChecksum(texts, form));
  EXPECT_EQ(SaveChecksum(texts), SaveChecksum(texts, ChecksumForm::Xxh3));  // what saves write
  EXPECT_EQ(SaveChecksumKey(ChecksumForm::Xxh3), "saveChecksumXxh3");
  EXPECT_EQ(SaveChecksumKey(ChecksumForm::Fnv1a), "saveChecksum");  // where old saves keep it
}

std::string Repeat(std::string_view text, int times) {
  std::string out;
  for (int i = 0; i < times; ++i) out += text;
  return out;
}

// Chest texts by chest number, remembering which numbers were asked for.
struct ChestTexts {
  std::vector<std::string> texts;
  std::vector<size_t> asked;
  std::function<std::string(size_t)> Get() {
    return [this](size_t n) {
      asked.push_back(n);
      return n < texts.size() ? texts[n] : std::string();
    };
  }
};

TEST(ParseSavedWorld, StopsAtTheFirstRecordItCannotRead) {
  struct Case {
    const char* saveData;
    std::string chest;
    std::optional<size_t> stopsAt;
    size_t records;  // read before the stop
  };
  const Case cases[] = {
      {"0|0|0/1|1.6", "", 1, 1},                         // too few fields
      {"0|0|0/1|x|0", "", 1, 1},                         // x not a number
      {"0|0|0/1|0|", "", 1, 1},                          // y empty
      {"z|0|0", "", 0, 0},                               // code not a number
      {"1.5|0|0", "", 0, 0},                             // code not an integer
      {"2147483648|0|0", "", 0, 0},                      // code out of 32-bit range
      {"0|1e39|0", "", 0, 0},                            // x out of float range
      {"", "", 0, 0},                                    // an empty text is one empty record
      {"0|0|0/", "", 1, 1},                              // so is the text after a last "/"
      {"|||", "", 0, 0},                                 // no field holds a number
      {"37|0|0", "", 0, 0},                              // ripe flag missing
      {"37|0|0|1.5", "", 0, 0},                          // ripe flag not an integer
      {"2|0|0|", "", 0, 0},                              // passable flag empty
      {"59|0|0|wide", "", 0, 0},                         // facing not a number
      {"59|0|0", "", 0, 0},                              // facing missing
      {"9|0|0", Repeat("a|1|1/", 23), 0, 0},             // more chest entries than slots
      {"9|0|0", Repeat("a|1|1/", 22), std::nullopt, 1},  // as many as slots
      {"9|0|0", "egg|many|54/", 0, 0},                   // chest slot size not a number
      {"9|0|0", "egg|3|x/", 0, 0},                       // chest slot index not a number
      {"9|0|0", "egg|3/", 0, 0},                         // chest slot with too few fields
      {"9|0|0", "egg|3|x", std::nullopt, 1},             // nothing after the last "/" is read
      {"0|0|0|extra/-10|x|y", "", 1, 1},                 // the skipped code still needs numbers
      // What only the world can refuse reads as any other record: codes without a template,
      // a negative code, a fence post, skipped records and chickens with stray fourth fields.
      {"99|0|0/-7|0|0/41|0|0|junk/-10|0|0|junk/-1|1|1|junk", "", std::nullopt, 5},
      {" 1 | 2.5 |-3/+4|1e2|-1e3", "", std::nullopt, 2},  // white space, signs, exponents
      // Numbers no world holds are damaged fields: nothing of theirs may reach the physics.
      {"0|0|0/1|NaN|0", "", 1, 1},
      {"0|0|0/1|0|-Infinity", "", 1, 1},
      {"-1|Infinity|0", "", 0, 0},  // a chicken too
      {"0|0|0/1|10001|0", "", 1, 1},
      {"0|-10000|10000", "", std::nullopt, 1},  // the farthest a coordinate may lie
  };
  for (const Case& c : cases) {
    ChestTexts chests{{c.chest}, {}};
    const SavedWorld world = ParseSavedWorld(c.saveData, chests.Get());
    EXPECT_EQ(world.stoppedAt, c.stopsAt) << c.saveData << " / " << c.chest;
    EXPECT_EQ(world.records.size(), c.records) << c.saveData << " / " << c.chest;
  }
}

TEST(ParseSavedWorld, ReadsTheFourthFieldEachFormNeeds) {
  ChestTexts chests{{"egg|3|54/|0|0/dirt|5|1/", ""}, {}};
  const SavedWorld world = ParseSavedWorld(
      "0|1.6|-3.2|9/2|0|0|1/30|0|0|0/37|0|1.6|1/50|0|0|7/59|1.6|1.6|-1/9|0|0/41|0|0/9|1.6|0/"
      "-1|3|4",
      chests.Get());
  ASSERT_FALSE(world.stoppedAt);
  struct Expected {
    int32_t code;
    int32_t flag;
    float facing;
    size_t slots;
  };
  const Expected expected[] = {
      {0, 0, 1, 0},    // plain: the stray field is not read
      {2, 1, 1, 0},    // passable wood
      {30, 0, 1, 0},   // solid mushroom block
      {37, 1, 1, 0},   // ripe wheat
      {50, 7, 1, 0},   // the flag is kept as written; loading takes only 1 for yes
      {59, 0, -1, 0},  // bed facing left
      {9, 0, 1, 3},    // first chest
      {41, 0, 1, 0},   // fence post
      {9, 0, 1, 0},    // second chest, empty text
      {-1, 0, 1, 0},   // chicken
  };
  ASSERT_EQ(world.records.size(), std::size(expected));
  for (size_t i = 0; i < std::size(expected); ++i) {
    const SavedRecord& r = world.records[i];
    EXPECT_EQ(r.code, expected[i].code) << i;
    EXPECT_EQ(r.flag, expected[i].flag) << i;
    EXPECT_FLOAT_EQ(r.facing, expected[i].facing) << i;
    EXPECT_EQ(r.slots.size(), expected[i].slots) << i;
  }
  EXPECT_FLOAT_EQ(world.records[0].x, 1.6f);
  EXPECT_FLOAT_EQ(world.records[0].y, -3.2f);
  const std::vector<SavedSlot> slots = {{"egg", 3, 54}, {"", 0, 0}, {"dirt", 5, 1}};
  EXPECT_EQ(world.records[6].slots, slots);
  EXPECT_EQ(chests.asked, (std::vector<size_t>{0, 1}));  // each chest its own text, in order
}

// A bed's facing is a scale: any finite one reads as its sign, 0 and -0 as right; only a facing
// that is not finite (or not a number) is a damaged field.
TEST(ParseSavedWorld, AnyFiniteBedFacingReadsAsItsSign) {
  const struct {
    const char* facing;
    std::optional<float> reads;  // none: the record stops the reading
  } cases[] = {
      {"1", 1},     {"-1", -1},       {"0", 1},          {"-0", 1},
      {"1E-06", 1}, {"-1E-06", -1},   {"0.5", 1},        {"20", 1},
      {"-100", -1}, {"1E+07", 1},     {"-3.4E+38", -1},  {"1e-45", 1},
      {"NaN", {}},  {"Infinity", {}}, {"-Infinity", {}}, {"1e39", {}},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.facing);
    ChestTexts chests;
    const SavedWorld world =
        ParseSavedWorld(std::string("0|0|0/59|1.6|1.6|") + k.facing + "/0|3.2|0", chests.Get());
    if (!k.reads) {
      EXPECT_EQ(world.stoppedAt, 1u);
      continue;
    }
    ASSERT_FALSE(world.stoppedAt);
    ASSERT_EQ(world.records.size(), 3u);
    EXPECT_EQ(world.records[1].facing, *k.reads);
  }
}

TEST(ParseSavedWorld, AsksForNoChestTextPastTheStop) {
  ChestTexts chests{{"egg|x|54/", "egg|3|54/"}, {}};
  const SavedWorld world = ParseSavedWorld("9|0|0/9|1.6|0", chests.Get());
  EXPECT_EQ(world.stoppedAt, 0u);
  EXPECT_EQ(chests.asked, (std::vector<size_t>{0}));
}

TEST(ParseInventory, ReadsUpToTheFirstMissingOrBadSlot) {
  struct Case {
    const char* text;
    size_t slotCount;
    bool complete;
    size_t slots;
  };
  const Case cases[] = {
      {"apple|4|58/|0|0/stone|7|6", 3, true, 3},
      {"apple|4|58/|0|0/stone|7|6/junk", 3, true, 3},  // entries past the slots are ignored
      {"apple|4|58|extra", 1, true, 1},                // so are fields past the third
      {"apple|4|58/|0|0", 3, false, 2},                // a slot missing
      {"apple|4|58/egg|x|54/stone|7|6", 3, false, 1},  // a size not a number
      {"apple|4/|0|0", 2, false, 0},                   // too few fields
      {"", 1, false, 0},
      {"", 0, true, 0},
  };
  for (const Case& c : cases) {
    const SavedInventory inv = ParseInventory(c.text, c.slotCount);
    EXPECT_EQ(inv.complete, c.complete) << c.text;
    EXPECT_EQ(inv.slots.size(), c.slots) << c.text;
  }
  const std::vector<SavedSlot> slots = {{"apple", 4, 58}, {"", 0, 0}, {"stone", 7, 6}};
  EXPECT_EQ(ParseInventory("apple|4|58/|0|0/stone|7|6", 3).slots, slots);
}

TEST(ParseSavedItems, StopsAtTheFirstItemItCannotRead) {
  const struct {
    const char* text;
    size_t items;
    std::optional<size_t> stoppedAt;
  } cases[] = {
      {"", 0, {}},  // no loose items
      {"54|1|3.2|1.105/9|7|-1.6|1.105", 2, {}},
      {"54|1|3.2|1.105|junk", 1, {}},     // fields past the fourth are ignored
      {"54|1|3.2|1.105/54|1|3.2", 1, 1},  // too few fields
      {"54|1|x|1.105/9|7|0|0", 0, 0},     // a coordinate not a number
      {"54|1|0|1e30", 0, 0},              // nor far beyond the world
      {"54|1|0|NaN", 0, 0},               // nor not finite
      {"9|0|0|0", 0, 0},                  // a count below one
      {"9|-3|0|0", 0, 0},
      {"y|1|0|0", 0, 0},          // an index not a number
      {"54|1|3.2|1.105/", 1, 1},  // an empty last record
  };
  for (const auto& c : cases) {
    const SavedItems read = ParseSavedItems(c.text);
    EXPECT_EQ(read.items.size(), c.items) << c.text;
    EXPECT_EQ(read.stoppedAt, c.stoppedAt) << c.text;
  }
  const std::vector<SavedItem> items = {{54, 1, 3.2f, 1.105f}, {9, 7, -1.6f, 1.105f}};
  EXPECT_EQ(ParseSavedItems("54|1|3.2|1.105/9|7|-1.6|1.105").items, items);
  // More items than a world holds stop at the limit (a crafted save), as many as it holds do not.
  for (const size_t n : {kMostSavedItems, kMostSavedItems + 1}) {
    std::string text = "9|1|0|0";
    for (size_t k = 1; k < n; ++k) text += "/9|1|0|0";
    const SavedItems read = ParseSavedItems(text);
    EXPECT_EQ(read.items.size(), kMostSavedItems) << n;
    EXPECT_EQ(read.stoppedAt,
              n > kMostSavedItems ? std::optional<size_t>(kMostSavedItems) : std::nullopt)
        << n;
  }
}

// The items' text is each item as "index|count|x|y", and it reads back as the same items.
TEST(SavedGameText, TheItemsTextReadsBackAsTheSameItems) {
  const std::vector<SavedItem> items = {
      {54, 1, 3.2f, 1.105f}, {9, 2147483647, -0.4950001f, 13.905f}, {6, 3, 1e-7f, -9999.5f}};
  const std::string text = ItemsText(items);
  EXPECT_EQ(text.substr(0, 25), "54|1|3.2|1.105/9|21474836");
  EXPECT_EQ(ItemsText({}), "");
  const SavedItems back = ParseSavedItems(text);
  EXPECT_FALSE(back.stoppedAt);
  EXPECT_EQ(back.items, items);
}

TEST(ParsePlayerPosition, NeedsTwoNumbers) {
  struct Case {
    const char* text;
    std::optional<float> x, y;
  };
  const Case cases[] = {
      {"4.8|6.4", 4.8f, 6.4f}, {"-1|2|junk", -1, 2},   {"1", {}, {}},
      {"1|x", {}, {}},         {"|", {}, {}},          {"", {}, {}},
      {"NaN|NaN", {}, {}},     {"0|Infinity", {}, {}}, {"1e30|0", {}, {}},
  };
  for (const Case& c : cases) {
    const auto where = ParsePlayerPosition(c.text);
    ASSERT_EQ(where.has_value(), c.x.has_value()) << c.text;
    if (!where) continue;
    EXPECT_FLOAT_EQ(where->x, *c.x) << c.text;
    EXPECT_FLOAT_EQ(where->y, *c.y) << c.text;
  }
}

TEST(SavedGameText, WritesEachRecordForm) {
  auto record = [](int32_t code, float x, float y, int32_t flag, float facing) {
    SavedRecord r;
    r.code = code;
    r.x = x;
    r.y = y;
    r.flag = flag;
    r.facing = facing;
    return r;
  };
  struct Case {
    SavedRecord record;
    const char* text;
  };
  const Case cases[] = {
      {record(0, 0, -1.6f, 1, -1), "0|0|-1.6"},  // plain: no fourth field
      {record(2, 1.6f, 0, 1, 1), "2|1.6|0|1"},
      {record(30, 1.6f, 0, 0, 1), "30|1.6|0|0"},
      {record(56, 0, 3.2f, 1, 1), "56|0|3.2|1"},
      {record(59, 1.6f, 1.6f, 0, -1), "59|1.6|1.6|-1"},
      {record(9, -1.6f, 0, 1, -1), "9|-1.6|0"},  // a chest's slots have their own key
      {record(-1, 3.2f, 1.6f, 1, -1), "-1|3.2|1.6"},
      {record(-10, 4, 1.6f, 1, -1), "-10|4|1.6"},
  };
  for (const Case& c : cases) {
    std::string text = "x/";
    AppendRecord(text, c.record);
    EXPECT_EQ(text, std::string("x/") + c.text);
  }

  SlotArrays chest(3);
  chest.Set(0, "egg", 3, 54);
  chest.Set(2, "dirt", 9, 1);  // the last slot is not saved
  EXPECT_EQ(ChestText(chest), "egg|3|54/|0|0/");
  EXPECT_EQ(InventoryText(chest), "egg|3|54/|0|0/dirt|9|1");
  EXPECT_EQ(ChestText(SlotArrays(0)), "");
  EXPECT_EQ(PlayerText(4.8f, -0.0f), "4.8|0");
  EXPECT_EQ(ChestKey(12), "chestInventory12");
}

TEST(SavedGameText, ReadingAndWritingBackGivesTheSameTexts) {
  const std::string saveData =
      "0|0|0/0|1.6|0/37|0|1.6|1/59|1.6|1.6|-1/2|-3.2|0|1/2|-4.8|0|0/41|3.2|1.6/-10|4|1.6/"
      "9|-1.6|0/-1|9876.543|-1.2E-06/9|0|-4.8";
  const std::vector<std::string> chestTexts = {"egg|3|54/" + Repeat("|0|0/", 19) + "dirt|5|1/", ""};
  ChestTexts chests{chestTexts, {}};
  const SavedWorld world = ParseSavedWorld(saveData, chests.Get());
  ASSERT_FALSE(world.stoppedAt);

  std::string written;
  std::vector<std::string> writtenChests;
  for (const SavedRecord& r : world.records) {
    if (!written.empty()) written += '/';
    AppendRecord(written, r);
    if (FormOfCode(r.code) != RecordForm::Chest) continue;
    SlotArrays slots(r.slots.size() + 1);
    for (size_t k = 0; k < r.slots.size(); ++k)
      slots.Set(k, r.slots[k].name, r.slots[k].size, r.slots[k].index);
    writtenChests.push_back(ChestText(slots));
  }
  EXPECT_EQ(written, saveData);
  EXPECT_EQ(writtenChests, chestTexts);

  const std::string inventory = "|0|0/apple|4|58/" + Repeat("|0|0/", 26) + "stone|7|6";
  const SavedInventory inv = ParseInventory(inventory, 29);
  ASSERT_TRUE(inv.complete);
  SlotArrays slots(inv.slots.size());
  for (size_t k = 0; k < inv.slots.size(); ++k)
    slots.Set(k, inv.slots[k].name, inv.slots[k].size, inv.slots[k].index);
  EXPECT_EQ(InventoryText(slots), inventory);
}

// WorldText writes each record as AppendRecord does, whichever its form and however its floats
// come: one that repeats (the copy of its text), a run of one kind, thousands of different ones
// (texts the copies no longer hold), the extremes of a float's text, and more than one buffer of
// records.
TEST(SavedGameText, TheWorldTextIsEachRecordAsAppendRecordWritesIt) {
  const float extremes[] = {0.0f,
                            -0.0f,
                            1.6f,
                            -1.6f,
                            9876.543f,
                            -1.234567e-38f,
                            -3.4028235e38f,
                            1e-45f,
                            0.0001f,
                            -9999999.0f,
                            std::numeric_limits<float>::infinity(),
                            -std::numeric_limits<float>::infinity(),
                            std::numeric_limits<float>::quiet_NaN()};
  const int32_t codes[] = {0, 1, 2, 9, 30, 37, 56, 59, -1, -10, 99, -2147483647 - 1, 2147483647};
  std::vector<RecordValues> records;
  for (const int32_t code : codes) {
    for (const float v : extremes) records.push_back({code, v, -v, 1, v});
    records.push_back({code, 1.6f, 3.2f, 0, -1});
    records.push_back({code, 1.6f, 3.2f, -7, 1});
  }
  std::mt19937 random(5);
  std::uniform_real_distribution<float> coordinate(-200, 200);
  for (int i = 0; i < 5000; ++i) {
    const int32_t code = codes[random() % std::size(codes)];
    records.push_back({code, coordinate(random), std::round(coordinate(random)) * 1.6f, 1, -1});
  }
  std::string expected;
  for (const RecordValues& v : records) {
    if (!expected.empty()) expected += '/';
    AppendRecord(expected, v);
  }
  ASSERT_GT(expected.size(), size_t{3} * 8192);
  EXPECT_EQ(WorldText(records), expected);
  EXPECT_EQ(WorldText({records[0]}), expected.substr(0, expected.find('/')));
  EXPECT_EQ(WorldText({}), "");
}

}  // namespace

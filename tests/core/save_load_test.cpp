// Saving the world, the chests, the inventory and the player, and loading them back.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <limits>
#include <nlohmann/json.hpp>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "core/first_game_hints.h"
#include "core/level_fixture.h"
#include "core/saved_game.h"
#include "platform/store/number_text.h"
#include "support/real_level_fixture.h"
#include "world/egg.h"
#include "world/item_info.h"

namespace {

TEST(SaveGame, WritesTheRecordTextsOfTheWorld) {
  LevelFixture f;
  f.Place(0, 0, 0);
  Object* wheat = f.Place(37, 0, 1.6f);
  wheat->GetComponent<GrowItem>()->grow = true;
  f.PlaceChicken(3.2f, 1.6f);
  f.controller->SaveGame();
  EXPECT_EQ(f.store->GetString("saveData"), "0|0|0/37|0|1.6|1/-1|3.2|1.6");
  EXPECT_EQ(f.store->GetInt("day", -1), 1);
  EXPECT_FLOAT_EQ(f.store->GetFloat("time"), 12);
  EXPECT_FLOAT_EQ(f.store->GetFloat("playerHealth"), 100);
  EXPECT_EQ(f.store->GetString("savePlayer"), "0|0");
  EXPECT_FALSE(f.store->HasKey("globalLoaded"));
}

TEST(SaveGame, ChestsInventoryAndUnknownObjects) {
  LevelFixture f;
  Object* chest = f.Place(9, 0, 0);
  chest->GetComponent<Chest>()->Set(0, "egg", 3, 54);
  chest->GetComponent<Chest>()->Set(21, "dirt", 9, 1);  // the last slot is never saved
  f.engine.CreateObject("mystery", f.world);
  f.controller->SaveGame();
  std::string expected = "egg|3|54/";
  for (int i = 0; i < 20; ++i) expected += "|0|0/";
  EXPECT_EQ(f.store->GetString("chestInventory0"), expected);
  EXPECT_EQ(f.store->GetString("saveData"), "9|0|0/-10|0|0");
  const std::string inv = f.store->GetString("saveInventory");
  EXPECT_EQ(inv.substr(0, 30), "|0|0/|0|0/|0|0/|0|0/|0|0/|0|0/");
  EXPECT_NE(inv.find("/craftingTable|1|10/grass|30|0/"), std::string::npos);
  EXPECT_EQ(inv.back(), '0');  // no "/" after the last slot
}

// The texts are built on another thread from a copy taken in the frame of the save: what the
// frame does after it (a block moved, one destroyed, a chest emptied) is not in it.
TEST(SaveGame, HoldsTheWorldAsItWasWhenTakenWhateverHappensWhileItIsWritten) {
  LevelFixture f;
  Object* moved = f.Place(0, 0, 0);
  Object* destroyed = f.Place(0, 1.6f, 0);
  Object* chest = f.Place(9, 3.2f, 0);
  chest->GetComponent<Chest>()->Set(0, "egg", 3, 54);
  f.controller->SaveGame();
  moved->SetPosition({8, 8, 0});
  f.engine.DestroyImmediate(destroyed);
  chest->GetComponent<Chest>()->Set(0, "", 0, 0);
  f.Place(0, -1.6f, 0);
  EXPECT_EQ(f.store->GetString("saveData"), "0|0|0/0|1.6|0/9|3.2|0");
  EXPECT_EQ(f.store->GetString("chestInventory0").substr(0, 9), "egg|3|54/");
  EXPECT_TRUE(f.controller->lastSaveOk());
}

TEST(SaveGame, ReplacesAnEarlierSaveWhole) {
  LevelFixture f;
  f.store->SetString("chestInventory5", "stale");
  f.store->SetInt("globalLoaded", 1);
  f.Place(0, 0, 0);
  f.controller->SaveGame();
  EXPECT_FALSE(f.store->HasKey("chestInventory5"));
  EXPECT_FALSE(f.store->HasKey("globalLoaded"));
  EXPECT_EQ(f.store->GetString("saveData"), "0|0|0");
}

// A hand-written save of every record form.
void WriteHandSave(SettingsStore& s) {
  s.SetString("saveData",
              "0|0|0/0|1.6|0/0|3.2|0/0|4.8|0/37|0|1.6|1/59|1.6|1.6|-1/2|-3.2|0|1/2|-4.8|0|0/"
              "41|3.2|1.6/41|4.8|1.6/9|-1.6|0");
  std::string chest = "egg|3|54/";
  for (int k = 1; k < 21; ++k) chest += k == 20 ? "dirt|5|1/" : "|0|0/";
  s.SetString("chestInventory0", chest);
  std::string inv;
  for (int k = 0; k < 29; ++k) {
    if (k > 0) inv += "/";
    inv += k == 2 ? "apple|4|58" : k == 28 ? "stone|7|6" : "|0|0";
  }
  s.SetString("saveInventory", inv);
  s.SetString("savePlayer", "4.8|6.4");
  s.SetInt("day", 3);
  s.SetFloat("time", 20.5f);
  s.SetFloat("playerHealth", 42.5f);
  s.SetFloat("playerSide", -1);
}

TEST(LoadGame, RestoresEveryFormAndSavesBackTheSameTexts) {
  LevelFixture f;
  WriteHandSave(*f.store);
  const std::string original = f.store->GetString("saveData");
  f.controller->LoadGame();
  EXPECT_EQ(f.controller->lastLoadStoppedAt(), -1);
  f.Frame();                              // the starting world is removed at the end of the frame
  ASSERT_EQ(f.world->childCount(), 12u);  // eleven records and one fence connector
  EXPECT_EQ(f.state.dayCount, 3);
  EXPECT_FLOAT_EQ(f.state.time, 20.5f);
  EXPECT_FLOAT_EQ(f.player->GetComponent<Player>()->health, 42.5f);
  EXPECT_FLOAT_EQ(f.player->localScale().x, -1);
  EXPECT_FLOAT_EQ(f.player->position().x, 4.8f);
  EXPECT_FLOAT_EQ(f.player->position().y, 6.4f);
  EXPECT_EQ(f.inventory->invName[2], "apple");
  EXPECT_EQ(f.inventory->invSize[28], 7);
  Object* wheat = f.world->child(4);
  EXPECT_TRUE(wheat->GetComponent<GrowItem>()->grow);
  EXPECT_TRUE(wheat->GetComponent<GrowItem>()->loaded);
  EXPECT_EQ(wheat->GetComponent<SpriteRenderer>()->sprite(), f.controller->wheatSprite[1]);
  EXPECT_FLOAT_EQ(f.world->child(5)->localScale().x, -1);
  EXPECT_TRUE(f.world->child(6)->GetComponent<Collider>()->isTrigger());
  EXPECT_FLOAT_EQ(f.world->child(6)->GetComponent<SpriteRenderer>()->color.r, 0.7f);
  EXPECT_FALSE(f.world->child(7)->GetComponent<Collider>()->isTrigger());
  EXPECT_EQ(f.world->child(10)->name, "woodFence2(Clone)");  // made by the second post
  EXPECT_FLOAT_EQ(f.world->child(10)->position().x, 4.0f);
  const Chest* chest = f.world->child(11)->GetComponent<Chest>();
  EXPECT_EQ(chest->invName[0], "egg");
  EXPECT_EQ(chest->invName[20], "dirt");

  // The fence posts rest on solid ground once it is in the world, so both come back.
  WriteHandSave(*f.store);
  f.controller->SaveGame();
  EXPECT_EQ(f.store->GetString("saveData"),
            "0|0|0/0|1.6|0/0|3.2|0/0|4.8|0/37|0|1.6|1/59|1.6|1.6|-1/2|-3.2|0|1/2|-4.8|0|0/"
            "41|3.2|1.6/41|4.8|1.6/-10|4|1.6/9|-1.6|0");
  EXPECT_EQ(f.store->GetString("chestInventory0").substr(0, 9), "egg|3|54/");
  EXPECT_NE(original, "");
}

TEST(LoadGame, APostWithoutSupportIsNotRestored) {
  LevelFixture f;
  f.store->SetString("saveData", "41|0|1.6");
  f.store->SetString("saveInventory", std::string(size_t{28} * 5, ' '));
  f.controller->LoadGame();
  f.Frame();
  EXPECT_EQ(f.world->childCount(), 0u);
}

TEST(LoadGame, DamagedTextsStopAtTheBadRecordWithoutCrashing) {
  struct Case {
    const char* saveData;
    const char* chest;
    int stopsAt;      // record index, or the record count when the inventory stops the load
    size_t restored;  // world children after the load
  };
  const Case cases[] = {
      {"0|0|0/1|1.6", "", 1, 1},   // too few fields
      {"0|0|0/1|x|0", "", 1, 1},   // not a number
      {"0|0|0/99|0|0", "", 1, 1},  // no template of that code
      {"-7|0|0", "", 0, 0},        // negative code other than -1 and -10
      {"37|0|0", "", 0, 0},        // ripe flag missing
      {"59|0|0|wide", "", 0, 0},   // facing not a number
      {"9|0|0",
       "a|1|1/a|1|1/a|1|1/a|1|1/a|1|1/a|1|1/a|1|1/a|1|1/a|1|1/a|1|1/a|1|1/a|1|1/a|1|1/"
       "a|1|1/a|1|1/a|1|1/a|1|1/a|1|1/a|1|1/a|1|1/a|1|1/a|1|1/a|1|1/",
       0, 0},                             // 23 slots
      {"9|0|0", "egg|many|54/", 0, 0},    // chest slot size not a number
      {"0|0|0|extra/-10|x|y", "", 1, 1},  // the skipped code still needs numbers
      {"|||", "", 0, 0},
      {"0|1e39|0", "", 0, 0},        // float out of range
      {"2147483648|0|0", "", 0, 0},  // code out of 32-bit range
  };
  for (const Case& c : cases) {
    LevelFixture f;
    f.store->SetString("saveData", c.saveData);
    f.store->SetString("chestInventory0", c.chest);
    f.store->SetString("saveInventory", "short");
    f.store->SetString("savePlayer", "1|1");
    f.controller->LoadGame();
    f.Frame();
    EXPECT_EQ(f.controller->lastLoadStoppedAt(), c.stopsAt) << c.saveData;
    EXPECT_EQ(f.world->childCount(), c.restored) << c.saveData;
    EXPECT_FLOAT_EQ(f.player->position().x, 0) << c.saveData;  // the player stays put
  }
}

// The text of an inventory of 29 free slots.
std::string EmptyInventory() {
  std::string text = "|0|0";
  for (int k = 1; k < 29; ++k) text += "/|0|0";
  return text;
}

// A number no world holds stops the load at its record, as any damaged field does, and nothing of
// it reaches the physics or the next save.
TEST(LoadGame, NonFiniteAndFarNumbersAreDamagedFields) {
  struct Case {
    const char* saveData;
    const char* savePlayer;
    int stopsAt;
    size_t restored;
  };
  const Case cases[] = {
      {"0|0|0/0|NaN|0", "0|2", 1, 1},
      {"0|0|0/-1|Infinity|1.6", "0|2", 1, 1},  // a chicken
      {"0|0|0/59|1.6|1.6|NaN", "0|2", 1, 1},   // a bed's facing
      {"0|0|0/0|1e20|0", "0|2", 1, 1},
      {"0|0|0", "NaN|NaN", 1, 1},  // the player: a stop after the world
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.saveData);
    LevelFixture f;
    f.store->SetString("saveData", c.saveData);
    f.store->SetString("saveInventory", EmptyInventory());
    f.store->SetString("savePlayer", c.savePlayer);
    f.controller->LoadGame();
    for (int i = 0; i < 5; ++i) f.Frame();
    EXPECT_EQ(f.controller->lastLoadStoppedAt(), c.stopsAt);
    EXPECT_EQ(f.world->childCount(), c.restored);
    const Vec3 at = f.player->position();
    EXPECT_TRUE(std::isfinite(at.x) && std::isfinite(at.y));
    f.controller->SaveGame();
    EXPECT_EQ(f.store->GetString("saveData").find("NaN"), std::string::npos);
    EXPECT_EQ(f.store->GetString("savePlayer").find("NaN"), std::string::npos);
  }
}

// A bed's facing is a scale, not a position: any finite one loads as its sign (0 and -0 as right,
// as the player's facing), and the rest of the world, the inventory and the player load with it.
TEST(LoadGame, AnyFiniteBedFacingLoadsAsItsSignAndTheWorldLoadsWhole) {
  const struct {
    const char* facing;
    int stopsAt;
    float side;  // the bed's, and what the next save writes
  } cases[] = {
      {"0", -1, 1},  {"-0", -1, 1},      {"1E-06", -1, 1},    {"-1E-06", -1, -1},
      {"20", -1, 1}, {"-100", -1, -1},   {"1E+07", -1, 1},    {"-1", -1, -1},
      {"NaN", 1, 0}, {"Infinity", 1, 0}, {"-Infinity", 1, 0},  // damaged fields
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.facing);
    LevelFixture f;
    const std::string saveData = std::string("0|0|0/59|1.6|1.6|") + k.facing + "/0|3.2|0";
    f.store->SetString("saveData", saveData);
    f.store->SetString("saveInventory", "apple|4|58" + EmptyInventory().substr(4));
    f.store->SetString("savePlayer", "4.8|6.4");
    f.controller->LoadGame();
    f.Frame();
    EXPECT_EQ(f.controller->lastLoadStoppedAt(), k.stopsAt);
    if (k.stopsAt >= 0) {
      EXPECT_EQ(f.world->childCount(), 1u);
      EXPECT_NE(f.inventory->invName[0], "apple");
      continue;
    }
    ASSERT_EQ(f.world->childCount(), 3u);
    EXPECT_EQ(f.world->child(1)->localScale().x, k.side);
    EXPECT_EQ(f.inventory->invName[0], "apple");
    EXPECT_FLOAT_EQ(f.player->position().x, 4.8f);
    f.controller->SaveGame();
    EXPECT_EQ(f.store->GetString("saveData"),
              std::string("0|0|0/59|1.6|1.6|") + (k.side < 0 ? "-1" : "1") + "/0|3.2|0");
  }
}

// A hand-made save may lack the player's facing or health: the figure faces right, visible, at
// full health, and is saved so.
TEST(LoadGame, AMissingOrZeroFacingFacesRightAndAMissingHealthIsFull) {
  struct Case {
    const char* what;
    std::optional<float> side, health;
    float expectedSide, expectedHealth;
  };
  const Case cases[] = {
      {"neither", {}, {}, 1, 100},
      {"facing 0", 0.0f, 55.0f, 1, 55},
      {"facing left", -1.0f, 55.0f, -1, 55},
      {"health not finite", 1.0f, std::numeric_limits<float>::quiet_NaN(), 1, 100},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    LevelFixture f;
    f.store->SetString("saveData", "0|0|0");
    f.store->SetString("saveInventory", EmptyInventory());
    f.store->SetString("savePlayer", "0|2");
    if (c.side) f.store->SetFloat("playerSide", *c.side);
    if (c.health) f.store->SetFloat("playerHealth", *c.health);
    f.controller->LoadGame();
    EXPECT_EQ(f.controller->lastLoadStoppedAt(), -1);
    EXPECT_FLOAT_EQ(f.player->localScale().x, c.expectedSide);
    EXPECT_FLOAT_EQ(f.player->GetComponent<Player>()->health, c.expectedHealth);
    f.controller->SaveGame();
    EXPECT_FLOAT_EQ(f.store->GetFloat("playerSide"), c.expectedSide);
  }
}

// The checksum of the save texts in the store, in the given form.
std::string ChecksumOf(const SettingsStore& s, ChecksumForm form) {
  const auto all = s.List();
  std::vector<std::pair<std::string_view, std::string_view>> texts;
  for (const auto& [key, value] : all)
    if (IsSaveText(key) && value.type == StoreType::Text) texts.emplace_back(key, value.text);
  return SaveChecksum(texts, form);
}

// The save as a game from before XXH3 wrote it: FNV-1a under the old key.
void AsAnOldSave(SettingsStore& s) {
  s.DeleteKey("saveChecksumXxh3");
  s.SetString("saveChecksum", ChecksumOf(s, ChecksumForm::Fnv1a));
}

// A store in memory has no folder to keep a damaged save in: the player is told so once the
// loading cover has gone, and a load that runs to the end says nothing.
// Each save writes a checksum of its texts: damage that still reads (a changed digit, a changed
// chest slot) is caught at the next load, which keeps the save and restores none of its world;
// a save from before checksums loads as it is, and one checked the old way (FNV-1a) is checked so.
TEST(LoadGame, ASaveThatDoesNotMatchItsChecksumIsKeptAndNotRestored) {
  const struct {
    const char* what;
    void (*damage)(SettingsStore&);
    int stopsAt;
  } cases[] = {
      {"as saved", [](SettingsStore&) {}, -1},
      {"a digit of the world changed",
       [](SettingsStore& s) {
         std::string t = s.GetString("saveData");
         t[t.find("4.8")] = '7';
         s.SetString("saveData", t);
       },
       0},
      {"a chest slot changed",
       [](SettingsStore& s) { s.SetString("chestInventory0", "egg|9|54/"); }, 0},
      {"the inventory changed", [](SettingsStore& s) { s.SetString("saveInventory", ""); }, 0},
      {"the checksum changed",
       [](SettingsStore& s) { s.SetString("saveChecksumXxh3", "xxh3:0000000000000000"); }, 0},
      {"the checksum is a number", [](SettingsStore& s) { s.SetInt("saveChecksumXxh3", 3); }, 0},
      {"no checksum: a save from before them",
       [](SettingsStore& s) { s.DeleteKey("saveChecksumXxh3"); }, -1},
      {"an old save", AsAnOldSave, -1},
      {"an old save whose checksum changed",
       [](SettingsStore& s) {
         AsAnOldSave(s);
         s.SetString("saveChecksum", "fnv1a64:0000000000000000");
       },
       0},
      {"an old save whose world changed",
       [](SettingsStore& s) {
         AsAnOldSave(s);
         s.SetString("chestInventory0", "egg|9|54/");
       },
       0},
      {"the old form under the new key",
       [](SettingsStore& s) {
         s.SetString("saveChecksumXxh3", ChecksumOf(s, ChecksumForm::Fnv1a));
       },
       0},
      {"both forms, the old one wrong",
       [](SettingsStore& s) { s.SetString("saveChecksum", "fnv1a64:0000000000000000"); }, 0},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.what);
    LevelFixture f;
    WriteHandSave(*f.store);
    AsAnOldSave(*f.store);
    f.controller->LoadGame();
    ASSERT_EQ(f.controller->lastLoadStoppedAt(), -1);  // the old form checks
    f.Frame();
    f.controller->SaveGame();
    // A save writes the new form alone.
    ASSERT_EQ(f.store->GetString("saveChecksumXxh3"), ChecksumOf(*f.store, ChecksumForm::Xxh3));
    ASSERT_TRUE(f.store->GetString("saveChecksumXxh3").starts_with("xxh3:"));
    ASSERT_FALSE(f.store->HasKey("saveChecksum"));
    k.damage(*f.store);
    f.controller->LoadGame();
    f.Frame();
    EXPECT_EQ(f.controller->lastLoadStoppedAt(), k.stopsAt);
    if (k.stopsAt < 0) {
      EXPECT_GT(f.world->childCount(), 0u);
    } else {
      EXPECT_EQ(f.world->childCount(), 0u);
    }
  }
}

// Saves already on a player's disk carry the checksum text of the version that wrote them: a save
// of a fixed world with the exact text of each form the game reads loads whole, and one whose
// text is cut short is refused.
TEST(LoadGame, ASaveWithTheChecksumTextOfEachFormTheGameReadsLoadsWhole) {
  // The XXH3 text computed apart from the game, by xxhsum -H3 over the same length-prefixed fields.
  const struct {
    const char* key;
    const char* checksum;
    int stopsAt;
  } cases[] = {
      {"saveChecksum", "fnv1a64:092a217087b104aa", -1},
      {"saveChecksum", "fnv1a64:92a217087b104aa", 0},  // cut short
      {"saveChecksumXxh3", "xxh3:868ea3d01a3a086f", -1},
      {"saveChecksumXxh3", "xxh3:868ea3d01a3a086", 0},  // cut short
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.checksum);
    LevelFixture f;
    f.store->SetString("saveData", "0|0|0");
    f.store->SetString("saveInventory", EmptyInventory());
    f.store->SetString("savePlayer", "0|2");
    f.store->SetString(k.key, k.checksum);
    f.controller->LoadGame();
    f.Frame();
    EXPECT_EQ(f.controller->lastLoadStoppedAt(), k.stopsAt);
    EXPECT_EQ(f.world->childCount(), k.stopsAt < 0 ? 1u : 0u);
  }
}

// A scratch folder under the system's temporary one, removed with everything in it.
class ScratchFolder {
 public:
  ScratchFolder() {
    std::string pattern =
        (std::filesystem::temp_directory_path() / "blockyard-save-XXXXXX").string();
    if (mkdtemp(pattern.data())) path_ = pattern;
  }
  ~ScratchFolder() {
    std::error_code ec;
    if (!path_.empty()) std::filesystem::remove_all(path_, ec);
  }
  ScratchFolder(const ScratchFolder&) = delete;
  ScratchFolder& operator=(const ScratchFolder&) = delete;
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

std::string FileText(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

// Two different damaged saves loaded one after the other from one store leave two kept copies,
// each holding its own save: the second never takes the first one's name.
TEST(LoadGame, TwoDamagedSavesInOneFolderLeaveTwoCopies) {
  ScratchFolder folder;
  ASSERT_FALSE(folder.path().empty());
  LevelFixture f;
  std::string message;
  f.store = SettingsStore::Open((folder.path() / "s.db").string(), &message);
  ASSERT_NE(f.store, nullptr) << message;
  f.engine.SetStore(f.store.get());
  const std::string saves[] = {"0|0|0/0|x|0", "0|0|0/1|1.6|1.6/37|0|0"};
  std::vector<std::string> kept;
  for (const std::string& saveData : saves) {
    SCOPED_TRACE(saveData);
    f.store->SetString("saveData", saveData);
    f.store->SetString("saveInventory", EmptyInventory());
    f.store->SetString("savePlayer", "0|2");
    f.controller->LoadGame();
    f.Frame();
    ASSERT_GE(f.controller->lastLoadStoppedAt(), 1);
    kept.push_back(f.controller->keptDamagedSave());
    ASSERT_NE(kept.back(), "");
  }
  EXPECT_NE(kept[0], kept[1]);
  for (size_t i = 0; i < kept.size(); ++i) {
    const auto copy = nlohmann::json::parse(FileText(kept[i]), nullptr, false);
    ASSERT_TRUE(copy.is_array()) << kept[i];
    std::string held;
    for (const auto& entry : copy)
      if (entry.value("key", "") == "saveData") held = entry.value("value", "");
    EXPECT_EQ(held, saves[i]) << kept[i];
  }
}

TEST(LoadGame, ADamagedSaveThatCannotBeKeptIsToldOnceTheCoverHasGone) {
  for (const bool damaged : {true, false}) {
    SCOPED_TRACE(damaged);
    LevelFixture f;
    f.store->SetString("saveData", damaged ? "0|0|0/0|x|0" : "0|0|0");
    f.store->SetString("saveInventory", EmptyInventory());
    f.store->SetString("savePlayer", "0|2");
    f.controller->LoadGame();
    EXPECT_TRUE(f.controller->notifications().empty());
    for (int i = 0; i < 61; ++i) f.Frame();
    EXPECT_EQ(f.controller->keptDamagedSave(), "");
    if (damaged) {
      ASSERT_EQ(f.controller->notifications().size(), 1u);
      EXPECT_EQ(f.controller->notifications()[0].message,
                "SAVED WORLD DAMAGED - COULD NOT KEEP A COPY");
    } else {
      EXPECT_TRUE(f.controller->notifications().empty());
    }
  }
}

TEST(LoadGame, AShortInventoryStopsAfterTheWorld) {
  LevelFixture f;
  f.store->SetString("saveData", "0|0|0");
  f.store->SetString("saveInventory", "apple|2|58/|0|0/egg|x|54");
  f.store->SetString("savePlayer", "3|3");
  f.controller->LoadGame();
  f.Frame();
  EXPECT_EQ(f.world->childCount(), 1u);
  EXPECT_EQ(f.inventory->invName[0], "apple");
  EXPECT_EQ(f.controller->lastLoadStoppedAt(), 1);
  EXPECT_FLOAT_EQ(f.player->position().x, 0);
}

TEST(LoadGame, TheFirstBadRecordStopsWhetherTheTextOrTheWorldRefusesIt) {
  struct Case {
    const char* saveData;
    int stopsAt;
    size_t restored;
  };
  const Case cases[] = {
      {"0|0|0/99|0|0/37|0|0", 1, 1},      // no template, then a record that cannot be read
      {"0|0|0/37|0|0/99|0|0", 1, 1},      // the other way round
      {"0|0|0/1|1.6|0/9|3.2|0/x", 2, 2},  // the chest's text, before the last record
  };
  for (const Case& c : cases) {
    LevelFixture f;
    f.store->SetString("saveData", c.saveData);
    f.store->SetString("chestInventory0", "egg|x|54/");
    f.store->SetString("saveInventory", "apple|4|58");
    f.store->SetString("savePlayer", "1|1");
    f.controller->LoadGame();
    f.Frame();
    EXPECT_EQ(f.controller->lastLoadStoppedAt(), c.stopsAt) << c.saveData;
    EXPECT_EQ(f.world->childCount(), c.restored) << c.saveData;
    EXPECT_NE(f.inventory->invName[0], "apple") << c.saveData;  // the inventory is not restored
  }
}

TEST(LoadGame, EachChestTakesTheNextChestText) {
  LevelFixture f;
  f.store->SetString("saveData", "9|0|0/-10|5|5/41|9|9/9|1.6|0");
  f.store->SetString("chestInventory0", "egg|3|54/");
  f.store->SetString("chestInventory1", "|0|0/dirt|5|1/");
  f.controller->LoadGame();
  f.Frame();
  ASSERT_EQ(f.world->childCount(), 2u);  // the skipped record and the unsupported post make none
  const Chest* first = f.world->child(0)->GetComponent<Chest>();
  const Chest* second = f.world->child(1)->GetComponent<Chest>();
  EXPECT_EQ(first->invName[0], "egg");
  EXPECT_EQ(first->invSize[0], 3);
  EXPECT_TRUE(second->IsFree(0));
  EXPECT_EQ(second->invName[1], "dirt");
  EXPECT_EQ(second->invIndex[1], 1);
}

// ---------------------------------------------------------------- loose items (the real scenes)

struct LooseItemsSave : RealLevelFixture {
  LooseItemsSave() { LoadEmptyLevel({0, 20}); }
  Object* Drop(int index, Vec2 at, int32_t count = 1) {
    Object* copy =
        engine->Instantiate(*c->itemsOri->child(static_cast<size_t>(index)), Vec3{at.x, at.y, 0});
    copy->SetActive(true);
    copy->GetComponent<ItemInfo>()->itemCount = count;
    return copy;
  }
  void Ground() {
    for (int i = -4; i <= 4; ++i) Place(0, 1.6f * static_cast<float>(i), 0);
  }
};

// The loose items go under their own key, beside the world: kind, count and place of each lying
// item, none picked up; a save with none writes no key, as every save before loose items were kept.
TEST(SaveGame, KeepsTheLooseItemsUnderTheirOwnKeyOnlyWhenSomeLie) {
  LooseItemsSave f;
  f.Ground();
  f.c->SaveGame();
  f.c->SettleSave();
  EXPECT_FALSE(f.store->HasKey("saveItems"));
  f.Drop(54, {3.2f, 1.105f});
  f.Drop(9, {-1.6f, 1.105f}, 7);
  f.Drop(6, {0, 1.105f})->GetComponent<ItemInfo>()->collected = true;  // being picked up
  f.Drop(6, {1.6f, 1.105f})->SetActive(false);                         // not in the world
  f.c->SaveGame();
  f.c->SettleSave();
  EXPECT_EQ(f.store->GetString("saveItems"), "54|1|3.2|1.105/9|7|-1.6|1.105");
}

// A load puts the items back where they lay, at rest; an item record that cannot be read or made
// stops the load there as a world record does: the records are counted on from the world's (9
// grass blocks), the items before it stay, and nothing after it is restored.
TEST(LoadGame, LooseItemsComeBackAtRestAndADamagedOneStopsTheLoadThere) {
  const struct {
    const char* what;
    const char* items;  // none: no key
    int stopsAt;
    size_t restored;
  } cases[] = {
      {"a save from before loose items", nullptr, -1, 0},
      {"two items", "54|1|3.2|1.105/9|7|-1.6|1.105", -1, 2},
      {"the second not a number", "54|1|3.2|1.105/9|7|x|1.105", 10, 1},
      {"the first of no kind", "999|1|3.2|1.105/9|7|-1.6|1.105", 9, 0},
      {"a count of none", "9|0|-1.6|1.105", 9, 0},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.what);
    LooseItemsSave f;
    f.Ground();
    f.c->SaveGame();
    f.c->SettleSave();
    f.store->DeleteKey("saveChecksumXxh3");  // hand-changed texts: the checksum is another test's
    if (k.items) f.store->SetString("saveItems", k.items);
    f.Drop(6, {0, 5});  // lying before the load: the load replaces it
    f.c->LoadGame();
    f.Frames(40);
    EXPECT_EQ(f.c->lastLoadStoppedAt(), k.stopsAt);
    const std::vector<Object*> items = f.LooseItems();
    ASSERT_EQ(items.size(), k.restored);
    if (k.restored == 2) {
      EXPECT_EQ(items[0]->GetComponent<ItemInfo>()->itemName, "egg");
      EXPECT_EQ(items[1]->GetComponent<ItemInfo>()->itemCount, 7);
      EXPECT_NEAR(items[1]->position().x, -1.6f, 0.001f);
      EXPECT_NEAR(items[1]->position().y, 1.105f, 0.001f);
      EXPECT_FALSE(items[0]->GetComponent<Egg>()->dropped);  // lying, not thrown
    }
  }
}

// The checksum covers the loose items' text as it covers the world's: one changed after the
// save keeps the save and restores none of it.
TEST(LoadGame, TheChecksumCoversTheLooseItems) {
  LooseItemsSave f;
  f.Ground();
  f.Drop(9, {-1.6f, 1.105f}, 7);
  f.c->SaveGame();
  f.c->SettleSave();
  ASSERT_EQ(f.store->GetString("saveItems"), "9|7|-1.6|1.105");
  f.store->SetString("saveItems", "9|8|-1.6|1.105");
  f.c->LoadGame();
  f.Frames(1);
  EXPECT_EQ(f.c->lastLoadStoppedAt(), 0);
  EXPECT_TRUE(f.LooseItems().empty());
  EXPECT_EQ(f.c->blocksCreated->childCount(), 0u);
}

TEST(LoadGame, NoSavedGameDoesNothing) {
  LevelFixture f;
  f.Place(0, 0, 0);
  f.store->SetInt("day", 9);
  f.controller->LoadGame();
  f.Frame();
  EXPECT_EQ(f.world->childCount(), 1u);
  EXPECT_EQ(f.state.dayCount, 1);
}

TEST(DeleteSaved, KeepsTheSettingsAndDropsTheGame) {
  LevelFixture f;
  f.state.globalSound = false;
  f.state.globalHints = false;
  f.state.globalCoins = 12;
  f.state.globalColor = 3;
  f.store->SetInt(FirstGameHints::kDoneKey, 5);  // the first-game hints done so far
  f.Place(0, 0, 0);
  f.controller->SaveGame();
  EXPECT_EQ(f.store->GetInt(FirstGameHints::kDoneKey), 5);
  f.controller->GameEnd();
  EXPECT_EQ(f.store->GetInt(FirstGameHints::kDoneKey), 5);
  EXPECT_EQ(f.store->GetInt("globalHints", 1), 0);
  EXPECT_FALSE(f.store->HasKey("saveData"));
  EXPECT_FALSE(f.store->HasKey("globalScore"));
  EXPECT_EQ(f.store->GetInt("globalSound", 1), 0);
  EXPECT_EQ(f.store->GetInt("globalAutoSave", 0), 1);
  EXPECT_EQ(f.store->GetInt("globalCoins"), 12);
  EXPECT_EQ(f.store->GetInt("globalColor"), 3);
  EXPECT_EQ(f.store->GetInt("globalLoaded", 1), 0);
  EXPECT_FALSE(f.player->activeSelf());
}

}  // namespace

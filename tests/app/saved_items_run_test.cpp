// Loose items in the saved game, from outside: what lies on the ground when the game is saved lies
// there again after a load.
#include <gtest/gtest.h>

#include <algorithm>
#include <nlohmann/json.hpp>
#include <string>
#include <tuple>
#include <vector>

#include "support/saved_game_run.h"

namespace {

struct SavedItemsRun : SavedGameRun {
  SavedItemsRun() { prefix_ = "saved-items-run-"; }
  // A chest at (3.2, 1.6) holding 21 stacks (a save keeps 21 of its 22 slots) and a stone block at
  // (-3.2, 1.6), both within reach of the figure at x 0.
  void ImportChestAndStone(const nlohmann::json& moreKeys = nlohmann::json::array()) {
    const char* kinds[][2] = {{"stone", "6"}, {"coal", "12"}, {"wood", "2"}, {"sand", "31"}};
    std::string chest;
    for (int k = 0; k < 21; ++k) {
      const auto& kind = kinds[k % 4];
      chest += std::string(kind[0]) + "|" + std::to_string(k + 1) + "|" + kind[1] + "/";
    }
    nlohmann::json keys = {{{"key", "chestInventory0"}, {"type", "text"}, {"value", chest}}};
    for (const auto& k : moreKeys) keys.push_back(k);
    ImportSave(8, "9|3.2|1.6/6|-3.2|1.6", 0, 2.4f, "|0|0", 100, keys);
  }
  using Item = std::tuple<std::string, int, float, float>;  // name, count, x, y
  static std::vector<Item> Items(const nlohmann::json& dump) {
    std::vector<Item> out;
    for (const auto& i : dump["game"]["looseItems"])
      out.emplace_back(i["itemName"], i["itemCount"], i["x"], i["y"]);
    std::sort(out.begin(), out.end());
    return out;
  }
};

// The chest broken (its 21 stacks and the chest itself thrown out) and the stone broken, the game
// saved with the items at rest and loaded again: the same 23 items lie at the same places (to a
// hundredth), at rest, and the figure walking over them takes them all. Before, the save kept no
// loose item and the load had none.
TEST_F(SavedItemsRun, WhatLiesOnTheGroundIsSavedAndLiesThereAgainAfterALoad) {
  ImportChestAndStone();
  ASSERT_TRUE(Play(
      "wait 1.2\nclick 3.2 1.6\nwait 0.1\nclick -3.2 1.6\nwait 3\npress SaveButton\nwait 0.1\n",
      "saved.json"));
  const auto saved = ReadJson("saved.json");
  const std::vector<Item> before = Items(saved);
  ASSERT_EQ(before.size(), 23u);
  ASSERT_TRUE(Named(saved, "chest(Clone)").empty());

  ASSERT_TRUE(Play("wait 1.5\n", "loaded.json"));
  const auto loaded = ReadJson("loaded.json");
  EXPECT_EQ(loaded["game"]["loadStoppedAt"], -1);
  const std::vector<Item> after = Items(loaded);
  ASSERT_EQ(after.size(), before.size());
  for (size_t i = 0; i < before.size(); ++i) {
    EXPECT_EQ(std::get<0>(after[i]), std::get<0>(before[i]));
    EXPECT_EQ(std::get<1>(after[i]), std::get<1>(before[i]));
    EXPECT_NEAR(std::get<2>(after[i]), std::get<2>(before[i]), 0.01f);
    EXPECT_NEAR(std::get<3>(after[i]), std::get<3>(before[i]), 0.01f);
  }

  ASSERT_TRUE(
      Play("wait 1.2\nkey down left\nwait 0.8\nkey up left\nkey down right\nwait 1.5\n"
           "key up right\nwait 0.5\n",
           "walked.json"));
  const auto walked = ReadJson("walked.json");
  EXPECT_TRUE(walked["game"]["looseItems"].empty());
  int stacked = 0;
  for (const auto& slot : walked["game"]["inventory"]) stacked += slot["size"].get<int>();
  EXPECT_EQ(stacked, 21 * 22 / 2 + 2);  // the stacks, the chest and the stone
}

// A save whose loose items' text is damaged at its second record: the world and the first item
// load, the load stops there (the world's 19 records, then item 1: record 20), the whole save is
// kept in a file beside the store and the banner names it, as for a damaged world record.
TEST_F(SavedItemsRun, ADamagedItemRecordStopsTheLoadAndTheSaveIsKeptAsAWorldRecordIs) {
  const std::string items = "54|1|0.8|1.105/9|7|x|1.105/6|1|2|1.105";
  ImportChestAndStone({{{"key", "saveItems"}, {"type", "text"}, {"value", items}}});
  ASSERT_TRUE(Play("wait 1.1\n", "shown.json"));
  const auto shown = ReadJson("shown.json")["game"];
  EXPECT_EQ(shown["loadStoppedAt"], 20);
  ASSERT_EQ(shown["looseItems"].size(), 1u);
  EXPECT_EQ(shown["looseItems"][0]["itemName"], "egg");
  EXPECT_EQ(Named(ReadJson("shown.json"), "stone(Clone)").size(), 1u);
  ASSERT_EQ(shown["notifications"].size(), 1u);
  EXPECT_EQ(shown["notifications"][0]["message"],
            "SAVED WORLD DAMAGED - KEPT IN s.db.damaged-save-1.json");
  ASSERT_EQ(RunGame("store --store " + Path("s.db") + " import " + Path("s.db.damaged-save-1.json"))
                .status,
            0);
  EXPECT_EQ(Store()["saveItems"], items);
}

}  // namespace

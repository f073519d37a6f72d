#pragma once
// Headless runs of a hand-made saved game: a row of grass under the records a test gives, the
// figure where it says, then the program loads it with a script (see headless_run.h).
#include <cmath>
#include <map>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "support/headless_run.h"

struct SavedGameRun : HeadlessRun {
  SavedGameRun() { prefix_ = "saved-game-run-"; }

  // A saved game: a row of grass from column -n to n under the given records, the figure at
  // (x, y) facing right with `health`, the inventory's first slot, and any further store keys.
  void ImportSave(int n, const std::string& records, float x, float y,
                  const std::string& firstSlot = "|0|0", float health = 100,
                  const nlohmann::json& moreKeys = nlohmann::json::array()) {
    std::string world;
    for (int i = -n; i <= n; ++i) world += "0|" + Coord(static_cast<float>(i) * 1.6f) + "|0/";
    world += records;
    if (world.back() == '/') world.pop_back();
    std::string inventory = firstSlot;
    for (int k = 1; k < 29; ++k) inventory += "/|0|0";
    nlohmann::json keys = {
        {{"key", "saveData"}, {"type", "text"}, {"value", world}},
        {{"key", "saveInventory"}, {"type", "text"}, {"value", inventory}},
        {{"key", "savePlayer"}, {"type", "text"}, {"value", Coord(x) + "|" + Coord(y)}},
        {{"key", "playerHealth"}, {"type", "float"}, {"value", health}},
        {{"key", "playerSide"}, {"type", "float"}, {"value", 1}},
        {{"key", "time"}, {"type", "float"}, {"value", 12}}};
    for (const auto& k : moreKeys) keys.push_back(k);
    Write("save.json", keys.dump());
    ASSERT_EQ(RunGame("store --store " + Path("s.db") + " import " + Path("save.json")).status, 0);
  }
  static std::string Coord(float v) { return nlohmann::json(std::round(v * 100) / 100).dump(); }
  // Runs the saved game with the script and any further options; false when the program failed.
  bool Play(const std::string& script, const std::string& dump = "end.json",
            const std::string& options = "") {
    Write("play.txt", script);
    const auto r =
        RunGame("--headless --store " + Path("s.db") + " --seed 7 --scene Level --load" +
                " --script " + Path("play.txt") + " --dump-state " + Path(dump) + options);
    EXPECT_EQ(r.status, 0) << r.output;
    return r.status == 0;
  }
  // The saved store's keys and values.
  std::map<std::string, nlohmann::json> Store() {
    std::map<std::string, nlohmann::json> out;
    if (RunGame("store --store " + Path("s.db") + " export " + Path("out.json")).status != 0)
      return out;
    for (const auto& k : ReadJson("out.json")) out[k["key"]] = k["value"];
    return out;
  }
  // The world records of a dump whose name is `name`.
  static std::vector<nlohmann::json> Named(const nlohmann::json& dump, const std::string& name) {
    std::vector<nlohmann::json> out;
    for (const auto& rec : dump["game"]["world"])
      if (rec["name"] == name) out.push_back(rec);
    return out;
  }
  static bool Has(const nlohmann::json& dump, const std::string& name, float x, float y) {
    for (const auto& rec : Named(dump, name)) {
      if (std::fabs(rec["x"].get<float>() - x) < 0.01f &&
          std::fabs(rec["y"].get<float>() - y) < 0.01f)
        return true;
    }
    return false;
  }
  static int Played(const nlohmann::json& dump, const std::string& clip) {
    int n = 0;
    for (const auto& s : dump["sounds"]) n += s["clip"] == clip ? 1 : 0;
    return n;
  }
};

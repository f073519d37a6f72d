// What a save of the real "Level" costs, and what it adds to the frame it happens in.
//   (a) Controller::SaveGame of a 20,000-block world (200 x 100: grass, dirt, stone) into a store
//       file, against (b) a bare SQLite transaction that clears the same table and writes the
//       same rows, byte for byte (those the save left in the store). Goal: (a) / (b) <= 3.
//       The same save of a 100,000-block world (400 x 250), and the parts of it its background
//       thread spends on the texts: the world text (every record's number text), the checksum
//       of the save's texts, and reading the world text back as a load does. The world text
//       formats each coordinate once (a grid repeats them), so the number text of 200,000
//       coordinates that do not repeat (as loose items and chickens have) is timed on its own.
//   (c) a frame of a 50,000-block world (250 x 200) that autosaves (the autosave routine's work:
//       the "GAME SAVED" banner and SaveGame), against (d) the same frame without it.
//       Goal: (c) - (d) <= 2 ms. The save is written on another thread and its result taken in
//       the next frame, so (e) is that next frame when frames come 1/60 s apart, as in a window.
// (a) is the whole save, written: SaveGame and the wait for it.
// Repetitions run interleaved, so both sides see the same disk. The program ends by printing the
// ratio and the difference of the medians.
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "bare_sqlite.h"
#include "bench_level.h"
#include "core/controller.h"
#include "core/kinds.h"
#include "core/saved_game.h"
#include "median_collector.h"
#include "platform/objects/component.h"
#include "platform/objects/object.h"
#include "platform/store/number_text.h"
#include "platform/store/settings_store.h"
#include "scratch_dir.h"

namespace fs = std::filesystem;

namespace {

constexpr float kCell = BenchLevel::kCell;

const fs::path& BenchDir() {
  return ScratchDir("blockyard-save-bench");
}

// A Level over a block rectangle of cols x rows, saved into a store file of its own.
class StoredWorld {
 public:
  StoredWorld(int cols, int rows, const std::string& file) {
    std::string message;
    store_ = SettingsStore::Open((BenchDir() / file).string(), &message);
    if (!store_) {
      std::fprintf(stderr, "cannot open the store: %s\n", message.c_str());
      std::exit(1);
    }
    level_ = std::make_unique<BenchLevel>(store_.get());
    for (int row = 0; row < rows; ++row) {
      const Kind kind = row == 0 ? Kind::Grass : row < 4 ? Kind::Dirt : Kind::Stone;
      for (int col = 0; col < cols; ++col)
        level_->Place(kind, (col - cols / 2) * kCell, -row * kCell);
    }
    level_->StandOnGround(rows, 0);
    for (int i = 0; i < 120; ++i) level_->Step();
  }
  BenchLevel& level() { return *level_; }
  SettingsStore& store() { return *store_; }

 private:
  std::unique_ptr<SettingsStore> store_;
  std::unique_ptr<BenchLevel> level_;
};

StoredWorld& WorldOf(int blocks) {
  static std::map<int, std::unique_ptr<StoredWorld>> worlds;
  auto& w = worlds[blocks];
  if (!w) {
    w = blocks == 20000   ? std::make_unique<StoredWorld>(200, 100, "save20k.db")
        : blocks == 50000 ? std::make_unique<StoredWorld>(250, 200, "save50k.db")
                          : std::make_unique<StoredWorld>(400, 250, "save100k.db");
  }
  return *w;
}

// Arg: the world's blocks, 20,000 or 100,000.
void BM_SaveGame(benchmark::State& state) {
  StoredWorld& w = WorldOf(static_cast<int>(state.range(0)));
  Controller& c = w.level().controller();
  for ([[maybe_unused]] auto _ : state) {
    c.SaveGame();
    c.SettleSave();
  }
  if (!c.lastSaveOk()) state.SkipWithError("the save failed");
  state.counters["bytes"] = static_cast<double>(w.store().GetString("saveData").size());
}

// The texts of the 100,000-block world's save, as the store holds them.
const std::vector<std::pair<std::string, StoreValue>>& SavedTexts100k() {
  static const auto texts = [] {
    StoredWorld& w = WorldOf(100000);
    w.level().controller().SaveGame();
    w.level().controller().SettleSave();
    std::vector<std::pair<std::string, StoreValue>> t;
    for (auto& [key, value] : w.store().List())
      if (IsSaveText(key) && value.type == StoreType::Text) t.emplace_back(key, value);
    return t;
  }();
  return texts;
}

std::string SavedWorldText100k() {
  for (const auto& [key, value] : SavedTexts100k())
    if (key == "saveData") return value.text;
  return {};
}

// The world text of the 100,000 records: their codes and coordinates as number text.
void BM_WorldText100k(benchmark::State& state) {
  std::vector<RecordValues> records;
  for (const SavedRecord& r :
       ParseSavedWorld(SavedWorldText100k(), [](size_t) { return std::string(); }).records)
    records.push_back(RecordValues{r.code, r.x, r.y, r.flag, r.facing});
  size_t bytes = 0;
  for ([[maybe_unused]] auto _ : state) {
    const std::string text = WorldText(records);
    bytes = text.size();
    benchmark::DoNotOptimize(text.data());
  }
  state.counters["bytes"] = static_cast<double>(bytes);
}

// Reading that world text back into records, as a load does first.
void BM_ParseWorldText100k(benchmark::State& state) {
  const std::string text = SavedWorldText100k();
  size_t records = 0;
  for ([[maybe_unused]] auto _ : state) {
    const auto parsed = ParseSavedWorld(text, [](size_t) { return std::string(); });
    records = parsed.records.size();
    benchmark::DoNotOptimize(parsed.records.data());
  }
  state.counters["records"] = static_cast<double>(records);
}

// The number text of 200,000 coordinates, none the same: those of 100,000 records off the grid.
void BM_FloatText200k(benchmark::State& state) {
  std::vector<float> values(200000);
  for (size_t i = 0; i < values.size(); ++i)
    values[i] = (static_cast<float>(i % 500) - 250.0f) * 1.6f + static_cast<float>(i) * 1e-4f;
  std::string text;
  for ([[maybe_unused]] auto _ : state) {
    text.clear();
    for (const float v : values) {
      AppendFloat(text, v);
      text += '|';
    }
    benchmark::DoNotOptimize(text.data());
  }
  state.counters["bytes"] = static_cast<double>(text.size());
}

// The checksum of the 100,000-block save's texts, as the save writes it and the load checks it.
void BM_SaveChecksum100k(benchmark::State& state) {
  std::vector<std::pair<std::string_view, std::string_view>> texts;
  for (const auto& [key, value] : SavedTexts100k()) texts.emplace_back(key, value.text);
  for ([[maybe_unused]] auto _ : state) {
    const std::string sum = SaveChecksum(texts);
    benchmark::DoNotOptimize(sum.data());
  }
}

// The rows the 20,000-block save leaves in the store, written by bare SQLite in one transaction
// that first clears the table, as the save does.
void BM_BareSqliteSameRows(benchmark::State& state) {
  StoredWorld& w = WorldOf(20000);
  w.level().controller().SaveGame();
  const auto rows = w.store().List();
  BareSettingsDb db((BenchDir() / "bare.db").string(), state);
  for ([[maybe_unused]] auto _ : state) {
    if (!db.Write(
            rows, true, [](const auto& r) -> std::string_view { return r.first; },
            [](const auto& r) -> const StoreValue& { return r.second; }))
      break;
  }
}

// The autosave routine's work, done inside a frame as the routine does it.
class FrameSaver : public Behaviour {
 public:
  COMPONENT_CLONE(FrameSaver)
  void Update() override {
    if (!std::exchange(armed, false)) return;
    Controller* c = Controller::Of(engine());
    c->PushNotification("GAME SAVED", 46);
    c->SaveGame();
  }
  bool armed = false;
};

// Arg 0: a frame that does not save; 1: a frame that autosaves (the one before it written);
// 2: the frame after that one, begun 1/60 s after it.
void BM_Frame50k(benchmark::State& state) {
  StoredWorld& w = WorldOf(50000);
  Controller& c = w.level().controller();
  auto* saver = c.object().GetComponent<FrameSaver>();
  if (!saver) saver = c.object().AddComponent<FrameSaver>();
  const auto autosavingFrame = [&] {
    saver->armed = true;
    w.level().Step();
  };
  for ([[maybe_unused]] auto _ : state) {
    switch (state.range(0)) {
      case 0:
        w.level().Step();
        break;
      case 1:
        state.PauseTiming();
        c.SettleSave();  // the last iteration's save, written while frames go by in a window
        state.ResumeTiming();
        autosavingFrame();
        break;
      default: {
        state.PauseTiming();
        const auto start = std::chrono::steady_clock::now();
        autosavingFrame();
        std::this_thread::sleep_until(start + std::chrono::microseconds(16667));
        state.ResumeTiming();
        w.level().Step();
      }
    }
  }
  if (!c.lastSaveOk()) state.SkipWithError("the save failed");
}

BENCHMARK(BM_SaveGame)
    ->Arg(20000)
    ->Arg(100000)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Repetitions(10);
BENCHMARK(BM_WorldText100k)->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(10);
BENCHMARK(BM_FloatText200k)->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(10);
BENCHMARK(BM_ParseWorldText100k)->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(10);
BENCHMARK(BM_SaveChecksum100k)->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(10);
BENCHMARK(BM_BareSqliteSameRows)->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(10);
BENCHMARK(BM_Frame50k)
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Repetitions(10);
// Each iteration waits 1/60 s untimed: a fixed count, or the untimed waits would run for minutes.
BENCHMARK(BM_Frame50k)
    ->Arg(2)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(30)
    ->Repetitions(10);

}  // namespace

int main(int argc, char** argv) {
  std::vector<char*> args(argv, argv + argc);
  char interleave[] = "--benchmark_enable_random_interleaving=true";
  args.insert(args.begin() + 1, interleave);
  int count = static_cast<int>(args.size());
  MedianCollector reporter;
  if (!RunHeadlessBenchmarks(count, args.data(), reporter)) return 1;
  auto& ns = reporter.ns;
  auto& cpu = reporter.cpuNs;
  if (ns["BM_SaveGame"].count(20000) && ns["BM_BareSqliteSameRows"].count(0)) {
    const double save = ns["BM_SaveGame"][20000] / 1e6;
    const double bare = ns["BM_BareSqliteSameRows"][0] / 1e6;
    const double saveCpu = cpu["BM_SaveGame"][20000] / 1e6;
    const double bareCpu = cpu["BM_BareSqliteSameRows"][0] / 1e6;
    std::printf(
        "save of 20,000 blocks (goal: ratio <= 3):\n"
        "  wall: SaveGame %.3f ms, bare SQLite of the same rows %.3f ms, ratio %.2f\n"
        "  cpu:  SaveGame %.3f ms, bare SQLite of the same rows %.3f ms, ratio %.2f\n",
        save, bare, save / bare, saveCpu, bareCpu, saveCpu / bareCpu);
  }
  if (ns["BM_SaveGame"].count(100000)) {
    std::printf("save of 100,000 blocks: wall %.3f ms, cpu %.3f ms\n",
                ns["BM_SaveGame"][100000] / 1e6, cpu["BM_SaveGame"][100000] / 1e6);
  }
  for (const char* part :
       {"BM_WorldText100k", "BM_FloatText200k", "BM_ParseWorldText100k", "BM_SaveChecksum100k"}) {
    if (ns[part].count(0)) std::printf("  %s: %.3f ms\n", part + 3, ns[part][0] / 1e6);
  }
  if (ns["BM_Frame50k"].count(0) && ns["BM_Frame50k"].count(1)) {
    const double plain = ns["BM_Frame50k"][0] / 1e6, saving = ns["BM_Frame50k"][1] / 1e6;
    std::printf(
        "50,000-block frame: plain %.3f ms, autosaving %.3f ms, difference %.3f ms "
        "(goal <= 2)\n",
        plain, saving, saving - plain);
    if (ns["BM_Frame50k"].count(2)) {
      const double next = ns["BM_Frame50k"][2] / 1e6;
      std::printf("  the frame after it, 1/60 s later: %.3f ms, difference %.3f ms\n", next,
                  next - plain);
    }
  }
  std::error_code ec;
  fs::remove_all(BenchDir(), ec);
  return 0;
}

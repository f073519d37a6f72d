// Scene changes, start-up and the cost of a block, on the real "Level" headless.
//   (a) a new "Level" start: a fresh engine, the scenes registered from content/, "Level" built
//       and its first frame run. Goal: <= 25 ms.
//   (b) leaving a "Level" of 20,000 and of 50,000 blocks for "Menu" (LoadSceneNow), in the frame
//       the blocks were placed (they never saw a physics step) and three frames later. Goal:
//       50,000 blocks <= 5 ms; the first costs no more than the second. The blocks' memory is
//       freed over the next frames: their count and the slowest of them are printed too.
//   (c) a "Level" start that loads a saved 20,000-block world, up to the end of its first frame.
//       Goal (the whole process, see the README): <= 50 ms.
//   (d) the heap a block costs: bytes in use (mallinfo2, mapped blocks too) for 20,000 blocks
//       placed and one physics step, per block. Goal: <= 800.
// The program ends by printing each figure against its goal.
#include <benchmark/benchmark.h>
#include <malloc.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <map>
#include <memory>
#include <string>

#include "bench_level.h"
#include "core/controller.h"
#include "core/kinds.h"
#include "median_collector.h"
#include "platform/objects/engine.h"
#include "platform/store/settings_store.h"
#include "scenes/scenes.h"

namespace {

constexpr float kCell = BenchLevel::kCell;

void Ground(BenchLevel& level, int blocks) {
  const int cols = blocks == 50000 ? 250 : 200;
  const int rows = blocks / cols;
  for (int row = 0; row < rows; ++row) {
    const Kind kind = row == 0 ? Kind::Grass : row < 4 ? Kind::Dirt : Kind::Stone;
    for (int col = 0; col < cols; ++col) level.Place(kind, (col - cols / 2) * kCell, -row * kCell);
  }
  level.StandOnGround(rows, 0);
}

void BM_NewLevelStart(benchmark::State& state) {
  auto store = SettingsStore::OpenInMemory();
  for ([[maybe_unused]] auto _ : state) {
    GameState game;
    auto engine = NewEngine(*store, game);
    engine->LoadSceneNow("Level");
    engine->Frame(BenchLevel::kDt);
    state.PauseTiming();
    engine.reset();
    state.ResumeTiming();
  }
}

// The frames after leaving free what the scene change left (Engine::objectsAwaitingFree): how
// many, and the slowest of them, for the 50,000-block runs.
int freeingFrames = 0;
double slowestFreeingFrameMs = 0;

// Arg: blocks * 10 + frames run before leaving.
void BM_LeaveLevel(benchmark::State& state) {
  const int blocks = static_cast<int>(state.range(0) / 10);
  const int frames = static_cast<int>(state.range(0) % 10);
  for ([[maybe_unused]] auto _ : state) {
    state.PauseTiming();
    auto level = std::make_unique<BenchLevel>();
    Ground(*level, blocks);
    for (int i = 0; i < frames; ++i) level->Step();
    state.ResumeTiming();
    level->engine().LoadSceneNow("Menu");
    state.PauseTiming();
    if (blocks == 50000) {
      freeingFrames = 0;
      while (level->engine().objectsAwaitingFree() > 0) {
        const auto start = std::chrono::steady_clock::now();
        level->engine().Frame(BenchLevel::kDt);
        const std::chrono::duration<double, std::milli> took =
            std::chrono::steady_clock::now() - start;
        slowestFreeingFrameMs = std::max(slowestFreeingFrameMs, took.count());
        ++freeingFrames;
      }
    }
    level.reset();
    state.ResumeTiming();
  }
}

void BM_LoadSaved20k(benchmark::State& state) {
  auto store = SettingsStore::OpenInMemory();
  {
    BenchLevel level(store.get());
    Ground(level, 20000);
    level.Step();
    level.controller().SaveGame();
  }
  const auto saved = store->ExportJson();
  for ([[maybe_unused]] auto _ : state) {
    state.PauseTiming();
    std::string error;
    store->ImportJson(saved, &error);
    store->SetInt("globalLoaded", 1);
    state.ResumeTiming();
    GameState game;
    auto engine = NewEngine(*store, game);
    engine->LoadSceneNow("Level");
    engine->Frame(BenchLevel::kDt);
    state.PauseTiming();
    if (Controller::Of(*engine)->blocksCreated->childCount() < 20000)
      state.SkipWithError("the save did not load");
    engine.reset();
    state.ResumeTiming();
  }
}

double bytesPerBlock = 0;

// Bytes in use: the heap's chunks and the large blocks malloc maps on their own (a fresh process
// maps large vectors; one that has freed such blocks before takes them from the heap).
size_t HeapInUse() {
  const struct mallinfo2 m = mallinfo2();
  return m.uordblks + m.hblkhd;
}

void BM_MemoryPerBlock(benchmark::State& state) {
  for ([[maybe_unused]] auto _ : state) {
    BenchLevel level;
    level.Step();
    const size_t before = HeapInUse();
    Ground(level, 20000);
    level.Step();
    const size_t after = HeapInUse();
    bytesPerBlock = static_cast<double>(after - before) / 20000;
  }
  state.counters["bytesPerBlock"] = bytesPerBlock;
}

BENCHMARK(BM_NewLevelStart)->Unit(benchmark::kMillisecond)->Iterations(20)->Repetitions(3);
BENCHMARK(BM_LeaveLevel)
    ->Arg(200000)
    ->Arg(200003)
    ->Arg(500000)
    ->Arg(500003)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);
BENCHMARK(BM_LoadSaved20k)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_MemoryPerBlock)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

int main(int argc, char** argv) {
  MedianCollector reporter;
  if (!RunHeadlessBenchmarks(argc, argv, reporter)) return 1;
  auto& ns = reporter.ns;
  if (ns["BM_NewLevelStart"].count(0))
    std::printf("new Level start: %.2f ms (goal <= 25)\n", ns["BM_NewLevelStart"][0] / 1e6);
  auto& leave = ns["BM_LeaveLevel"];
  for (int blocks : {20000, 50000}) {
    if (!leave.count(blocks * 10) || !leave.count(blocks * 10 + 3)) continue;
    std::printf(
        "leaving a %d-block Level: before its first step %.2f ms, after 3 frames %.2f ms%s\n",
        blocks, leave[blocks * 10] / 1e6, leave[blocks * 10 + 3] / 1e6,
        blocks == 50000 ? " (goal <= 5, the first <= the second)" : "");
  }
  if (freeingFrames > 0)
    std::printf("  then %d frames free what it left, the slowest %.2f ms\n", freeingFrames,
                slowestFreeingFrameMs);
  if (ns["BM_LoadSaved20k"].count(0))
    std::printf("Level start loading 20,000 blocks, first frame included: %.2f ms\n",
                ns["BM_LoadSaved20k"][0] / 1e6);
  std::printf("heap per block: %.0f bytes (goal <= 800)\n", bytesPerBlock);
  return 0;
}

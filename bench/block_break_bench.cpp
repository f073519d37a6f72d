// What breaking blocks costs in the real "Level" with a world of 20,000 blocks: the generated world
// is replaced by a rectangle of 200 x 100 blocks (grass on top, dirt, then stone) with the figure
// standing in the middle of its top row and the camera settled on it.
//   (a) BM_BreakImmediate/1: one block copy destroyed at once (Engine::DestroyImmediate).
//   (b) BM_BreakInFrame/K: K blocks destroyed with Engine::Destroy, then one frame, whose pending
//       destruction removes them; K = 0 is a frame with nothing broken. A player's break costs
//       (frame with K - frame with 0) / K.
// Broken blocks are taken at random from the third row down (the figure keeps its ground) and put
// back, outside the timing, as a new copy at the same place, which then has a frame of its own, so
// the world keeps its size and every timed frame starts alike. Goal: a break costs about the same
// in a world of any size (no walk over the world container's children).
// The program ends by printing the figures.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "bench_level.h"
#include "core/controller.h"
#include "core/kinds.h"
#include "median_collector.h"
#include "platform/objects/engine.h"
#include "platform/objects/object.h"

namespace {

constexpr float kCell = BenchLevel::kCell;
constexpr int kCols = 200, kRows = 100;

class BreakWorld {
 public:
  BreakWorld() {
    level_.engine().onRender = nullptr;
    for (int row = 0; row < kRows; ++row) {
      const Kind kind = KindOfRow(row);
      for (int col = 0; col < kCols; ++col) {
        Object* b = level_.Place(kind, (col - kCols / 2) * kCell, -row * kCell);
        if (row >= 2) breakable_.push_back({b, kind, b->position().x, b->position().y});
      }
    }
    level_.StandOnGround(kRows, 0);
    for (int i = 0; i < 240; ++i) Step();  // the camera settles on the figure
  }

  Engine& engine() { return level_.engine(); }
  size_t worldSize() { return level_.controller().blocksCreated->childCount(); }
  void Step() { level_.Step(); }

  // K distinct breakable blocks, at random.
  std::vector<size_t> Pick(size_t k) {
    std::vector<size_t> out;
    while (out.size() < k) {
      const size_t i = std::uniform_int_distribution<size_t>(0, breakable_.size() - 1)(rng_);
      if (std::find(out.begin(), out.end(), i) == out.end()) out.push_back(i);
    }
    return out;
  }
  Object* BlockAt(size_t i) { return breakable_[i].object.get(); }
  // A new copy where block i was, once it has gone.
  void Restore(size_t i) {
    Cell& cell = breakable_[i];
    if (cell.object) return;
    cell.object = level_.Place(cell.kind, cell.x, cell.y);
  }

 private:
  struct Cell {
    ObjRef object;
    Kind kind;
    float x, y;
  };
  static Kind KindOfRow(int row) {
    return row == 0 ? Kind::Grass : row < 4 ? Kind::Dirt : Kind::Stone;
  }

  BenchLevel level_;
  std::vector<Cell> breakable_;
  std::mt19937_64 rng_{7};
};

BreakWorld& World() {
  static std::unique_ptr<BreakWorld> world = std::make_unique<BreakWorld>();
  return *world;
}

using Clock = std::chrono::steady_clock;

void BM_BreakImmediate(benchmark::State& state) {
  BreakWorld& w = World();
  for ([[maybe_unused]] auto _ : state) {
    const size_t i = w.Pick(1).front();
    Object* block = w.BlockAt(i);
    const auto t0 = Clock::now();
    w.engine().DestroyImmediate(block);
    const auto t1 = Clock::now();
    state.SetIterationTime(std::chrono::duration<double>(t1 - t0).count());
    w.Restore(i);
    w.Step();  // as in play: frames pass between breaks (and the new copy has its first)
  }
  state.counters["world"] = static_cast<double>(w.worldSize());
}

void BM_BreakInFrame(benchmark::State& state) {
  BreakWorld& w = World();
  const auto k = static_cast<size_t>(state.range(0));
  for ([[maybe_unused]] auto _ : state) {
    const std::vector<size_t> picked = w.Pick(k);
    const auto t0 = Clock::now();
    for (size_t i : picked) w.engine().Destroy(w.BlockAt(i));
    w.Step();
    const auto t1 = Clock::now();
    state.SetIterationTime(std::chrono::duration<double>(t1 - t0).count());
    for (size_t i : picked) w.Restore(i);
    w.Step();  // the new copies' first frame, not timed
  }
  state.counters["world"] = static_cast<double>(w.worldSize());
}

BENCHMARK(BM_BreakImmediate)->Arg(1)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_BreakInFrame)
    ->Arg(0)
    ->Arg(1)
    ->Arg(100)
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
  MedianCollector reporter;
  if (!RunHeadlessBenchmarks(argc, argv, reporter)) return 1;
  const auto& immediate = reporter.ns["BM_BreakImmediate"];
  const auto& frame = reporter.ns["BM_BreakInFrame"];
  if (immediate.count(1)) {
    std::printf("one block destroyed at once, 20,000-block world: %.2f us\n",
                immediate.at(1) / 1e3);
  }
  if (frame.count(0)) {
    std::printf("one level frame, nothing broken: %.3f ms\n", frame.at(0) / 1e6);
    for (int k : {1, 100}) {
      if (!frame.count(k)) continue;
      std::printf("frame with %d block(s) broken: %.3f ms, %.2f us a block\n", k, frame.at(k) / 1e6,
                  (frame.at(k) - frame.at(0)) / 1e3 / k);
    }
  }
  return 0;
}

// What breaking a full chest costs in the real "Level": the generated world is replaced by a strip
// of ground 100 blocks wide and 5 deep with the figure standing far to the left (it picks nothing
// up), and a chest on the ground far to the right holds 22 stacks of N items of 22 kinds.
//   BM_ChestBreak/N/W: TouchControl::DestroyBlock on the chest, then W frames (W = 180: three
//   seconds, the drops thrown up, landed and at rest). N = 0 breaks an empty chest: the same
//   frames with only the chest's own item thrown out.
// A break's cost is (time with N) - (time with 0): what the stored items add to the frames, in
// total. Goal: under 5 ms for 22 stacks of 10,000.
// Between runs, untimed, the drops are removed and the next chest is placed.
// The program ends by printing the figures.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "bench_level.h"
#include "core/controller.h"
#include "core/kinds.h"
#include "editing/touch_control.h"
#include "inventory/chest.h"
#include "median_collector.h"
#include "platform/objects/engine.h"
#include "platform/objects/object.h"

namespace {

constexpr float kCell = BenchLevel::kCell;
constexpr int kCols = 100, kRows = 5;
constexpr int kChestCol = 30;    // the chest's cell, right of the middle
constexpr int kPlayerCol = -30;  // the figure's, well away from every drop

class ChestWorld {
 public:
  ChestWorld() {
    level_.engine().onRender = nullptr;
    Object* touch = level_.engine().FindByName("TouchControl");
    touch_ = touch ? touch->GetComponent<TouchControl>() : nullptr;
    if (!touch_) {
      std::fprintf(stderr, "the level has no TouchControl\n");
      std::exit(1);
    }
    for (int row = 0; row < kRows; ++row) {
      const Kind kind = row == 0 ? Kind::Grass : Kind::Dirt;
      for (int col = 0; col < kCols; ++col)
        level_.Place(kind, (col - kCols / 2) * kCell, -row * kCell);
    }
    level_.StandOnGround(kRows, kPlayerCol * kCell);
    for (int i = 0; i < 240; ++i) Step();  // the figure lands, the camera settles
  }

  Engine& engine() { return level_.engine(); }
  TouchControl& touch() { return *touch_; }
  void Step() { level_.Step(); }

  // A chest on the ground whose 22 slots each hold `size` items (of 22 kinds); empty for 0.
  Object* FullChest(int32_t size) {
    Object* block = level_.Place(Kind::Chest, kChestCol * kCell, kCell);
    auto* chest = block->GetComponent<Chest>();
    for (size_t i = 0; size > 0 && i < chest->size(); ++i) {
      const Kind kind = static_cast<Kind>(i);
      chest->Set(i, std::string(ItemName(kind)), size, Code(kind));
    }
    Step();  // its first frame, as a placed chest has before anyone breaks it
    return block;
  }

  // Removes every loose item and lets the removal happen.
  void ClearDrops() {
    for (Object* o : engine().FindObjectsWithTag("item"))
      if (!o->parent()) engine().Destroy(o);
    Step();
  }

  size_t looseItems() {
    size_t n = 0;
    for (Object* o : engine().FindObjectsWithTag("item")) n += o->parent() ? 0 : 1;
    return n;
  }

 private:
  BenchLevel level_;
  TouchControl* touch_ = nullptr;
};

ChestWorld& World() {
  static std::unique_ptr<ChestWorld> world = std::make_unique<ChestWorld>();
  return *world;
}

using Clock = std::chrono::steady_clock;

void BM_ChestBreak(benchmark::State& state) {
  ChestWorld& w = World();
  const auto size = static_cast<int32_t>(state.range(0));
  const auto frames = static_cast<int>(state.range(1));
  size_t drops = 0;
  double worst = 0;  // the longest frame, break included, in ms
  for ([[maybe_unused]] auto _ : state) {
    Object* chest = w.FullChest(size);
    auto t0 = Clock::now();
    const auto start = t0;
    w.touch().DestroyBlock({}, chest);
    for (int i = 0; i < frames; ++i) {
      w.Step();
      const auto t1 = Clock::now();
      worst = std::max(worst, std::chrono::duration<double, std::milli>(t1 - t0).count());
      t0 = t1;
    }
    state.SetIterationTime(std::chrono::duration<double>(t0 - start).count());
    drops = w.looseItems();
    w.ClearDrops();
  }
  state.counters["drops"] = static_cast<double>(drops);
  state.counters["worstFrameMs"] = worst;
}

constexpr int kWindow = 180;

// With one body per stored item, 22 stacks of 100 take minutes; of 10,000, more memory than the
// machine has.
BENCHMARK(BM_ChestBreak)
    ->Args({0, kWindow})
    ->Args({10, kWindow})
    ->Args({100, kWindow})
    ->Args({10000, kWindow})
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  MedianCollector reporter;
  if (!RunHeadlessBenchmarks(argc, argv, reporter)) return 1;
  // MedianCollector keys by the first argument only ("100/180" reads as 100).
  const auto& ns = reporter.ns["BM_ChestBreak"];
  if (ns.count(0)) {
    std::printf("empty chest broken, then %d frames: %.3f ms\n", kWindow, ns.at(0) / 1e6);
    for (const auto& [size, t] : ns) {
      if (size == 0) continue;
      std::printf("22 stacks of %d: %.3f ms, the stored items cost %.3f ms in total (goal < 5)\n",
                  size, t / 1e6, (t - ns.at(0)) / 1e6);
    }
  }
  return 0;
}

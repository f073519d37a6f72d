// What a heap of loose items costs in the real "Level": the generated world is replaced by a strip
// of ground 100 blocks wide and 5 deep with the figure standing far to the left (it picks nothing
// up); N loose items of 22 kinds are released at one point above the ground far to the right, as
// a broken chest full of stacks throws them out, and 2 s of game time pass untimed (the items
// fall, land and come to rest).
//   BM_LooseItems/N: one engine frame after that, without drawing. N = 0 is the same world without
//   the items.
// The program ends by printing the ratio of the frame with 2,000 items to the frame without;
// goal <= 1.5.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <memory>

#include "bench_level.h"
#include "core/controller.h"
#include "core/kinds.h"
#include "median_collector.h"
#include "platform/objects/engine.h"
#include "platform/objects/object.h"
#include "platform/physics/rigidbody.h"

namespace {

constexpr float kCell = BenchLevel::kCell;
constexpr int kCols = 100, kRows = 5;
constexpr int kDropCol = 30;     // where the items are released, right of the middle
constexpr int kPlayerCol = -30;  // the figure's, well away from every item
constexpr int kKinds = 22;
constexpr int kSettleFrames = 120;  // 2 s of game time

class HeapWorld {
 public:
  explicit HeapWorld(int items) {
    level_.engine().onRender = nullptr;
    for (int row = 0; row < kRows; ++row) {
      const Kind kind = row == 0 ? Kind::Grass : Kind::Dirt;
      for (int col = 0; col < kCols; ++col)
        level_.Place(kind, (col - kCols / 2) * kCell, -row * kCell);
    }
    level_.StandOnGround(kRows, kPlayerCol * kCell);
    for (int i = 0; i < 240; ++i) level_.Step();  // the figure lands, the camera settles
    Controller& c = level_.controller();
    for (int i = 0; i < items; ++i) {
      const Object& templ = *c.itemsOri->child(static_cast<size_t>(i % kKinds));
      level_.engine().Instantiate(templ, Vec3{kDropCol * kCell, 2 * kCell, 0})->SetActive(true);
    }
    for (int i = 0; i < kSettleFrames; ++i) level_.Step();
  }
  void Step() { level_.Step(); }
  size_t looseItems() {
    size_t n = 0;
    for (Object* o : level_.engine().FindObjectsWithTag("item")) n += o->parent() ? 0 : 1;
    return n;
  }
  // Loose items whose bodies are awake.
  size_t awakeItems() { return AwakeItems(level_.engine()); }

 private:
  BenchLevel level_;
};

HeapWorld& WorldOf(int items) {
  static std::map<int, std::unique_ptr<HeapWorld>> worlds;
  auto& w = worlds[items];
  if (!w) w = std::make_unique<HeapWorld>(items);
  return *w;
}

void BM_LooseItems(benchmark::State& state) {
  HeapWorld& w = WorldOf(static_cast<int>(state.range(0)));
  for ([[maybe_unused]] auto _ : state) w.Step();
  state.counters["items"] = static_cast<double>(w.looseItems());
  state.counters["awake"] = static_cast<double>(w.awakeItems());
}

BENCHMARK(BM_LooseItems)->Arg(0)->Arg(2000)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
  MedianCollector reporter;
  if (!RunHeadlessBenchmarks(argc, argv, reporter)) return 1;
  const auto& ns = reporter.ns["BM_LooseItems"];
  if (ns.count(0) && ns.count(2000)) {
    std::printf(
        "frame 2 s after 2,000 loose items were released at one point: %.3f ms, without them "
        "%.3f ms, ratio %.2f (goal <= 1.5)\n",
        ns.at(2000) / 1e6, ns.at(0) / 1e6, ns.at(2000) / ns.at(0));
  }
  return 0;
}

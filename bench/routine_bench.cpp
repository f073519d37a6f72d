// What idle work costs a frame of the real "Level": the figure stands on a ground of 2,000 blocks
// and the same frame is measured
//   (a) plain;
//   (b) with 10,000 routines waiting far into the future (on one component);
//   (c) with 10,000 more blocks placed below the ground, out of view;
//   (d) with those 10,000 blocks each carrying a component that acts only at creation;
//   (e) with those 10,000 blocks each carrying a component that acts only in its first frame
//       (as leaves and crops do: they start their routines there).
// Goals: (b) / (a) <= 1.05, (d) / (c) <= 1.05 and (e) / (c) <= 1.05 — a frame touches only the
// routines that are due and the components that have a per-frame step. The program ends by
// printing the three ratios.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <memory>

#include "bench_level.h"
#include "core/kinds.h"
#include "median_collector.h"
#include "platform/objects/component.h"
#include "platform/objects/engine.h"
#include "platform/objects/object.h"

namespace {

constexpr float kCell = BenchLevel::kCell;
constexpr int kIdle = 10000;

// A routine owner whose routines wait for longer than any benchmark runs.
class Sleeper : public Behaviour {
 public:
  COMPONENT_CLONE(Sleeper)
  Routine Sleep() { co_await Wait{1e9}; }
};

// A component that does its work when its object is created and has no per-frame step.
class CreationOnly : public Behaviour {
 public:
  COMPONENT_CLONE(CreationOnly)
  void Awake() override { ++awoken; }
  static inline long awoken = 0;
};

// A component whose only step is its first frame's.
class FirstFrameOnly : public Behaviour {
 public:
  COMPONENT_CLONE(FirstFrameOnly)
  void Start() override { ++started; }
  static inline long started = 0;
};

enum Variant : int {
  kPlain = 0,
  kRoutines = 1,
  kBlocks = 2,
  kBlocksWithComponent = 3,
  kBlocksWithFirstFrameStep = 4
};

class IdleWorld {
 public:
  explicit IdleWorld(Variant v) {
    constexpr int kCols = 100, kRows = 20;
    for (int row = 0; row < kRows; ++row) {
      const Kind kind = row == 0 ? Kind::Grass : row < 4 ? Kind::Dirt : Kind::Stone;
      for (int col = 0; col < kCols; ++col)
        level_.Place(kind, (col - kCols / 2) * kCell, -row * kCell);
    }
    if (v == kBlocks || v == kBlocksWithComponent || v == kBlocksWithFirstFrameStep) {
      // 100 x 100 blocks well below the ground and out of the camera's view.
      for (int i = 0; i < kIdle; ++i) {
        Object* b =
            level_.Place(Kind::Stone, (i % 100 - 50) * kCell, -(kRows + 20 + i / 100) * kCell);
        if (v == kBlocksWithComponent) b->AddComponent<CreationOnly>();
        if (v == kBlocksWithFirstFrameStep) b->AddComponent<FirstFrameOnly>();
      }
    }
    level_.StandOnGround(kRows + 130, 0);
    if (v == kRoutines) {
      auto* s = level_.engine().CreateObject("Sleepers")->AddComponent<Sleeper>();
      for (int i = 0; i < kIdle; ++i) s->StartRoutine(s->Sleep());
    }
    for (int i = 0; i < 240; ++i) level_.Step();  // the camera settles on the figure
  }
  BenchLevel& level() { return level_; }

 private:
  BenchLevel level_;
};

IdleWorld& WorldOf(int variant) {
  static std::map<int, std::unique_ptr<IdleWorld>> worlds;
  auto& w = worlds[variant];
  if (!w) w = std::make_unique<IdleWorld>(static_cast<Variant>(variant));
  return *w;
}

void BM_IdleFrame(benchmark::State& state) {
  BenchLevel& level = WorldOf(static_cast<int>(state.range(0))).level();
  level.engine().onRender = nullptr;
  for ([[maybe_unused]] auto _ : state) level.Step();
  state.counters["objects"] = static_cast<double>(level.engine().objectCount());
  state.counters["routines"] = static_cast<double>(level.engine().routineCount());
}

BENCHMARK(BM_IdleFrame)
    ->Arg(kPlain)
    ->Arg(kRoutines)
    ->Arg(kBlocks)
    ->Arg(kBlocksWithComponent)
    ->Arg(kBlocksWithFirstFrameStep)
    ->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
  MedianCollector reporter;
  if (!RunHeadlessBenchmarks(argc, argv, reporter)) return 1;
  const auto& ns = reporter.ns["BM_IdleFrame"];
  auto ratio = [&](int with, int without, const char* what) {
    if (ns.count(with) == 0 || ns.count(without) == 0) return;
    std::printf("%s: %.2f us with, %.2f us without, ratio %.3f (goal <= 1.05)\n", what,
                ns.at(with) / 1e3, ns.at(without) / 1e3, ns.at(with) / ns.at(without));
  };
  ratio(kRoutines, kPlain, "10,000 waiting routines");
  ratio(kBlocksWithComponent, kBlocks, "10,000 blocks with a creation-only component");
  ratio(kBlocksWithFirstFrameStep, kBlocks, "10,000 blocks with a first-frame-only component");
  return 0;
}

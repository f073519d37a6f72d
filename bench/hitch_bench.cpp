// Frames that could hitch in the real "Level", each against bare Box2D stepping a copy of the same
// Box2D world (BareBox2DCopy: the same bodies, fixtures, masses and sleep states, no listener)
// or against the same frame without the work, in the same run:
//   (a) BM_FirstStep/N: the first physics step after N blocks were laid out as a saved world
//       restores them (Physics::FixedStep alone), against the bare copy's first step. Goal at
//       50,000: <= 4 ms. BM_FirstFrame/N: the whole first frame (informative).
//   (b) BM_LoadedFirstSecond/N: a "Level" that loads a saved N-block world: the slowest of the 60
//       frames that follow the load (the load itself is printed too). Goal at 50,000: <= 8 ms.
//   (c) BM_Resting/K: a frame with 10,000 loose items at rest among crops (K = 1), in water
//       (K = 2) or among walking chickens (K = 3), against the same world without the items
//       (K = 10, 20, 30). Goal: <= 1.2x.
//   (d) BM_Landing/N: N loose items released side by side at one height over a ground as wide,
//       all landing in the same step: the slowest frame of the 3 s that follow, against the
//       slowest step of the bare copy made when they were released. N + 1: the same through a
//       row of wheat (trigger contacts all the way down).
//       Goal at 20,000: <= 1.2x.
//   (e) BM_Chickens/N: a frame with N chickens, one every other block, going about their walks
//       (N = 0: the ground alone), and the bare step of the same bodies. Goal at 500: <= 0.25 ms.
//       N + 1: as many crowded two a block, bumping into each other (Box2D's solver at work).
//   (f) BM_Stones: the frame in which 1,000 pairs of lava and water make their stones, against the
//       bare copy given the same 1,000 boxes and stepped once. Goal: <= 2 ms. The frame after it
//       is printed too (it steps the new stones' first physics step).
// Times are medians of repetitions (manual time: only the frames named are timed). The program
// ends by printing each figure, its bare counterpart and the ratio.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "bench_level.h"
#include "core/controller.h"
#include "core/game_state.h"
#include "core/kinds.h"
#include "median_collector.h"
#include "platform/objects/engine.h"
#include "platform/objects/object.h"
#include "platform/physics/physics.h"
#include "platform/physics/rigidbody.h"
#include "platform/store/settings_store.h"
#include "scenes/scenes.h"

namespace {

constexpr float kCell = BenchLevel::kCell;
constexpr float kDt = static_cast<float>(BenchLevel::kDt);
constexpr int kKinds = 22;

using Clock = std::chrono::steady_clock;

double Seconds(Clock::time_point since) {
  return std::chrono::duration<double>(Clock::now() - since).count();
}

// The median of 600 steps of a bare Box2D copy of the world (the same bodies and settings), after
// ten to settle, in nanoseconds.
double BareMedianStepNs(Physics& physics) {
  BareBox2DCopy copy(physics);
  for (int i = 0; i < 10; ++i) copy.Step(kDt);
  std::vector<double> steps;
  for (int i = 0; i < 600; ++i) {
    const auto b = Clock::now();
    copy.Step(kDt);
    steps.push_back(Seconds(b));
  }
  std::sort(steps.begin(), steps.end());
  return steps[steps.size() / 2] * 1e9;
}

// A ground `blocks` strong, 250 (50k) or 200 columns wide: grass, dirt, then stone.
void Ground(BenchLevel& level, int blocks, int cols) {
  const int rows = blocks / cols;
  for (int row = 0; row < rows; ++row) {
    const Kind kind = row == 0 ? Kind::Grass : row < 4 ? Kind::Dirt : Kind::Stone;
    for (int col = 0; col < cols; ++col) level.Place(kind, (col - cols / 2) * kCell, -row * kCell);
  }
  level.StandOnGround(rows, 0);
}

int ColumnsFor(int blocks) {
  return blocks >= 50000 ? 250 : 200;
}

// Figures kept by the benchmarks beside the timed ones.
double bareFirstStepNs = 0;
double layoutNs = 0;                  // laying out the 50,000 blocks of BM_FirstStep
double bareLayoutNs = 0;              // making the bare copy of that world
std::map<int, double> loadNs;         // BM_LoadedFirstSecond's scene load (LoadSceneNow)
std::map<int, double> bareLandingNs;  // by BM_Landing's argument
std::map<int, double> bareChickenNs;  // by BM_Chickens's argument
std::map<int, double> bareRestingNs;  // by BM_Resting's argument
double bareStonesNs = 0;
double afterStonesNs = 0;  // the frame after the stones'
int stonesMade = 0;

void BM_FirstStep(benchmark::State& state) {
  const int blocks = static_cast<int>(state.range(0));
  std::vector<double> bare, layout, bareLayout;
  for ([[maybe_unused]] auto _ : state) {
    auto level = std::make_unique<BenchLevel>();
    const auto l = Clock::now();
    Ground(*level, blocks, ColumnsFor(blocks));
    layout.push_back(Seconds(l));
    const auto bl = Clock::now();
    BareBox2DCopy copy(level->engine().physics());
    bareLayout.push_back(Seconds(bl));
    const auto b = Clock::now();
    copy.Step(kDt);
    bare.push_back(Seconds(b));
    const auto start = Clock::now();
    level->engine().physics().FixedStep(kDt);
    state.SetIterationTime(Seconds(start));
  }
  for (auto* v : {&bare, &layout, &bareLayout}) std::sort(v->begin(), v->end());
  if (blocks == 50000) {
    bareFirstStepNs = bare[bare.size() / 2] * 1e9;
    layoutNs = layout[layout.size() / 2] * 1e9;
    bareLayoutNs = bareLayout[bareLayout.size() / 2] * 1e9;
  }
}

void BM_FirstFrame(benchmark::State& state) {
  const int blocks = static_cast<int>(state.range(0));
  for ([[maybe_unused]] auto _ : state) {
    auto level = std::make_unique<BenchLevel>();
    Ground(*level, blocks, ColumnsFor(blocks));
    const auto start = Clock::now();
    level->Step();
    state.SetIterationTime(Seconds(start));
  }
}

void BM_LoadedFirstSecond(benchmark::State& state) {
  const int blocks = static_cast<int>(state.range(0));
  auto store = SettingsStore::OpenInMemory();
  {
    BenchLevel level(store.get());
    Ground(level, blocks, ColumnsFor(blocks));
    level.Step();
    level.controller().SaveGame();
  }
  const auto saved = store->ExportJson();
  std::vector<double> loads;
  for ([[maybe_unused]] auto _ : state) {
    std::string error;
    store->ImportJson(saved, &error);
    store->SetInt("globalLoaded", 1);
    GameState game;
    auto engine = NewEngine(*store, game);
    const auto load = Clock::now();
    engine->LoadSceneNow("Level");
    loads.push_back(Seconds(load));
    double worst = 0;
    for (int i = 0; i < 60; ++i) {
      const auto start = Clock::now();
      engine->Frame(BenchLevel::kDt);
      worst = std::max(worst, Seconds(start));
    }
    if (Controller::Of(*engine)->blocksCreated->childCount() < static_cast<size_t>(blocks))
      state.SkipWithError("the save did not load");
    state.SetIterationTime(worst);
  }
  std::sort(loads.begin(), loads.end());
  loadNs[blocks] = loads[loads.size() / 2] * 1e9;
}

// The world of (c): a ground 100 blocks wide and 5 deep with the figure far to the left; over its
// right part a row of wheat, of water, or 50 chickens; then `items` loose items released over
// that part, 5 s untimed to land and rest.
enum class Over { Crops = 1, Water = 2, Chickens = 3 };

class RestingWorld {
 public:
  RestingWorld(Over over, int items) {
    level_.engine().onRender = nullptr;
    constexpr int kCols = 100, kRows = 5;
    for (int row = 0; row < kRows; ++row) {
      const Kind kind = row == 0 ? Kind::Grass : Kind::Dirt;
      for (int col = 0; col < kCols; ++col)
        level_.Place(kind, (col - kCols / 2) * kCell, -row * kCell);
    }
    level_.StandOnGround(kRows, -45 * kCell);
    Controller& c = level_.controller();
    for (int col = -30; col < 50; ++col) {
      const float x = col * kCell;
      if (over == Over::Crops) level_.Place(Kind::Wheat, x, kCell);
      if (over == Over::Water) level_.Place(Kind::Water, x, kCell);
      if (over == Over::Chickens && col % 2 == 0 && col >= -20 && col < 40) {
        const Object& chicken = *c.animalsFolder->child(kinds::kChickenTemplate);
        level_.engine().Instantiate(chicken, Vec3{x, 1.5f * kCell, 0})->SetActive(true);
      }
    }
    for (int i = 0; i < 240; ++i) level_.Step();
    for (int i = 0; i < items; ++i) {
      const Object& templ = *c.itemsOri->child(static_cast<size_t>(i % kKinds));
      const float x = static_cast<float>(-25 + i % 70) * kCell;
      level_.engine().Instantiate(templ, Vec3{x, 2.5f * kCell, 0})->SetActive(true);
    }
    for (int i = 0; i < 300; ++i) level_.Step();
  }
  void Step() { level_.Step(); }
  Physics& physics() { return level_.engine().physics(); }
  size_t awakeItems() { return AwakeItems(level_.engine()); }

 private:
  BenchLevel level_;
};

void BM_Resting(benchmark::State& state) {
  const int k = static_cast<int>(state.range(0));
  const Over over = static_cast<Over>(k >= 10 ? k / 10 : k);
  RestingWorld world(over, k >= 10 ? 0 : 10000);
  for ([[maybe_unused]] auto _ : state) {
    const auto start = Clock::now();
    world.Step();
    state.SetIterationTime(Seconds(start));
  }
  state.counters["awake"] = static_cast<double>(world.awakeItems());
  // The bare step of the same bodies (the chickens walk, the items rest as static fixtures).
  bareRestingNs[k] = BareMedianStepNs(world.physics());
}

void BM_Landing(benchmark::State& state) {
  const bool crops = state.range(0) % 10 == 1;  // a row of wheat over the ground
  const int items = static_cast<int>(state.range(0) / 10 * 10);
  std::vector<double> bare;
  for ([[maybe_unused]] auto _ : state) {
    auto level = std::make_unique<BenchLevel>();
    level->engine().onRender = nullptr;
    // One item every half block, side by side (items pass through each other, so a heap at one
    // point would measure Box2D's broad phase sorting out items lying on each other).
    const int cols = items / 2 + 20;
    for (int col = 0; col < cols; ++col) {
      level->Place(Kind::Grass, (col - cols / 2) * kCell, 0);
      if (crops) level->Place(Kind::Wheat, (col - cols / 2) * kCell, kCell);
    }
    level->StandOnGround(1, static_cast<float>(-cols / 2 + 2) * kCell);
    for (int i = 0; i < 60; ++i) level->Step();
    Controller& c = level->controller();
    for (int i = 0; i < items; ++i) {
      const Object& templ = *c.itemsOri->child(static_cast<size_t>(i % kKinds));
      const float x = (static_cast<float>(i - items / 2) * 0.5f + 0.25f) * kCell;
      level->engine().Instantiate(templ, Vec3{x, 6 * kCell, 0})->SetActive(true);
    }
    BareBox2DCopy copy(level->engine().physics());
    double worstBare = 0, worst = 0;
    for (int i = 0; i < 180; ++i) {
      const auto b = Clock::now();
      copy.Step(kDt);
      worstBare = std::max(worstBare, Seconds(b));
    }
    for (int i = 0; i < 180; ++i) {
      const auto start = Clock::now();
      level->Step();
      worst = std::max(worst, Seconds(start));
    }
    bare.push_back(worstBare);
    state.SetIterationTime(worst);
  }
  std::sort(bare.begin(), bare.end());
  bareLandingNs[static_cast<int>(state.range(0))] = bare[bare.size() / 2] * 1e9;
}

void BM_Chickens(benchmark::State& state) {
  const bool crowded = state.range(0) % 2 == 1;
  const int chickens = static_cast<int>(state.range(0) / 2 * 2);
  BenchLevel level;
  level.engine().onRender = nullptr;
  // A chicken every other block, over a ground of 1,100 blocks (each pays its own walk).
  constexpr int kCols = 1100;
  for (int col = 0; col < kCols; ++col) level.Place(Kind::Grass, (col - kCols / 2) * kCell, 0);
  level.StandOnGround(1, -545 * kCell);
  Controller& c = level.controller();
  const Object& chicken = *c.animalsFolder->child(kinds::kChickenTemplate);
  for (int i = 0; i < chickens; ++i) {
    const float x = crowded ? (static_cast<float>(i) * 0.5f - 125) * kCell
                            : static_cast<float>(-500 + 2 * i) * kCell;
    level.engine().Instantiate(chicken, Vec3{x, 1.5f * kCell, 0})->SetActive(true);
  }
  for (int i = 0; i < 240; ++i) level.Step();
  for ([[maybe_unused]] auto _ : state) {
    const auto start = Clock::now();
    level.Step();
    state.SetIterationTime(Seconds(start));
  }
  bareChickenNs[static_cast<int>(state.range(0))] = BareMedianStepNs(level.engine().physics());
}

void BM_Stones(benchmark::State& state) {
  constexpr int kPairs = 1000, kPerRow = 50;
  std::vector<double> bare, afterStones;
  int stoneFrame = -1;
  for ([[maybe_unused]] auto _ : state) {
    auto level = std::make_unique<BenchLevel>();
    level->engine().onRender = nullptr;
    for (int col = 0; col < 100; ++col) level->Place(Kind::Grass, (col - 50) * kCell, 0);
    level->StandOnGround(1, -45 * kCell);
    for (int i = 0; i < 60; ++i) level->Step();
    std::vector<Vec2> mids;
    for (int i = 0; i < kPairs; ++i) {
      const float x = static_cast<float>((i % kPerRow) * 5 - 125) * kCell;
      const float y = static_cast<float>(10 + (i / kPerRow) * 3) * kCell;
      level->Place(Kind::Lava, x, y);
      level->Place(Kind::Water, x + 2 * kCell, y);
      mids.push_back({x + kCell, y});
    }
    Object& blocks = *level->controller().blocksCreated;
    const size_t before = blocks.childCount();
    double took = 0;
    std::unique_ptr<BareBox2DCopy> copy;
    for (int i = 0; i < 400; ++i) {
      // The world before the frame, past the copy's own first step (every frame until the stones'
      // frame is known: it is the same in every run).
      if (stoneFrame < 0 || i == stoneFrame) {
        copy = std::make_unique<BareBox2DCopy>(level->engine().physics());
        copy->Step(kDt);
      }
      const auto start = Clock::now();
      level->Step();
      took = Seconds(start);
      if (blocks.childCount() > before) {
        stoneFrame = i;
        break;
      }
    }
    stonesMade = static_cast<int>(blocks.childCount() - before);
    state.SetIterationTime(took);
    const auto next = Clock::now();
    level->Step();
    afterStones.push_back(Seconds(next));
    // The bare side: the world as it stood before that frame given the same boxes, one step.
    const auto b = Clock::now();
    for (const Vec2& m : mids) copy->AddStaticBox(m, {1.58f, 1.58f});
    copy->Step(kDt);
    bare.push_back(Seconds(b));
  }
  std::sort(bare.begin(), bare.end());
  bareStonesNs = bare[bare.size() / 2] * 1e9;
  std::sort(afterStones.begin(), afterStones.end());
  afterStonesNs = afterStones[afterStones.size() / 2] * 1e9;
}

BENCHMARK(BM_FirstStep)
    ->Arg(20000)
    ->Arg(50000)
    ->UseManualTime()
    ->Iterations(5)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FirstFrame)->Arg(50000)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadedFirstSecond)
    ->Arg(20000)
    ->Arg(50000)
    ->UseManualTime()
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Resting)
    ->Arg(1)
    ->Arg(10)
    ->Arg(2)
    ->Arg(20)
    ->Arg(3)
    ->Arg(30)
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Landing)
    ->Arg(5000)
    ->Arg(20000)
    ->Arg(20001)
    ->UseManualTime()
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Chickens)->Arg(0)->Arg(500)->Arg(501)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Stones)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  MedianCollector reporter;
  if (!RunHeadlessBenchmarks(argc, argv, reporter)) return 1;
  auto& ns = reporter.ns;
  const auto ms = [&](const char* name, int arg) {
    return ns[name].count(arg) ? ns[name][arg] / 1e6 : -1.0;
  };
  const auto ratio = [](double a, double b) { return b > 0 ? a / b : 0.0; };
  std::printf("\n");
  if (ms("BM_FirstStep", 50000) >= 0) {
    std::printf(
        "(a) first step after laying out 50,000 blocks: %.2f ms, bare Box2D %.2f ms, ratio %.2f "
        "(goal <= 4 ms); at 20,000: %.2f ms\n",
        ms("BM_FirstStep", 50000), bareFirstStepNs / 1e6,
        ratio(ms("BM_FirstStep", 50000), bareFirstStepNs / 1e6), ms("BM_FirstStep", 20000));
  }
  if (layoutNs > 0) {
    std::printf(
        "    laying the 50,000 blocks out took %.2f ms (the bare copy of that world %.2f ms): "
        "with the first step, %.2f ms against bare Box2D's %.2f ms\n",
        layoutNs / 1e6, bareLayoutNs / 1e6, layoutNs / 1e6 + ms("BM_FirstStep", 50000),
        (bareLayoutNs + bareFirstStepNs) / 1e6);
  }
  if (ms("BM_FirstFrame", 50000) >= 0)
    std::printf("    the whole first frame at 50,000: %.2f ms\n", ms("BM_FirstFrame", 50000));
  for (const int blocks : {20000, 50000}) {
    if (ms("BM_LoadedFirstSecond", blocks) < 0) continue;
    std::printf(
        "(b) a loaded %d-block Level: the load (LoadSceneNow) %.2f ms, then the slowest of its "
        "first 60 frames %.2f ms%s\n",
        blocks, loadNs[blocks] / 1e6, ms("BM_LoadedFirstSecond", blocks),
        blocks == 50000 ? " (goal <= 8 ms)" : "");
  }
  for (const auto& [k, what] : {std::pair{1, "crops"}, {2, "water"}, {3, "chickens"}}) {
    const double with = ns["BM_Resting"].count(k) ? ns["BM_Resting"][k] : -1;
    const double without = ns["BM_Resting"].count(k * 10) ? ns["BM_Resting"][k * 10] : -1;
    if (with < 0 || without < 0) continue;
    std::printf(
        "(c) 10,000 items at rest among %s: %.3f ms, without them %.3f ms, ratio %.2f (goal <= "
        "1.2); bare Box2D's step of the same bodies %.3f ms, without the items %.3f ms\n",
        what, with / 1e6, without / 1e6, ratio(with, without), bareRestingNs[k] / 1e6,
        bareRestingNs[k * 10] / 1e6);
  }
  for (const auto& [arg, what] :
       {std::pair{5000, "5,000 items"}, {20000, "20,000 items"}, {20001, "20,000 into crops"}}) {
    if (ms("BM_Landing", arg) < 0) continue;
    std::printf(
        "(d) %s landing together, slowest frame: %.2f ms, bare Box2D's slowest step %.2f ms, "
        "ratio %.2f (goal at 20,000 <= 1.2)\n",
        what, ms("BM_Landing", arg), bareLandingNs[arg] / 1e6,
        ratio(ms("BM_Landing", arg), bareLandingNs[arg] / 1e6));
  }
  for (const auto& [arg, what] : {std::pair{500, "one every other block"}, {501, "crowded"}}) {
    if (ms("BM_Chickens", arg) < 0) continue;
    std::printf(
        "(e) 500 chickens, %s: %.3f ms a frame (the ground alone %.3f ms; goal <= 0.25 ms), bare "
        "Box2D's step of the same bodies %.3f ms, ratio %.2f\n",
        what, ms("BM_Chickens", arg), ms("BM_Chickens", 0), bareChickenNs[arg] / 1e6,
        ratio(ms("BM_Chickens", arg), bareChickenNs[arg] / 1e6));
  }
  if (ms("BM_Stones", 0) >= 0) {
    std::printf(
        "(f) the frame %d lava-made stones appear in: %.2f ms (goal <= 2 ms), bare Box2D given "
        "the same boxes and one step %.2f ms, ratio %.2f\n",
        stonesMade, ms("BM_Stones", 0), bareStonesNs / 1e6,
        ratio(ms("BM_Stones", 0), bareStonesNs / 1e6));
    std::printf("    the frame after it: %.2f ms\n", afterStonesNs / 1e6);
  }
  return 0;
}

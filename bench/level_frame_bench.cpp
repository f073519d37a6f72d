// What a frame of the real "Level" costs as the world grows. The generated world is replaced by a
// rectangle of 5,000 and of 20,000 blocks (grass on top, dirt, then stone) with the figure standing
// in the middle of its top row and 20 loose items kept bouncing beside it; the camera has settled
// on the figure, so both views show the same cells.
//   (a) one engine frame (physics, updates, routines) without drawing; goal: 20k / 5k <= 1.5.
//   (b) one frame drawn by the software renderer at 1280x720; goal: 20k / 5k <= 1.
// The program ends by printing the four figures and both ratios.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "bench_level.h"
#include "core/controller.h"
#include "core/kinds.h"
#include "median_collector.h"
#include "platform/drawing/renderer.h"
#include "platform/objects/engine.h"
#include "platform/objects/object.h"
#include "platform/physics/rigidbody.h"

namespace {

constexpr float kCell = BenchLevel::kCell;
constexpr int kMovers = 20;

struct Size {
  int cols, rows;
};
const std::map<int, Size> kWorlds = {{5000, {100, 50}}, {20000, {200, 100}}};

// The Level scene over a block rectangle of cols x rows whose top row's centres are at y = 0.
class LevelWorld {
 public:
  explicit LevelWorld(Size size) {
    for (int row = 0; row < size.rows; ++row) {
      const Kind kind = row == 0 ? Kind::Grass : row < 4 ? Kind::Dirt : Kind::Stone;
      for (int col = 0; col < size.cols; ++col)
        level_.Place(kind, (col - size.cols / 2) * kCell, -row * kCell);
    }
    level_.StandOnGround(size.rows, 0);
    Controller& c = level_.controller();
    for (int i = 0; i < kMovers; ++i) {
      const Kind kind = i % 3 == 0 ? Kind::Grass : i % 3 == 1 ? Kind::Dirt : Kind::Stone;
      // Clear of the figure on both sides, within the view.
      const float home = (i % 2 ? 1 : -1) * (3.5f + (i / 2) * 0.8f);
      Object* item =
          engine().Instantiate(*c.itemsOri->child(Index(kind)), Vec3{home, 3.0f + (i % 5), 0});
      item->SetActive(true);
      movers_.push_back({item, home});
    }
    for (int i = 0; i < 240; ++i) Step();  // the camera settles on the figure
  }

  Engine& engine() { return level_.engine(); }

  // One frame; every half second the items are thrown up again, back towards their places.
  void Step() {
    if ((level_.frames() + 1) % 30 == 0) {
      for (const Mover& m : movers_) {
        Object* o = m.object.get();
        auto* body = o ? o->GetComponent<Rigidbody>() : nullptr;
        if (body) body->SetVelocity({(m.home - o->position().x) * 2, 9});
      }
    }
    level_.Step();
  }

  int moversLeft() const {
    int n = 0;
    for (const Mover& m : movers_) n += m.object ? 1 : 0;
    return n;
  }

 private:
  struct Mover {
    ObjRef object;
    float home;
  };
  BenchLevel level_;
  std::vector<Mover> movers_;
};

// Each world is built once and shared by both measures (a 20,000-block level takes a while).
LevelWorld& WorldOf(int blocks) {
  static std::map<int, std::unique_ptr<LevelWorld>> worlds;
  auto& w = worlds[blocks];
  if (!w) w = std::make_unique<LevelWorld>(kWorlds.at(blocks));
  return *w;
}

void BM_LevelFrame(benchmark::State& state) {
  LevelWorld& world = WorldOf(static_cast<int>(state.range(0)));
  world.engine().onRender = nullptr;
  for ([[maybe_unused]] auto _ : state) world.Step();
  state.counters["objects"] = static_cast<double>(world.engine().objectCount());
  state.counters["movers"] = world.moversLeft();
}

void BM_LevelFrameRendered(benchmark::State& state) {
  LevelWorld& world = WorldOf(static_cast<int>(state.range(0)));
  std::string error;
  auto renderer = Renderer::CreateOffscreen(1280, 720, &error);
  if (!renderer) {
    state.SkipWithError(error.c_str());
    return;
  }
  Engine& e = world.engine();
  e.onRender = [&] { renderer->Render(e); };
  world.Step();  // textures made outside the timing
  const size_t texturesBefore = renderer->stats().texturesCreated;
  for ([[maybe_unused]] auto _ : state) world.Step();
  e.onRender = nullptr;
  // Textures made while timed, per frame: should be 0 once everything shown has been drawn once.
  state.counters["newTextures"] =
      benchmark::Counter(static_cast<double>(renderer->stats().texturesCreated - texturesBefore),
                         benchmark::Counter::kAvgIterations);
  state.counters["ui"] = static_cast<double>(renderer->stats().uiImagesDrawn);
  state.counters["texts"] = static_cast<double>(renderer->stats().textsDrawn);
  state.counters["drawn"] = static_cast<double>(renderer->stats().spritesDrawn);
  state.counters["considered"] = static_cast<double>(renderer->stats().spritesConsidered);
  state.counters["movers"] = world.moversLeft();
}

BENCHMARK(BM_LevelFrame)->Arg(5000)->Arg(20000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LevelFrameRendered)->Arg(5000)->Arg(20000)->Unit(benchmark::kMillisecond);

void Summary(const char* what, const std::map<int, double>& ns, double goal) {
  if (ns.count(5000) == 0 || ns.count(20000) == 0) return;
  const double ratio = ns.at(20000) / ns.at(5000);
  std::printf("%s: 5,000 blocks %.3f ms, 20,000 blocks %.3f ms, ratio %.2f (goal <= %.1f)\n", what,
              ns.at(5000) / 1e6, ns.at(20000) / 1e6, ratio, goal);
}

}  // namespace

int main(int argc, char** argv) {
  MedianCollector reporter;
  if (!RunHeadlessBenchmarks(argc, argv, reporter)) return 1;
  Summary("level frame, not drawn", reporter.ns["BM_LevelFrame"], 1.5);
  Summary("level frame, drawn (software, 1280x720)", reporter.ns["BM_LevelFrameRendered"], 1.0);
  return 0;
}

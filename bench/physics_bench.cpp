// Physics figures:
//  (a) the cost of one engine frame (fixed steps, updates, routines) over a terrain of 1,000 and of
//      20,000 inert static blocks with 50 dynamic bodies bouncing on it; goal: 20k / 1k <= 1.5.
//  (b) 10,000 point queries on the 20,000-block terrain against bare Box2D queries (QueryAABB with
//      a point-sized box + TestPoint) on a bare b2World holding the same boxes; goal: <= 1.5.
// The ratios are printed after the runs.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "platform/objects/engine.h"
#include "platform/objects/object.h"
#include "platform/objects/routine.h"
#include "platform/physics/collider.h"
#include "platform/physics/physics.h"
#include "platform/physics/rigidbody.h"
#include "platform/ui/rect_transform.h"

namespace {

// Both the spacing of the cells and the side of each block's collider, so neighbouring boxes meet
// edge to edge with no gap.
constexpr float kCell = 1.6f;
constexpr int kMovers = 50;
constexpr int kQueries = 10000;

struct Terrain {
  int cols;
  int rows;
};
constexpr Terrain kSmall{50, 20};    // 1,000 blocks
constexpr Terrain kLarge{200, 100};  // 20,000 blocks

// Integer halves put column cols / 2 at x = 0, and rows go downwards from y = 0. For kSmall,
// column 0 is at -25 * 1.6 = -40 and column 49 at 38.4; the top surface is half a cell above the
// centres, at y = 0.8.
Vec2 CellCentre(const Terrain& t, int col, int row) {
  return {(col - t.cols / 2) * kCell, -row * kCell};
}

// Keeps a body bouncing over the middle of the terrain.
class Bouncer : public Behaviour {
 public:
  COMPONENT_CLONE(Bouncer)
  explicit Bouncer(float kick) : kick_(kick) {}
  // Looks the body up once; Update and Kick use the pointer unchecked, so the object must already
  // have its Rigidbody when this runs.
  void Start() override {
    body_ = object().GetComponent<Rigidbody>();
    StartRoutine(Kick());
  }
  void Update() override {
    const Vec3 p = object().position();
    // A body that has dropped off the terrain goes back above its middle, so the number of moving
    // bodies stays the same through the run.
    if (p.y < -50) object().SetPosition({0, 15, 0});
    // Turns a body back well before the terrain's edge (the small one spans -40.8 to 39.2) and
    // leaves its vertical speed as it was.
    if (std::fabs(p.x) > 30) body_->SetVelocity({p.x > 0 ? -4.0f : 4.0f, body_->velocity().y});
  }

 private:
  // Once a second of game time, throws the body up again if it is nearly still vertically. Without
  // this the bodies would come to rest and the frame would no longer measure moving ones.
  Routine Kick() {
    for (;;) {
      co_await Wait{1.0};
      const Vec2 v = body_->velocity();
      if (std::fabs(v.y) < 2) body_->SetVelocity({kick_, 9});
    }
  }
  float kick_;
  Rigidbody* body_ = nullptr;
};

void BuildTerrain(Engine& engine, const Terrain& t) {
  engine.BeginBuild();
  Object* container = engine.CreateObject("blocksCreated");
  for (int col = 0; col < t.cols; ++col) {
    for (int row = 0; row < t.rows; ++row) {
      Object* block = engine.CreateObject("dirt(Clone)", container);
      block->tag = "block";
      const Vec2 c = CellCentre(t, col, row);
      block->SetPosition({c.x, c.y, 0});
      block->AddComponent<BoxCollider>(Vec2{kCell, kCell});
    }
  }
  engine.EndBuild();
}

void AddMovers(Engine& engine) {
  for (int i = 0; i < kMovers; ++i) {
    Object* o = engine.CreateObject("mover");
    // Starts run from x = -28 to -28 + 1.13 * 49 = 27.37, inside the limit of 30 where Bouncer
    // turns bodies back. The 1.13 step is wider than the 0.8 shapes, so none overlap at the start.
    o->SetPosition({-28.0f + 1.13f * i, 4.0f + static_cast<float>(i % 7), 0});
    auto* rb = o->AddComponent<Rigidbody>();
    Collider* c = nullptr;
    if (i % 2 == 0) {
      c = o->AddComponent<BoxCollider>(Vec2{0.8f, 0.8f});
    } else {
      c = o->AddComponent<CircleCollider>(0.4f);
    }
    c->SetBounciness(0.3f);
    rb->SetVelocity({static_cast<float>(i % 5) - 2.0f, 0});
    // Added after the Rigidbody, which Bouncer::Start looks up. The sideways kick is -1, 0 or 1.
    o->AddComponent<Bouncer>(static_cast<float>(i % 3) - 1.0f);
  }
}

// Query points over the terrain and the air above it, the same for every run.
std::vector<Vec2> QueryPoints(const Terrain& t) {
  std::vector<Vec2> points;
  points.reserve(kQueries);
  // A fixed seed and a generator relying on 32-bit unsigned wrap-around give the same points to
  // the engine and to bare Box2D.
  uint32_t s = 12345;
  auto next = [&s] {
    s = s * 1664525u + 1013904223u;
    // Dropping the low 8 bits leaves 24, which a float holds exactly, so the result is at least 0
    // and below 1.
    return static_cast<float>(s >> 8) / static_cast<float>(1u << 24);
  };
  // The area reaches a little past the blocks at the sides and below, so some queries hit nothing.
  // For kLarge it runs from x = -161.6 to 161.6 and from y = 10 down to -160.
  const float left = CellCentre(t, 0, 0).x - kCell;
  const float width = (t.cols + 2) * kCell;
  const float top = 10.0f;
  const float height = top + t.rows * kCell;
  // Braces evaluate left to right, so x takes the first draw of each pair and y the second.
  for (int i = 0; i < kQueries; ++i)
    points.push_back({left + next() * width, top - next() * height});
  return points;
}

// World building and the 120 settling frames (2 s of game time) come before the state loop, so
// they are not timed.
void EngineFrame(benchmark::State& state, Terrain t) {
  Engine engine{EngineOptions{}};
  BuildTerrain(engine, t);
  AddMovers(engine);
  for (int i = 0; i < 120; ++i) engine.Frame(1.0 / 60);  // let them land
  double pairs = 0;
  for ([[maybe_unused]] auto _ : state) {
    engine.Frame(1.0 / 60);
    pairs += static_cast<double>(engine.physics().touchingPairCount());
  }
  state.counters["blocks"] = static_cast<double>(t.cols * t.rows);
  state.counters["bodies"] = static_cast<double>(engine.physics().bodyCount());
  state.counters["pairs/frame"] = pairs / static_cast<double>(state.iterations());
}

// One iteration is the whole batch of kQueries points. With reuse, a single vector outside the
// loops takes each result; otherwise every query returns its own.
void PointQueries(benchmark::State& state, bool reuse, int uiSlots) {
  Engine engine{EngineOptions{}};
  BuildTerrain(engine, kLarge);
  for (int i = 0; i < uiSlots; ++i) {
    Object* slot = engine.CreateObject("InvSlot" + std::to_string(i));
    Anchor(*slot->AddComponent<RectTransform>(), {0, 1}, {40.0f + 70 * i, -40}, {64, 64});
    slot->AddComponent<BoxCollider>();
  }
  const std::vector<Vec2> points = QueryPoints(kLarge);
  const Physics& physics = engine.physics();
  std::vector<Collider*> out;
  size_t hits = 0;
  for ([[maybe_unused]] auto _ : state) {
    for (const Vec2& p : points) {
      if (reuse) {
        physics.PointQuery(p, out);
        hits += out.size();
      } else {
        hits += physics.PointQuery(p).size();
      }
    }
    benchmark::DoNotOptimize(hits);
  }
  // Comparable with the same counter in BarePointQueries: similar values show that both worlds
  // answer the same question.
  state.counters["hits/query"] =
      static_cast<double>(hits) / (static_cast<double>(state.iterations()) * kQueries);
}

// Same boxes and same points as PointQueries on kLarge, so the time difference is what the
// engine's layer adds.
void BarePointQueries(benchmark::State& state) {
  BareBox2DWorld world;
  for (int col = 0; col < kLarge.cols; ++col) {
    for (int row = 0; row < kLarge.rows; ++row) {
      world.AddStaticBox(CellCentre(kLarge, col, row), {kCell, kCell});
    }
  }
  const std::vector<Vec2> points = QueryPoints(kLarge);
  size_t hits = 0;
  for ([[maybe_unused]] auto _ : state) {
    for (const Vec2& p : points) hits += world.PointQuery(p);
    benchmark::DoNotOptimize(hits);
  }
  state.counters["hits/query"] =
      static_cast<double>(hits) / (static_cast<double>(state.iterations()) * kQueries);
}

// Prints the usual table and keeps each benchmark's real time per iteration to print the ratios:
// the fastest repetition when repeated (other work on the machine only ever slows a run down),
// else the one run.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& r : runs) {
      const std::string name = r.run_name.function_name;
      // A plain run is stored only until a "min" aggregate has arrived for that name, so it cannot
      // replace the fastest time.
      if (r.run_type == Run::RT_Iteration && !fastest_.count(name)) {
        times_[name] = r.GetAdjustedRealTime();
      } else if (r.run_type == Run::RT_Aggregate && r.aggregate_name == "min") {
        fastest_.insert(name);
        times_[name] = r.GetAdjustedRealTime();
      }
    }
    ConsoleReporter::ReportRuns(runs);
  }
  // Divides a's time by b's, so both must be reported in the same time unit. A benchmark left out
  // by a filter gives "n/a", and a goal of 0 prints the ratio without a verdict.
  void PrintRatio(const char* what, const std::string& a, const std::string& b, double goal) const {
    auto ia = times_.find(a);
    auto ib = times_.find(b);
    if (ia == times_.end() || ib == times_.end() || ib->second <= 0) {
      std::printf("%-58s n/a (not run)\n", what);
      return;
    }
    const double ratio = ia->second / ib->second;
    if (goal > 0) {
      std::printf("%-58s %6.2fx  (goal <= %.1fx: %s)\n", what, ratio, goal,
                  ratio <= goal ? "met" : "MISSED");
    } else {
      std::printf("%-58s %6.2fx\n", what, ratio);
    }
  }

 private:
  std::set<std::string> fastest_;
  std::map<std::string, double> times_;
};

// Needs at least one value, as it dereferences the smallest element.
double Fastest(const std::vector<double>& v) {
  return *std::min_element(v.begin(), v.end());
}

// The name "min" must match the one RatioReporter::ReportRuns looks for. Only aggregates are
// reported, so that is where these benchmarks' times come from.
void Repeated(benchmark::internal::Benchmark* b) {
  b->Unit(benchmark::kMicrosecond)
      ->Repetitions(5)
      ->ComputeStatistics("min", Fastest)
      ->ReportAggregatesOnly(true);
}

}  // namespace

int main(int argc, char** argv) {
  // The names registered here are the keys PrintRatio looks up below; renaming one in only one
  // place turns its ratio into "n/a".
  Repeated(benchmark::RegisterBenchmark("EngineFrame/1k_blocks_50_bodies", EngineFrame, kSmall));
  Repeated(benchmark::RegisterBenchmark("EngineFrame/20k_blocks_50_bodies", EngineFrame, kLarge));
  Repeated(benchmark::RegisterBenchmark("PointQuery10k/20k_blocks/engine", PointQueries, false, 0));
  Repeated(benchmark::RegisterBenchmark("PointQuery10k/20k_blocks/engine_reused_vector",
                                        PointQueries, true, 0));
  Repeated(benchmark::RegisterBenchmark("PointQuery10k/20k_blocks/bare_box2d", BarePointQueries));
  // Informative: every point query with UI hit boxes converts the point through the main camera.
  benchmark::RegisterBenchmark("PointQuery10k/20k_blocks/engine_29_ui_slots", PointQueries, false,
                               29)
      ->Unit(benchmark::kMicrosecond);

  benchmark::Initialize(&argc, argv);
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  std::printf("\n");
  reporter.PrintRatio("(a) engine frame, 20k blocks / 1k blocks",
                      "EngineFrame/20k_blocks_50_bodies", "EngineFrame/1k_blocks_50_bodies", 1.5);
  reporter.PrintRatio("(b) 10k point queries, engine / bare Box2D",
                      "PointQuery10k/20k_blocks/engine", "PointQuery10k/20k_blocks/bare_box2d",
                      1.5);
  reporter.PrintRatio("    same, reusing the result vector",
                      "PointQuery10k/20k_blocks/engine_reused_vector",
                      "PointQuery10k/20k_blocks/bare_box2d", 1.5);
  reporter.PrintRatio("    same, with 29 UI slot hit boxes (camera lookup)",
                      "PointQuery10k/20k_blocks/engine_29_ui_slots",
                      "PointQuery10k/20k_blocks/bare_box2d", 0);
  benchmark::Shutdown();
  return 0;
}

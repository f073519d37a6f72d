// What a drawn frame costs as the world grows: a grid world of 5,000 and of 20,000 16-pixel blocks,
// drawn offscreen at 1280x720 by the software renderer, with the camera showing the same number of
// cells (16 x 9 of them) in both. Only the blocks around the view are looked at, so the larger
// world should cost no more. The program ends by printing both frame times and their ratio, and
// the same for the culling query alone (no pixels drawn).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "median_collector.h"
#include "platform/drawing/renderer.h"
#include "platform/objects/engine.h"
#include "platform/objects/object.h"
#include "platform/render/camera.h"
#include "platform/render/render_world.h"
#include "platform/render/sprite.h"
#include "platform/render/sprite_renderer.h"

namespace {

constexpr float kCell = 1.6f;

// A dirt-like 16x16 block with a little texture.
Sprite BlockSprite() {
  std::vector<uint32_t> px(256);
  for (int i = 0; i < 256; ++i) px[i] = (i * 37) % 7 ? 0x8B5A2BFF : 0x6E4420FF;
  return Sprite::FromPixels("dirt", 16, 16, px);
}

// A world of `blocks` blocks in a grid twice as wide as high, under one container (as the game's
// world container holds its blocks), and a camera over the middle of it.
struct World {
  std::unique_ptr<Engine> engine;
  Camera* camera = nullptr;

  explicit World(int blocks) : engine(std::make_unique<Engine>()) {
    int rows = 1;
    while (2 * rows * rows < blocks) ++rows;
    const int cols = (blocks + rows - 1) / rows;
    Object* container = engine->CreateObject("blocksCreated");
    const Sprite dirt = BlockSprite();
    for (int i = 0; i < blocks; ++i) {
      Object* b = engine->CreateObject("dirt(Clone)", container);
      b->SetPosition({(i % cols) * kCell, (i / cols) * kCell, 0});
      b->AddComponent<SpriteRenderer>(dirt);
    }
    Object* cam = engine->CreateObject("Main Camera");
    cam->tag = "MainCamera";
    // Off the cell grid by a fraction, as a following camera usually is.
    cam->SetPosition({cols / 2 * kCell + 0.37f, rows / 2 * kCell + 0.21f, -10});
    camera = cam->AddComponent<Camera>();
    engine->Frame(1.0 / 60);
  }
};

void BM_Frame(benchmark::State& state) {
  const int blocks = static_cast<int>(state.range(0));
  World world(blocks);
  std::string error;
  auto renderer = Renderer::CreateOffscreen(1280, 720, &error);
  if (!renderer) {
    state.SkipWithError(error.c_str());
    return;
  }
  renderer->Render(*world.engine);  // textures made outside the timing
  for ([[maybe_unused]] auto _ : state) renderer->Render(*world.engine);
  state.counters["drawn"] = static_cast<double>(renderer->stats().spritesDrawn);
  state.counters["considered"] = static_cast<double>(renderer->stats().spritesConsidered);
}

void BM_Cull(benchmark::State& state) {
  World world(static_cast<int>(state.range(0)));
  RenderWorld& rw = world.engine->renderWorld();
  const Rect view = world.camera->ViewRect();
  for ([[maybe_unused]] auto _ : state) benchmark::DoNotOptimize(rw.CollectVisible(view).data());
  state.counters["visible"] = static_cast<double>(rw.stats().visible);
}

BENCHMARK(BM_Frame)->Arg(5000)->Arg(20000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Cull)->Arg(5000)->Arg(20000)->Unit(benchmark::kMicrosecond);

void Summary(const char* what, const std::map<int, double>& ns, double unit, const char* unitName) {
  if (ns.count(5000) == 0 || ns.count(20000) == 0) return;
  std::printf("%s: 5,000 blocks %.3f %s, 20,000 blocks %.3f %s, ratio %.2f\n", what,
              ns.at(5000) / unit, unitName, ns.at(20000) / unit, unitName,
              ns.at(20000) / ns.at(5000));
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  MedianCollector reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  Summary("frame (software, 1280x720)", reporter.ns["BM_Frame"], 1e6, "ms");
  Summary("culling query", reporter.ns["BM_Cull"], 1e3, "us");
  return 0;
}

// The engine's frame loop: it makes the services, owns them and runs each frame through them. The
// one file of the engine that sees every service; the object model reaches them through
// EngineServices.
#include <algorithm>

#include "platform/ads/no_ads_sdk.h"
#include "platform/audio/audio.h"
#include "platform/objects/engine.h"
#include "platform/physics/physics.h"
#include "platform/render/camera.h"
#include "platform/render/render_world.h"
#include "platform/ui/ui.h"

namespace {

// The services of one engine, destroyed in the reverse of their making: the ads SDK first (the
// game's ad units are gone by then), physics last.
class OwnedServices final : public EngineServices {
 public:
  OwnedServices(Engine& engine, const EngineOptions& options)
      : engine_(engine),
        physics(std::make_unique<Physics>(engine)),
        ui(std::make_unique<Ui>(engine)),
        audio(std::make_unique<Audio>(engine, options.audioDevice && !options.headless)),
        renderWorld(std::make_unique<RenderWorld>(engine)),
        ads(std::make_unique<NoAdsSdk>()) {}
  ~OwnedServices() override {
    ads.reset();
    renderWorld.reset();
    audio.reset();
    ui.reset();
    physics.reset();
  }

  bool BeginTeardown(const std::vector<const Object*>& staying) override {
    physics->BeginTeardown(staying);
    renderWorld->ForgetLastQuery();
    return physics->tearingDownWholesale();
  }
  bool EndsWholesale() const override { return physics->endsWholesale(); }
  void EndTeardown(bool anySkipped) override {
    physics->EndTeardown();
    if (anySkipped) renderWorld->Rebuild(engine_.Roots());
  }
  Camera* MainCamera() const override { return renderWorld->mainCamera(); }
  Vec2 ScreenToWorld(Vec2 screen) const override {
    const Camera* cam = MainCamera();
    return cam ? cam->ScreenToWorld(screen) : screen;
  }
  Vec2 WorldToScreen(Vec2 world) const override {
    const Camera* cam = MainCamera();
    return cam ? cam->WorldToScreen(world) : world;
  }

  Engine& engine_;
  std::unique_ptr<Physics> physics;
  std::unique_ptr<Ui> ui;
  std::unique_ptr<Audio> audio;
  std::unique_ptr<RenderWorld> renderWorld;
  std::unique_ptr<AdsSdk> ads;
};

}  // namespace

Engine::Engine(const EngineOptions& options) : options_(options), random_(options.seed) {
  auto owned = std::make_unique<OwnedServices>(*this, options);
  physics_ = owned->physics.get();
  ui_ = owned->ui.get();
  audio_ = owned->audio.get();
  renderWorld_ = owned->renderWorld.get();
  ads_ = owned->ads.get();
  services_ = std::move(owned);
}

Engine::~Engine() {
  // Objects first (their components unregister from the services), then the services. Nothing
  // hears of contacts ending as everything goes.
  DestroyWholesale(Roots(), {});
  toFree_.clear();
  for (auto& [id, r] : routines_) {
    if (r->handle) r->handle.destroy();
  }
  routines_.clear();
  routineQueue_.clear();
  services_.reset();
}

void Engine::SetAds(std::unique_ptr<AdsSdk> ads) {
  auto& owned = static_cast<OwnedServices&>(*services_);
  owned.ads = ads ? std::move(ads) : std::make_unique<NoAdsSdk>();
  ads_ = owned.ads.get();
}

void Engine::Frame(double realDt) {
  ++frameCount_;
  const size_t freed = std::min(toFree_.size(), kFreedPerFrame);
  toFree_.erase(toFree_.end() - static_cast<std::ptrdiff_t>(freed), toFree_.end());
  unscaledDeltaTime_ = static_cast<float>(realDt);
  // A full-screen ad stops the game for the time it covers the screen, as a phone stops an app:
  // no game time passes (the ad's own clock is real time).
  deltaTime_ = ads_->CoversScreen() ? 0.0f : static_cast<float>(realDt * timeScale_);
  realTime_ += realDt;
  gameTime_ += static_cast<double>(deltaTime_);

  ui_->DispatchPointerEvents();
  ads_->DeliverEvents();
  if (ads_->CoversScreen()) input_.Withhold();

  fixedAccumulator_ += deltaTime_;
  int steps = 0;
  while (fixedAccumulator_ + kTimeSlack >= kFixedStep) {
    fixedAccumulator_ -= kFixedStep;
    if (steps++ < 10) physics_->FixedStep(kFixedStep);  // a long stall does not spiral
  }
  if (fixedAccumulator_ < 0) fixedAccumulator_ = 0;

  RunUpdates(false);
  RunRoutines();
  RunUpdates(true);
  audio_->Update();
  if (onRender) onRender();
  ProcessDestroys();
  if (!pendingScene_.empty()) {
    const std::string next = std::exchange(pendingScene_, {});
    LoadSceneNow(next);
  }
  input_.EndFrame();
}
